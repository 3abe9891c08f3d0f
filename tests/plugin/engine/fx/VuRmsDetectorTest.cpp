/*
 * Checks a level meter built around an RMS detector. The fixture feeds it constant blocks of 64
 * samples at 44.1 kHz and reads the level back, and some tests compare it with a bare detector
 * given the same samples. Measuring must be switched on first; switching off or clearing brings
 * the reading to zero. The last test drives the meter from two threads.
 */
#include "engine/fx/VuRmsDetector.h"

#include "dsp/dyn/RmsDetector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

constexpr float FS = 44100.f;

class VuRmsDetectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _vu.set_sample_freq(FS);
        _vu.set_analysis_time(250.f);
    }
    void run(float val, int nbr_blocks)
    {
        std::vector<float> blk(64, val);
        for (int b = 0; b < nbr_blocks; ++b) { _vu.process(blk.data(), 64); }
    }

    VuRmsDetector _vu;
};

TEST_F(VuRmsDetectorTest, InactiveReadsZeroAndDoesNotMeasure)
{
    run(0.5f, 10);
    EXPECT_EQ(_vu.get_level(), 0.f);
    _vu.activate_rms_detection(true);
    run(0.5f, 1);
    // the detector starts from silence: nothing ran while inactive
    dsp::RmsDetector det;
    det.set_sample_freq(FS);
    std::vector<float> blk(64, 0.5f);
    EXPECT_EQ(_vu.get_level(), det.analyse_block(blk.data(), 64));
}

TEST_F(VuRmsDetectorTest, SwitchingOffReadsZeroAtOnce)
{
    _vu.activate_rms_detection(true);
    // 700 blocks of 64 are 44800 samples, just over one second, long enough for the level to
    // settle within 0.001 of 0.5.
    run(0.5f, 700);
    EXPECT_NEAR(_vu.get_level(), 0.5f, 1e-3f);
    _vu.activate_rms_detection(false);
    EXPECT_EQ(_vu.get_level(), 0.f);
    run(0.5f, 1);
    _vu.activate_rms_detection(true);
    EXPECT_EQ(_vu.get_level(), 0.f);  // the last block ran inactive
}

TEST_F(VuRmsDetectorTest, RisesAtOnceFallsWithRelease)
{
    _vu.activate_rms_detection(true);
    run(0.1f, 700);
    const float low = _vu.get_level();
    run(0.5f, 1);
    dsp::RmsDetector det;  // the same history, alone
    det.set_sample_freq(FS);
    std::vector<float> lo(64 * 700, 0.1f), hi(64, 0.5f);
    // One call covers the 44800 samples that the meter took in 700 calls, so the exact match below
    // also needs a detector whose result does not depend on how the signal is cut into blocks.
    det.analyse_block(lo.data(), long(lo.size()));
    EXPECT_EQ(_vu.get_level(), det.analyse_block(hi.data(), 64));
    EXPECT_GT(_vu.get_level(), low);

    run(0.5f, 700);
    const float top = _vu.get_level();
    // 0.25 s of silence: the reading falls by about 1/e (the RMS itself drops much faster)
    const int n = int(0.25f * FS / 64);
    // n is 172, as 11025 / 64 is rounded down: 11008 samples, slightly under 0.25 s, which the
    // 0.02 tolerance covers.
    run(0.f, n);
    EXPECT_NEAR(_vu.get_level() / top, 0.3679f, 0.02f);
    EXPECT_GT(_vu.get_level(), 0.f);
}

TEST_F(VuRmsDetectorTest, ClearDropsLevelAndHistory)
{
    _vu.activate_rms_detection(true);
    run(0.5f, 100);
    _vu.clear_buffers();
    EXPECT_EQ(_vu.get_level(), 0.f);
    run(0.f, 1);
    EXPECT_EQ(_vu.get_level(), 0.f);
}

// The editor switches and reads the meter while the audio thread measures.
TEST(VuRmsDetectorConcurrency, EditorSwitchesAndReadsWhileMeasuring)
{
    VuRmsDetector vu;
    vu.set_sample_freq(FS);
    vu.set_analysis_time(250.f);
    std::atomic<bool> stop{false};
    std::thread       gui(
        [&]()
        {
            int i = 0;
            while (!stop.load())
            {
                vu.activate_rms_detection((++i & 1) != 0);
                const float v = vu.get_level();
                // A failed ASSERT returns from the lambda and so ends only this thread; the
                // measuring loop still runs to its end.
                ASSERT_GE(v, 0.f);
                ASSERT_LE(v, 0.51f);
            }
        });
    std::vector<float> blk(64, 0.5f);
    for (int b = 0; b < 20000; ++b) { vu.process(blk.data(), 64); }
    stop = true;
    gui.join();
}

}  // namespace
