#pragma once

#include "zd_lib/filter/FilterBreedInterface.h"
#include "zd_lib/filter/FilterType.h"

#include "dsp/filter/Shelf.h"

namespace zd_lib
{

// First-order shelf whose far-end level is the fatness: a 6 dB/octave low-pass (high shelf) or
// high-pass (low shelf) at level 0, a wire at level 1. Owns no heap memory.
class FilterBreedShelf : public FilterBreedInterface
{
public:
    FilterBreedShelf() noexcept;

    void set_shape(FilterShape shape) noexcept;

    FilterShape       get_shape() const noexcept { return _shape; }
    const dsp::Shelf& use_shelf() const noexcept { return _shelf; }

protected:
    void do_set_sample_freq(float fs) noexcept override;
    void do_set_freq(float freq) noexcept override;
    void do_set_reso(float) noexcept override {}
    void do_set_aux(float aux) noexcept override;
    void do_update_filter() noexcept override;
    bool do_is_update_needed() const noexcept override { return _update_flag; }
    bool do_is_using_reso() const noexcept override { return false; }
    bool do_is_using_aux() const noexcept override { return true; }
    void do_get_aux_label(char txt_ptr[], long len) const noexcept override;
    void do_process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept override
    {
        _shelf.process_block(dst_ptr, src_ptr, nbr_spl);
    }
    void do_clear_buffers() noexcept override { _shelf.clear_buffers(); }

private:
    dsp::Shelf  _shelf;
    FilterShape _shape       = FilterShape_LP;
    float       _sample_freq = 44100.f;  // Hz
    float       _freq        = 1000.f;   // Hz
    float       _aux         = 0.f;      // linear level of the shelf
    bool        _update_flag = true;
};

}  // namespace zd_lib
