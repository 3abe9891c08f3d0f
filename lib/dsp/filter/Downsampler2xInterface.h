#pragma once

#include <vector>

namespace dsp
{

// Halves the sample rate. process_sample consumes two input samples (earlier first).
class Downsampler2xInterface
{
public:
    virtual ~Downsampler2xInterface() = default;

    virtual void  set_coefs(const float coef_arr[]) noexcept              = 0;
    virtual void  set_coefs(const std::vector<double>& coef_arr) noexcept = 0;
    virtual float process_sample(const float in_ptr[2]) noexcept          = 0;
    // nbr_spl output samples from 2 nbr_spl input samples; dst may equal src.
    virtual void process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept = 0;
    virtual void clear_buffers() noexcept                                                     = 0;
    virtual bool check_denormal() const noexcept                                              = 0;
};

}  // namespace dsp
