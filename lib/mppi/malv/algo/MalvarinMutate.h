#pragma once

#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/malv/algo/MalvAlgoBase.h"

namespace mppi
{

class PresetConsistencyInterface;

// "Mutate": keys 0 to 8 morph to a variation of the source program, stronger with higher keys;
// key 9 goes back to the last variation, key 10 takes the running sound as the new source and
// key 11 morphs back to it. Releasing the key of a running variation stops its morph. [audio]
class MalvarinMutate : public virtual MalvAlgoBase
{
public:
    static constexpr int KEY_RANGE      = 12;
    static constexpr int KEY_TO_WORK    = 9;
    static constexpr int KEY_RECAPTURE  = 10;
    static constexpr int KEY_TO_SOURCE  = 11;
    static constexpr int NBR_AMOUNT_KEY = 9;

    explicit MalvarinMutate(int nbr_param);

    void set_consistency(PresetConsistencyInterface& consistency) noexcept
    {
        _consistency_ptr = &consistency;
    }
    // Mutates the whole of src into dst, then makes dst consistent.
    void randomize_preset(ProgramSlot& dst, const ProgramSlot& src, float amount);
    void get_mutate_source_from_dsp();

    const ProgramSlot& use_source() const noexcept { return _source; }
    const ProgramSlot& use_work() const noexcept { return _work; }
    int                get_held_key() const noexcept { return _held_key; }

protected:
    void do_init() override { _held_key = -1; }
    void do_restore() override { _consistency_ptr = nullptr; }
    void do_set_sample_freq(float) override {}
    void do_tick(long) override {}
    void do_send_key_down(int key, float velo) override;
    void do_send_key_up(int key, float velo) override;
    void do_send_modifier(float) override {}
    void do_reset() override {}
    int  do_get_key_range() const override { return KEY_RANGE; }
    void do_activate(bool active_flag) override;

private:
    ProgramSlot                 _source;
    ProgramSlot                 _work;
    PresetConsistencyInterface* _consistency_ptr = nullptr;
    int                         _held_key        = -1;
};

}  // namespace mppi
