#pragma once

#include "zd_lib/filter/FilterBreedInterface.h"

#include "dsp/filter/MoogFilter2.h"

namespace zd_lib
{

// Four-pole ladder low-pass. The band resonance r is mapped to (2 - r) r so the upper half of the
// control spends more travel near self-oscillation. Fatness 1 keeps the DC gain at 1, fatness 0
// lets it fall as the ladder does. Owns no heap memory.
class FilterBreedMoog : public FilterBreedInterface
{
public:
    using Ladder = dsp::MoogFilter2<1, 1>;

    FilterBreedMoog() noexcept;

    float         get_mapped_reso() const noexcept { return _reso; }
    const Ladder& use_ladder() const noexcept { return _ladder; }

protected:
    void do_set_sample_freq(float fs) noexcept override;
    void do_set_freq(float freq) noexcept override;
    void do_set_reso(float reso) noexcept override;
    void do_set_aux(float aux) noexcept override;
    void do_update_filter() noexcept override;
    bool do_is_update_needed() const noexcept override { return _update_flag; }
    bool do_is_using_reso() const noexcept override { return true; }
    bool do_is_using_aux() const noexcept override { return true; }
    void do_get_aux_label(char txt_ptr[], long len) const noexcept override;
    void do_process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept override
    {
        _ladder.process_block(dst_ptr, src_ptr, nbr_spl);
    }
    void do_clear_buffers() noexcept override { _ladder.clear_buffers(); }

private:
    Ladder _ladder;
    float  _sample_freq = 44100.f;  // Hz
    float  _freq        = 1000.f;   // Hz
    float  _reso        = 0.f;      // mapped, (2 - r) r
    float  _aux         = 1.f;
    bool   _update_flag = true;
};

}  // namespace zd_lib
