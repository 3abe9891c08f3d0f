/*
 * Connects the on-screen keyboard and wheels with MIDI in both directions. The user calls turn
 * mouse moves into messages for the ring and leave the key maps alone; the auto calls take
 * incoming state, update the maps and move the controls. Two bit maps hold which keys are down and
 * which have changed since validate_key(). Ring, host and controls are optional, and each is
 * tested for null before use.
 */
#include "mppi/gui/keyboard/MidiGuiKeyboardMgr.h"

#include "mppi/core/iface/HostGuiInterface.h"
#include "mppi/midi/queue/MidiGuiFifo.h"
#include "mppi/midi/dev/MidiInInterface.h"
#include "mppi/midi/MidiMgr.h"
#include "pengui/ctrl/ControlInterface.h"
#include "pengui/ctrl/keyboard/PianoKeyboard.h"

#include <algorithm>
#include <cmath>

namespace mppi
{

namespace
{

constexpr int cmd_control_change = 0xB;
constexpr int cmd_pitch_bend     = 0xE;
constexpr int cc_mod_wheel_msb   = 1;
constexpr int cc_mod_wheel_lsb   = 33;

// Rounded to the nearest, ties to even, then limited to 0..16383.
int to_14_bit(float x)
{
    const float r = std::nearbyint(x);
    // The negated test also catches NaN, which gives 0 like a negative value.
    if (!(r >= 0.f)) { return 0; }
    return (r > 16383.f) ? 16383 : int(r);
}

}  // namespace

void MidiGuiKeyboardMgr::set_midi_gui_fifo(MidiGuiFifo& fifo) noexcept
{
    _fifo_ptr = &fifo;
    // Hands over the current range, so one chosen before the ring was attached is not lost.
    fifo.set_pitch_bend_range(_pitch_bend_range);
}

void MidiGuiKeyboardMgr::set_controls(pengui::PianoKeyboard&    kbd,
                                      pengui::ControlInterface& pitch_wheel)
{
    // A mod wheel attached earlier stays attached.
    _kbd_ptr         = &kbd;
    _pitch_wheel_ptr = &pitch_wheel;
}

void MidiGuiKeyboardMgr::set_controls(pengui::PianoKeyboard&    kbd,
                                      pengui::ControlInterface& pitch_wheel,
                                      pengui::ControlInterface& mod_wheel)
{
    set_controls(kbd, pitch_wheel);
    _mod_wheel_ptr = &mod_wheel;
}

bool MidiGuiKeyboardMgr::read_bit(const KeyMap& map, int note)
{
    // One bit per note: note 60 is bit 4 of byte 7. The range test must come first, as it guards
    // the index.
    return is_note(note) && (map[note >> 3] & (1 << (note & 7))) != 0;
}

void MidiGuiKeyboardMgr::write_bit(KeyMap& map, int note, bool flag)
{
    if (!is_note(note)) { return; }
    const uint8_t bit = uint8_t(1 << (note & 7));
    if (flag) { map[note >> 3] |= bit; }
    else { map[note >> 3] &= uint8_t(~bit); }
}

void MidiGuiKeyboardMgr::change_key_state(int note, bool flag)
{
    // Marked only on a real change, and before the new state is written. A key that goes down and
    // up again stays marked until validate_key().
    if (read_bit(_key_states, note) != flag) { write_bit(_invalid_keys, note, true); }
    write_bit(_key_states, note, flag);
}

void MidiGuiKeyboardMgr::add_note(int note) { change_key_state(note, true); }

void MidiGuiKeyboardMgr::remove_note(int note) { change_key_state(note, false); }

bool MidiGuiKeyboardMgr::get_key_state(int note) const { return read_bit(_key_states, note); }

bool MidiGuiKeyboardMgr::is_key_invalid(int note) const { return read_bit(_invalid_keys, note); }

void MidiGuiKeyboardMgr::validate_key(int note) { write_bit(_invalid_keys, note, false); }

void MidiGuiKeyboardMgr::push_chn_msg(int chn, int cmd, int data1, int data2)
{
    // A full ring drops the message, as a congested MIDI cable would.
    _fifo_ptr->push_chn_msg((cmd << 4) | (chn & 15), data1, data2);
}

void MidiGuiKeyboardMgr::do_set_channel(int chn) { _chn = chn; }

void MidiGuiKeyboardMgr::do_note_on_user(int note, float velo)
{
    if (_fifo_ptr == nullptr || !is_note(note)) { return; }
    _fifo_ptr->push_note_on(_chn, note, velo);
    // Remembers the channel of the press: a note started on channel 2 is still released there
    // after a switch to channel 5.
    _held_chn_arr[note] |= uint16_t(1 << (_chn & 15));
}

void MidiGuiKeyboardMgr::do_note_off_user(int note)
{
    if (_fifo_ptr == nullptr || !is_note(note)) { return; }
    unsigned mask = _held_chn_arr[note];
    if (mask == 0) { mask = 1u << (_chn & 15); }  // a key that was down before the mouse took it
    for (int chn = 0; chn < 16; ++chn)
    {
        if ((mask & (1u << chn)) != 0) { _fifo_ptr->push_note_off(chn, note); }
    }
    _held_chn_arr[note] = 0;
}

void MidiGuiKeyboardMgr::do_all_notes_off_user()
{
    if (_fifo_ptr == nullptr) { return; }
    // The current channel is always sent, the others only if they hold a note. With notes held on
    // 0 and 3 and 3 current, the order is 3, then 0.
    const int cur  = _chn & 15;
    unsigned  mask = 0;
    for (uint16_t& held : _held_chn_arr)
    {
        mask |= held;
        held = 0;
    }
    _fifo_ptr->push_all_notes_off(cur);
    for (int chn = 0; chn < 16; ++chn)
    {
        if (chn != cur && (mask & (1u << chn)) != 0) { _fifo_ptr->push_all_notes_off(chn); }
    }
}

void MidiGuiKeyboardMgr::do_set_pitch_bend_range_user(float semitones)
{
    // Stored even with nothing attached, since the auto path divides by it.
    _pitch_bend_range = semitones;
    // The ring turns the wheel's 14-bit position back into semitones with this range.
    if (_fifo_ptr != nullptr) { _fifo_ptr->set_pitch_bend_range(semitones); }
    if (_host_ptr == nullptr) { return; }
    MidiMgr* mgr_ptr = _host_ptr->use_midi_interface();
    if (mgr_ptr == nullptr) { return; }
    MidiInInterface* in_ptr = mgr_ptr->get_input_device();
    if (in_ptr != nullptr) { in_ptr->set_pitch_bend_range(semitones); }
}

void MidiGuiKeyboardMgr::do_set_pitch_bend_pos_user(float pos)
{
    const float p   = (std::fabs(pos) <= 0.02f) ? 0.f : pos;  // dead zone around the centre
    _pitch_bend_pos = p;
    if (_fifo_ptr == nullptr) { return; }
    // Centre gives 8192, sent as 0 and 64; full up gives 16384, limited to 16383, sent as 127 and
    // 127.
    const int x = to_14_bit((1.f + p) * 8192.f);
    push_chn_msg(_chn, cmd_pitch_bend, x & 127, x >> 7);  // low data byte first
}

void MidiGuiKeyboardMgr::do_set_mod_wheel_user(float val)
{
    if (_fifo_ptr == nullptr) { return; }
    const int x = to_14_bit(16384.f * val);
    // Coarse half first: by MIDI convention a new coarse value resets the fine one. 0.5 gives
    // 8192, so 64 and then 0.
    push_chn_msg(_chn, cmd_control_change, cc_mod_wheel_msb, x >> 7);
    push_chn_msg(_chn, cmd_control_change, cc_mod_wheel_lsb, x & 127);
}

void MidiGuiKeyboardMgr::do_note_on_auto(int note)
{
    change_key_state(note, true);
    if (_kbd_ptr != nullptr) { _kbd_ptr->set_note_on_code(note); }
}

void MidiGuiKeyboardMgr::do_note_off_auto(int note)
{
    change_key_state(note, false);
    if (_kbd_ptr != nullptr) { _kbd_ptr->set_note_off_code(note); }
}

void MidiGuiKeyboardMgr::do_all_notes_off_auto()
{
    // Goes through change_key_state() so that only keys that were down become invalid.
    for (int note = 0; note < NBR_NOTES; ++note) { change_key_state(note, false); }
    if (_kbd_ptr != nullptr) { _kbd_ptr->set_all_notes_off(); }
}

void MidiGuiKeyboardMgr::do_set_pitch_bend_auto(float semitones)
{
    // With a range of 2, one semitone up is 0.5 and puts the wheel at 0.75; bends beyond the range
    // stop at the ends.
    _pitch_bend_pos = std::clamp(semitones / _pitch_bend_range, -1.f, 1.f);
    if (_pitch_wheel_ptr != nullptr)
    {
        _pitch_wheel_ptr->set_val_auto((1.0 + _pitch_bend_pos) / 2, 0);
    }
}

void MidiGuiKeyboardMgr::do_set_mod_wheel_auto(float val)
{
    if (_mod_wheel_ptr != nullptr) { _mod_wheel_ptr->set_val_auto(val, 0); }
}

}  // namespace mppi
