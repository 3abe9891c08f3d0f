#pragma once

#include "mppi/core/BankManager.h"
#include "mppi/core/PMorpherCmdInterface.h"
#include "mppi/malv/MalvAlgoBase.h"
#include "mppi/malv/MalvLedMgrDspInterface.h"
#include "mppi/malv/MalvMorphTime.h"
#include "mppi/voice/Keyboard.h"

namespace mppi
{

// "Morphing": key n morphs the sound to program n of the bank; the sound follows the highest
// held key, and stays where it got to when the last key is released. Keys without a program are
// ignored. [audio]
template <int NK> class MalvarinPresetKbd : public virtual MalvAlgoBase
{
protected:
    void do_init() override {}
    void do_restore() override {}
    void do_set_sample_freq(float) override {}
    void do_tick(long) override {}
    void do_send_modifier(float) override {}
    void do_activate(bool) override {}
    int  do_get_key_range() const override { return NK; }
    void do_reset() override { _kbd.all_notes_off(); }

    void do_send_key_down(int key, float velo) override
    {
        const float sec = compute_morph_time(*this, velo);
        if (!has_prog(key)) { return; }
        _last_velo = velo;
        morph_to_key(key, sec);
        _kbd.hold_note(key);
        _kbd.set_active_mono_note(key);
    }

    void do_send_key_up(int key, float) override
    {
        if (!has_prog(key)) { return; }
        _kbd.release_note(key);
        const int high = _kbd.find_highest_note_on();
        _kbd.set_active_mono_note(high);
        if (_kbd.get_trig_count() <= 0)
        {
            use_toolkit().use_morph_cmd()->stop();
            use_toolkit().use_led_mgr()->stop();
            return;
        }
        // Also when high was the target already: the morph starts over from where it is.
        if (has_prog(high)) { morph_to_key(high, compute_morph_time(*this, _last_velo)); }
    }

    bool has_prog(int key) const noexcept
    {
        return key >= 0 && key < use_toolkit().use_bank()->get_nbr_prog();
    }

    void morph_to_key(int key, float sec)
    {
        use_toolkit().use_morph_cmd()->start((*use_toolkit().use_bank())[key], sec);
        use_toolkit().use_led_mgr()->morph_to(key, sec);
    }

    const Keyboard& use_kbd() const noexcept { return _kbd; }

private:
    float    _last_velo = 0;
    Keyboard _kbd;
};

}  // namespace mppi
