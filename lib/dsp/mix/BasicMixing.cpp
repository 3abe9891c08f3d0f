/*
 * Block kernels that scale, copy, mix, multiply, fill and matrix float audio in separate or
 * interleaved channels. Most are one mix::run call put together from an output part (layout, and
 * set, add or multiply), an input part, a frame count and a gain part, so neighbours differ in
 * just these pieces. Plain copies of separate channels and clearing use memmove and memset
 * instead. The functions ending in lrauto own no loop: they choose between the constant and the
 * ramp sibling from the start and end values. No state is kept between calls.
 */
#include "dsp/mix/BasicMixing.h"

#include "dsp/mix/KernelParts.h"

#include <cstddef>
#include <cstring>

namespace dsp
{

namespace
{

// memmove: a destination may be its own source.
void copy_block(float* d, const float* s, long n) noexcept
{
    // The test also stops a negative n, which the cast to size_t would turn into a huge byte
    // count. With n = 64 and 4-byte floats, 256 bytes move.
    if (n > 0) { std::memmove(d, s, sizeof(*d) * static_cast<std::size_t>(n)); }
}

}  // namespace

// Works in place: InSelf wraps the same pointer as the output, so the old samples are the input
// and d must be filled beforehand.
void BasicMixing::scale_1_v(float* d, long n, float g) noexcept
{
    mix::run(mix::Out1<mix::OpSet>{d}, mix::InSelf<mix::In1>{{d}}, n, mix::Cst{g});
}

void BasicMixing::scale_1_vlr(float* d, long n, float l, float r) noexcept
{
    // n appears twice and both must agree: run takes it as the length, Ramp to fit the way from l
    // to r into the block.
    mix::run(mix::Out1<mix::OpSet>{d}, mix::InSelf<mix::In1>{{d}}, n, mix::Ramp(l, r, n));
}

void BasicMixing::scale_1_vlrauto(float* d, long n, float l, float r) noexcept
{
    // pick gets the two levels first, then the arguments both siblings share, in their order. The
    // gains come last in both signatures, and a new sibling must keep to that.
    mix::pick<&BasicMixing::scale_1_v, &BasicMixing::scale_1_vlr>(l, r, d, n);
}

void BasicMixing::scale_2_v(float* d1, float* d2, long n, float g) noexcept
{
    mix::run(mix::Out2<mix::OpSet>{d1, d2}, mix::InSelf<mix::In2>{{d1, d2}}, n, mix::Cst{g});
}

void BasicMixing::scale_2_vlr(float* d1, float* d2, long n, float l, float r) noexcept
{
    // A single Ramp feeds both channels, so they follow one gain curve and the stereo balance does
    // not drift inside the block.
    mix::run(mix::Out2<mix::OpSet>{d1, d2}, mix::InSelf<mix::In2>{{d1, d2}}, n, mix::Ramp(l, r, n));
}

void BasicMixing::scale_2_vlrauto(float* d1, float* d2, long n, float l, float r) noexcept
{
    mix::pick<&BasicMixing::scale_2_v, &BasicMixing::scale_2_vlr>(l, r, d1, d2, n);
}

// No gain stage: the bits pass unchanged, and d may overlap s at any distance.
void BasicMixing::copy_1_1(float* d, const float* s, long n) noexcept { copy_block(d, s, n); }

void BasicMixing::copy_1_1_v(float* d, const float* s, long n, float g) noexcept
{
    mix::run(mix::Out1<mix::OpSet>{d}, mix::In1{s}, n, mix::Cst{g});
}

void BasicMixing::copy_1_1_vlr(float* d, const float* s, long n, float l, float r) noexcept
{
    // Passing this block's r as the next block's l avoids a gain step between them, as nothing
    // here remembers the last level.
    mix::run(mix::Out1<mix::OpSet>{d}, mix::In1{s}, n, mix::Ramp(l, r, n));
}

void BasicMixing::copy_1_1_vlrauto(float* d, const float* s, long n, float l, float r) noexcept
{
    // The choice is made once per block, not per sample; a steady level such as 0.5 to 0.5 needs
    // no ramp.
    mix::pick<&BasicMixing::copy_1_1_v, &BasicMixing::copy_1_1_vlr>(l, r, d, s, n);
}

void BasicMixing::copy_1_2(float* d1, float* d2, const float* s, long n) noexcept
{
    // s is read again for d2, so d1 may equal s but must not overlap it shifted, or the second
    // copy would read samples already replaced.
    copy_block(d1, s, n);
    copy_block(d2, s, n);
}

void BasicMixing::copy_1_2_v(float* d1, float* d2, const float* s, long n, float g) noexcept
{
    // One pass over s serves both outputs, where copy_1_2 makes two.
    mix::run(mix::Out2<mix::OpSet>{d1, d2}, mix::In1{s}, n, mix::Cst{g});
}

void BasicMixing::copy_1_2_vlr(float* d1, float* d2, const float* s, long n, float l,
                               float r) noexcept
{
    mix::run(mix::Out2<mix::OpSet>{d1, d2}, mix::In1{s}, n, mix::Ramp(l, r, n));
}

void BasicMixing::copy_1_2_vlrauto(float* d1, float* d2, const float* s, long n, float l,
                                   float r) noexcept
{
    mix::pick<&BasicMixing::copy_1_2_v, &BasicMixing::copy_1_2_vlr>(l, r, d1, d2, s, n);
}

void BasicMixing::copy_2_1(float* d, const float* s1, const float* s2, long n) noexcept
{
    // Unity fills the gain slot: two sources have to be combined, which memmove cannot do, but no
    // level is applied.
    mix::run(mix::Out1<mix::OpSet>{d}, mix::In2{s1, s2}, n, mix::Unity{});
}

void BasicMixing::copy_2_1_v(float* d, const float* s1, const float* s2, long n, float g) noexcept
{
    mix::run(mix::Out1<mix::OpSet>{d}, mix::In2{s1, s2}, n, mix::Cst{g});
}

void BasicMixing::copy_2_1_vlr(float* d, const float* s1, const float* s2, long n, float l,
                               float r) noexcept
{
    mix::run(mix::Out1<mix::OpSet>{d}, mix::In2{s1, s2}, n, mix::Ramp(l, r, n));
}

void BasicMixing::copy_2_1_vlrauto(float* d, const float* s1, const float* s2, long n, float l,
                                   float r) noexcept
{
    mix::pick<&BasicMixing::copy_2_1_v, &BasicMixing::copy_2_1_vlr>(l, r, d, s1, s2, n);
}

void BasicMixing::copy_2_2(float* d1, float* d2, const float* s1, const float* s2, long n) noexcept
{
    // d1 must not overlap s2: this copy finishes before s2 is read, so with d1 and s2 the same
    // buffer, d2 would receive the samples of s1.
    copy_block(d1, s1, n);
    copy_block(d2, s2, n);
}

void BasicMixing::copy_2_2_v(float* d1, float* d2, const float* s1, const float* s2, long n,
                             float g) noexcept
{
    mix::run(mix::Out2<mix::OpSet>{d1, d2}, mix::In2{s1, s2}, n, mix::Cst{g});
}

void BasicMixing::copy_2_2_vlr(float* d1, float* d2, const float* s1, const float* s2, long n,
                               float l, float r) noexcept
{
    mix::run(mix::Out2<mix::OpSet>{d1, d2}, mix::In2{s1, s2}, n, mix::Ramp(l, r, n));
}

void BasicMixing::copy_2_2_vlrauto(float* d1, float* d2, const float* s1, const float* s2, long n,
                                   float l, float r) noexcept
{
    mix::pick<&BasicMixing::copy_2_2_v, &BasicMixing::copy_2_2_vlr>(l, r, d1, d2, s1, s2, n);
}

void BasicMixing::copy_1_2i(float* d, const float* s, long n) noexcept
{
    // Out2i has one pointer for two channels: each of the n frames takes two floats, so d needs
    // room for 2 n, 128 for n = 64.
    mix::run(mix::Out2i<mix::OpSet>{d}, mix::In1{s}, n, mix::Unity{});
}

void BasicMixing::copy_1_2i_v(float* d, const float* s, long n, float g) noexcept
{
    mix::run(mix::Out2i<mix::OpSet>{d}, mix::In1{s}, n, mix::Cst{g});
}

void BasicMixing::copy_1_2i_vlr(float* d, const float* s, long n, float l, float r) noexcept
{
    // The ramp spans n frames rather than 2 n floats, so both floats of a frame carry the same
    // gain.
    mix::run(mix::Out2i<mix::OpSet>{d}, mix::In1{s}, n, mix::Ramp(l, r, n));
}

void BasicMixing::copy_1_2i_vlrauto(float* d, const float* s, long n, float l, float r) noexcept
{
    mix::pick<&BasicMixing::copy_1_2i_v, &BasicMixing::copy_1_2i_vlr>(l, r, d, s, n);
}

void BasicMixing::copy_2_2i(float* d, const float* s1, const float* s2, long n) noexcept
{
    mix::run(mix::Out2i<mix::OpSet>{d}, mix::In2{s1, s2}, n, mix::Unity{});
}

void BasicMixing::copy_2_2i_v(float* d, const float* s1, const float* s2, long n, float g) noexcept
{
    mix::run(mix::Out2i<mix::OpSet>{d}, mix::In2{s1, s2}, n, mix::Cst{g});
}

void BasicMixing::copy_2_2i_vlr(float* d, const float* s1, const float* s2, long n, float l,
                                float r) noexcept
{
    mix::run(mix::Out2i<mix::OpSet>{d}, mix::In2{s1, s2}, n, mix::Ramp(l, r, n));
}

void BasicMixing::copy_2_2i_vlrauto(float* d, const float* s1, const float* s2, long n, float l,
                                    float r) noexcept
{
    mix::pick<&BasicMixing::copy_2_2i_v, &BasicMixing::copy_2_2i_vlr>(l, r, d, s1, s2, n);
}

void BasicMixing::copy_2i_1(float* d, const float* s, long n) noexcept
{
    // s holds 2 n floats, as n counts frames; both values of a frame go into one output sample.
    mix::run(mix::Out1<mix::OpSet>{d}, mix::In2i{s}, n, mix::Unity{});
}

void BasicMixing::copy_2i_1_v(float* d, const float* s, long n, float g) noexcept
{
    mix::run(mix::Out1<mix::OpSet>{d}, mix::In2i{s}, n, mix::Cst{g});
}

void BasicMixing::copy_2i_1_vlr(float* d, const float* s, long n, float l, float r) noexcept
{
    mix::run(mix::Out1<mix::OpSet>{d}, mix::In2i{s}, n, mix::Ramp(l, r, n));
}

void BasicMixing::copy_2i_1_vlrauto(float* d, const float* s, long n, float l, float r) noexcept
{
    mix::pick<&BasicMixing::copy_2i_1_v, &BasicMixing::copy_2i_1_vlr>(l, r, d, s, n);
}

void BasicMixing::copy_2i_2(float* d1, float* d2, const float* s, long n) noexcept
{
    mix::run(mix::Out2<mix::OpSet>{d1, d2}, mix::In2i{s}, n, mix::Unity{});
}

void BasicMixing::copy_2i_2_v(float* d1, float* d2, const float* s, long n, float g) noexcept
{
    mix::run(mix::Out2<mix::OpSet>{d1, d2}, mix::In2i{s}, n, mix::Cst{g});
}

void BasicMixing::copy_2i_2_vlr(float* d1, float* d2, const float* s, long n, float l,
                                float r) noexcept
{
    mix::run(mix::Out2<mix::OpSet>{d1, d2}, mix::In2i{s}, n, mix::Ramp(l, r, n));
}

void BasicMixing::copy_2i_2_vlrauto(float* d1, float* d2, const float* s, long n, float l,
                                    float r) noexcept
{
    mix::pick<&BasicMixing::copy_2i_2_v, &BasicMixing::copy_2i_2_vlr>(l, r, d1, d2, s, n);
}

void BasicMixing::copy_spread_1_2_v(float* d1, float* d2, const float* s, long n, float gl,
                                    float gr) noexcept
{
    // gl belongs to d1 and gr to d2; gl = 1 with gr = 0 places s wholly on the first side.
    mix::run(mix::Out2<mix::OpSet>{d1, d2}, mix::In1{s}, n, mix::SpreadCst{gl, gr});
}

void BasicMixing::copy_spread_1_2_vlr(float* d1, float* d2, const float* s, long n, float gl0,
                                      float gr0, float gl1, float gr1) noexcept
{
    // The gains go as start pair, then end pair, not grouped by side. Swapping the middle two
    // would still compile, as all four are floats.
    mix::run(mix::Out2<mix::OpSet>{d1, d2}, mix::In1{s}, n, mix::SpreadRamp(gl0, gr0, gl1, gr1, n));
}

void BasicMixing::copy_spread_1_2_vlrauto(float* d1, float* d2, const float* s, long n, float gl0,
                                          float gr0, float gl1, float gr1) noexcept
{
    // Written out because pick takes one start and one end value, and there are two of each here.
    // Both sides have to be steady: gl 0.5 to 0.5 with gr 0 to 1 still ramps. The comparison is
    // exact, so a tiny difference ramps as well, and so does NaN.
    if (gl1 == gl0 && gr1 == gr0) { copy_spread_1_2_v(d1, d2, s, n, gl0, gr0); }
    else { copy_spread_1_2_vlr(d1, d2, s, n, gl0, gr0, gl1, gr1); }
}

void BasicMixing::copy_xfade_2_1_v(float* d, const float* s1, const float* s2, long n,
                                   float x) noexcept
{
    // x weighs the two sources against each other and is no overall level, hence XfadeCst in place
    // of Cst.
    mix::run(mix::Out1<mix::OpSet>{d}, mix::In2{s1, s2}, n, mix::XfadeCst{x});
}

void BasicMixing::copy_xfade_2_1_vlr(float* d, const float* s1, const float* s2, long n, float l,
                                     float r) noexcept
{
    // XfadeRamp wraps an ordinary Ramp of the weight, whereas SpreadRamp and MatRamp take the end
    // points and n themselves.
    mix::run(mix::Out1<mix::OpSet>{d}, mix::In2{s1, s2}, n, mix::XfadeRamp{mix::Ramp(l, r, n)});
}

void BasicMixing::copy_xfade_2_1_vlrauto(float* d, const float* s1, const float* s2, long n,
                                         float l, float r) noexcept
{
    mix::pick<&BasicMixing::copy_xfade_2_1_v, &BasicMixing::copy_xfade_2_1_vlr>(l, r, d, s1, s2, n);
}

void BasicMixing::mix_1_1(float* d, const float* s, long n) noexcept
{
    // OpAdd builds on what the destination holds, so d must contain valid samples: clear it first,
    // or use the copy form for the first source of a sum.
    mix::run(mix::Out1<mix::OpAdd>{d}, mix::In1{s}, n, mix::Unity{});
}

void BasicMixing::mix_1_1_v(float* d, const float* s, long n, float g) noexcept
{
    // g scales the source alone; what d already holds keeps its level.
    mix::run(mix::Out1<mix::OpAdd>{d}, mix::In1{s}, n, mix::Cst{g});
}

void BasicMixing::mix_1_1_vlr(float* d, const float* s, long n, float l, float r) noexcept
{
    // Only the incoming signal is ramped, which lets a source fade in or out over a running sum.
    mix::run(mix::Out1<mix::OpAdd>{d}, mix::In1{s}, n, mix::Ramp(l, r, n));
}

void BasicMixing::mix_1_1_vlrauto(float* d, const float* s, long n, float l, float r) noexcept
{
    mix::pick<&BasicMixing::mix_1_1_v, &BasicMixing::mix_1_1_vlr>(l, r, d, s, n);
}

void BasicMixing::mix_1_2(float* d1, float* d2, const float* s, long n) noexcept
{
    mix::run(mix::Out2<mix::OpAdd>{d1, d2}, mix::In1{s}, n, mix::Unity{});
}

void BasicMixing::mix_1_2_v(float* d1, float* d2, const float* s, long n, float g) noexcept
{
    mix::run(mix::Out2<mix::OpAdd>{d1, d2}, mix::In1{s}, n, mix::Cst{g});
}

void BasicMixing::mix_1_2_vlr(float* d1, float* d2, const float* s, long n, float l,
                              float r) noexcept
{
    mix::run(mix::Out2<mix::OpAdd>{d1, d2}, mix::In1{s}, n, mix::Ramp(l, r, n));
}

void BasicMixing::mix_1_2_vlrauto(float* d1, float* d2, const float* s, long n, float l,
                                  float r) noexcept
{
    mix::pick<&BasicMixing::mix_1_2_v, &BasicMixing::mix_1_2_vlr>(l, r, d1, d2, s, n);
}

void BasicMixing::mix_2_1(float* d, const float* s1, const float* s2, long n) noexcept
{
    mix::run(mix::Out1<mix::OpAdd>{d}, mix::In2{s1, s2}, n, mix::Unity{});
}

void BasicMixing::mix_2_1_v(float* d, const float* s1, const float* s2, long n, float g) noexcept
{
    mix::run(mix::Out1<mix::OpAdd>{d}, mix::In2{s1, s2}, n, mix::Cst{g});
}

void BasicMixing::mix_2_1_vlr(float* d, const float* s1, const float* s2, long n, float l,
                              float r) noexcept
{
    mix::run(mix::Out1<mix::OpAdd>{d}, mix::In2{s1, s2}, n, mix::Ramp(l, r, n));
}

void BasicMixing::mix_2_1_vlrauto(float* d, const float* s1, const float* s2, long n, float l,
                                  float r) noexcept
{
    mix::pick<&BasicMixing::mix_2_1_v, &BasicMixing::mix_2_1_vlr>(l, r, d, s1, s2, n);
}

void BasicMixing::mix_2_2(float* d1, float* d2, const float* s1, const float* s2, long n) noexcept
{
    // Unlike copy_2_2 this needs the sample loop even at unity, because the destinations are added
    // to and not replaced.
    mix::run(mix::Out2<mix::OpAdd>{d1, d2}, mix::In2{s1, s2}, n, mix::Unity{});
}

void BasicMixing::mix_2_2_v(float* d1, float* d2, const float* s1, const float* s2, long n,
                            float g) noexcept
{
    mix::run(mix::Out2<mix::OpAdd>{d1, d2}, mix::In2{s1, s2}, n, mix::Cst{g});
}

void BasicMixing::mix_2_2_vlr(float* d1, float* d2, const float* s1, const float* s2, long n,
                              float l, float r) noexcept
{
    mix::run(mix::Out2<mix::OpAdd>{d1, d2}, mix::In2{s1, s2}, n, mix::Ramp(l, r, n));
}

void BasicMixing::mix_2_2_vlrauto(float* d1, float* d2, const float* s1, const float* s2, long n,
                                  float l, float r) noexcept
{
    // The compiler would accept d1 and d2, or s1 and s2, in swapped order, as their types match;
    // keep the order of the siblings.
    mix::pick<&BasicMixing::mix_2_2_v, &BasicMixing::mix_2_2_vlr>(l, r, d1, d2, s1, s2, n);
}

void BasicMixing::mix_1_2i(float* d, const float* s, long n) noexcept
{
    mix::run(mix::Out2i<mix::OpAdd>{d}, mix::In1{s}, n, mix::Unity{});
}

void BasicMixing::mix_1_2i_v(float* d, const float* s, long n, float g) noexcept
{
    mix::run(mix::Out2i<mix::OpAdd>{d}, mix::In1{s}, n, mix::Cst{g});
}

void BasicMixing::mix_1_2i_vlr(float* d, const float* s, long n, float l, float r) noexcept
{
    mix::run(mix::Out2i<mix::OpAdd>{d}, mix::In1{s}, n, mix::Ramp(l, r, n));
}

void BasicMixing::mix_1_2i_vlrauto(float* d, const float* s, long n, float l, float r) noexcept
{
    mix::pick<&BasicMixing::mix_1_2i_v, &BasicMixing::mix_1_2i_vlr>(l, r, d, s, n);
}

void BasicMixing::mix_2_2i(float* d, const float* s1, const float* s2, long n) noexcept
{
    mix::run(mix::Out2i<mix::OpAdd>{d}, mix::In2{s1, s2}, n, mix::Unity{});
}

void BasicMixing::mix_2_2i_v(float* d, const float* s1, const float* s2, long n, float g) noexcept
{
    mix::run(mix::Out2i<mix::OpAdd>{d}, mix::In2{s1, s2}, n, mix::Cst{g});
}

void BasicMixing::mix_2_2i_vlr(float* d, const float* s1, const float* s2, long n, float l,
                               float r) noexcept
{
    mix::run(mix::Out2i<mix::OpAdd>{d}, mix::In2{s1, s2}, n, mix::Ramp(l, r, n));
}

void BasicMixing::mix_2_2i_vlrauto(float* d, const float* s1, const float* s2, long n, float l,
                                   float r) noexcept
{
    mix::pick<&BasicMixing::mix_2_2i_v, &BasicMixing::mix_2_2i_vlr>(l, r, d, s1, s2, n);
}

void BasicMixing::mix_2i_1(float* d, const float* s, long n) noexcept
{
    mix::run(mix::Out1<mix::OpAdd>{d}, mix::In2i{s}, n, mix::Unity{});
}

void BasicMixing::mix_2i_1_v(float* d, const float* s, long n, float g) noexcept
{
    mix::run(mix::Out1<mix::OpAdd>{d}, mix::In2i{s}, n, mix::Cst{g});
}

void BasicMixing::mix_2i_1_vlr(float* d, const float* s, long n, float l, float r) noexcept
{
    mix::run(mix::Out1<mix::OpAdd>{d}, mix::In2i{s}, n, mix::Ramp(l, r, n));
}

void BasicMixing::mix_2i_1_vlrauto(float* d, const float* s, long n, float l, float r) noexcept
{
    mix::pick<&BasicMixing::mix_2i_1_v, &BasicMixing::mix_2i_1_vlr>(l, r, d, s, n);
}

void BasicMixing::mix_2i_2(float* d1, float* d2, const float* s, long n) noexcept
{
    mix::run(mix::Out2<mix::OpAdd>{d1, d2}, mix::In2i{s}, n, mix::Unity{});
}

void BasicMixing::mix_2i_2_v(float* d1, float* d2, const float* s, long n, float g) noexcept
{
    mix::run(mix::Out2<mix::OpAdd>{d1, d2}, mix::In2i{s}, n, mix::Cst{g});
}

void BasicMixing::mix_2i_2_vlr(float* d1, float* d2, const float* s, long n, float l,
                               float r) noexcept
{
    mix::run(mix::Out2<mix::OpAdd>{d1, d2}, mix::In2i{s}, n, mix::Ramp(l, r, n));
}

void BasicMixing::mix_2i_2_vlrauto(float* d1, float* d2, const float* s, long n, float l,
                                   float r) noexcept
{
    mix::pick<&BasicMixing::mix_2i_2_v, &BasicMixing::mix_2i_2_vlr>(l, r, d1, d2, s, n);
}

void BasicMixing::mix_spread_1_2_v(float* d1, float* d2, const float* s, long n, float gl,
                                   float gr) noexcept
{
    mix::run(mix::Out2<mix::OpAdd>{d1, d2}, mix::In1{s}, n, mix::SpreadCst{gl, gr});
}

void BasicMixing::mix_spread_1_2_vlr(float* d1, float* d2, const float* s, long n, float gl0,
                                     float gr0, float gl1, float gr1) noexcept
{
    // Each side has its own ramp, so the position may move within the block, for example gl from 1
    // to 0 while gr goes from 0 to 1.
    mix::run(mix::Out2<mix::OpAdd>{d1, d2}, mix::In1{s}, n, mix::SpreadRamp(gl0, gr0, gl1, gr1, n));
}

void BasicMixing::mix_spread_1_2_vlrauto(float* d1, float* d2, const float* s, long n, float gl0,
                                         float gr0, float gl1, float gr1) noexcept
{
    // In the steady case the end gains equal the start gains, so passing gl0 and gr0 alone loses
    // nothing.
    if (gl1 == gl0 && gr1 == gr0) { mix_spread_1_2_v(d1, d2, s, n, gl0, gr0); }
    else { mix_spread_1_2_vlr(d1, d2, s, n, gl0, gr0, gl1, gr1); }
}

void BasicMixing::mult_ip_1_1(float* d, const float* s, long n) noexcept
{
    // OpMul makes s a per-sample gain for d: a 0 in s silences that sample, a 1 leaves it alone.
    mix::run(mix::Out1<mix::OpMul>{d}, mix::In1{s}, n, mix::Unity{});
}

void BasicMixing::mult_ip_1_2(float* d1, float* d2, const float* s, long n) noexcept
{
    mix::run(mix::Out2<mix::OpMul>{d1, d2}, mix::In1{s}, n, mix::Unity{});
}

void BasicMixing::mult_ip_2_2(float* d1, float* d2, const float* s1, const float* s2,
                              long n) noexcept
{
    mix::run(mix::Out2<mix::OpMul>{d1, d2}, mix::In2{s1, s2}, n, mix::Unity{});
}

void BasicMixing::clear(float* d, long n) noexcept
{
    // All-zero bytes are 0.0f in IEEE floats, so memset will do. It does not read d and so also
    // removes NaN, which multiplying by 0 would keep. A negative n is stopped ahead of the cast.
    if (n > 0) { std::memset(d, 0, sizeof(*d) * static_cast<std::size_t>(n)); }
}

void BasicMixing::fill(float* d, long n, float v) noexcept
{
    mix::run(mix::Out1<mix::OpSet>{d}, mix::InCst{v}, n, mix::Unity{});
}

void BasicMixing::fill_lr(float* d, long n, float l, float r) noexcept
{
    // InUnit takes the place of a source with the constant 1, so the gain ramp itself becomes the
    // output.
    mix::run(mix::Out1<mix::OpSet>{d}, mix::InUnit{}, n, mix::Ramp(l, r, n));
}

void BasicMixing::fill_lrauto(float* d, long n, float l, float r) noexcept
{
    // fill fits pick because its value v sits where the other constant kernels have their gain,
    // after n.
    mix::pick<&BasicMixing::fill, &BasicMixing::fill_lr>(l, r, d, n);
}

void BasicMixing::add_cst_1_1(float* d, long n, float c) noexcept
{
    // Adding a constant source shifts the signal by c: a sample of 0.25 with c = 0.5 becomes 0.75.
    mix::run(mix::Out1<mix::OpAdd>{d}, mix::InCst{c}, n, mix::Unity{});
}

void BasicMixing::add_cst_1_2(float* d1, float* d2, long n, float c) noexcept
{
    mix::run(mix::Out2<mix::OpAdd>{d1, d2}, mix::InCst{c}, n, mix::Unity{});
}

void BasicMixing::add_sub_ip_2_2(float* d1, float* d2, long n) noexcept
{
    // Each result needs both old values, so the two channels must go through one run; two separate
    // passes would feed the first result into the second.
    mix::run(mix::Out2<mix::OpSet>{d1, d2}, mix::InSelf<mix::In2>{{d1, d2}}, n, mix::AddSub{});
}

void BasicMixing::copy_mat_2_2_v(float* d1, float* d2, const float* s1, const float* s2, long n,
                                 const StereoLevel& m) noexcept
{
    // m carries the gains between both sources and both destinations, so unlike in copy_2_2_v a
    // source can reach the opposite side.
    mix::run(mix::Out2<mix::OpSet>{d1, d2}, mix::In2{s1, s2}, n, mix::MatCst{m});
}

void BasicMixing::copy_mat_2_2_vlr(float* d1, float* d2, const float* s1, const float* s2, long n,
                                   const StereoLevel& b, const StereoLevel& e) noexcept
{
    mix::run(mix::Out2<mix::OpSet>{d1, d2}, mix::In2{s1, s2}, n, mix::MatRamp(b, e, n));
}

void BasicMixing::copy_mat_2_2_vlrauto(float* d1, float* d2, const float* s1, const float* s2,
                                       long n, const StereoLevel& b, const StereoLevel& e) noexcept
{
    // The start and end values handed to pick are whole matrices here instead of floats, so one
    // choice covers all their gains.
    mix::pick<&BasicMixing::copy_mat_2_2_v, &BasicMixing::copy_mat_2_2_vlr>(b, e, d1, d2, s1, s2,
                                                                            n);
}

void BasicMixing::mix_mat_2_2_v(float* d1, float* d2, const float* s1, const float* s2, long n,
                                const StereoLevel& m) noexcept
{
    mix::run(mix::Out2<mix::OpAdd>{d1, d2}, mix::In2{s1, s2}, n, mix::MatCst{m});
}

void BasicMixing::mix_mat_2_2_vlr(float* d1, float* d2, const float* s1, const float* s2, long n,
                                  const StereoLevel& b, const StereoLevel& e) noexcept
{
    // OpAdd is the sole difference from copy_mat_2_2_vlr; a change to the gain handling of one
    // belongs in both.
    mix::run(mix::Out2<mix::OpAdd>{d1, d2}, mix::In2{s1, s2}, n, mix::MatRamp(b, e, n));
}

void BasicMixing::mix_mat_2_2_vlrauto(float* d1, float* d2, const float* s1, const float* s2,
                                      long n, const StereoLevel& b, const StereoLevel& e) noexcept
{
    // Naming the copy_mat siblings here would compile too, as the signatures are the same, but
    // would overwrite the sum in d1 and d2.
    mix::pick<&BasicMixing::mix_mat_2_2_v, &BasicMixing::mix_mat_2_2_vlr>(b, e, d1, d2, s1, s2, n);
}

}  // namespace dsp
