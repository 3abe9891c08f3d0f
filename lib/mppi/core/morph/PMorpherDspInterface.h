#pragma once

namespace mppi
{

// The morpher as the DSP object drives it: the sample rate, one tick per sub-block and a query.
class PMorpherDspInterface
{
public:
    virtual ~PMorpherDspInterface() = default;

    virtual bool is_morphing() const = 0;                 // [audio]
    void         tick(int nbr_spl) { do_tick(nbr_spl); }  // [audio]

    // Set while the DSP object is not processing.
    void  set_sample_freq(float sample_freq) noexcept { _sample_freq = sample_freq; }
    float get_sample_freq() const noexcept { return _sample_freq; }

protected:
    virtual void do_tick(int nbr_spl) = 0;

    float _sample_freq = 0;  // Hz, 0 until set
};

}  // namespace mppi
