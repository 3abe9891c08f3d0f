#pragma once

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/morph/PMorpherCmdInterface.h"
#include "mppi/malv/algo/MalvAlgoBase.h"
#include "mppi/malv/MalvLedMgrDspInterface.h"
#include "mppi/malv/algo/MalvMorphTime.h"
#include "mppi/voice/Keyboard.h"

namespace mppi
{

// What the two preset keyboards share: key n stands for program n of the bank, keys without a
// program are ignored, the morph and the key LEDs move together. [audio]
template <int NK> class MalvarinPresetKbdBase : public virtual MalvAlgoBase
{
protected:
    void do_restore() override {}
    void do_set_sample_freq(float) override {}
    void do_tick(long) override {}
    void do_send_modifier(float) override {}
    void do_activate(bool) override {}
    int  do_get_key_range() const override { return NK; }
    // Forgets the held keys only: a running morph goes on.
    void do_reset() override { _kbd.all_notes_off(); }

    bool has_prog(int key) const noexcept
    {
        return key >= 0 && key < use_toolkit().use_bank()->get_nbr_prog();
    }

    void morph_to_key(int key, float sec)
    {
        use_toolkit().use_morph_cmd()->start((*use_toolkit().use_bank())[key], sec);
        use_toolkit().use_led_mgr()->morph_to(key, sec);
    }

    // A press of a key with a program: it becomes the target and the active key.
    void press(int key, float velo, float sec)
    {
        _last_velo = velo;
        morph_to_key(key, sec);
        _kbd.hold_note(key);
        _kbd.set_active_mono_note(key);
    }

    // A release of a key with a program; returns the number of keys still held.
    int release(int key) noexcept
    {
        _kbd.release_note(key);
        _kbd.set_active_mono_note(_kbd.find_highest_note_on());
        return _kbd.get_trig_count();
    }

    // Releases follow the highest held key, with the velocity of the last accepted press.
    void follow_highest(float sec)
    {
        const int high = _kbd.find_highest_note_on();
        if (has_prog(high)) { morph_to_key(high, sec); }
    }

    float release_time() const noexcept { return compute_morph_time(*this, _last_velo); }
    int   count_held() const noexcept { return _kbd.get_trig_count(); }

private:
    float    _last_velo = 0;
    Keyboard _kbd;
};

}  // namespace mppi
