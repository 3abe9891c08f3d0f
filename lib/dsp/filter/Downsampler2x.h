#pragma once

#include "dsp/filter/Downsampler2xInterface.h"

namespace dsp
{

// Polyphase half-band IIR decimator: two chains of first-order all-pass sections, the even
// coefficients on the later input sample (path A), the odd ones on the earlier (path B); the
// output is the mean of both paths. NC coefficients, NC / 2 multiplications per path.
// Constructed with zero coefficients: set_coefs() before use.
template <int NC> class Downsampler2x : public Downsampler2xInterface
{
    static_assert(NC > 0 && NC % 2 == 0, "one all-pass per path and stage");

public:
    static constexpr int NBR_COEFS = NC;

    void  set_coefs(const float coef_arr[]) noexcept override;
    void  set_coefs(const std::vector<double>& coef_arr) noexcept override;
    float process_sample(const float in_ptr[2]) noexcept override;
    void  process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept override;
    void  clear_buffers() noexcept override;
    bool  check_denormal() const noexcept override;

    float _coef_arr[NC] = {};
    float _x_arr[NC]    = {};  // all-pass input memories
    float _y_arr[NC]    = {};  // all-pass output memories
};

}  // namespace dsp
