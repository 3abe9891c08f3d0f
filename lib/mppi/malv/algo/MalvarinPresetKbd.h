#pragma once

#include "mppi/malv/algo/MalvarinPresetKbdBase.h"

namespace mppi
{

// "Morphing": key n morphs the sound to program n of the bank; the sound follows the highest
// held key, and stays where it got to when the last key is released. [audio]
template <int NK> class MalvarinPresetKbd : public MalvarinPresetKbdBase<NK>
{
protected:
    void do_init() override {}

    void do_send_key_down(int key, float velo) override
    {
        const float sec = compute_morph_time(*this, velo);
        if (this->has_prog(key)) { this->press(key, velo, sec); }
    }

    void do_send_key_up(int key, float) override
    {
        if (!this->has_prog(key)) { return; }
        if (this->release(key) <= 0)
        {
            this->use_toolkit().use_morph_cmd()->stop();
            this->use_toolkit().use_led_mgr()->stop();
            return;
        }
        // Also when that key was the target already: the morph starts over from where it is.
        this->follow_highest(this->release_time());
    }
};

}  // namespace mppi
