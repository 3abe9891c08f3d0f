#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

namespace mppi
{

class MidiGuiKbdMgrInterface;

// Forwards the piano keyboard's mouse presses and releases to the keyboard manager. Changes shown
// from outside carry the user flag false and are not sent back. GUI thread only.
class ListenerKeyboard : public pengui::DefaultEventListener
{
public:
    ListenerKeyboard() = default;
    explicit ListenerKeyboard(MidiGuiKbdMgrInterface& mgr) : _mgr_ptr(&mgr) {}

    virtual void set_gui_kbd_mgr(MidiGuiKbdMgrInterface& mgr) { _mgr_ptr = &mgr; }
    virtual MidiGuiKbdMgrInterface* use_gui_kbd_mgr() const { return _mgr_ptr; }

    // data_ptr: a pengui::PianoKeyboard::KeyEvent for the keyboard's events 1 and 2.
    void send_custom_event(long event, void* data_ptr) override;

private:
    MidiGuiKbdMgrInterface* _mgr_ptr = nullptr;  // not owned
};

}  // namespace mppi
