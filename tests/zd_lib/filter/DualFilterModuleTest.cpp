#include "zd_lib/filter/DualFilterModule.h"
#include "zd_lib/filter/FilterModule.h"

#include "FilterProbe.h"
#include "dsp/TestSignal.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Dual = zd_lib::DualFilterModule<zd_lib::FilterModule>;

class DualFilterModuleTest : public ::testing::Test
{
protected:
    void run(long n)
    {
        std::vector<float> buf(size_t(n), 0.25f);
        dual.process_block(buf.data(), buf.data(), n);
    }
    Dual dual;
};

TEST_F(DualFilterModuleTest, ConstructionState)
{
    EXPECT_EQ(dual.get_cur_index(), 0);
    EXPECT_FALSE(dual.is_xfading());
    EXPECT_FALSE(dual.is_change_pending());
    EXPECT_EQ(dual.get_requested_type(), -1);
    EXPECT_EQ(dual.get_xfade_pos(), Dual::XFADE_LEN);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(dual.use_module(i).get_type(), 4);
        EXPECT_EQ(dual.use_module(i).get_freq(), 2000.f);
    }
}

TEST_F(DualFilterModuleTest, SameTypeDoesNothing)
{
    dual.set_type(4);
    EXPECT_FALSE(dual.is_change_pending());
    run(64);
    EXPECT_FALSE(dual.is_xfading());
    EXPECT_EQ(dual.get_cur_index(), 0);
}

TEST_F(DualFilterModuleTest, TwoRequestsBeforeABlockStartOneFadeToTheLast)
{
    dual.set_type(5);
    dual.set_type(7);
    EXPECT_TRUE(dual.is_change_pending());
    EXPECT_EQ(dual.get_requested_type(), 7);
    run(64);
    EXPECT_TRUE(dual.is_xfading());
    EXPECT_FALSE(dual.is_change_pending());
    EXPECT_EQ(dual.use_module(1).get_type(), 7);
    EXPECT_EQ(dual.use_module(0).get_type(), 4);
    run(64);
    EXPECT_FALSE(dual.is_xfading());
    EXPECT_EQ(dual.get_cur_index(), 1);
}

TEST_F(DualFilterModuleTest, RequestDuringAFadeWaitsForItsEnd)
{
    dual.set_type(5);
    run(64);
    dual.set_type(5);  // the type fading in: nothing
    EXPECT_FALSE(dual.is_change_pending());
    dual.set_type(4);  // the type fading out counts as a change
    EXPECT_TRUE(dual.is_change_pending());
    dual.set_type(27);
    run(64);  // completes the first fade
    EXPECT_FALSE(dual.is_xfading());
    EXPECT_TRUE(dual.is_change_pending());
    EXPECT_EQ(dual.get_cur_index(), 1);
    run(64);
    EXPECT_TRUE(dual.is_xfading());
    EXPECT_EQ(dual.use_module(0).get_type(), 27);
    EXPECT_EQ(dual.get_xfade_pos(), 64);
}

struct RequestCase
{
    const char*                   name;
    int                           start;     // type settled before the first request
    std::vector<std::vector<int>> requests;  // set_type calls before each 64-sample block
    int                           heard;     // type heard once everything has settled
    int                           fades;     // cross-fades started by the requests
};

class DualFilterModuleRequest : public DualFilterModuleTest,
                                public ::testing::WithParamInterface<RequestCase>
{
};

// Whatever the requests, the band ends on the last type asked for, fading only where needed.
TEST_P(DualFilterModuleRequest, EndsOnTheLastTypeAskedFor)
{
    const RequestCase& c = GetParam();
    dual.set_type(c.start);
    run(256);
    ASSERT_FALSE(dual.is_xfading());
    ASSERT_EQ(dual.use_module(dual.get_cur_index()).get_type(), c.start);

    int    fades = 0;
    size_t block = 0;
    for (; block < c.requests.size() + 6; ++block)
    {
        if (block < c.requests.size())
        {
            for (const int type : c.requests[block]) { dual.set_type(type); }
        }
        run(64);
        // A fade started in this block has done exactly one block of its 128 samples.
        if (dual.is_xfading() && dual.get_xfade_pos() == 64) { ++fades; }
    }
    EXPECT_FALSE(dual.is_xfading());
    EXPECT_FALSE(dual.is_change_pending());
    EXPECT_EQ(dual.use_module(dual.get_cur_index()).get_type(), c.heard);
    EXPECT_EQ(fades, c.fades);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, DualFilterModuleRequest,
    ::testing::Values(
        RequestCase{"BackToTheFadeTargetCancelsTheWaitingRequest", 4, {{26}, {0}, {26}}, 26, 1},
        RequestCase{"ThereAndBackAtRestDoesNotFade", 26, {{0, 26}}, 26, 0},
        RequestCase{"AThenCFadesOnceToC", 4, {{0, 26}}, 26, 1},
        RequestCase{"ChangeDuringAFadeFollowsIt", 4, {{26}, {0}}, 0, 2},
        RequestCase{"BackToTheFadedOutTypeFadesBack", 4, {{26}, {4}}, 4, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// At position 100 a block of 64 cross-fades 28 samples and runs 36 on the new module alone.
TEST_F(DualFilterModuleTest, BlockAcrossTheFadeEnd)
{
    const std::vector<float> x = tvx::test::make_noise(164, 2);
    zd_lib::FilterModule     a;
    zd_lib::FilterModule     b;
    b.set_type(13);
    b.update_filter();
    b.clear_buffers();
    std::vector<float> ya(164);
    std::vector<float> yb(164);
    a.process_block(ya.data(), x.data(), 164);
    b.process_block(yb.data(), x.data(), 164);

    dual.set_type(13);
    std::vector<float> y(164);
    dual.process_block(y.data(), x.data(), 100);
    EXPECT_EQ(dual.get_xfade_pos(), 100);
    EXPECT_TRUE(dual.is_xfading());
    dual.process_block(y.data() + 100, x.data() + 100, 64);
    EXPECT_FALSE(dual.is_xfading());
    EXPECT_EQ(dual.get_xfade_pos(), 128);
    EXPECT_EQ(dual.get_cur_index(), 1);
    for (int i = 0; i < 128; ++i)
    {
        const float w = float(i) / 128;
        ASSERT_NEAR(y[size_t(i)], ya[size_t(i)] + (yb[size_t(i)] - ya[size_t(i)]) * w, 1e-6f) << i;
    }
    for (int i = 128; i < 164; ++i) { ASSERT_EQ(y[size_t(i)], yb[size_t(i)]) << i; }
}

TEST_F(DualFilterModuleTest, ClearKeepsTheFade)
{
    dual.set_type(20);
    run(32);
    dual.clear_buffers();
    EXPECT_TRUE(dual.is_xfading());
    EXPECT_EQ(dual.get_xfade_pos(), 32);
}

// After a reset the type asked for is heard from the first sample: a waiting request or a
// running fade ends at once, on the type asked for last, and the output is that type's alone
// (a fresh module of it on the same input).
TEST_F(DualFilterModuleTest, SettleTakesTheTypeAtOnce)
{
    for (const bool fading_flag : {false, true})
    {
        Dual d;
        d.set_freq(500.f);
        d.update_filter();
        if (fading_flag)
        {
            d.set_type(20);
            std::vector<float> buf(32, 0.25f);
            d.process_block(buf.data(), buf.data(), 32);
        }
        d.set_type(26);
        d.clear_buffers();
        d.settle_type();
        EXPECT_FALSE(d.is_xfading()) << fading_flag;
        EXPECT_FALSE(d.is_change_pending()) << fading_flag;
        EXPECT_EQ(d.use_module(d.get_cur_index()).get_type(), 26) << fading_flag;

        zd_lib::FilterModule ref;
        ref.set_freq(500.f);
        ref.set_type(26);
        ref.update_filter();
        ref.clear_buffers();
        std::vector<float> y(200, 0.25f), y_ref(200, 0.25f);
        d.process_block(y.data(), y.data(), 200);
        ref.process_block(y_ref.data(), y_ref.data(), 200);
        EXPECT_EQ(y, y_ref) << fading_flag;
    }
}

// Type changes (the comb included), cutoff sweeps and processing at an unchanged rate.
TEST_F(DualFilterModuleTest, NothingAllocatesOnTheAudioPath)
{
    dual.set_sample_freq(48000.f);
    std::vector<float>    buf = tvx::test::make_noise(64, 1);
    tvx::test::AllocGuard guard;
    for (int t = 0; t < zd_lib::NBR_FILTER_TYPES * 2; ++t)
    {
        dual.set_type((t * 7) % zd_lib::NBR_FILTER_TYPES);
        for (int k = 0; k < 3; ++k)
        {
            dual.set_freq(50.f * float(t + 1) + 100.f * float(k));
            dual.set_reso(0.3f * float(k));
            dual.set_fatness(0.5f);
            dual.update_filter();
            dual.process_block(buf.data(), buf.data(), 64);
        }
    }
    EXPECT_EQ(guard.get_count(), 0u);
}

// One scripted run: type changes, parameter moves, odd block lengths.
std::vector<float> render_script(Dual& d, unsigned seed)
{
    const std::vector<float> x = tvx::test::make_noise(8192, seed);
    std::vector<float>       y(x.size());
    const int                types[] = {4, 27, 2, 29, 26, 28, 17, 10};
    long                     pos     = 0;
    int                      step    = 0;
    while (pos < long(x.size()))
    {
        const long len = std::min(long(x.size()) - pos, long(17 + (step * 13) % 90));
        if (step % 5 == 0) { d.set_type(types[(step / 5 + seed) % 8]); }
        d.set_freq(200.f + float((step * 37 + seed) % 3000));
        d.set_reso(float(step % 10) / 10);
        d.set_fatness(float(step % 3) / 2);
        d.update_filter();
        d.process_block(y.data() + pos, x.data() + pos, len);
        pos += len;
        ++step;
    }
    return y;
}

// Each dual module cross-fades through its own scratch: two of them on two threads give the
// output each gives alone.
TEST(DualFilterModuleConcurrency, TwoThreadsGiveTheOutputOfEachAlone)
{
    std::vector<float> ref[2];
    for (unsigned k = 0; k < 2; ++k)
    {
        Dual d;
        ref[k] = render_script(d, k + 1);
    }
    for (int round = 0; round < 4; ++round)
    {
        std::vector<float> out[2];
        std::thread        th[2];
        for (unsigned k = 0; k < 2; ++k)
        {
            th[k] = std::thread(
                [&out, k]
                {
                    auto d = std::make_unique<Dual>();  // built on this thread too
                    out[k] = render_script(*d, k + 1);
                });
        }
        th[0].join();
        th[1].join();
        EXPECT_EQ(out[0], ref[0]);
        EXPECT_EQ(out[1], ref[1]);
    }
}

}  // namespace
