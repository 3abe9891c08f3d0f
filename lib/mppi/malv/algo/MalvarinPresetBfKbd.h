#pragma once

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/malv/algo/MalvarinPresetKbdBase.h"

namespace mppi
{

// "Morphing Back&Forth": the first key of a gesture captures the running sound; the sound
// follows the held keys, and morphs back to the capture when the last key is released. [audio]
template <int NK> class MalvarinPresetBfKbd : public MalvarinPresetKbdBase<NK>
{
public:
    const ProgramSlot& use_captured() const noexcept { return _captured; }

protected:
    // Room for a whole capture, so that capturing never allocates. [main]
    void do_init() override
    {
        _captured.reserve_nbr_param(this->use_toolkit().use_dsp()->get_nbr_param());
    }

    void do_send_key_down(int key, float velo) override
    {
        const float sec = compute_morph_time(*this, velo);
        // Before the key test: a press of a key without a program captures too.
        if (this->count_held() < 1) { capture(); }
        else { capture_put_program(); }
        if (this->has_prog(key)) { this->press(key, velo, sec); }
    }

    void do_send_key_up(int key, float) override
    {
        if (!this->has_prog(key)) { return; }
        const int   nbr_held = this->release(key);
        const float sec      = this->release_time();
        if (nbr_held >= 1)
        {
            capture_put_program();
            this->follow_highest(sec);
            return;
        }
        // Nothing captured yet (a release never seen pressed): the morpher would read values
        // the program lacks, so there is nothing to go back to.
        if (_captured.get_nbr_param() <= 0) { return; }
        // A program put in place during the gesture ended its morph, and no key has morphed
        // since: it is what the user chose last, and going back would lose it.
        if (!this->use_toolkit().use_morph_cmd()->is_morphed()) { return; }
        // Back on the sound as captured: a program as stored plays unguarded again.
        this->use_toolkit().use_morph_cmd()->start_back(_captured, sec, _captured_morphed_flag);
        const MalvLedMgrInterface::LedValue dark{0, 0.f};
        this->use_toolkit().use_led_mgr()->morph_to(&dark, sec, 1);
    }

private:
    void capture()
    {
        this->use_toolkit().use_dsp()->get_program_parameters(_captured);
        _captured_morphed_flag = this->use_toolkit().use_morph_cmd()->is_morphed();
    }
    // Keys still held over a program put in place, which ended the gesture's morph: the next
    // morph leaves that program, so the last release comes back to it rather than to the sound
    // captured before it (its settings over the new program's samples).
    void capture_put_program()
    {
        if (!this->use_toolkit().use_morph_cmd()->is_morphed()) { capture(); }
    }

    ProgramSlot _captured;
    bool        _captured_morphed_flag = true;
};

}  // namespace mppi
