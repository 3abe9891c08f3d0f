#pragma once

#include "zd_lib/filter/FilterBreedInterface.h"

#include "dsp/delay/InterpFirMakerLagrange4.h"
#include "dsp/filter/Filter2p.h"
#include "dsp/filter/FilterBypass.h"
#include "dsp/filter/FilterComb.h"

#include <cstdint>

namespace zd_lib
{

// Feedback comb on a fractional delay line, tuned to the cutoff, followed by a 10 Hz DC blocker.
// Pitch and feedback glide across a block when they change. The only breed with heap memory
// (its delay line): sized at construction and again only when the sample rate changes.
class FilterBreedComb : public FilterBreedInterface
{
public:
    enum Polarity : int32_t
    {
        Polarity_POSITIVE = 0,
        Polarity_NEGATIVE,

        Polarity_NBR_ELT
    };

    using Comb =
        dsp::FilterComb<dsp::InterpFirMakerLagrange4<float>, dsp::FilterBypass, dsp::FilterBypass>;

    static constexpr float MIN_FREQ = 20.f;  // Hz, sizes the line

    FilterBreedComb();

    void set_polarity(Polarity polarity) noexcept;

    Polarity    get_polarity() const noexcept { return _polarity; }
    float       get_comb_freq() const noexcept { return _comb_freq; }
    float       get_feedback() const noexcept { return _feedback; }
    float       get_gain() const noexcept { return _gain; }
    const Comb& use_comb() const noexcept { return _comb; }

protected:
    // Allocates when the rate changes: not on the audio thread then.
    void do_set_sample_freq(float fs) override;
    void do_set_freq(float freq) noexcept override;
    void do_set_reso(float reso) noexcept override;
    void do_set_aux(float aux) noexcept override;
    void do_update_filter() noexcept override;
    bool do_is_update_needed() const noexcept override { return _update_flag; }
    bool do_is_using_reso() const noexcept override { return true; }
    bool do_is_using_aux() const noexcept override { return true; }
    void do_get_aux_label(char txt_ptr[], long len) const noexcept override;
    void do_process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept override;
    void do_clear_buffers() noexcept override;

private:
    void restart_line() noexcept;

    float         _sample_freq    = 44100.f;  // Hz
    float         _freq           = 1000.f;   // Hz
    float         _reso           = 0.f;
    float         _aux            = 1.f;
    Polarity      _polarity       = Polarity_POSITIVE;
    bool          _update_flag    = true;
    float         _comb_freq      = 1000.f;  // Hz, what the delay is tuned to
    float         _feedback       = 0.f;     // signed
    float         _gain           = 1.f;
    float         _prev_comb_freq = -1.f;  // last tuning reached by a block
    float         _prev_feedback  = -1.f;
    float         _prev_gain      = 0.f;  // gain reached by the last block; 0 fades in
    Comb          _comb;
    dsp::Filter2p _post_filter;
};

}  // namespace zd_lib
