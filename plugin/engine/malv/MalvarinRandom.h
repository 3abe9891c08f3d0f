#pragma once

#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/malv/algo/MalvAlgoBase.h"

class PresetConsistency;

// Base of a Malvarin algorithm that, on a key, mutates a copy of the running program with a
// strength given by the key (1/12 for key 0 up to 1 for key 11), repairs it and morphs to it;
// releasing a key stops the morph where it is. Sample rate, tick and activation are left to the
// complete algorithm, which must also give the consistency link again after do_restore.
//
// Keys come on the audio thread: the work program is reserved at construction, so a key
// allocates nothing while the DSP part has at most NBR_PARAM parameters. Without a toolkit or a
// consistency link a key does nothing.
class MalvarinRandom : public mppi::MalvAlgoBase
{
public:
    static constexpr int NBR_PARAM = 1216;
    static constexpr int KEY_RANGE = 12;

    MalvarinRandom();

    void set_preset_consistency(PresetConsistency& consistency) noexcept
    {
        _consistency_ptr = &consistency;
    }
    // In place: mutation by the toolkit's preset mutator, then the consistency repair.
    void randomize_preset(mppi::ProgramSlot& prog, float amount);

    const mppi::ProgramSlot& use_work_prog() const noexcept { return _work_prog; }

protected:
    void do_send_key_down(int key, float velo) override;
    void do_send_key_up(int key, float velo) override;
    void do_send_modifier(float) override {}
    void do_reset() override {}
    int  do_get_key_range() const override { return KEY_RANGE; }
    void do_init() override {}
    void do_restore() override { _consistency_ptr = nullptr; }

private:
    mppi::ProgramSlot  _work_prog;
    PresetConsistency* _consistency_ptr = nullptr;  // not owned
};
