#pragma once

#include "mppi/malv/MalvAlgoMgrInterface.h"

namespace mppi
{

class MalvAlgoInterface;
class MalvLedMgrInterface;

// The MIDI and control side shared by the Malvarin managers. Notes of the key zone (activity on,
// channel matching, inside the current algorithm's key range above the base key, or any octave
// with the keyboard loop) become key presses of the current algorithm and are consumed; the
// modulation wheel reaches the algorithm whatever the zone; all-notes-off and all-sound-off reset
// it. Everything runs on the audio thread.
//
// A change of activity, base key, channel or loop moves notes between the algorithm and the
// synth: a note taken by one can end in the other and hang there. Such changes are reported
// through take_zone_change(), so the DSP object can send all-notes-off to the synth.
class MalvAlgoMgrMixin : public virtual MalvAlgoMgrInterface
{
public:
    // Zone test and key index of a note, as the MIDI side uses them.
    bool filter_note(int chn, int note) const noexcept;
    int  get_note_offset(int note) const noexcept;

    int                get_key_range() const noexcept { return _key_range; }
    MalvAlgoInterface* use_cur_algo() const noexcept { return _cur_algo_ptr; }

    // [audio] True once after each change of the notes the zone takes.
    bool take_zone_change() noexcept;

protected:
    // The switch every concrete manager's mode change performs: the current algorithm is
    // deactivated, algo becomes current with its key range, is activated, and the key LEDs go
    // dark at the next LED tick when led_ptr is given.
    void change_algo(MalvAlgoInterface& algo, MalvLedMgrInterface* led_ptr);

    int do_send_midi_note_on(int chn, int note, float pitch, float reserved, float velo,
                             bool trig) override;
    int do_send_midi_note_off(int chn, int note, float velo) override;
    int do_send_midi_cc(int chn, int number, int value) override;
    int do_send_midi_chn_cmd(int chn, int cmd, int data1, int data2) override;
    int do_send_midi_reset() override;

    void  do_tick(long nbr_spl) override;
    void  do_set_activity(bool active_flag) override;
    bool  do_get_activity() const override { return _active_flag; }
    void  do_set_base_key(int note) override;
    int   do_get_base_key() const override { return _base_key; }
    void  do_set_channel(int chn) override;
    int   do_get_channel() const override { return _chn; }
    void  do_set_sensitivity(float sensitivity) override { _sensitivity = sensitivity; }
    float do_get_sensitivity() const override { return _sensitivity; }
    void  do_set_max_morph_time(float sec) override { _max_morph_time = sec; }
    float do_get_max_morph_time() const override { return _max_morph_time; }
    void  do_set_kbd_loop(bool loop_flag) override;
    bool  do_get_kbd_loop() const override { return _loop_flag; }

private:
    static constexpr int CHN_CMD_CONTROL_CHANGE = 11;
    static constexpr int CTRL_MOD_WHEEL         = 1;
    static constexpr int CTRL_ALL_SOUND_OFF     = 120;
    static constexpr int CTRL_ALL_NOTES_OFF     = 123;

    bool               _active_flag    = false;
    int                _base_key       = 0;   // note of key index 0
    int                _chn            = -1;  // -1: omni
    float              _sensitivity    = 0;
    float              _max_morph_time = 0;  // seconds
    bool               _loop_flag      = false;
    int                _key_range      = -1;
    MalvAlgoInterface* _cur_algo_ptr   = nullptr;  // not owned
    bool               _zone_chg_flag  = false;
};

}  // namespace mppi
