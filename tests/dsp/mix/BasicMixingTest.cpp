/*
 * Checks two sets of mixing kernels, scalar and SSE, that share names and arguments. A table row
 * holds the same call for both sets plus a formula in double; the scalar kernel is compared with
 * the formula and the SSE one with the scalar. The two sides run on separate MixBufs, which relies
 * on new ones starting with equal contents. Further tables cover the choice between constant gain
 * and ramp, and kernels whose destination is their own source. Frame k of n in a ramp has gain l +
 * k (r - l) / n, so the end value belongs to the next block.
 */
#include "dsp/mix/BasicMixing.h"
#include "MixKernelFixture.h"
#include "dsp/mix/BasicMixingSseGccAlign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using dsp::BasicMixing;
using dsp::StereoLevel;
using Sse = dsp::BasicMixingSseGccAlign;
using tvx::test::MixBufs;

namespace
{

constexpr float       kG  = 0.7f;   // constant gain
constexpr float       kL  = 0.7f;   // ramp start
constexpr float       kR  = -1.3f;  // ramp end
constexpr float       kC  = 0.25f;  // constant of fill and add_cst
// Coefficients in the order l2l, l2r, r2l, r2r: an input of 1 on both channels gives 0.9 + 0.4 =
// 1.3 on the left and -0.3 + 1.1 = 0.8 on the right.
constexpr StereoLevel kM0 = {0.9f, -0.3f, 0.4f, 1.1f};
constexpr StereoLevel kM1 = {-0.5f, 0.8f, 1.2f, 0.2f};

// Zero must write nothing; 1 to 17 gives every remainder after groups of four SSE lanes, with and
// without a full group before it; 127 and 128 end a long block with and without a remainder.
const long kLengths[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,   9,  10,
                         11, 12, 13, 14, 15, 16, 17, 64, 127, 128};

// Independent formula: frame k of a ramp from l to r over n frames, in double.
double ramp(double l, double r, long k, long n) { return l + static_cast<double>(k) * (r - l) / n; }

// The sum is formed in double and rounded to float once, so the reference carries less rounding
// error than the kernels under test.
void put(float& d, double v, bool add) { d = static_cast<float>(add ? d + v : v); }

// How samples lie in the buffers: s0 or d0 alone, the pair s0, s1 or d0, d1, or si or di with left
// at 2k and right at 2k + 1.
enum class Lay
{
    One,
    Two,
    Inter
};
enum class Gk
{
    None,
    V,
    Ramp
};

// Gain of frame k. With n = 4 the ramp from 0.7 to -1.3 moves by -0.5 per frame and gives 0.7,
// 0.2, -0.3, -0.8; -1.3 itself is not reached. Callers keep k below n, so n = 0 never gets to the
// division.
double gain(Gk gk, long k, long n)
{
    switch (gk)
    {
    case Gk::None: return 1.0;
    case Gk::V: return kG;
    case Gk::Ramp: return ramp(kL, kR, k, n);
    }
    return 0.0;
}

// copy_/mix_ <src>_<dst>: a mono source feeds both channels, two channels into one are summed.
template <Lay kSrc, Lay kDst, bool kAdd, Gk kGain> void grid_ref(MixBufs& e, long n)
{
    for (long k = 0; k < n; ++k)
    {
        const double g = gain(kGain, k, n);
        double       l = 0.0;
        double       r = 0.0;
        switch (kSrc)
        {
        case Lay::One: l = r = e.s0()[k]; break;
        case Lay::Two: l = e.s0()[k], r = e.s1()[k]; break;
        case Lay::Inter: l = e.si()[2 * k], r = e.si()[2 * k + 1]; break;
        }
        switch (kDst)
        {
        // l and r are the same sample for a mono source; adding them would double it, so only l is
        // used there.
        case Lay::One: put(e.d0()[k], (kSrc == Lay::One ? l : l + r) * g, kAdd); break;
        case Lay::Two:
            put(e.d0()[k], l * g, kAdd);
            put(e.d1()[k], r * g, kAdd);
            break;
        case Lay::Inter:
            put(e.di()[2 * k], l * g, kAdd);
            put(e.di()[2 * k + 1], r * g, kAdd);
            break;
        }
    }
}

template <int kChannels, Gk kGain> void scale_ref(MixBufs& e, long n)
{
    for (long k = 0; k < n; ++k)
    {
        put(e.d0()[k], e.d0()[k] * gain(kGain, k, n), false);
        if (kChannels == 2) { put(e.d1()[k], e.d1()[k] * gain(kGain, k, n), false); }
    }
}

template <bool kAdd, bool kRamp> void spread_ref(MixBufs& e, long n)
{
    for (long k = 0; k < n; ++k)
    {
        // Start and end are paired per channel here, while the kernels take both starts and then
        // both ends: (0.7, -0.4, -1.1, 0.6). Half way, the left gain is -0.2 and the right 0.1.
        const double gl = kRamp ? ramp(kL, -1.1, k, n) : kL;
        const double gr = kRamp ? ramp(-0.4, 0.6, k, n) : -0.4;
        put(e.d0()[k], e.s0()[k] * gl, kAdd);
        put(e.d1()[k], e.s0()[k] * gr, kAdd);
    }
}

template <bool kRamp> void xfade_ref(MixBufs& e, long n)
{
    for (long k = 0; k < n; ++k)
    {
        // x is the share of the second source: 0 gives s0, 1 gives s1. The float suffixes keep the
        // ends equal to the float arguments that the kernels get.
        const double x = kRamp ? ramp(0.1f, 0.95f, k, n) : 0.3f;
        put(e.d0()[k], e.s0()[k] + (double(e.s1()[k]) - e.s0()[k]) * x, false);
    }
}

template <bool kAdd, bool kRamp> void mat_ref(MixBufs& e, long n)
{
    for (long k = 0; k < n; ++k)
    {
        auto         c = [&](float b, float f) { return kRamp ? ramp(b, f, k, n) : double(b); };
        const double l = e.s0()[k];
        const double r = e.s1()[k];
        put(e.d0()[k], l * c(kM0.l2l, kM1.l2l) + r * c(kM0.r2l, kM1.r2l), kAdd);
        put(e.d1()[k], l * c(kM0.l2r, kM1.l2r) + r * c(kM0.r2r, kM1.r2r), kAdd);
    }
}

// One kernel with its call on each set and the reference to compare with. The entries capture
// nothing, hence plain function pointers, and work on buffers that the caller sets up and owns.
struct Row
{
    const char* name;
    void (*scalar)(MixBufs&, long);
    void (*sse)(MixBufs&, long);  // null: no SSE twin
    void (*ref)(MixBufs&, long);
};

std::string row_name(const ::testing::TestParamInfo<Row>& info) { return info.param.name; }
void        PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// One row per kernel: the same call on both sets. Arguments are written once, the name once.
#define KROW(kernel, args, ref)                                                                    \
    Row                                                                                            \
    {                                                                                              \
#kernel, [](MixBufs & b, long n) { BasicMixing::kernel args; }, [](MixBufs & b, long n)    \
        { Sse::kernel                                          args; }, ref                        \
    }
// For kernels without an SSE twin: the null entry keeps the row out of MixKernelSse.
#define KROW_SCALAR(kernel, args, ref)                                                             \
    Row                                                                                            \
    {                                                                                              \
#kernel, [](MixBufs & b, long n) { BasicMixing::kernel args; }, nullptr, ref               \
    }

// Strips the parentheses from a macro argument: KU (b.d0(), b.d1()) becomes two arguments, so one
// parameter of KROW_GRID can hold one or two pointers.
#define KU(...) __VA_ARGS__

// The copy/mix kernels of one layout pair in their four gain forms (_vlrauto with different ends
// ramps).
#define KROW_GRID(op, codes, add, sl, dl, dargs, sargs)                                            \
    KROW(op##_##codes, (KU dargs, KU sargs, n), (grid_ref<Lay::sl, Lay::dl, add, Gk::None>)),      \
        KROW(op##_##codes##_v, (KU dargs, KU sargs, n, kG),                                        \
             (grid_ref<Lay::sl, Lay::dl, add, Gk::V>)),                                            \
        KROW(op##_##codes##_vlr, (KU dargs, KU sargs, n, kL, kR),                                  \
             (grid_ref<Lay::sl, Lay::dl, add, Gk::Ramp>)),                                         \
        KROW(op##_##codes##_vlrauto, (KU dargs, KU sargs, n, kL, kR),                              \
             (grid_ref<Lay::sl, Lay::dl, add, Gk::Ramp>))

// Eight layouts by four gain forms make 32 rows for each operation. The destination pointers come
// before the sources, as in the kernels' argument lists.
#define KROW_GRID_OP(op, add)                                                                      \
    KROW_GRID(op, 1_1, add, One, One, (b.d0()), (b.s0())),                                         \
        KROW_GRID(op, 1_2, add, One, Two, (b.d0(), b.d1()), (b.s0())),                             \
        KROW_GRID(op, 2_1, add, Two, One, (b.d0()), (b.s0(), b.s1())),                             \
        KROW_GRID(op, 2_2, add, Two, Two, (b.d0(), b.d1()), (b.s0(), b.s1())),                     \
        KROW_GRID(op, 1_2i, add, One, Inter, (b.di()), (b.s0())),                                  \
        KROW_GRID(op, 2_2i, add, Two, Inter, (b.di()), (b.s0(), b.s1())),                          \
        KROW_GRID(op, 2i_1, add, Inter, One, (b.d0()), (b.si())),                                  \
        KROW_GRID(op, 2i_2, add, Inter, Two, (b.d0(), b.d1()), (b.si()))

// 6 scale, 64 copy and mix, 6 spread, 3 cross-fade, 3 product, 1 clear, 3 fill, 2 constant-add, 1
// sum-and-difference and 6 matrix rows make 95; the 9 spread and cross-fade rows have no SSE call.
// Rows added here change the totals in MixKernelTable.
const Row kRows[] = {
    KROW(scale_1_v, (b.d0(), n, kG), (scale_ref<1, Gk::V>)),
    KROW(scale_1_vlr, (b.d0(), n, kL, kR), (scale_ref<1, Gk::Ramp>)),
    KROW(scale_1_vlrauto, (b.d0(), n, kL, kR), (scale_ref<1, Gk::Ramp>)),
    KROW(scale_2_v, (b.d0(), b.d1(), n, kG), (scale_ref<2, Gk::V>)),
    KROW(scale_2_vlr, (b.d0(), b.d1(), n, kL, kR), (scale_ref<2, Gk::Ramp>)),
    KROW(scale_2_vlrauto, (b.d0(), b.d1(), n, kL, kR), (scale_ref<2, Gk::Ramp>)),
    KROW_GRID_OP(copy, false),
    KROW_GRID_OP(mix, true),
    KROW_SCALAR(copy_spread_1_2_v, (b.d0(), b.d1(), b.s0(), n, kL, -0.4f),
                (spread_ref<false, false>)),
    KROW_SCALAR(copy_spread_1_2_vlr, (b.d0(), b.d1(), b.s0(), n, kL, -0.4f, -1.1f, 0.6f),
                (spread_ref<false, true>)),
    KROW_SCALAR(copy_spread_1_2_vlrauto, (b.d0(), b.d1(), b.s0(), n, kL, -0.4f, -1.1f, 0.6f),
                (spread_ref<false, true>)),
    KROW_SCALAR(mix_spread_1_2_v, (b.d0(), b.d1(), b.s0(), n, kL, -0.4f),
                (spread_ref<true, false>)),
    KROW_SCALAR(mix_spread_1_2_vlr, (b.d0(), b.d1(), b.s0(), n, kL, -0.4f, -1.1f, 0.6f),
                (spread_ref<true, true>)),
    KROW_SCALAR(mix_spread_1_2_vlrauto, (b.d0(), b.d1(), b.s0(), n, kL, -0.4f, -1.1f, 0.6f),
                (spread_ref<true, true>)),
    KROW_SCALAR(copy_xfade_2_1_v, (b.d0(), b.s0(), b.s1(), n, 0.3f), xfade_ref<false>),
    KROW_SCALAR(copy_xfade_2_1_vlr, (b.d0(), b.s0(), b.s1(), n, 0.1f, 0.95f), xfade_ref<true>),
    KROW_SCALAR(copy_xfade_2_1_vlrauto, (b.d0(), b.s0(), b.s1(), n, 0.1f, 0.95f), xfade_ref<true>),
    KROW(mult_ip_1_1, (b.d0(), b.s0(), n),
         [](MixBufs& e, long n)
         {
             for (long k = 0; k < n; ++k) { e.d0()[k] *= e.s0()[k]; }
         }),
    KROW(mult_ip_1_2, (b.d0(), b.d1(), b.s0(), n),
         [](MixBufs& e, long n)
         {
             for (long k = 0; k < n; ++k)
             {
                 e.d0()[k] *= e.s0()[k];
                 e.d1()[k] *= e.s0()[k];
             }
         }),
    KROW(mult_ip_2_2, (b.d0(), b.d1(), b.s0(), b.s1(), n),
         [](MixBufs& e, long n)
         {
             for (long k = 0; k < n; ++k)
             {
                 e.d0()[k] *= e.s0()[k];
                 e.d1()[k] *= e.s1()[k];
             }
         }),
    KROW(clear, (b.d0(), n),
         [](MixBufs& e, long n)
         {
             for (long k = 0; k < n; ++k) { e.d0()[k] = 0.f; }
         }),
    KROW(fill, (b.d0(), n, kC),
         [](MixBufs& e, long n)
         {
             for (long k = 0; k < n; ++k) { e.d0()[k] = kC; }
         }),
    KROW(fill_lr, (b.d0(), n, kL, kR),
         [](MixBufs& e, long n)
         {
             for (long k = 0; k < n; ++k) { put(e.d0()[k], ramp(kL, kR, k, n), false); }
         }),
    KROW(fill_lrauto, (b.d0(), n, kL, kR),
         [](MixBufs& e, long n)
         {
             for (long k = 0; k < n; ++k) { put(e.d0()[k], ramp(kL, kR, k, n), false); }
         }),
    KROW(add_cst_1_1, (b.d0(), n, kC),
         [](MixBufs& e, long n)
         {
             for (long k = 0; k < n; ++k) { put(e.d0()[k], kC, true); }
         }),
    KROW(add_cst_1_2, (b.d0(), b.d1(), n, kC),
         [](MixBufs& e, long n)
         {
             for (long k = 0; k < n; ++k)
             {
                 put(e.d0()[k], kC, true);
                 put(e.d1()[k], kC, true);
             }
         }),
    KROW(add_sub_ip_2_2, (b.d0(), b.d1(), n),
         [](MixBufs& e, long n)
         {
             for (long k = 0; k < n; ++k)
             {
                 // Both are read before either is written; otherwise the difference would start
                 // from the sum, and 3 and 1 would give 4 and 3 instead of 4 and 2.
                 const double a = e.d0()[k];
                 const double c = e.d1()[k];
                 put(e.d0()[k], a + c, false);
                 put(e.d1()[k], a - c, false);
             }
         }),
    KROW(copy_mat_2_2_v, (b.d0(), b.d1(), b.s0(), b.s1(), n, kM0), (mat_ref<false, false>)),
    KROW(copy_mat_2_2_vlr, (b.d0(), b.d1(), b.s0(), b.s1(), n, kM0, kM1), (mat_ref<false, true>)),
    KROW(copy_mat_2_2_vlrauto, (b.d0(), b.d1(), b.s0(), b.s1(), n, kM0, kM1),
         (mat_ref<false, true>)),
    KROW(mix_mat_2_2_v, (b.d0(), b.d1(), b.s0(), b.s1(), n, kM0), (mat_ref<true, false>)),
    KROW(mix_mat_2_2_vlr, (b.d0(), b.d1(), b.s0(), b.s1(), n, kM0, kM1), (mat_ref<true, true>)),
    KROW(mix_mat_2_2_vlrauto, (b.d0(), b.d1(), b.s0(), b.s1(), n, kM0, kM1), (mat_ref<true, true>)),
};

// Accumulated ramps drift by a few ulps per step from the formula.
constexpr double kTol = 2e-5;

}  // namespace

class MixKernel : public ::testing::TestWithParam<Row>
{
};

TEST_P(MixKernel, ScalarMatchesFormulaAndWritesNothingElse)
{
    for (long n : kLengths)
    {
        SCOPED_TRACE("n = " + std::to_string(n));
        MixBufs got;
        MixBufs want;
        GetParam().scalar(got, n);
        // The reference works on its own buffers and leaves the frames from n on at their starting
        // contents, the state in which a kernel must leave them too.
        GetParam().ref(want, n);
        EXPECT_TRUE(MixBufs::near(got, want, kTol));
    }
}

INSTANTIATE_TEST_SUITE_P(Dsp, MixKernel, ::testing::ValuesIn(kRows), row_name);

class MixKernelSse : public ::testing::TestWithParam<Row>
{
};

namespace
{
// Filters the rows when the suite is instantiated, so the test can call sse without a null check.
std::vector<Row> sse_rows()
{
    std::vector<Row> rows;
    for (const Row& r : kRows)
    {
        if (r.sse != nullptr) { rows.push_back(r); }
    }
    return rows;
}
}  // namespace

TEST_P(MixKernelSse, MatchesScalarOnAlignedBuffers)
{
    for (long n : kLengths)
    {
        SCOPED_TRACE("n = " + std::to_string(n));
        MixBufs got;
        MixBufs want;
        GetParam().sse(got, n);
        // The scalar result is the reference here, and MixKernel ties it to the formula. A
        // tolerance is needed as the lanes and the scalar loop build up a ramp by different sums.
        GetParam().scalar(want, n);
        EXPECT_TRUE(MixBufs::near(got, want, kTol));
    }
}

INSTANTIATE_TEST_SUITE_P(Dsp, MixKernelSse, ::testing::ValuesIn(sse_rows()), row_name);

TEST(MixKernelTable, CoversEveryKernelOfBothSets)
{
    int sse = 0;
    // The comparison counts as 0 or 1. Fixed totals make a dropped row fail here, since a kernel
    // without a row would otherwise just go untested.
    for (const Row& r : kRows) { sse += r.sse != nullptr; }
    EXPECT_EQ(std::size(kRows), 95u);
    EXPECT_EQ(sse, 86);
}

// ---- _vlrauto: constant twin on exact equality, ramp otherwise (a NaN ramps).

namespace
{

// One kernel family for the automatic choice. Index 0 of each array is the scalar set and index 1
// the SSE set; an automatic kernel is compared with the twins of its own set, as the results must
// agree to the bit.
struct AutoRow
{
    const char* name;
    void (*autos[2])(MixBufs&, long, float, float);  // scalar, SSE
    void (*v[2])(MixBufs&, long, float);
    void (*vlr[2])(MixBufs&, long, float, float);
};
void PrintTo(const AutoRow& r, std::ostream* os) { *os << r.name; }

// Expands to three lambdas separated by commas, automatic, constant and ramp, which become the
// last three arguments of fill in AROW_NAMED. The variable arguments are the buffer pointers
// placed before n.
#define AROW_SET(set, a, v_, vlr_, ...)                                                            \
    [](MixBufs& b, long n, float l, float r) { set::a(__VA_ARGS__, n, l, r); },                    \
        [](MixBufs& b, long n, float l) { set::v_(__VA_ARGS__, n, l); },                           \
        [](MixBufs& b, long n, float l, float r) { set::vlr_(__VA_ARGS__, n, l, r); }
// A lambda called on the spot: AROW_SET yields the three kernels of one set together, while
// AutoRow groups them by role, so fill sorts them into slot i of each array.
#define AROW_NAMED(name, a, v_, vlr_, ...)                                                         \
    []                                                                                             \
    {                                                                                              \
        AutoRow row{name, {}, {}, {}};                                                             \
        auto    fill = [&](int i, auto fa, auto fv, auto fvlr)                                     \
        {                                                                                          \
            row.autos[i] = fa;                                                                     \
            row.v[i]     = fv;                                                                     \
            row.vlr[i]   = fvlr;                                                                   \
        };                                                                                         \
        fill(0, AROW_SET(BasicMixing, a, v_, vlr_, __VA_ARGS__));                                  \
        fill(1, AROW_SET(Sse, a, v_, vlr_, __VA_ARGS__));                                          \
        return row;                                                                                \
    }()
// Builds the names by suffix: scale_1 gives scale_1_vlrauto, scale_1_v and scale_1_vlr. The
// fill_lr kernels do not follow that pattern and are spelled out with AROW_NAMED.
#define AROW(base, ...) AROW_NAMED(#base, base##_vlrauto, base##_v, base##_vlr, __VA_ARGS__)

// The matrix and spread kernels take more gains than l and r and do not fit this signature; they
// have tests of their own below.
const AutoRow kAutoRows[] = {
    AROW(scale_1, b.d0()),
    AROW(scale_2, b.d0(), b.d1()),
    AROW(copy_1_1, b.d0(), b.s0()),
    AROW(copy_1_2, b.d0(), b.d1(), b.s0()),
    AROW(copy_2_1, b.d0(), b.s0(), b.s1()),
    AROW(copy_2_2, b.d0(), b.d1(), b.s0(), b.s1()),
    AROW(copy_1_2i, b.di(), b.s0()),
    AROW(copy_2_2i, b.di(), b.s0(), b.s1()),
    AROW(copy_2i_1, b.d0(), b.si()),
    AROW(copy_2i_2, b.d0(), b.d1(), b.si()),
    AROW(mix_1_1, b.d0(), b.s0()),
    AROW(mix_1_2, b.d0(), b.d1(), b.s0()),
    AROW(mix_2_1, b.d0(), b.s0(), b.s1()),
    AROW(mix_2_2, b.d0(), b.d1(), b.s0(), b.s1()),
    AROW(mix_1_2i, b.di(), b.s0()),
    AROW(mix_2_2i, b.di(), b.s0(), b.s1()),
    AROW(mix_2i_1, b.d0(), b.si()),
    AROW(mix_2i_2, b.d0(), b.d1(), b.si()),
    AROW_NAMED("fill_lr", fill_lrauto, fill, fill_lr, b.d0()),
};

struct GainCase
{
    const char* name;
    float       l;
    float       r;
    bool        ramps;
};

// NaN compares unequal even to itself, so NanBoth must take the ramp although its two ends are
// written the same.
const GainCase kGainCases[] = {
    {"Equal", 0.6f, 0.6f, false},
    {"Different", 0.6f, -0.2f, true},
    {"NanEnd", 1.f, std::numeric_limits<float>::quiet_NaN(), true},
    {"NanBoth", std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
     true},
};

}  // namespace

class MixKernelAuto : public ::testing::TestWithParam<AutoRow>
{
};

TEST_P(MixKernelAuto, PicksConstantTwinOnlyOnExactEquality)
{
    const AutoRow& row = GetParam();
    for (int set = 0; set < 2; ++set)
    {
        for (const GainCase& c : kGainCases)
        {
            SCOPED_TRACE(std::string(set == 0 ? "scalar " : "SSE ") + c.name);
            MixBufs got;
            MixBufs want;
            // 13 frames are three groups of four and one left over, so both parts of an SSE loop
            // have work. Bits are compared instead of values within a tolerance: NaN results would
            // fail an ordinary comparison, and small rounding differences between the twins would
            // go unnoticed.
            row.autos[set](got, 13, c.l, c.r);
            if (c.ramps) { row.vlr[set](want, 13, c.l, c.r); }
            else { row.v[set](want, 13, c.l); }
            EXPECT_TRUE(MixBufs::same_bits(got, want));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dsp, MixKernelAuto, ::testing::ValuesIn(kAutoRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MixKernelAutoMatrix, RampsWhenAnyOneCoefficientMoves)
{
    for (int field = 0; field < 4; ++field)
    {
        SCOPED_TRACE("coefficient " + std::to_string(field));
        // Only one coefficient moves: field 1 takes l2r from -0.3 to 0.2 while the other three
        // stay put, so a choice based on fewer than four comparisons would pick the constant
        // kernel for some field.
        StereoLevel end = kM0;
        (&end.l2l)[field] += 0.5f;
        MixBufs auto_c, ramp_c, auto_m, ramp_m, auto_s, ramp_s;
        BasicMixing::copy_mat_2_2_vlrauto(auto_c.d0(), auto_c.d1(), auto_c.s0(), auto_c.s1(), 13,
                                          kM0, end);
        BasicMixing::copy_mat_2_2_vlr(ramp_c.d0(), ramp_c.d1(), ramp_c.s0(), ramp_c.s1(), 13, kM0,
                                      end);
        BasicMixing::mix_mat_2_2_vlrauto(auto_m.d0(), auto_m.d1(), auto_m.s0(), auto_m.s1(), 13,
                                         kM0, end);
        BasicMixing::mix_mat_2_2_vlr(ramp_m.d0(), ramp_m.d1(), ramp_m.s0(), ramp_m.s1(), 13, kM0,
                                     end);
        Sse::copy_mat_2_2_vlrauto(auto_s.d0(), auto_s.d1(), auto_s.s0(), auto_s.s1(), 13, kM0, end);
        Sse::copy_mat_2_2_vlr(ramp_s.d0(), ramp_s.d1(), ramp_s.s0(), ramp_s.s1(), 13, kM0, end);
        EXPECT_TRUE(MixBufs::same_bits(auto_c, ramp_c));
        EXPECT_TRUE(MixBufs::same_bits(auto_m, ramp_m));
        EXPECT_TRUE(MixBufs::same_bits(auto_s, ramp_s));
    }
    MixBufs got, want;
    Sse::mix_mat_2_2_vlrauto(got.d0(), got.d1(), got.s0(), got.s1(), 13, kM0, kM0);
    Sse::mix_mat_2_2_v(want.d0(), want.d1(), want.s0(), want.s1(), 13, kM0);
    EXPECT_TRUE(MixBufs::same_bits(got, want));
}

// The SSE matrix ramps, bit for bit: lane m of a group starts at begin + step m and moves on
// by 4 step per group, step = (end - begin) (1 / n) for each coefficient; the frames past the
// last group ramp as the scalar kernel does from where the lanes stopped to the end.
TEST(MixKernelSseMatrixRamp, EveryFrameHasTheLanesCoefficients)
{
    // Repeats the SSE arithmetic in float, with the operations in a fixed order, as a bit
    // comparison allows no other rounding. This is why 1 / n is formed first and multiplied by,
    // not divided by n.
    const auto expected = [](MixBufs& e, long n, bool add)
    {
        const float* b   = &kM0.l2l;
        const float* f   = &kM1.l2l;
        float        c[4][4];  // coefficient, lane
        float        step4[4];
        // With n = 8, l2l goes from 0.9 to -0.5 in steps of -0.175: lanes 0.9, 0.725, 0.55, 0.375,
        // then each moves by -0.7 to 0.2, 0.025, -0.15, -0.325 for the second group.
        for (int q = 0; q < 4; ++q)
        {
            const float step = (f[q] - b[q]) * (1.f / float(n));
            step4[q]         = step * 4.f;
            for (int m = 0; m < 4; ++m) { c[q][m] = b[q] + step * float(m); }
        }
        const auto put = [&](long k, float l2l, float l2r, float r2l, float r2r)
        {
            const float l = e.s0()[k];
            const float r = e.s1()[k];
            const float x = l * l2l + r * r2l;
            const float y = l * l2r + r * r2r;
            e.d0()[k]     = add ? e.d0()[k] + x : x;
            e.d1()[k]     = add ? e.d1()[k] + y : y;
        };
        long k = 0;
        // Whole groups only; for n below 4 the loop is skipped and all frames go through the tail
        // from the begin values.
        for (; k + 4 <= n; k += 4)
        {
            for (int m = 0; m < 4; ++m) { put(k + m, c[0][m], c[1][m], c[2][m], c[3][m]); }
            for (int q = 0; q < 4; ++q)
            {
                for (int m = 0; m < 4; ++m) { c[q][m] += step4[q]; }
            }
        }
        // Leaves before 1 / (n - k), which has no use when no frames are left.
        if (k == n) { return; }
        // Lane 0 already stands one group on, at the coefficient of frame k. For n = 6 the tail
        // starts at frame 4 and takes a new step, the distance left to the end divided over 2
        // frames.
        float       m_arr[4] = {c[0][0], c[1][0], c[2][0], c[3][0]};
        float       s_arr[4];
        const float inv = 1.f / float(n - k);
        for (int q = 0; q < 4; ++q) { s_arr[q] = (f[q] - m_arr[q]) * inv; }
        for (; k < n; ++k)
        {
            put(k, m_arr[0], m_arr[1], m_arr[2], m_arr[3]);
            for (int q = 0; q < 4; ++q) { m_arr[q] += s_arr[q]; }
        }
    };
    for (long n : kLengths)
    {
        if (n <= 0) { continue; }
        SCOPED_TRACE("n = " + std::to_string(n));
        MixBufs got_c, want_c, got_m, want_m;
        Sse::copy_mat_2_2_vlr(got_c.d0(), got_c.d1(), got_c.s0(), got_c.s1(), n, kM0, kM1);
        expected(want_c, n, false);
        EXPECT_TRUE(MixBufs::same_bits(got_c, want_c));
        Sse::mix_mat_2_2_vlr(got_m.d0(), got_m.d1(), got_m.s0(), got_m.s1(), n, kM0, kM1);
        expected(want_m, n, true);
        EXPECT_TRUE(MixBufs::same_bits(got_m, want_m));
    }
}

TEST(MixKernelAutoSpread, RampsWhenOnlyTheRightGainMoves)
{
    MixBufs got, want, flat;
    // Gains are left start, right start, left end, right end: the left stays at 0.5 and the right
    // goes to 0.9, so comparing the left pair alone would miss it.
    BasicMixing::copy_spread_1_2_vlrauto(got.d0(), got.d1(), got.s0(), 13, 0.5f, 0.5f, 0.5f, 0.9f);
    BasicMixing::copy_spread_1_2_vlr(want.d0(), want.d1(), want.s0(), 13, 0.5f, 0.5f, 0.5f, 0.9f);
    EXPECT_TRUE(MixBufs::same_bits(got, want));

    // got and want still hold the outputs of the copy above; those are equal, so the mix starts
    // level on both sides.
    BasicMixing::mix_spread_1_2_vlrauto(got.d0(), got.d1(), got.s0(), 13, 0.5f, -0.3f, 0.5f, -0.3f);
    BasicMixing::mix_spread_1_2_v(want.d0(), want.d1(), want.s0(), 13, 0.5f, -0.3f);
    EXPECT_TRUE(MixBufs::same_bits(got, want));
}

// ---- Ramps continue across blocks: each block starts exactly at the end it was given.

class MixKernelRampSplit : public ::testing::TestWithParam<int>  // 0 scalar, 1 SSE
{
};

// Splits one ramp from 0 to 1 over 84 frames into uneven blocks, each starting at the gain where
// the one before ended. The first runs from 0 to 6/84, the second from 6/84 to 11/84.
TEST_P(MixKernelRampSplit, BlocksContinueWithoutRepeatOrSkip)
{
    const bool              sse    = GetParam() == 1;
    const std::vector<long> blocks = {6, 5, 16, 1, 53, 3};
    const long              total  = 84;
    std::vector<float>      out;
    long                    done = 0;
    for (long len : blocks)
    {
        const float l = static_cast<float>(done) / total;
        const float r = static_cast<float>(done + len) / total;
        MixBufs     b;
        // Ones as input make the output the gain itself.
        for (long k = 0; k < len; ++k) { b.d0()[k] = 1.f; }
        if (sse) { Sse::scale_1_vlr(b.d0(), len, l, r); }
        else { BasicMixing::scale_1_vlr(b.d0(), len, l, r); }
        // Start exact, end not reached: a block that got to r would have it repeated by the first
        // frame of the next one.
        EXPECT_EQ(b.d0()[0], l) << "block at " << done;
        EXPECT_LT(b.d0()[len - 1], r) << "block at " << done;
        out.insert(out.end(), b.d0(), b.d0() + len);
        done += len;
    }
    ASSERT_EQ(done, total);
    for (long k = 1; k < total; ++k)
    {
        // Holds across block borders as well: a repeated gain would show as a step of 0 and a
        // skipped one as 2/84, instead of 1/84, about 0.0119.
        EXPECT_NEAR(out[k] - out[k - 1], 1.0 / total, 1e-6) << "frame " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Dsp, MixKernelRampSplit, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Scalar" : "Sse"; });

// ---- In place: a destination that is its own source gives what a separate copy gives.

namespace
{

// The same kernel twice: in_place reads from the destination buffers, apart reads from s0 and s1,
// which the test fills with the same samples.
struct InPlaceRow
{
    const char* name;
    void (*in_place)(MixBufs&, long);
    void (*apart)(MixBufs&, long);
};
void PrintTo(const InPlaceRow& r, std::ostream* os) { *os << r.name; }

// Extra kernel arguments are pasted straight after n, so a row passes an empty argument first: ",
// , kG" turns into n, kG, and a kernel without extras passes nothing.
#define IPROW(set, kernel, ...)                                                                    \
    InPlaceRow                                                                                     \
    {                                                                                              \
#set "_" #kernel,                                                                          \
            [](MixBufs& b, long n)                                                                 \
        {                                                                                          \
            float* x = b.d0();                                                                     \
            float* y = b.d1();                                                                     \
            set::kernel(b.d0(), b.d1(), x, y, n __VA_ARGS__);                                      \
        },                                                                                         \
            [](MixBufs& b, long n)                                                                 \
        {                                                                                          \
            float* x = b.s0();                                                                     \
            float* y = b.s1();                                                                     \
            set::kernel(b.d0(), b.d1(), x, y, n __VA_ARGS__);                                      \
        }       \
    }
#define IPROW1(set, kernel, ...)                                                                   \
    InPlaceRow                                                                                     \
    {                                                                                              \
#set "_" #kernel, [](MixBufs & b, long n)                                                  \
        { set::kernel(b.d0(), b.d0(), n __VA_ARGS__); }, [](MixBufs & b, long n)                   \
        { set::kernel(b.d0(), b.s0(), n __VA_ARGS__); }                                            \
    }

// In place, mix_1_1 doubles each sample and mult_ip_1_1 squares it. The matrix kernels depend most
// on order: both outputs need both inputs, so each frame or group must be read whole before it is
// written.
const InPlaceRow kInPlaceRows[] = {
    IPROW1(BasicMixing, copy_1_1),
    IPROW1(BasicMixing, copy_1_1_v, , kG),
    IPROW1(BasicMixing, copy_1_1_vlr, , kL, kR),
    IPROW1(BasicMixing, mix_1_1),
    IPROW1(BasicMixing, mult_ip_1_1),
    IPROW(BasicMixing, copy_2_2_vlr, , kL, kR),
    IPROW(BasicMixing, copy_mat_2_2_vlr, , kM0, kM1),
    IPROW(BasicMixing, mix_mat_2_2_v, , kM0),
    IPROW1(Sse, copy_1_1_vlrauto, , kL, kR),
    IPROW1(Sse, mix_1_1_v, , kG),
    IPROW1(Sse, mult_ip_1_1),
    IPROW(Sse, copy_2_2_v, , kG),
    IPROW(Sse, copy_mat_2_2_vlr, , kM0, kM1),
    IPROW(Sse, mix_mat_2_2_vlrauto, , kM0, kM1),
};

}  // namespace

class MixKernelInPlace : public ::testing::TestWithParam<InPlaceRow>
{
};

TEST_P(MixKernelInPlace, SameAsFromACopy)
{
    for (long n : {1L, 6L, 17L, 128L})
    {
        SCOPED_TRACE("n = " + std::to_string(n));
        MixBufs in_place;
        MixBufs apart;
        // Both get the copy, although only apart reads it, so that the source buffers are alike
        // too when the two are compared.
        for (MixBufs* b : {&in_place, &apart})
        {
            std::copy(b->d0(), b->d0() + MixBufs::kMax, b->s0());
            std::copy(b->d1(), b->d1() + MixBufs::kMax, b->s1());
        }
        GetParam().in_place(in_place, n);
        GetParam().apart(apart, n);
        EXPECT_TRUE(MixBufs::same_bits(in_place, apart));
    }
}

INSTANTIATE_TEST_SUITE_P(Dsp, MixKernelInPlace, ::testing::ValuesIn(kInPlaceRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Worked values.

TEST(MixKernelExample, RampOverFourFramesStopsOneStepShortOfItsEnd)
{
    alignas(16) float a[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    alignas(16) float b[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    alignas(16) float c[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // A step of 1/4 gives 0, 0.25, 0.5, 0.75; over 8 frames the step is 1/8, which takes the SSE
    // kernel past its first four lanes. These steps are exact in binary, so equality can be asked
    // for.
    BasicMixing::scale_1_vlr(a, 4, 0.f, 1.f);
    Sse::scale_1_vlr(b, 4, 0.f, 1.f);
    Sse::scale_1_vlr(c, 8, 0.f, 1.f);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(a[k], 0.25f * k);
        EXPECT_EQ(b[k], 0.25f * k);
    }
    EXPECT_EQ(a[4], 1.f);  // past the block: untouched
    for (int k = 0; k < 8; ++k) { EXPECT_EQ(c[k], 0.125f * k); }
}

TEST(MixKernelExample, OneFrameRampUsesTheStartGain)
{
    float d = 2.f;
    // Frame 0 has the start gain, 2 * 0.5 = 1; the end value of 100 leaves no trace.
    BasicMixing::scale_1_vlr(&d, 1, 0.5f, 100.f);
    EXPECT_EQ(d, 1.f);
}

TEST(MixKernelExample, StereoIntoMonoSumsWithoutHalving)
{
    alignas(16) float ones[4] = {1, 1, 1, 1};
    alignas(16) float pair[8] = {0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f};
    alignas(16) float d[4]    = {};
    BasicMixing::copy_2_1(d, ones, ones, 3);
    EXPECT_EQ(d[2], 2.f);
    Sse::copy_2i_1(d, pair, 4);
    for (float x : d) { EXPECT_EQ(x, 0.75f); }
}

TEST(MixKernelExample, AddSubInPlace)
{
    alignas(16) float a[5] = {3, 3, 3, 3, 3};
    alignas(16) float b[5] = {1, 1, 1, 1, 1};
    Sse::add_sub_ip_2_2(a, b, 5);
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ(a[k], 4.f);
        EXPECT_EQ(b[k], 2.f);
    }
}

TEST(MixKernelExample, MatrixCopiesAndSwaps)
{
    alignas(16) float l[5] = {1, 2, 3, 4, 5};
    alignas(16) float r[5] = {-1, -2, -3, -4, -5};
    alignas(16) float d1[5], d2[5];
    // l2l and r2r of 1 pass the channels through; further down, l2r and r2l of 1 exchange them.
    BasicMixing::copy_mat_2_2_v(d1, d2, l, r, 5, StereoLevel{1, 0, 0, 1});
    EXPECT_TRUE(std::equal(d1, d1 + 5, l) && std::equal(d2, d2 + 5, r));
    Sse::copy_mat_2_2_v(d1, d2, l, r, 5, StereoLevel{0, 1, 1, 0});
    EXPECT_TRUE(std::equal(d1, d1 + 5, r) && std::equal(d2, d2 + 5, l));
}

TEST(MixKernelExample, CrossFadeStartsOnFirstSourceAndStopsOneStepShortOfSecond)
{
    float a[10], b[10], d[10];
    std::fill(a, a + 10, 1.f);
    std::fill(b, b + 10, 3.f);
    BasicMixing::copy_xfade_2_1_vlr(d, a, b, 10, 0.f, 1.f);
    EXPECT_EQ(d[0], 1.f);
    // The last weight is 9/10, so the result is 2.8, not 3.
    EXPECT_NEAR(d[9], 1.f + 2.f * 0.9f, 1e-6);
}

TEST(MixKernelExample, FlatFillRampIsAConstant)
{
    alignas(16) float d[7];
    // Equal ends select the constant kernel here, while fill_lr ramps with a step of 0; both must
    // give exactly 2, in the three frames after the first group as well.
    Sse::fill_lrauto(d, 7, 2.f, 2.f);
    for (float x : d) { EXPECT_EQ(x, 2.f); }
    BasicMixing::fill_lr(d, 7, 2.f, 2.f);
    for (float x : d) { EXPECT_EQ(x, 2.f); }
}
