/*
 * Checks window samples against values worked out by hand. A maker gets its type from the
 * constructor or set_type, which selects the function that process_block evaluates for each
 * sample. Sample i of n sits at x = 2 (i + 1) / (n + 1) - 1, so both ends stay inside -1..1.
 */
#include "dsp/fft/WindowMaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

TEST(WindowMaker, HannOfOneIsOne)
{
    dsp::WindowMaker w(dsp::WindowMaker::Type_HANN);
    float            v = 0;
    w.process_block(&v, 1);
    EXPECT_EQ(v, 1.f);
}

TEST(WindowMaker, BlackmanOfThree)
{
    dsp::WindowMaker w;  // Blackman by default
    float            v[3];
    // The first sample sits at x = 2 / 4 - 1 = -0.5, which gives 0.42 + 0 - 0.08 = 0.34.
    w.process_block(v, 3);
    EXPECT_FLOAT_EQ(v[0], 0.34f);
    EXPECT_FLOAT_EQ(v[1], 1.f);
    EXPECT_FLOAT_EQ(v[2], 0.34f);
}

TEST(WindowMaker, SymmetricAndNeverZeroAtEnds)
{
    for (auto type : {dsp::WindowMaker::Type_HANN, dsp::WindowMaker::Type_BLACKMAN})
    {
        dsp::WindowMaker    w(type);
        std::vector<double> v(129);
        w.process_block(v.data(), 129);
        EXPECT_DOUBLE_EQ(v[64], 1.0);
        EXPECT_GT(v[0], 0.0);
        for (size_t i = 0; i < v.size(); ++i) { EXPECT_NEAR(v[i], v[v.size() - 1 - i], 1e-15); }
    }
    // The sample the mip filter uses: x = 2 (i + 1) / 130 - 1.
    dsp::WindowMaker   w;
    std::vector<float> v(129);
    w.process_block(v.data(), 129);
    const double x = 2.0 * 11 / 130 - 1;
    EXPECT_FLOAT_EQ(v[10], float(0.42 + 0.5 * std::cos(M_PI * x) + 0.08 * std::cos(2 * M_PI * x)));
}

TEST(WindowMaker, UnknownTypeKeepsFunction)
{
    dsp::WindowMaker w(dsp::WindowMaker::Type_HANN);
    w.set_type(dsp::WindowMaker::Type(7));
    EXPECT_EQ(w._type, 7);
    EXPECT_EQ(w._fnc_ptr, &dsp::WindowMaker::get_sample_hanning);
    // A direct write to _type leaves the pointer alone until update_fnc_ptr runs.
    w._type = dsp::WindowMaker::Type_BLACKMAN;
    w.update_fnc_ptr();
    EXPECT_EQ(w._fnc_ptr, &dsp::WindowMaker::get_sample_blackman);
}

}  // namespace
