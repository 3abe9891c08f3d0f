#pragma once

namespace dsp
{

// Gains of a 2 x 2 mix: out1 = in1 * l2l + in2 * r2l, out2 = in1 * l2r + in2 * r2r.
// Plain value; the field order is relied on by callers that fill it positionally.
struct StereoLevel
{
    float l2l = 1.f;  // source 1 into destination 1
    float l2r = 0.f;  // source 1 into destination 2
    float r2l = 0.f;  // source 2 into destination 1
    float r2r = 1.f;  // source 2 into destination 2
};

}  // namespace dsp
