#pragma once

#include "zd_lib/filter/FilterBreedInterface.h"

#include "dsp/dyn/ParamInertia.h"
#include "dsp/osc/OscSinCosEuler.h"

namespace zd_lib
{

// Ring modulator with a cosine carrier at the cutoff; the colour blends from the dry signal (0)
// to full modulation x cos(phi) (1). The carrier is a recursive rotation renormalised once per
// block. Owns no heap memory.
class FilterBreedRingMod : public FilterBreedInterface
{
public:
    FilterBreedRingMod() noexcept;

    const dsp::OscSinCosEuler& use_carrier() const noexcept { return _carrier; }
    float                      get_colour() const noexcept { return float(_colour.get_val()); }

protected:
    void do_set_sample_freq(float fs) noexcept override;
    void do_set_freq(float freq) noexcept override;
    void do_set_reso(float) noexcept override {}
    void do_set_aux(float aux) noexcept override { _colour.set_val(aux); }
    void do_update_filter() noexcept override {}
    bool do_is_update_needed() const noexcept override { return false; }
    bool do_is_using_reso() const noexcept override { return false; }
    bool do_is_using_aux() const noexcept override { return true; }
    void do_get_aux_label(char txt_ptr[], long len) const noexcept override;
    void do_process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept override;
    void do_clear_buffers() noexcept override { _carrier.clear_buffers(); }

private:
    float               _sample_freq = 44100.f;  // Hz
    float               _freq        = 1000.f;   // Hz, carrier
    dsp::ParamInertia   _colour;                 // counts at 44100 Hz whatever the rate: 5 ms there
    dsp::OscSinCosEuler _carrier;
};

}  // namespace zd_lib
