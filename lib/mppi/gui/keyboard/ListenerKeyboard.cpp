#include "mppi/gui/keyboard/ListenerKeyboard.h"

#include "mppi/midi/MidiGuiKbdMgrInterface.h"
#include "pengui/ctrl/keyboard/PianoKeyboard.h"

namespace mppi
{

void ListenerKeyboard::send_custom_event(long event, void* data_ptr)
{
    using pengui::PianoKeyboard;
    // Other codes may carry other data: look at it only for the two key events.
    if (event != PianoKeyboard::Event_NOTE_ON && event != PianoKeyboard::Event_NOTE_OFF) { return; }
    if (_mgr_ptr == nullptr || data_ptr == nullptr) { return; }
    const auto& key = *static_cast<const PianoKeyboard::KeyEvent*>(data_ptr);
    if (!key.user_flag) { return; }
    if (event == PianoKeyboard::Event_NOTE_ON) { _mgr_ptr->note_on_user(key.note_code, key.velo); }
    else { _mgr_ptr->note_off_user(key.note_code); }
}

}  // namespace mppi
