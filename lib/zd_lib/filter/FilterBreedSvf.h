#pragma once

#include "zd_lib/filter/FilterBreedInterface.h"
#include "zd_lib/filter/FilterGainRamp.h"
#include "zd_lib/filter/FilterType.h"

#include "dsp/filter/FilterSvf.h"
#include "dsp/filter/WaveshaperPreGainPoly2.h"

namespace zd_lib
{

// Up to three state-variable sections, each run twice per sample with the input held and a
// saturating band integrator, which gives the driven, resonant sound. The input is hard-limited
// to +-1; a smoothed output gain compensates resonance and fatness. Owns no heap memory.
class FilterBreedSvf : public FilterBreedInterface
{
public:
    using Section = dsp::FilterSvf<dsp::WaveshaperPreGainPoly2<1, 64>>;

    static constexpr int MAX_NBR_STAGES = 3;

    FilterBreedSvf() noexcept;

    void set_shape(FilterShape shape) noexcept;
    void set_nbr_stages(int nbr_stages) noexcept;

    FilterShape           get_shape() const noexcept { return _shape; }
    int                   get_nbr_stages() const noexcept { return _nbr_stages; }
    const Section&        use_section(int idx) const noexcept { return _section_arr[idx]; }
    const FilterGainRamp& use_gain() const noexcept { return _gain; }

protected:
    void do_set_sample_freq(float fs) noexcept override;
    void do_set_freq(float freq) noexcept override;
    void do_set_reso(float reso) noexcept override;
    void do_set_aux(float aux) noexcept override;
    void do_update_filter() noexcept override;
    bool do_is_update_needed() const noexcept override { return _update_flag; }
    bool do_is_using_reso() const noexcept override { return true; }
    bool do_is_using_aux() const noexcept override { return _shape != FilterShape_NOTCH; }
    void do_get_aux_label(char txt_ptr[], long len) const noexcept override;
    void do_process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept override;
    void do_clear_buffers() noexcept override;

private:
    template <FilterShape SHAPE>
    static void process_section(Section& sec, float buf_ptr[], long nbr_spl) noexcept;

    float          _sample_freq = 44100.f;  // Hz
    float          _freq        = 1000.f;   // Hz
    float          _reso        = 0.f;
    float          _aux         = 1.f;
    bool           _update_flag = true;
    FilterShape    _shape       = FilterShape_LP;
    int            _nbr_stages  = 1;
    Section        _section_arr[MAX_NBR_STAGES];
    FilterGainRamp _gain;
    // Values of the last update; impossible ones so that the first update computes everything.
    int   _old_shape      = -1;
    int   _old_nbr_stages = -1;
    float _old_reso       = -1.f;
    float _old_aux        = -1.f;
};

}  // namespace zd_lib
