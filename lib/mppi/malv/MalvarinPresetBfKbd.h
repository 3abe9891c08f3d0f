#pragma once

#include "mppi/core/BankManager.h"
#include "mppi/core/DspInterface.h"
#include "mppi/core/PMorpherCmdInterface.h"
#include "mppi/core/ProgramSlot.h"
#include "mppi/malv/MalvAlgoBase.h"
#include "mppi/malv/MalvLedMgrDspInterface.h"
#include "mppi/malv/MalvMorphTime.h"
#include "mppi/voice/Keyboard.h"

namespace mppi
{

// "Morphing Back&Forth": the first key of a gesture captures the running sound; the sound
// follows the held keys, and morphs back to the capture when the last key is released. [audio]
template <int NK> class MalvarinPresetBfKbd : public virtual MalvAlgoBase
{
public:
    const ProgramSlot& use_captured() const noexcept { return _captured; }

protected:
    // Room for a whole capture, so that capturing never allocates. [main]
    void do_init() override
    {
        _captured.reserve_nbr_param(use_toolkit().use_dsp()->get_nbr_param());
    }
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
        // Before the key test: a press of a key without a program captures too.
        if (_kbd.get_trig_count() < 1)
        {
            use_toolkit().use_dsp()->get_program_parameters(_captured);
        }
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
        const float sec = compute_morph_time(*this, _last_velo);
        if (_kbd.get_trig_count() < 1)
        {
            // Nothing captured yet (a release never seen pressed): the morpher would read
            // values the program lacks, so there is nothing to go back to.
            if (_captured.get_nbr_param() <= 0) { return; }
            use_toolkit().use_morph_cmd()->start(_captured, sec);
            const MalvLedMgrInterface::LedValue dark{0, 0.f};
            use_toolkit().use_led_mgr()->morph_to(&dark, sec, 1);
            return;
        }
        if (has_prog(high)) { morph_to_key(high, sec); }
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

private:
    ProgramSlot _captured;
    float       _last_velo = 0;
    Keyboard    _kbd;
};

}  // namespace mppi
