#pragma once

#include "basic/Subset.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/malv/algo/MalvAlgoBase.h"

namespace mppi
{

class MalvarinZoneInterface;
class PresetConsistencyInterface;

// "Part mutation": keys 0 to 8 vary one zone of the sound each (half amount) and morph to the
// result; variations of different zones add up, the same zone again is drawn anew from the
// source. Key 9 goes back to the variation, key 10 takes the running sound as the source, key 11
// morphs back to the source; after 10 or 11 the next variation starts from the source. [audio]
class MalvarinMutatePart : public virtual MalvAlgoBase
{
public:
    static constexpr int   KEY_RANGE     = 12;
    static constexpr int   KEY_TO_WORK   = 9;
    static constexpr int   KEY_RECAPTURE = 10;
    static constexpr int   KEY_TO_SOURCE = 11;
    static constexpr int   NBR_ZONE_KEY  = 9;
    static constexpr float AMOUNT        = 0.5f;

    explicit MalvarinMutatePart(int nbr_param);

    void set_consistency(PresetConsistencyInterface& consistency) noexcept
    {
        _consistency_ptr = &consistency;
    }
    void set_zone_selector(MalvarinZoneInterface& zone_sel) noexcept { _zone_sel_ptr = &zone_sel; }

    void part_mutation(int zone, float amount);
    // The zone's parameters back to their source values.
    void part_demutation(int zone);
    void get_mutate_source_from_dsp();

    const ProgramSlot& use_source() const noexcept { return _source; }
    const ProgramSlot& use_work() const noexcept { return _work; }

protected:
    void do_init() override {}
    void do_restore() override;
    void do_set_sample_freq(float) override {}
    void do_tick(long) override {}
    void do_send_key_down(int key, float velo) override;
    void do_send_key_up(int, float) override {}
    void do_send_modifier(float) override {}
    void do_reset() override {}
    int  do_get_key_range() const override { return KEY_RANGE; }
    void do_activate(bool active_flag) override;

private:
    void fetch_zone(int zone);

    ProgramSlot                 _source;
    ProgramSlot                 _work;
    basic::Subset               _zone_set;
    int                         _cached_zone     = -1;
    PresetConsistencyInterface* _consistency_ptr = nullptr;
    MalvarinZoneInterface*      _zone_sel_ptr    = nullptr;
    bool                        _reset_flag      = true;
};

}  // namespace mppi
