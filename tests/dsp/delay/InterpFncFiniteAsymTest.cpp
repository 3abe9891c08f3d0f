/*
 * Compares tables that approximate a function piecewise, one segment per unit of x, with the
 * function itself, and their SIMD forms with the one-value form. Each table is a type with static
 * coefficients, so init_coef() has to run before any lookup. The fixture does that once for its
 * tables, while the concurrency test uses a table of its own, so that its first set-up happens on
 * the threads.
 */
#include "dsp/delay/InterpFncFiniteAsym.h"

#include "dsp/mix/Avx2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

namespace
{

struct TanhFnc
{
    double operator()(double x) const { return std::tanh(x); }
};

struct BoostFnc
{
    // The scaling gives a slope of 1 at 0 and limits of -1 and 1; at x = 16 the value is about
    // 0.975.
    double operator()(double x) const
    {
        return std::atan(x * std::numbers::pi / 2) * 2 / std::numbers::pi;
    }
};

using TanhTable  = dsp::InterpFncFiniteAsym<-4, 4, TanhFnc>;
using BoostTable = dsp::InterpFncFiniteAsym<-16, 16, BoostFnc>;
using ShortTable = dsp::InterpFncFiniteAsym<-1, 2, TanhFnc>;  // fewer segments than lanes

class InterpFncFiniteAsymTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, which suffices because the coefficients belong
    // to the table types, not to a fixture object.
    static void SetUpTestSuite()
    {
        TanhTable::init_coef();
        TanhTable::init_coef();  // a second call changes nothing
        BoostTable::init_coef();
        ShortTable::init_coef();
    }
};

TEST_F(InterpFncFiniteAsymTest, EndValuesOutsideRange)
{
    EXPECT_TRUE(TanhTable::_coef_init_flag);
    EXPECT_EQ(TanhTable::process_sample(10.f), float(std::tanh(4.0)));
    EXPECT_EQ(TanhTable::process_sample(-4.5f), float(std::tanh(-4.0)));
    // The upper bound already yields the end value, which is why the loops over integers below
    // stop one short of it.
    EXPECT_EQ(TanhTable::process_sample(4.f), float(std::tanh(4.0)));
    EXPECT_EQ(TanhTable::process_sample(1e30f), float(std::tanh(4.0)));
    EXPECT_EQ(TanhTable::process_sample(-std::numeric_limits<float>::infinity()),
              float(std::tanh(-4.0)));
    // NaN has to land on a defined value, the one for the lower end.
    EXPECT_EQ(TanhTable::process_sample(std::numeric_limits<float>::quiet_NaN()),
              float(std::tanh(-4.0)));
}

TEST_F(InterpFncFiniteAsymTest, ExactAtIntegers)
{
    for (int k = -4; k < 4; ++k)
    {
        EXPECT_NEAR(TanhTable::process_sample(float(k)), std::tanh(double(k)), 2e-6) << k;
    }
    for (int k = -16; k < 16; ++k)
    {
        // Coefficients for the global abscissa lose some precision far from 0.
        EXPECT_NEAR(BoostTable::process_sample(float(k)), BoostFnc{}(k), 2e-3) << k;
    }
}

TEST_F(InterpFncFiniteAsymTest, CloseBetweenIntegers)
{
    double err = 0;
    // The limits keep x inside the table even with the rounding error that the repeated float
    // additions build up.
    for (float x = -3.99f; x < 3.99f; x += 0.01f)
    {
        err = std::max(err, std::fabs(TanhTable::process_sample(x) - std::tanh(double(x))));
    }
    EXPECT_LT(err, 0.02);
    EXPECT_NEAR(TanhTable::process_sample(0.5f), std::tanh(0.5), 0.01);
}

// The attribute allows AVX2 in this function alone, so it may be called only after has_avx2() has
// returned true. Passing pointers keeps 256-bit values out of calls between code built for
// different targets.
template <class Table>
__attribute__((target("avx2"))) void process_8(const float* x_ptr, float* y_ptr)
{
    // Unaligned access is needed, since neither the vector's elements nor the result array is
    // guaranteed 32-byte alignment.
    _mm256_storeu_ps(y_ptr, Table::process_8(_mm256_loadu_ps(x_ptr)));
}

// Four lanes (and eight in AVX2, for tables of up to eight segments, where the processor has
// it) against the one-value form, bit for bit: inside, at every segment join and the table's
// ends (either side by an ulp), far outside, infinities and NaN.
TEST_F(InterpFncFiniteAsymTest, FourLanesMatchOneByOne)
{
    std::vector<float> x_arr = {0.f, -0.f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN(), 3.99999f, -3.99999f};
    // Reaches one unit past the wider table, whose ends are -16 and 16.
    for (int k = -17; k <= 17; ++k)
    {
        const float v = float(k);
        x_arr.insert(x_arr.end(), {v, std::nextafter(v, -100.f), std::nextafter(v, 100.f)});
    }
    for (int i = -4000; i <= 4000; ++i) { x_arr.push_back(float(i) * 0.00517f); }
    // Padding to a multiple of 8 keeps the last group, of 4 or 8 lanes, from reading past the end
    // of the vector.
    while (x_arr.size() % 8 != 0) { x_arr.push_back(0.5f); }
    // Runs kernel(table, x, y) over groups of n and compares each lane.
    const auto check = [&x_arr](auto table_tag, size_t n, auto kernel)
    {
        using Table = decltype(table_tag);
        for (size_t i = 0; i < x_arr.size(); i += n)
        {
            float got[8];
            // The tag object carries no data; it lets the generic lambdas deduce the table type.
            kernel(table_tag, &x_arr[i], got);
            for (size_t k = 0; k < n; ++k)
            {
                const float ref = Table::process_sample(x_arr[i + k]);
                // Comparing bytes lets equal NaNs pass and tells -0 from 0; == would do neither.
                ASSERT_EQ(std::memcmp(&got[k], &ref, sizeof(ref)), 0)
                    << n << " lanes, x = " << x_arr[i + k] << ": " << got[k] << " against " << ref;
            }
        }
    };
    const auto four = [](auto table_tag, const float* x, float* y)
    { _mm_storeu_ps(y, decltype(table_tag)::process_4(_mm_loadu_ps(x))); };
    const auto eight = [](auto table_tag, const float* x, float* y)
    { process_8<decltype(table_tag)>(x, y); };
    check(TanhTable{}, 4, four);
    check(BoostTable{}, 4, four);
    if (dsp::has_avx2())
    {
        // BoostTable is left out here: its 32 segments exceed the eight that this form handles.
        check(TanhTable{}, 8, eight);
        check(ShortTable{}, 8, eight);
    }
}

TEST_F(InterpFncFiniteAsymTest, ContinuousAtSegmentJoins)
{
    // Covers the inner joins from -3 to 3; the ends of the range are not joins between two
    // segments.
    for (int k = -3; k < 4; ++k)
    {
        const float below = TanhTable::process_sample(std::nextafter(float(k), -10.f));
        const float at    = TanhTable::process_sample(float(k));
        EXPECT_NEAR(below, at, 1e-5) << k;
    }
}

}  // namespace

namespace
{

struct SinFnc
{
    double operator()(double x) const { return std::sin(x); }
};

using SinTable = dsp::InterpFncFiniteAsym<-2, 3, SinFnc>;

// Two plug-in instances may build their tables at the same time on two threads.
TEST(InterpFncFiniteAsymConcurrency, FirstUseFromTwoThreads)
{
    float      val[2] = {};
    // Each thread writes its own element, so the test adds no data race to the one it looks for in
    // init_coef().
    const auto work   = [&val](int i)
    {
        SinTable::init_coef();
        val[i] = SinTable::process_sample(0.5f);
    };
    std::thread t1(work, 0);
    std::thread t2(work, 1);
    t1.join();
    t2.join();
    // Exact equality holds only if both threads saw the same finished coefficients.
    EXPECT_EQ(val[0], val[1]);
    EXPECT_NEAR(val[0], std::sin(0.5), 0.01);
}

}  // namespace
