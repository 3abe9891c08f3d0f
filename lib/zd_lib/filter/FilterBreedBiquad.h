#pragma once

#include "zd_lib/filter/FilterBreedInterface.h"
#include "zd_lib/filter/FilterGainRamp.h"
#include "zd_lib/filter/FilterType.h"

#include "dsp/filter/BiquadS.h"

namespace zd_lib
{

// Cascade of up to three second-order sections designed from s-plane prototypes (s = j at the
// cutoff): Butterworth low- and high-pass of order 2, 4 or 6 with the resonance on the last
// section, band-pass of 1 to 3 sections, peak of 1 or 2 and a notch. Prototypes are cached: a
// cutoff change alone costs one bilinear transform per section. Owns no heap memory.
class FilterBreedBiquad : public FilterBreedInterface
{
public:
    static constexpr int    MAX_NBR_STAGES = 3;
    static constexpr double _q_max_log     = 4.605170185988092;  // ln 100: laws are powers of 100

    FilterBreedBiquad() noexcept;

    void set_shape(FilterShape shape) noexcept;
    void set_nbr_stages(int nbr_stages) noexcept;

    void design_proto_filter() noexcept;
    void design_proto_filter_lhp() noexcept;
    void design_proto_filter_peak() noexcept;
    void design_proto_filter_notch() noexcept;
    void design_proto_filter_bp() noexcept;
    // c: centre relative to the cutoff; b: bandwidth relative to the cutoff.
    void design_proto_filter_bp_normal(float c, float b) noexcept;

    FilterShape           get_shape() const noexcept { return _shape; }
    int                   get_nbr_stages() const noexcept { return _nbr_stages; }
    const dsp::BiquadS&   use_stage(int idx) const noexcept { return _stage_arr[idx]._biq; }
    dsp::BiquadS&         use_stage(int idx) noexcept { return _stage_arr[idx]._biq; }
    const float*          get_proto_b(int idx) const noexcept { return _stage_arr[idx]._b; }
    const float*          get_proto_a(int idx) const noexcept { return _stage_arr[idx]._a; }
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
    struct Stage
    {
        dsp::BiquadS _biq;
        float        _b[3] = {1.f, 0.f, 0.f};  // prototype numerator, s^0 s^1 s^2
        float        _a[3] = {1.f, 1.f, 1.f};  // prototype denominator
    };

    static double pow_100(double x) noexcept;
    void          set_proto(int idx, const float b[3], const float a[3]) noexcept;

    float          _sample_freq = 44100.f;  // Hz
    float          _freq        = 1000.f;   // Hz
    float          _reso        = 0.f;
    float          _aux         = 1.f;
    bool           _update_flag = true;
    FilterShape    _shape       = FilterShape_LP;
    int            _nbr_stages  = 1;
    Stage          _stage_arr[MAX_NBR_STAGES];
    FilterGainRamp _gain;
    // Values of the last update; impossible ones so that the first update designs everything.
    float       _old_freq       = -1.f;
    FilterShape _old_shape      = FilterShape_NBR_ELT;
    int         _old_nbr_stages = -1;
    float       _old_reso       = -1.f;
    float       _old_aux        = -1.f;
};

}  // namespace zd_lib
