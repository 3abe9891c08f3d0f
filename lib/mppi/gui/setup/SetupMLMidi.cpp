/*
 * Carries out the MIDI entries of the setup menu: switching auto-binding, unbinding the candidate
 * parameter, selecting a device and choosing the NRPN compatibility. The listeners reach the MIDI
 * and auto-bind managers through the setup manager, which must be set first or use_setup_mgr
 * throws. Entries that need the MIDI manager do nothing when it is null.
 */
#include "mppi/gui/setup/SetupMLMidi.h"

#include "mppi/core/iface/HostGuiInterface.h"
#include "mppi/gui/learn/MidiAutoBindMgr.h"
#include "mppi/gui/setup/SetupMgr.h"
#include "mppi/midi/dev/MidiDevSelectorInterface.h"
#include "mppi/midi/MidiMgr.h"
#include "mppi/midi/PersistentMidiSettings.h"
#include "pengui/menu/MenuItem.h"
#include "sys/SimpleMessageBox.h"
#include "zel/txt/out/Print.h"

namespace mppi
{

// The result may be null, so each caller tests it before use.
MidiMgr* use_setup_midi_mgr(const SetupComponent& comp)
{
    return comp.use_setup_mgr().use_host_gui().use_midi_interface();
}

int SetupMLMidiAutoBind::do_act()
{
    pengui::MenuItem* item_ptr = use_item();
    if (item_ptr == nullptr) { return 0; }
    // The new state is worked out once, so the check mark and the auto-bind manager receive the
    // same value.
    const bool state = !item_ptr->is_checked();
    item_ptr->set_check(state);
    use_setup_mgr().use_midi_ab_mgr().activate_autobind(state);
    return 0;
}

int SetupMLMidiUnBind::do_act()
{
    MidiMgr*  midi_ptr = use_setup_midi_mgr(*this);
    const int index    = use_setup_mgr().use_midi_ab_mgr().get_autobind_candidate_index();
    // A negative index counts as no candidate, and nothing is unbound.
    if (midi_ptr != nullptr && index >= 0) { midi_ptr->dissociate_param(index); }
    return -1;
}

const char SetupMLMidiDevice::ERR_FORMAT_0[] = "Can't change MIDI device.\n\n\nCode %1%";

int SetupMLMidiDevice::do_act()
{
    MidiMgr*                  midi_ptr = use_setup_midi_mgr(*this);
    // The selector can be null even when there is a MIDI manager; both cases end in the same quiet
    // return.
    MidiDevSelectorInterface* sel_ptr =
        (midi_ptr != nullptr) ? midi_ptr->use_dev_selector() : nullptr;
    if (sel_ptr == nullptr) { return 0; }
    int ret = 0;
    // For a type other than these two, ret stays 0 and no error box appears.
    if (_type == Type_IN) { ret = sel_ptr->select_dev_in(_index); }
    else if (_type == Type_OUT) { ret = sel_ptr->select_dev_out(_index); }
    if (ret != 0)
    {
        zel::txt::out::Print txt;
        txt.print(ERR_FORMAT_0).arg(ret);
        sys::SimpleMessageBox box;
        box.ask("Error", txt.get_str(), sys::SimpleMessageBox::Type_OK, 0);
    }
    return 0;
}

void SetupMLMidiNrpnComp::update()
{
    pengui::MenuItem* item_ptr = use_item();
    MidiMgr*          midi_ptr = use_setup_midi_mgr(*this);
    if (item_ptr == nullptr || midi_ptr == nullptr) { return; }
    item_ptr->set_check(midi_ptr->use_persistent_midi_settings().get_nrpn_compatibility() ==
                        PersistentMidiSettings::NrpnCompatibility_OLD);
}

int SetupMLMidiNrpnComp::do_act()
{
    pengui::MenuItem* item_ptr = use_item();
    MidiMgr*          midi_ptr = use_setup_midi_mgr(*this);
    if (item_ptr == nullptr || midi_ptr == nullptr) { return 0; }
    // The check mark is taken as the current mode: checked means OLD, so the click stores
    // STANDARD, and the reverse. This relies on update having matched the mark to the settings
    // beforehand.
    midi_ptr->use_persistent_midi_settings().set_nrpn_compatibility(
        item_ptr->is_checked() ? PersistentMidiSettings::NrpnCompatibility_STANDARD
                               : PersistentMidiSettings::NrpnCompatibility_OLD);
    item_ptr->set_check(!item_ptr->is_checked());
    return 0;
}

}  // namespace mppi
