#pragma once

#include "mppi/gui/setup/SetupComponent.h"
#include "pengui/menu/MenuListenerInterface.h"

namespace mppi
{

class MidiMgr;

// The MIDI lines of the setup menu: learn, unbind, the device choice and the NRPN compatibility
// switch. They act on the MIDI manager of the manager's host services; without one they do
// nothing. GUI thread only.

// "Auto-bind": switches MIDI learn; its label and check are refreshed by the manager.
class SetupMLMidiAutoBind : public pengui::MenuListenerInterface, public SetupComponent
{
protected:
    int do_act() override;
};

// "Un-bind": removes every binding of the learn candidate.
class SetupMLMidiUnBind : public pengui::MenuListenerInterface, public SetupComponent
{
protected:
    int do_act() override;  // -1
};

// One line of a device sub-menu; index -1 is "None".
class SetupMLMidiDevice : public pengui::MenuListenerInterface, public SetupComponent
{
public:
    enum Type : int
    {
        Type_NONE = -1,
        Type_IN   = 0,
        Type_OUT  = 1
    };

    static const char ERR_FORMAT_0[];  // the code is %1%

    void set_device(Type type, int index) noexcept
    {
        _type  = type;
        _index = index;
    }
    Type get_type() const noexcept { return _type; }
    int  get_index() const noexcept { return _index; }

protected:
    int do_act() override;

private:
    Type _type  = Type_NONE;
    int  _index = -1;
};

// "Old erroneous nrpn behaviour": checked while the stored compatibility is the old one.
class SetupMLMidiNrpnComp : public pengui::MenuListenerInterface, public SetupComponent
{
public:
    void update();

protected:
    int do_act() override;
};

// The host services' MIDI manager, or null.
MidiMgr* use_setup_midi_mgr(const SetupComponent& comp);

}  // namespace mppi
