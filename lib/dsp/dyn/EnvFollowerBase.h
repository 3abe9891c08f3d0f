#pragma once

namespace dsp
{

// State shared by the peak envelope followers; Biquad::process_block_limit reads and updates it
// directly. Plain data in this order so that a follower can hold it as its first three fields.
struct EnvFollowerBase
{
    float _env_val  = 0.f;  // current envelope, linear
    float _coef_atk = 1.f;  // applied while the detected level is above the envelope
    float _coef_rls = 1.f;  // applied otherwise
};

}  // namespace dsp
