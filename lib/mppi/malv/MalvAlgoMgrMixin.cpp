/*
 * Routes MIDI events to the current algorithm and tells the caller, by the result code, whether
 * they were ignored, used or consumed. Notes pass filter_note() and then get_note_offset(), which
 * share the base key, range and loop flag. Setters that alter the zone raise one flag, which
 * take_zone_change() reads and clears.
 */
#include "mppi/malv/MalvAlgoMgrMixin.h"

#include "mppi/malv/algo/MalvAlgoInterface.h"
#include "mppi/malv/MalvLedMgrInterface.h"

namespace mppi
{

bool MalvAlgoMgrMixin::filter_note(int chn, int note) const noexcept
{
    // Without an algorithm there is no zone (and no range to fold notes into).
    if (!_active_flag || _cur_algo_ptr == nullptr || _key_range < 1) { return false; }
    // A negative channel on either side matches any channel.
    if (chn >= 0 && _chn >= 0 && chn != _chn) { return false; }
    if (_loop_flag) { return true; }
    // With base key 48 and range 12, notes 48 to 59 pass; note 60 gives 12 and is refused.
    const int offset = note - _base_key;
    return offset >= 0 && offset < _key_range;
}

int MalvAlgoMgrMixin::get_note_offset(int note) const noexcept
{
    const int offset = note - _base_key;
    if (!_loop_flag || _key_range < 1) { return offset; }
    // C++ remainders keep the sign, hence the second step: base 48, range 12 and note 47 give -1,
    // then 11.
    return ((offset % _key_range) + _key_range) % _key_range;
}

bool MalvAlgoMgrMixin::take_zone_change() noexcept
{
    const bool chg_flag = _zone_chg_flag;
    _zone_chg_flag      = false;
    return chg_flag;
}

void MalvAlgoMgrMixin::change_algo(MalvAlgoInterface& algo, MalvLedMgrInterface* led_ptr)
{
    if (_cur_algo_ptr != nullptr) { _cur_algo_ptr->activate(false); }
    _cur_algo_ptr       = &algo;
    const int old_range = _key_range;
    _key_range          = algo.get_key_range();
    // An algorithm with an equal range takes the same notes, so no change is reported.
    if (_key_range != old_range) { _zone_chg_flag = true; }
    algo.activate(true);
    if (led_ptr != nullptr) { led_ptr->reset_async(-1); }
}

int MalvAlgoMgrMixin::do_send_midi_note_on(int chn, int note, float, float, float velo, bool trig)
{
    if (!trig || !filter_note(chn, note)) { return Result_IGNORED; }
    // The pointer needs no test here: filter_note() returns false when there is no algorithm.
    _cur_algo_ptr->send_key_down(get_note_offset(note), velo);
    return Result_CONSUMED;
}

int MalvAlgoMgrMixin::do_send_midi_note_off(int chn, int note, float velo)
{
    // Tested against the present zone, not the one in force at the note-on.
    if (!filter_note(chn, note)) { return Result_IGNORED; }
    _cur_algo_ptr->send_key_up(get_note_offset(note), velo);
    return Result_CONSUMED;
}

int MalvAlgoMgrMixin::do_send_midi_cc(int chn, int number, int value)
{
    // The channel is tested here because filter_note() is bypassed; the wheel therefore works even
    // when activity is off.
    if (_chn != -1 && chn != -1 && chn != _chn) { return Result_IGNORED; }
    if (number != CTRL_MOD_WHEEL || _cur_algo_ptr == nullptr) { return Result_IGNORED; }
    // Asked before the value goes in: the answer decides whether the synth sees this move.
    const bool capture_flag = _cur_algo_ptr->is_capturing_modifier();
    // The factor is 1/128, so 64 gives 0.5 and 127 gives 0.9921875, just short of 1.
    _cur_algo_ptr->send_modifier(float(value) * 0.0078125f);
    return capture_flag ? Result_CONSUMED : Result_USED;
}

int MalvAlgoMgrMixin::do_send_midi_chn_cmd(int, int cmd, int data1, int)
{
    // The channel is not compared, so these two controllers reset the algorithm from any channel.
    if (cmd == CHN_CMD_CONTROL_CHANGE &&
        (data1 == CTRL_ALL_NOTES_OFF || data1 == CTRL_ALL_SOUND_OFF) && _cur_algo_ptr != nullptr)
    {
        _cur_algo_ptr->reset();
    }
    return Result_USED;
}

int MalvAlgoMgrMixin::do_send_midi_reset()
{
    if (_cur_algo_ptr != nullptr) { _cur_algo_ptr->reset(); }
    return Result_USED;
}

void MalvAlgoMgrMixin::do_tick(long nbr_spl)
{
    if (_cur_algo_ptr != nullptr) { _cur_algo_ptr->tick(nbr_spl); }
}

void MalvAlgoMgrMixin::do_set_activity(bool active_flag)
{
    // Must run before _active_flag is overwritten, since the old value shows whether this is a
    // switch-off.
    if (_active_flag && !active_flag && _cur_algo_ptr != nullptr) { _cur_algo_ptr->reset(); }
    if (active_flag != _active_flag) { _zone_chg_flag = true; }
    _active_flag = active_flag;
}

void MalvAlgoMgrMixin::do_set_base_key(int note)
{
    if (note != _base_key) { _zone_chg_flag = true; }
    _base_key = note;
}

void MalvAlgoMgrMixin::do_set_channel(int chn)
{
    if (chn != _chn) { _zone_chg_flag = true; }
    _chn = chn;
}

void MalvAlgoMgrMixin::do_set_kbd_loop(bool loop_flag)
{
    if (loop_flag != _loop_flag) { _zone_chg_flag = true; }
    _loop_flag = loop_flag;
}

}  // namespace mppi
