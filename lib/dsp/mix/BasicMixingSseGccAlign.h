#pragma once

#include "dsp/mix/StereoLevel.h"

namespace dsp
{

// SSE twins of the BasicMixing kernels (all but spread and cross-fade): same names, arguments
// and results up to float rounding. Every buffer must start on a 16-byte boundary (not checked).
// Four frames per step; the last n mod 4 frames go to the BasicMixing kernel of the same name,
// ramps continuing from the gain reached. The plain copies and clear are the BasicMixing ones
// (memmove, memset): same bits, and faster than a four-float loop. A table filled with this set
// thus holds, for every routine, a twin at least as fast as the other (see the mixing benchmark).
class BasicMixingSseGccAlign
{
public:
    BasicMixingSseGccAlign() = delete;

    // In place: buffer *= gain.
    static void scale_1_v(float* d, long n, float g) noexcept;
    static void scale_1_vlr(float* d, long n, float l, float r) noexcept;
    static void scale_1_vlrauto(float* d, long n, float l, float r) noexcept;
    static void scale_2_v(float* d1, float* d2, long n, float g) noexcept;
    static void scale_2_vlr(float* d1, float* d2, long n, float l, float r) noexcept;
    static void scale_2_vlrauto(float* d1, float* d2, long n, float l, float r) noexcept;

    // d = s. Plain copies are memory block copies.
    static void copy_1_1(float* d, const float* s, long n) noexcept;
    static void copy_1_1_v(float* d, const float* s, long n, float g) noexcept;
    static void copy_1_1_vlr(float* d, const float* s, long n, float l, float r) noexcept;
    static void copy_1_1_vlrauto(float* d, const float* s, long n, float l, float r) noexcept;

    // d1 = d2 = s.
    static void copy_1_2(float* d1, float* d2, const float* s, long n) noexcept;
    static void copy_1_2_v(float* d1, float* d2, const float* s, long n, float g) noexcept;
    static void copy_1_2_vlr(float* d1, float* d2, const float* s, long n, float l,
                             float r) noexcept;
    static void copy_1_2_vlrauto(float* d1, float* d2, const float* s, long n, float l,
                                 float r) noexcept;

    // d = s1 + s2 (a sum, not a mean).
    static void copy_2_1(float* d, const float* s1, const float* s2, long n) noexcept;
    static void copy_2_1_v(float* d, const float* s1, const float* s2, long n, float g) noexcept;
    static void copy_2_1_vlr(float* d, const float* s1, const float* s2, long n, float l,
                             float r) noexcept;
    static void copy_2_1_vlrauto(float* d, const float* s1, const float* s2, long n, float l,
                                 float r) noexcept;

    // d1 = s1; d2 = s2.
    static void copy_2_2(float* d1, float* d2, const float* s1, const float* s2, long n) noexcept;
    static void copy_2_2_v(float* d1, float* d2, const float* s1, const float* s2, long n,
                           float g) noexcept;
    static void copy_2_2_vlr(float* d1, float* d2, const float* s1, const float* s2, long n,
                             float l, float r) noexcept;
    static void copy_2_2_vlrauto(float* d1, float* d2, const float* s1, const float* s2, long n,
                                 float l, float r) noexcept;

    // Interleaved destination: d[2k] = d[2k + 1] = s[k].
    static void copy_1_2i(float* d, const float* s, long n) noexcept;
    static void copy_1_2i_v(float* d, const float* s, long n, float g) noexcept;
    static void copy_1_2i_vlr(float* d, const float* s, long n, float l, float r) noexcept;
    static void copy_1_2i_vlrauto(float* d, const float* s, long n, float l, float r) noexcept;

    // d[2k] = s1[k]; d[2k + 1] = s2[k].
    static void copy_2_2i(float* d, const float* s1, const float* s2, long n) noexcept;
    static void copy_2_2i_v(float* d, const float* s1, const float* s2, long n, float g) noexcept;
    static void copy_2_2i_vlr(float* d, const float* s1, const float* s2, long n, float l,
                              float r) noexcept;
    static void copy_2_2i_vlrauto(float* d, const float* s1, const float* s2, long n, float l,
                                  float r) noexcept;

    // d[k] = s[2k] + s[2k + 1].
    static void copy_2i_1(float* d, const float* s, long n) noexcept;
    static void copy_2i_1_v(float* d, const float* s, long n, float g) noexcept;
    static void copy_2i_1_vlr(float* d, const float* s, long n, float l, float r) noexcept;
    static void copy_2i_1_vlrauto(float* d, const float* s, long n, float l, float r) noexcept;

    // d1[k] = s[2k]; d2[k] = s[2k + 1].
    static void copy_2i_2(float* d1, float* d2, const float* s, long n) noexcept;
    static void copy_2i_2_v(float* d1, float* d2, const float* s, long n, float g) noexcept;
    static void copy_2i_2_vlr(float* d1, float* d2, const float* s, long n, float l,
                              float r) noexcept;
    static void copy_2i_2_vlrauto(float* d1, float* d2, const float* s, long n, float l,
                                  float r) noexcept;

    // The mix kernels add into the destination what the copy kernels write.
    static void mix_1_1(float* d, const float* s, long n) noexcept;
    static void mix_1_1_v(float* d, const float* s, long n, float g) noexcept;
    static void mix_1_1_vlr(float* d, const float* s, long n, float l, float r) noexcept;
    static void mix_1_1_vlrauto(float* d, const float* s, long n, float l, float r) noexcept;
    static void mix_1_2(float* d1, float* d2, const float* s, long n) noexcept;
    static void mix_1_2_v(float* d1, float* d2, const float* s, long n, float g) noexcept;
    static void mix_1_2_vlr(float* d1, float* d2, const float* s, long n, float l,
                            float r) noexcept;
    static void mix_1_2_vlrauto(float* d1, float* d2, const float* s, long n, float l,
                                float r) noexcept;
    static void mix_2_1(float* d, const float* s1, const float* s2, long n) noexcept;
    static void mix_2_1_v(float* d, const float* s1, const float* s2, long n, float g) noexcept;
    static void mix_2_1_vlr(float* d, const float* s1, const float* s2, long n, float l,
                            float r) noexcept;
    static void mix_2_1_vlrauto(float* d, const float* s1, const float* s2, long n, float l,
                                float r) noexcept;
    static void mix_2_2(float* d1, float* d2, const float* s1, const float* s2, long n) noexcept;
    static void mix_2_2_v(float* d1, float* d2, const float* s1, const float* s2, long n,
                          float g) noexcept;
    static void mix_2_2_vlr(float* d1, float* d2, const float* s1, const float* s2, long n, float l,
                            float r) noexcept;
    static void mix_2_2_vlrauto(float* d1, float* d2, const float* s1, const float* s2, long n,
                                float l, float r) noexcept;
    static void mix_1_2i(float* d, const float* s, long n) noexcept;
    static void mix_1_2i_v(float* d, const float* s, long n, float g) noexcept;
    static void mix_1_2i_vlr(float* d, const float* s, long n, float l, float r) noexcept;
    static void mix_1_2i_vlrauto(float* d, const float* s, long n, float l, float r) noexcept;
    static void mix_2_2i(float* d, const float* s1, const float* s2, long n) noexcept;
    static void mix_2_2i_v(float* d, const float* s1, const float* s2, long n, float g) noexcept;
    static void mix_2_2i_vlr(float* d, const float* s1, const float* s2, long n, float l,
                             float r) noexcept;
    static void mix_2_2i_vlrauto(float* d, const float* s1, const float* s2, long n, float l,
                                 float r) noexcept;
    static void mix_2i_1(float* d, const float* s, long n) noexcept;
    static void mix_2i_1_v(float* d, const float* s, long n, float g) noexcept;
    static void mix_2i_1_vlr(float* d, const float* s, long n, float l, float r) noexcept;
    static void mix_2i_1_vlrauto(float* d, const float* s, long n, float l, float r) noexcept;
    static void mix_2i_2(float* d1, float* d2, const float* s, long n) noexcept;
    static void mix_2i_2_v(float* d1, float* d2, const float* s, long n, float g) noexcept;
    static void mix_2i_2_vlr(float* d1, float* d2, const float* s, long n, float l,
                             float r) noexcept;
    static void mix_2i_2_vlrauto(float* d1, float* d2, const float* s, long n, float l,
                                 float r) noexcept;

    // Multiply in place, clear, fill (fill_lr writes the ramp itself), add a constant, and
    // (d1, d2) := (d1 + d2, d1 - d2).
    static void mult_ip_1_1(float* d, const float* s, long n) noexcept;
    static void mult_ip_1_2(float* d1, float* d2, const float* s, long n) noexcept;
    static void mult_ip_2_2(float* d1, float* d2, const float* s1, const float* s2,
                            long n) noexcept;
    static void clear(float* d, long n) noexcept;
    static void fill(float* d, long n, float v) noexcept;
    static void fill_lr(float* d, long n, float l, float r) noexcept;
    static void fill_lrauto(float* d, long n, float l, float r) noexcept;
    static void add_cst_1_1(float* d, long n, float c) noexcept;
    static void add_cst_1_2(float* d1, float* d2, long n, float c) noexcept;
    static void add_sub_ip_2_2(float* d1, float* d2, long n) noexcept;

    // d1 = s1 * l2l + s2 * r2l; d2 = s1 * l2r + s2 * r2r; ramps move each coefficient.
    static void copy_mat_2_2_v(float* d1, float* d2, const float* s1, const float* s2, long n,
                               const StereoLevel& m) noexcept;
    static void copy_mat_2_2_vlr(float* d1, float* d2, const float* s1, const float* s2, long n,
                                 const StereoLevel& b, const StereoLevel& e) noexcept;
    static void copy_mat_2_2_vlrauto(float* d1, float* d2, const float* s1, const float* s2, long n,
                                     const StereoLevel& b, const StereoLevel& e) noexcept;
    static void mix_mat_2_2_v(float* d1, float* d2, const float* s1, const float* s2, long n,
                              const StereoLevel& m) noexcept;
    static void mix_mat_2_2_vlr(float* d1, float* d2, const float* s1, const float* s2, long n,
                                const StereoLevel& b, const StereoLevel& e) noexcept;
    static void mix_mat_2_2_vlrauto(float* d1, float* d2, const float* s1, const float* s2, long n,
                                    const StereoLevel& b, const StereoLevel& e) noexcept;
};

}  // namespace dsp
