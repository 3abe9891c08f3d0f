/*
 * Block operations on float sample buffers: scaling, copying, mixing, multiplying, filling, adding
 * a constant and 2x2 matrix levels. Most methods are one call to mix::run_sse, given an output
 * object that binds the destinations to a store operation, an input object, the length and a level
 * object, with the scalar routine of the same name as template argument. The auto methods do no
 * sample work themselves but hand a constant-level and a ramp version to mix::pick. Plain copies
 * and clear go straight to BasicMixing, and the constant fill has its own loop. The methods keep
 * no state between calls.
 */
#include "dsp/mix/BasicMixingSseGccAlign.h"

#include "dsp/mix/BasicMixing.h"
#include "dsp/mix/KernelParts.h"

#include <emmintrin.h>

namespace dsp
{

namespace
{

// Four aligned stores per group of 16 floats, the rest through the scalar fill.
void fill_by_16(float* d, long n, float v) noexcept
{
    // The guard must come before the split below. With n = -1 the shift gives -1 groups and the
    // mask gives a rest of 15, so the tail call would write 15 floats starting at d - 16.
    if (n <= 0) { return; }
    const __m128 x      = _mm_set1_ps(v);
    // Shift and mask split n into whole groups and a tail. For n = 37 this gives 2 groups,
    // covering indices 0 to 31, and a rest of 5. For n = 7 there are no groups and the scalar fill
    // does all the work.
    const long   groups = n >> 4;
    for (long i = 0; i < groups; ++i)
    {
        float* p = d + 16 * i;
        // _mm_store_ps needs a 16-byte aligned address and can fault on any other, so d must be
        // aligned on entry. Each group moves p by 16 floats, which is 64 bytes, and the offsets 4,
        // 8 and 12 add 16, 32 and 48 bytes, so an aligned d keeps all four stores aligned.
        _mm_store_ps(p, x);
        _mm_store_ps(p + 4, x);
        _mm_store_ps(p + 8, x);
        _mm_store_ps(p + 12, x);
    }
    const long rest = n & 15;
    // The tail starts where the groups stopped: for n = 37 it is 5 floats from d + 32. When n is a
    // multiple of 16 the rest is zero and the call is skipped.
    if (rest > 0) { BasicMixing::fill(d + 16 * groups, rest, v); }
}

}  // namespace

void BasicMixingSseGccAlign::scale_1_v(float* d, long n, float g) noexcept
{
    mix::run_sse<&BasicMixing::scale_1_v>(mix::Out1<mix::OpSet>{d}, mix::InSelf<mix::In1>{{d}}, n,
                                          mix::VCst(g));
}

void BasicMixingSseGccAlign::scale_1_vlr(float* d, long n, float l, float r) noexcept
{
    // The length goes in twice, once as the run length and once to build the ramp from l to r. The
    // two must agree, or the ramp would not fit the block. VRamp is constructed before run_sse is
    // entered, so it receives n even when n is zero.
    mix::run_sse<&BasicMixing::scale_1_vlr>(mix::Out1<mix::OpSet>{d}, mix::InSelf<mix::In1>{{d}}, n,
                                            mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::scale_1_vlrauto(float* d, long n, float l, float r) noexcept
{
    // Both candidates are template arguments, constant version first and ramp version second, so
    // they are bound at compile time. The two levels lead the call and the arguments common to
    // both versions follow in their own order, here d and n.
    mix::pick<&BasicMixingSseGccAlign::scale_1_v, &BasicMixingSseGccAlign::scale_1_vlr>(l, r, d, n);
}

void BasicMixingSseGccAlign::scale_2_v(float* d1, float* d2, long n, float g) noexcept
{
    // Both channels share one level object, so they get the same gain. InSelf must list d1 and d2
    // in the same order as Out2, since swapping them on one side would also exchange the channels.
    mix::run_sse<&BasicMixing::scale_2_v>(mix::Out2<mix::OpSet>{d1, d2},
                                          mix::InSelf<mix::In2>{{d1, d2}}, n, mix::VCst(g));
}

void BasicMixingSseGccAlign::scale_2_vlr(float* d1, float* d2, long n, float l, float r) noexcept
{
    // One ramp drives both channels in a single pass, which keeps their levels in step at each
    // position of the block.
    mix::run_sse<&BasicMixing::scale_2_vlr>(
        mix::Out2<mix::OpSet>{d1, d2}, mix::InSelf<mix::In2>{{d1, d2}}, n, mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::scale_2_vlrauto(float* d1, float* d2, long n, float l,
                                             float r) noexcept
{
    // Same scheme as scale_1_vlrauto, with two destinations ahead of n. The order after l and r
    // has to match the leading parameters of scale_2_v and scale_2_vlr.
    mix::pick<&BasicMixingSseGccAlign::scale_2_v, &BasicMixingSseGccAlign::scale_2_vlr>(l, r, d1,
                                                                                        d2, n);
}

// The plain copies and clear are the scalar set's memmove/memset: the same bits, and libc's
// block moves beat a four-float loop by 1.5 to 8 times (see the mixing benchmark).
void BasicMixingSseGccAlign::copy_1_1(float* d, const float* s, long n) noexcept
{
    BasicMixing::copy_1_1(d, s, n);
}

// Once a gain is involved a block move no longer does the job, so this goes through run_sse while
// copy_1_1 does not. OpSet means the old contents of d have no part in the result.
void BasicMixingSseGccAlign::copy_1_1_v(float* d, const float* s, long n, float g) noexcept
{
    mix::run_sse<&BasicMixing::copy_1_1_v>(mix::Out1<mix::OpSet>{d}, mix::In1{s}, n, mix::VCst(g));
}

void BasicMixingSseGccAlign::copy_1_1_vlr(float* d, const float* s, long n, float l,
                                          float r) noexcept
{
    mix::run_sse<&BasicMixing::copy_1_1_vlr>(mix::Out1<mix::OpSet>{d}, mix::In1{s}, n,
                                             mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::copy_1_1_vlrauto(float* d, const float* s, long n, float l,
                                              float r) noexcept
{
    // copy_1_1_v and mix_1_1_v have the same signature, as do their ramp versions, so naming the
    // wrong family here would still compile. Both template arguments must come from the copy_1_1
    // group.
    mix::pick<&BasicMixingSseGccAlign::copy_1_1_v, &BasicMixingSseGccAlign::copy_1_1_vlr>(l, r, d,
                                                                                          s, n);
}

void BasicMixingSseGccAlign::copy_1_2(float* d1, float* d2, const float* s, long n) noexcept
{
    // One source to two destinations without a gain is still a plain copy, so the scalar version
    // is used here as well.
    BasicMixing::copy_1_2(d1, d2, s, n);
}

void BasicMixingSseGccAlign::copy_1_2_v(float* d1, float* d2, const float* s, long n,
                                        float g) noexcept
{
    // The gain is the same for both destinations, so d1 and d2 end up with equal samples.
    // Different levels per output need the matrix versions further down.
    mix::run_sse<&BasicMixing::copy_1_2_v>(mix::Out2<mix::OpSet>{d1, d2}, mix::In1{s}, n,
                                           mix::VCst(g));
}

void BasicMixingSseGccAlign::copy_1_2_vlr(float* d1, float* d2, const float* s, long n, float l,
                                          float r) noexcept
{
    mix::run_sse<&BasicMixing::copy_1_2_vlr>(mix::Out2<mix::OpSet>{d1, d2}, mix::In1{s}, n,
                                             mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::copy_1_2_vlrauto(float* d1, float* d2, const float* s, long n, float l,
                                              float r) noexcept
{
    // The levels are last in this method's own parameter list but first in the call to pick.
    // Everything after them is passed on as d1, d2, s, n.
    mix::pick<&BasicMixingSseGccAlign::copy_1_2_v, &BasicMixingSseGccAlign::copy_1_2_vlr>(l, r, d1,
                                                                                          d2, s, n);
}

void BasicMixingSseGccAlign::copy_2_1(float* d, const float* s1, const float* s2, long n) noexcept
{
    // Unlike the other copies between separate buffers, this one merges two sources into one
    // destination, so it cannot be a block move. Unity fills the level slot because there is no
    // gain to apply.
    mix::run_sse<&BasicMixing::copy_2_1>(mix::Out1<mix::OpSet>{d}, mix::In2{s1, s2}, n,
                                         mix::Unity{});
}

void BasicMixingSseGccAlign::copy_2_1_v(float* d, const float* s1, const float* s2, long n,
                                        float g) noexcept
{
    // Both sources come under the one gain g. The result replaces d, whereas mix_2_1_v differs
    // only in using OpAdd and its own scalar routine.
    mix::run_sse<&BasicMixing::copy_2_1_v>(mix::Out1<mix::OpSet>{d}, mix::In2{s1, s2}, n,
                                           mix::VCst(g));
}

void BasicMixingSseGccAlign::copy_2_1_vlr(float* d, const float* s1, const float* s2, long n,
                                          float l, float r) noexcept
{
    mix::run_sse<&BasicMixing::copy_2_1_vlr>(mix::Out1<mix::OpSet>{d}, mix::In2{s1, s2}, n,
                                             mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::copy_2_1_vlrauto(float* d, const float* s1, const float* s2, long n,
                                              float l, float r) noexcept
{
    mix::pick<&BasicMixingSseGccAlign::copy_2_1_v, &BasicMixingSseGccAlign::copy_2_1_vlr>(
        l, r, d, s1, s2, n);
}

void BasicMixingSseGccAlign::copy_2_2(float* d1, float* d2, const float* s1, const float* s2,
                                      long n) noexcept
{
    // No samples are combined here, which is why this goes to the scalar version while copy_2_1
    // above does not.
    BasicMixing::copy_2_2(d1, d2, s1, s2, n);
}

void BasicMixingSseGccAlign::copy_2_2_v(float* d1, float* d2, const float* s1, const float* s2,
                                        long n, float g) noexcept
{
    // Position pairs the channels: d1 goes with s1 and d2 with s2. All four are float pointers, so
    // the compiler will not notice two sources given in the wrong order.
    mix::run_sse<&BasicMixing::copy_2_2_v>(mix::Out2<mix::OpSet>{d1, d2}, mix::In2{s1, s2}, n,
                                           mix::VCst(g));
}

void BasicMixingSseGccAlign::copy_2_2_vlr(float* d1, float* d2, const float* s1, const float* s2,
                                          long n, float l, float r) noexcept
{
    mix::run_sse<&BasicMixing::copy_2_2_vlr>(mix::Out2<mix::OpSet>{d1, d2}, mix::In2{s1, s2}, n,
                                             mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::copy_2_2_vlrauto(float* d1, float* d2, const float* s1,
                                              const float* s2, long n, float l, float r) noexcept
{
    mix::pick<&BasicMixingSseGccAlign::copy_2_2_v, &BasicMixingSseGccAlign::copy_2_2_vlr>(
        l, r, d1, d2, s1, s2, n);
}

void BasicMixingSseGccAlign::copy_1_2i(float* d, const float* s, long n) noexcept
{
    // Out2i takes a single pointer where Out2 takes two, so both output channels are written
    // through d. Even without a gain the samples have to be rearranged, so this is not one of the
    // plain block copies.
    mix::run_sse<&BasicMixing::copy_1_2i>(mix::Out2i<mix::OpSet>{d}, mix::In1{s}, n, mix::Unity{});
}

void BasicMixingSseGccAlign::copy_1_2i_v(float* d, const float* s, long n, float g) noexcept
{
    mix::run_sse<&BasicMixing::copy_1_2i_v>(mix::Out2i<mix::OpSet>{d}, mix::In1{s}, n,
                                            mix::VCst(g));
}

void BasicMixingSseGccAlign::copy_1_2i_vlr(float* d, const float* s, long n, float l,
                                           float r) noexcept
{
    // The level object is the same kind as for separate outputs. Only the output type changes, so
    // the layout of the buffers and the shape of the level are chosen independently.
    mix::run_sse<&BasicMixing::copy_1_2i_vlr>(mix::Out2i<mix::OpSet>{d}, mix::In1{s}, n,
                                              mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::copy_1_2i_vlrauto(float* d, const float* s, long n, float l,
                                               float r) noexcept
{
    mix::pick<&BasicMixingSseGccAlign::copy_1_2i_v, &BasicMixingSseGccAlign::copy_1_2i_vlr>(l, r, d,
                                                                                            s, n);
}

void BasicMixingSseGccAlign::copy_2_2i(float* d, const float* s1, const float* s2, long n) noexcept
{
    // Two separate sources are joined in one destination buffer. The order in In2 decides which
    // channel s1 and s2 end up in, so swapping them swaps the channels.
    mix::run_sse<&BasicMixing::copy_2_2i>(mix::Out2i<mix::OpSet>{d}, mix::In2{s1, s2}, n,
                                          mix::Unity{});
}

void BasicMixingSseGccAlign::copy_2_2i_v(float* d, const float* s1, const float* s2, long n,
                                         float g) noexcept
{
    mix::run_sse<&BasicMixing::copy_2_2i_v>(mix::Out2i<mix::OpSet>{d}, mix::In2{s1, s2}, n,
                                            mix::VCst(g));
}

void BasicMixingSseGccAlign::copy_2_2i_vlr(float* d, const float* s1, const float* s2, long n,
                                           float l, float r) noexcept
{
    mix::run_sse<&BasicMixing::copy_2_2i_vlr>(mix::Out2i<mix::OpSet>{d}, mix::In2{s1, s2}, n,
                                              mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::copy_2_2i_vlrauto(float* d, const float* s1, const float* s2, long n,
                                               float l, float r) noexcept
{
    mix::pick<&BasicMixingSseGccAlign::copy_2_2i_v, &BasicMixingSseGccAlign::copy_2_2i_vlr>(
        l, r, d, s1, s2, n);
}

void BasicMixingSseGccAlign::copy_2i_1(float* d, const float* s, long n) noexcept
{
    // The reverse layout of the 2i outputs: In2i reads both channels through the single pointer s,
    // and Out1 stores one result per position, so the two channels are merged as in copy_2_1.
    mix::run_sse<&BasicMixing::copy_2i_1>(mix::Out1<mix::OpSet>{d}, mix::In2i{s}, n, mix::Unity{});
}

void BasicMixingSseGccAlign::copy_2i_1_v(float* d, const float* s, long n, float g) noexcept
{
    mix::run_sse<&BasicMixing::copy_2i_1_v>(mix::Out1<mix::OpSet>{d}, mix::In2i{s}, n,
                                            mix::VCst(g));
}

void BasicMixingSseGccAlign::copy_2i_1_vlr(float* d, const float* s, long n, float l,
                                           float r) noexcept
{
    mix::run_sse<&BasicMixing::copy_2i_1_vlr>(mix::Out1<mix::OpSet>{d}, mix::In2i{s}, n,
                                              mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::copy_2i_1_vlrauto(float* d, const float* s, long n, float l,
                                               float r) noexcept
{
    mix::pick<&BasicMixingSseGccAlign::copy_2i_1_v, &BasicMixingSseGccAlign::copy_2i_1_vlr>(l, r, d,
                                                                                            s, n);
}

void BasicMixingSseGccAlign::copy_2i_2(float* d1, float* d2, const float* s, long n) noexcept
{
    // Splits one two-channel buffer into d1 and d2. It is the counterpart of copy_2_2i, with the
    // 2i type now on the input side.
    mix::run_sse<&BasicMixing::copy_2i_2>(mix::Out2<mix::OpSet>{d1, d2}, mix::In2i{s}, n,
                                          mix::Unity{});
}

void BasicMixingSseGccAlign::copy_2i_2_v(float* d1, float* d2, const float* s, long n,
                                         float g) noexcept
{
    mix::run_sse<&BasicMixing::copy_2i_2_v>(mix::Out2<mix::OpSet>{d1, d2}, mix::In2i{s}, n,
                                            mix::VCst(g));
}

void BasicMixingSseGccAlign::copy_2i_2_vlr(float* d1, float* d2, const float* s, long n, float l,
                                           float r) noexcept
{
    mix::run_sse<&BasicMixing::copy_2i_2_vlr>(mix::Out2<mix::OpSet>{d1, d2}, mix::In2i{s}, n,
                                              mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::copy_2i_2_vlrauto(float* d1, float* d2, const float* s, long n,
                                               float l, float r) noexcept
{
    mix::pick<&BasicMixingSseGccAlign::copy_2i_2_v, &BasicMixingSseGccAlign::copy_2i_2_vlr>(
        l, r, d1, d2, s, n);
}

// The mix family repeats the copy family with OpAdd in place of OpSet, so the old contents of the
// destination count and it must hold valid samples beforehand. That is also why the version
// without gain cannot use a block move as copy_1_1 does. With d = 0.5 and s = 0.25 the result is
// 0.75.
void BasicMixingSseGccAlign::mix_1_1(float* d, const float* s, long n) noexcept
{
    mix::run_sse<&BasicMixing::mix_1_1>(mix::Out1<mix::OpAdd>{d}, mix::In1{s}, n, mix::Unity{});
}

void BasicMixingSseGccAlign::mix_1_1_v(float* d, const float* s, long n, float g) noexcept
{
    // The gain applies to the source and not to what is already in d: with d = 0.5, s = 0.25 and g
    // = 2 the result is 1.0.
    mix::run_sse<&BasicMixing::mix_1_1_v>(mix::Out1<mix::OpAdd>{d}, mix::In1{s}, n, mix::VCst(g));
}

void BasicMixingSseGccAlign::mix_1_1_vlr(float* d, const float* s, long n, float l,
                                         float r) noexcept
{
    mix::run_sse<&BasicMixing::mix_1_1_vlr>(mix::Out1<mix::OpAdd>{d}, mix::In1{s}, n,
                                            mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::mix_1_1_vlrauto(float* d, const float* s, long n, float l,
                                             float r) noexcept
{
    mix::pick<&BasicMixingSseGccAlign::mix_1_1_v, &BasicMixingSseGccAlign::mix_1_1_vlr>(l, r, d, s,
                                                                                        n);
}

void BasicMixingSseGccAlign::mix_1_2(float* d1, float* d2, const float* s, long n) noexcept
{
    // The same source is added to both destinations, but each keeps its own earlier contents, so
    // d1 and d2 may differ afterwards, unlike after copy_1_2.
    mix::run_sse<&BasicMixing::mix_1_2>(mix::Out2<mix::OpAdd>{d1, d2}, mix::In1{s}, n,
                                        mix::Unity{});
}

void BasicMixingSseGccAlign::mix_1_2_v(float* d1, float* d2, const float* s, long n,
                                       float g) noexcept
{
    mix::run_sse<&BasicMixing::mix_1_2_v>(mix::Out2<mix::OpAdd>{d1, d2}, mix::In1{s}, n,
                                          mix::VCst(g));
}

void BasicMixingSseGccAlign::mix_1_2_vlr(float* d1, float* d2, const float* s, long n, float l,
                                         float r) noexcept
{
    mix::run_sse<&BasicMixing::mix_1_2_vlr>(mix::Out2<mix::OpAdd>{d1, d2}, mix::In1{s}, n,
                                            mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::mix_1_2_vlrauto(float* d1, float* d2, const float* s, long n, float l,
                                             float r) noexcept
{
    mix::pick<&BasicMixingSseGccAlign::mix_1_2_v, &BasicMixingSseGccAlign::mix_1_2_vlr>(l, r, d1,
                                                                                        d2, s, n);
}

void BasicMixingSseGccAlign::mix_2_1(float* d, const float* s1, const float* s2, long n) noexcept
{
    // Both sources are added to d in one pass. With d = 0.1, s1 = 0.2 and s2 = 0.3 the sum is 0.6.
    mix::run_sse<&BasicMixing::mix_2_1>(mix::Out1<mix::OpAdd>{d}, mix::In2{s1, s2}, n,
                                        mix::Unity{});
}

void BasicMixingSseGccAlign::mix_2_1_v(float* d, const float* s1, const float* s2, long n,
                                       float g) noexcept
{
    mix::run_sse<&BasicMixing::mix_2_1_v>(mix::Out1<mix::OpAdd>{d}, mix::In2{s1, s2}, n,
                                          mix::VCst(g));
}

void BasicMixingSseGccAlign::mix_2_1_vlr(float* d, const float* s1, const float* s2, long n,
                                         float l, float r) noexcept
{
    mix::run_sse<&BasicMixing::mix_2_1_vlr>(mix::Out1<mix::OpAdd>{d}, mix::In2{s1, s2}, n,
                                            mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::mix_2_1_vlrauto(float* d, const float* s1, const float* s2, long n,
                                             float l, float r) noexcept
{
    mix::pick<&BasicMixingSseGccAlign::mix_2_1_v, &BasicMixingSseGccAlign::mix_2_1_vlr>(l, r, d, s1,
                                                                                        s2, n);
}

void BasicMixingSseGccAlign::mix_2_2(float* d1, float* d2, const float* s1, const float* s2,
                                     long n) noexcept
{
    // Two independent additions, s1 into d1 and s2 into d2. The scalar argument must be the mix
    // routine: copy_2_2 takes the same parameters, so the types would not reveal a mix-up.
    mix::run_sse<&BasicMixing::mix_2_2>(mix::Out2<mix::OpAdd>{d1, d2}, mix::In2{s1, s2}, n,
                                        mix::Unity{});
}

void BasicMixingSseGccAlign::mix_2_2_v(float* d1, float* d2, const float* s1, const float* s2,
                                       long n, float g) noexcept
{
    mix::run_sse<&BasicMixing::mix_2_2_v>(mix::Out2<mix::OpAdd>{d1, d2}, mix::In2{s1, s2}, n,
                                          mix::VCst(g));
}

void BasicMixingSseGccAlign::mix_2_2_vlr(float* d1, float* d2, const float* s1, const float* s2,
                                         long n, float l, float r) noexcept
{
    mix::run_sse<&BasicMixing::mix_2_2_vlr>(mix::Out2<mix::OpAdd>{d1, d2}, mix::In2{s1, s2}, n,
                                            mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::mix_2_2_vlrauto(float* d1, float* d2, const float* s1, const float* s2,
                                             long n, float l, float r) noexcept
{
    mix::pick<&BasicMixingSseGccAlign::mix_2_2_v, &BasicMixingSseGccAlign::mix_2_2_vlr>(
        l, r, d1, d2, s1, s2, n);
}

void BasicMixingSseGccAlign::mix_1_2i(float* d, const float* s, long n) noexcept
{
    // Adds one source to both channels of the buffer behind d, so that buffer has to be filled or
    // cleared before the first mix into it.
    mix::run_sse<&BasicMixing::mix_1_2i>(mix::Out2i<mix::OpAdd>{d}, mix::In1{s}, n, mix::Unity{});
}

void BasicMixingSseGccAlign::mix_1_2i_v(float* d, const float* s, long n, float g) noexcept
{
    mix::run_sse<&BasicMixing::mix_1_2i_v>(mix::Out2i<mix::OpAdd>{d}, mix::In1{s}, n, mix::VCst(g));
}

void BasicMixingSseGccAlign::mix_1_2i_vlr(float* d, const float* s, long n, float l,
                                          float r) noexcept
{
    mix::run_sse<&BasicMixing::mix_1_2i_vlr>(mix::Out2i<mix::OpAdd>{d}, mix::In1{s}, n,
                                             mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::mix_1_2i_vlrauto(float* d, const float* s, long n, float l,
                                              float r) noexcept
{
    mix::pick<&BasicMixingSseGccAlign::mix_1_2i_v, &BasicMixingSseGccAlign::mix_1_2i_vlr>(l, r, d,
                                                                                          s, n);
}

void BasicMixingSseGccAlign::mix_2_2i(float* d, const float* s1, const float* s2, long n) noexcept
{
    mix::run_sse<&BasicMixing::mix_2_2i>(mix::Out2i<mix::OpAdd>{d}, mix::In2{s1, s2}, n,
                                         mix::Unity{});
}

void BasicMixingSseGccAlign::mix_2_2i_v(float* d, const float* s1, const float* s2, long n,
                                        float g) noexcept
{
    mix::run_sse<&BasicMixing::mix_2_2i_v>(mix::Out2i<mix::OpAdd>{d}, mix::In2{s1, s2}, n,
                                           mix::VCst(g));
}

void BasicMixingSseGccAlign::mix_2_2i_vlr(float* d, const float* s1, const float* s2, long n,
                                          float l, float r) noexcept
{
    mix::run_sse<&BasicMixing::mix_2_2i_vlr>(mix::Out2i<mix::OpAdd>{d}, mix::In2{s1, s2}, n,
                                             mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::mix_2_2i_vlrauto(float* d, const float* s1, const float* s2, long n,
                                              float l, float r) noexcept
{
    mix::pick<&BasicMixingSseGccAlign::mix_2_2i_v, &BasicMixingSseGccAlign::mix_2_2i_vlr>(
        l, r, d, s1, s2, n);
}

void BasicMixingSseGccAlign::mix_2i_1(float* d, const float* s, long n) noexcept
{
    // Both channels read through s are added to the single destination d, as mix_2_1 does for two
    // separate sources.
    mix::run_sse<&BasicMixing::mix_2i_1>(mix::Out1<mix::OpAdd>{d}, mix::In2i{s}, n, mix::Unity{});
}

void BasicMixingSseGccAlign::mix_2i_1_v(float* d, const float* s, long n, float g) noexcept
{
    mix::run_sse<&BasicMixing::mix_2i_1_v>(mix::Out1<mix::OpAdd>{d}, mix::In2i{s}, n, mix::VCst(g));
}

void BasicMixingSseGccAlign::mix_2i_1_vlr(float* d, const float* s, long n, float l,
                                          float r) noexcept
{
    mix::run_sse<&BasicMixing::mix_2i_1_vlr>(mix::Out1<mix::OpAdd>{d}, mix::In2i{s}, n,
                                             mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::mix_2i_1_vlrauto(float* d, const float* s, long n, float l,
                                              float r) noexcept
{
    mix::pick<&BasicMixingSseGccAlign::mix_2i_1_v, &BasicMixingSseGccAlign::mix_2i_1_vlr>(l, r, d,
                                                                                          s, n);
}

void BasicMixingSseGccAlign::mix_2i_2(float* d1, float* d2, const float* s, long n) noexcept
{
    mix::run_sse<&BasicMixing::mix_2i_2>(mix::Out2<mix::OpAdd>{d1, d2}, mix::In2i{s}, n,
                                         mix::Unity{});
}

void BasicMixingSseGccAlign::mix_2i_2_v(float* d1, float* d2, const float* s, long n,
                                        float g) noexcept
{
    mix::run_sse<&BasicMixing::mix_2i_2_v>(mix::Out2<mix::OpAdd>{d1, d2}, mix::In2i{s}, n,
                                           mix::VCst(g));
}

void BasicMixingSseGccAlign::mix_2i_2_vlr(float* d1, float* d2, const float* s, long n, float l,
                                          float r) noexcept
{
    mix::run_sse<&BasicMixing::mix_2i_2_vlr>(mix::Out2<mix::OpAdd>{d1, d2}, mix::In2i{s}, n,
                                             mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::mix_2i_2_vlrauto(float* d1, float* d2, const float* s, long n, float l,
                                              float r) noexcept
{
    mix::pick<&BasicMixingSseGccAlign::mix_2i_2_v, &BasicMixingSseGccAlign::mix_2i_2_vlr>(l, r, d1,
                                                                                          d2, s, n);
}

// The destination is one of the factors, since OpMul combines the source with what d already
// holds: 0.5 times 0.5 leaves 0.25. A cleared destination therefore stays at zero for finite
// sources.
void BasicMixingSseGccAlign::mult_ip_1_1(float* d, const float* s, long n) noexcept
{
    mix::run_sse<&BasicMixing::mult_ip_1_1>(mix::Out1<mix::OpMul>{d}, mix::In1{s}, n, mix::Unity{});
}

void BasicMixingSseGccAlign::mult_ip_1_2(float* d1, float* d2, const float* s, long n) noexcept
{
    // One source multiplies both destinations, so a single gain curve in s can shape two channels
    // in the same pass.
    mix::run_sse<&BasicMixing::mult_ip_1_2>(mix::Out2<mix::OpMul>{d1, d2}, mix::In1{s}, n,
                                            mix::Unity{});
}

void BasicMixingSseGccAlign::mult_ip_2_2(float* d1, float* d2, const float* s1, const float* s2,
                                         long n) noexcept
{
    // Each destination has its own factor buffer: s1 applies to d1 and s2 to d2.
    mix::run_sse<&BasicMixing::mult_ip_2_2>(mix::Out2<mix::OpMul>{d1, d2}, mix::In2{s1, s2}, n,
                                            mix::Unity{});
}

// Clearing follows the same choice as the plain copies and uses the scalar version.
void BasicMixingSseGccAlign::clear(float* d, long n) noexcept { BasicMixing::clear(d, n); }

// A constant fill has no source to read, so it uses the local loop above and not run_sse. That
// loop makes the 16-byte alignment of d a precondition as soon as n reaches 16.
void BasicMixingSseGccAlign::fill(float* d, long n, float v) noexcept { fill_by_16(d, n, v); }

void BasicMixingSseGccAlign::fill_lr(float* d, long n, float l, float r) noexcept
{
    // There is no source buffer, so InUnit takes the input slot and the ramp itself supplies the
    // values written to d.
    mix::run_sse<&BasicMixing::fill_lr>(mix::Out1<mix::OpSet>{d}, mix::InUnit{}, n,
                                        mix::VRamp(l, r, n));
}

void BasicMixingSseGccAlign::fill_lrauto(float* d, long n, float l, float r) noexcept
{
    // fill takes the place of the constant version, which works because its parameters are d, n
    // and one level, like scale_1_v. That path therefore runs the 16-float loop, while the ramp
    // path goes through run_sse.
    mix::pick<&BasicMixingSseGccAlign::fill, &BasicMixingSseGccAlign::fill_lr>(l, r, d, n);
}

void BasicMixingSseGccAlign::add_cst_1_1(float* d, long n, float c) noexcept
{
    // The constant enters as the source through InCst, not as a level, and OpAdd adds it to d.
    // With Unity as level it arrives unscaled: d = 0.25 and c = 0.5 give 0.75.
    mix::run_sse<&BasicMixing::add_cst_1_1>(mix::Out1<mix::OpAdd>{d}, mix::InCst{c}, n,
                                            mix::Unity{});
}

void BasicMixingSseGccAlign::add_cst_1_2(float* d1, float* d2, long n, float c) noexcept
{
    // The same offset c is added to both buffers, and each keeps its own signal.
    mix::run_sse<&BasicMixing::add_cst_1_2>(mix::Out2<mix::OpAdd>{d1, d2}, mix::InCst{c}, n,
                                            mix::Unity{});
}

void BasicMixingSseGccAlign::add_sub_ip_2_2(float* d1, float* d2, long n) noexcept
{
    // The buffers are both input and output, and the AddSub object takes the level slot to combine
    // the two channels. OpSet is needed because the old samples already come in through InSelf, so
    // OpAdd would count them a second time.
    mix::run_sse<&BasicMixing::add_sub_ip_2_2>(mix::Out2<mix::OpSet>{d1, d2},
                                               mix::InSelf<mix::In2>{{d1, d2}}, n, mix::AddSub{});
}

void BasicMixingSseGccAlign::copy_mat_2_2_v(float* d1, float* d2, const float* s1, const float* s2,
                                            long n, const StereoLevel& m) noexcept
{
    // A StereoLevel takes the place of the single gain, so the level object can work on the pair
    // of sources together and not just on one channel at a time. The results replace d1 and d2.
    mix::run_sse<&BasicMixing::copy_mat_2_2_v>(mix::Out2<mix::OpSet>{d1, d2}, mix::In2{s1, s2}, n,
                                               mix::VMatCst(m));
}

void BasicMixingSseGccAlign::copy_mat_2_2_vlr(float* d1, float* d2, const float* s1,
                                              const float* s2, long n, const StereoLevel& b,
                                              const StereoLevel& e) noexcept
{
    // b is the level at the start of the block and e the one at its end. As with VRamp, the length
    // given to the ramp must be the same n as the run length.
    mix::run_sse<&BasicMixing::copy_mat_2_2_vlr>(mix::Out2<mix::OpSet>{d1, d2}, mix::In2{s1, s2}, n,
                                                 mix::VMatRamp(b, e, n));
}

void BasicMixingSseGccAlign::copy_mat_2_2_vlrauto(float* d1, float* d2, const float* s1,
                                                  const float* s2, long n, const StereoLevel& b,
                                                  const StereoLevel& e) noexcept
{
    // Here pick gets two StereoLevel objects where the other auto methods pass floats. A change to
    // how pick handles its first two arguments therefore has to work for both types.
    mix::pick<&BasicMixingSseGccAlign::copy_mat_2_2_v, &BasicMixingSseGccAlign::copy_mat_2_2_vlr>(
        b, e, d1, d2, s1, s2, n);
}

void BasicMixingSseGccAlign::mix_mat_2_2_v(float* d1, float* d2, const float* s1, const float* s2,
                                           long n, const StereoLevel& m) noexcept
{
    // Differs from copy_mat_2_2_v in adding to d1 and d2, so several stereo sources can be summed
    // into one pair by repeated calls.
    mix::run_sse<&BasicMixing::mix_mat_2_2_v>(mix::Out2<mix::OpAdd>{d1, d2}, mix::In2{s1, s2}, n,
                                              mix::VMatCst(m));
}

void BasicMixingSseGccAlign::mix_mat_2_2_vlr(float* d1, float* d2, const float* s1, const float* s2,
                                             long n, const StereoLevel& b,
                                             const StereoLevel& e) noexcept
{
    // The matrix ramp shapes only what is added. The samples already in d1 and d2 keep their
    // level.
    mix::run_sse<&BasicMixing::mix_mat_2_2_vlr>(mix::Out2<mix::OpAdd>{d1, d2}, mix::In2{s1, s2}, n,
                                                mix::VMatRamp(b, e, n));
}

void BasicMixingSseGccAlign::mix_mat_2_2_vlrauto(float* d1, float* d2, const float* s1,
                                                 const float* s2, long n, const StereoLevel& b,
                                                 const StereoLevel& e) noexcept
{
    // Start level b must come before end level e, because both have the same type and a swap would
    // compile and run the ramp backwards.
    mix::pick<&BasicMixingSseGccAlign::mix_mat_2_2_v, &BasicMixingSseGccAlign::mix_mat_2_2_vlr>(
        b, e, d1, d2, s1, s2, n);
}

}  // namespace dsp
