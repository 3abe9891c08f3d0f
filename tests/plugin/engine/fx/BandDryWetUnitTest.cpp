/*
 * Tests the stage that mixes a band's dry input with its processed signal, using a BandRig for
 * buses, routing and parameters. Each block follows the same order: tick() takes over the wet
 * value, the test fills the buses, and process_block() overwrites the band's _out buffer with the
 * mix. A changed wet value is reached by a linear ramp of 256 samples, while clear_buffers() jumps
 * straight to it. Most checks use constant inputs, so that the expected mix can be worked out by
 * hand. The last test runs the level meter from a second thread during processing.
 */
#include "engine/fx/BandDryWetUnit.h"

#include "BandRig.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace band_dry_wet_unit_test
{
namespace
{

using tvx::test::make_sine;

constexpr int BLK = 64;

class BandDryWetUnitTest : public ::testing::Test
{
protected:
    void SetUp() override { init_band(0); }

    void init_band(int band)
    {
        // Kept so that cnx() returns the buses of the band the unit was set up for.
        _band = band;
        ASSERT_EQ(_unit.init(_rig._dsp, _rig._bus, _rig._path, _rig._mod_chn, band), 0);
        _unit.set_sample_freq(tvx::test::BandRig::FS);
        _unit.set_default_state();
    }
    const BandConnection& cnx() const { return _rig._path.use_band_connection(_band); }
    void                  set_wet(double w) { _unit.use_wet().use_param()->set_val_nat(w); }
    // The parameter wrapper takes a new value at its tick, so a clear comes after one.
    void clear()
    {
        // Without this tick the clear would land on the previous wet value, and the new one would
        // start a ramp in the first block.
        _unit.tick(BLK);
        _unit.clear_buffers();
    }
    // Processed signal 1, dry input 0: the output is the wet value of each sample.
    std::vector<float> run_wet_probe()
    {
        // The tick comes before the fills and the mix, as the wet value for this block is taken
        // over there.
        _unit.tick(BLK);
        _rig.fill(cnx()._out, 1.f);
        _rig.fill(cnx()._in, 0.f);
        _unit.process_block(BLK);
        return std::vector<float>(_rig.buf(cnx()._out), _rig.buf(cnx()._out) + BLK);
    }

    tvx::test::BandRig _rig;
    BandDryWetUnit     _unit;
    int                _band = 0;
};

TEST_F(BandDryWetUnitTest, RegistersOneWetParameter)
{
    // The wet parameter takes 14 consecutive slots, starting after the three that the rig already
    // holds.
    EXPECT_EQ(_rig._dsp.get_nbr_param(), 3 + 14);
    EXPECT_EQ(_rig._dsp.name_of(3), "B1 Dry/Wet");
    EXPECT_EQ(_unit.use_wet().get_mod_val(), 1.0);
}

TEST_F(BandDryWetUnitTest, FullyWetLeavesTheProcessedSignal)
{
    _unit.clear_buffers();
    // Four blocks are 256 samples, the length of a full ramp, so one left running would be over by
    // now.
    for (int b = 0; b < 4; ++b) { run_wet_probe(); }
    EXPECT_EQ(_unit.get_ramp_cnt(), 0);
    const std::vector<float> x = make_sine(BLK, 0.7f, 300.f);
    _unit.tick(BLK);
    std::copy(x.begin(), x.end(), _rig.buf(cnx()._out));
    // A dry level that would show in the exact comparison below if any of it leaked into the
    // output.
    _rig.fill(cnx()._in, 0.25f);
    _unit.process_block(BLK);
    EXPECT_EQ(std::vector<float>(_rig.buf(cnx()._out), _rig.buf(cnx()._out) + BLK), x);
    EXPECT_TRUE(_unit.need_band_processing());
}

TEST_F(BandDryWetUnitTest, FullyDryCopiesTheInputWithTheLinkInput)
{
    _rig.set_routing(false, true, false);  // band 0 feeds band 1: band 1 gets a link input
    BandDryWetUnit b1;
    ASSERT_EQ(b1.init(_rig._dsp, _rig._bus, _rig._path, _rig._mod_chn, 1), 0);
    b1.set_sample_freq(tvx::test::BandRig::FS);
    const BandConnection& c1 = _rig._path.use_band_connection(1);
    ASSERT_GE(c1._link_in, 0);

    // Set, tick, clear: both units land on fully dry without a ramp, and then report that the
    // band's own processing can be skipped.
    for (BandDryWetUnit* u : {&_unit, &b1})
    {
        u->use_wet().use_param()->set_val_nat(0.0);
        u->tick(BLK);
        u->clear_buffers();
        EXPECT_FALSE(u->need_band_processing());
    }
    _rig.fill(c1._in, 0.25f);
    _rig.fill(c1._link_in, 0.5f);
    // A value no correct mix can give, so an output buffer left untouched is noticed.
    _rig.fill(c1._out, 9.f);
    b1.tick(BLK);
    b1.process_block(BLK);
    // Band input plus link input, 0.25 + 0.5; these are exact in binary, which allows an exact
    // comparison.
    for (int i = 0; i < BLK; ++i) { ASSERT_EQ(_rig.buf(c1._out)[i], 0.75f); }

    _rig.fill(cnx()._in, 0.25f);
    _rig.fill(cnx()._out, 9.f);
    _unit.tick(BLK);
    _unit.process_block(BLK);
    for (int i = 0; i < BLK; ++i) { ASSERT_EQ(_rig.buf(cnx()._out)[i], 0.25f); }
    EXPECT_FALSE(_unit.need_band_processing());
}

TEST_F(BandDryWetUnitTest, ChangeRampsOverFourSubBlocksAndNextWaits)
{
    set_wet(0.2);
    clear();
    for (int b = 0; b < 4; ++b) { run_wet_probe(); }
    EXPECT_FLOAT_EQ(run_wet_probe()[10], 0.2f);

    set_wet(0.6);
    std::vector<float> ramp;
    for (int b = 0; b < 4; ++b)
    {
        if (b == 2) { set_wet(0.9); }  // waits for the running ramp
        const auto blk = run_wet_probe();
        ramp.insert(ramp.end(), blk.begin(), blk.end());
    }
    // The step is (0.6 - 0.2) / 256 = 0.0015625. Sample 128 is at 0.4 and sample 255 at 0.5984375,
    // so 0.6 itself is first reached on the first sample of the next block.
    for (int k = 0; k < 256; ++k)
    {
        // the kernel adds its step per sample, so float rounding builds up a little
        ASSERT_NEAR(ramp[size_t(k)], 0.2 + 0.0015625 * k, 3e-6) << k;
    }
    // The value 0.9, set halfway through, starts its own ramp only here, from 0.6 and with a step
    // of 0.3 / 256.
    const auto next = run_wet_probe();
    EXPECT_NEAR(next[0], 0.6f, 1e-6f);
    EXPECT_NEAR(next[1], 0.6f + 0.3f / 256, 1e-6f);
}

TEST_F(BandDryWetUnitTest, RampSpansSubBlocksOfAnyLength)
{
    set_wet(0.0);
    clear();
    set_wet(1.0);
    std::vector<float> out;
    // The lengths add up to 256, exactly one ramp. The 100 is longer than a 64-sample sub-block
    // and the others start at odd positions, so the ramp position must carry over between calls.
    for (int len : {1, 100, 37, 64, 54})
    {
        _unit.tick(len);
        _rig.fill(cnx()._out, 1.f);
        _rig.fill(cnx()._in, 0.f);
        _unit.process_block(len);
        out.insert(out.end(), _rig.buf(cnx()._out), _rig.buf(cnx()._out) + len);
    }
    for (int k = 0; k < 256; ++k) { ASSERT_NEAR(out[size_t(k)], k / 256.0, 1e-6) << k; }
    EXPECT_EQ(_unit.get_ramp_cnt(), 0);
}

// A clear lands on the mix: a fade from the dry input would let the first notes after it
// through unfiltered.
TEST_F(BandDryWetUnitTest, ClearLandsOnTheWetMix)
{
    _unit.clear_buffers();
    EXPECT_EQ(_unit.get_ramp_cnt(), 0);
    // The old wet value is where the next ramp would start; being equal to the target, it leaves
    // nothing to fade.
    EXPECT_EQ(_unit.get_old_wet(), 1.f);
    std::vector<float> out;
    for (int b = 0; b < 4; ++b)
    {
        const auto blk = run_wet_probe();
        out.insert(out.end(), blk.begin(), blk.end());
    }
    for (int k = 0; k < 256; ++k) { ASSERT_EQ(out[size_t(k)], 1.f) << k; }
}

TEST_F(BandDryWetUnitTest, MeterReadsZeroWhenOffAndTheOutputWhenOn)
{
    _unit.clear_buffers();
    run_wet_probe();
    EXPECT_EQ(_unit.get_rms_val(), 0.f);
    _unit.activate_rms_detection(true);
    // 25600 samples give the meter time to settle on the constant 1, whose RMS is also 1.
    for (int b = 0; b < 400; ++b) { run_wet_probe(); }
    EXPECT_NEAR(_unit.get_rms_val(), 1.f, 1e-3f);
    _unit.activate_rms_detection(false);
    // Read without another block in between: switching off must zero the reading by itself.
    EXPECT_EQ(_unit.get_rms_val(), 0.f);
}

TEST_F(BandDryWetUnitTest, ProcessingAllocatesNothing)
{
    _unit.clear_buffers();
    // Counting starts after the clear, so it covers only parameter writes, ticks and mixing.
    tvx::test::AllocGuard guard;
    for (int b = 0; b < 100; ++b)
    {
        // The wet value cycles through 0, 0.5 and 1. Five blocks outlast a four-block ramp, so
        // both ramping and steady mixing are covered.
        if (b % 5 == 0) { set_wet((b / 5) % 3 * 0.5); }
        _unit.tick(BLK);
        _unit.process_block(BLK);
    }
    EXPECT_EQ(guard.get_count(), 0u);
}

// The editor switches the band meter and reads it while the audio thread mixes.
TEST(BandDryWetUnitConcurrency, MeterSwitchedAndReadWhileProcessing)
{
    tvx::test::BandRig rig;
    BandDryWetUnit     unit;
    unit.init(rig._dsp, rig._bus, rig._path, rig._mod_chn, 0);
    unit.set_sample_freq(tvx::test::BandRig::FS);
    unit.set_default_state();
    unit.clear_buffers();
    std::atomic<bool> stop{false};
    std::thread       gui(
        [&]()
        {
            int i = 0;
            while (!stop.load())
            {
                unit.activate_rms_detection((++i & 1) != 0);
                const float v = unit.get_rms_val();
                ASSERT_GE(v, 0.f);
                // Both buses carry 1, so a mix whose weights add up to 1 stays at 1 whatever wet
                // value this thread has just written; the margin covers rounding.
                ASSERT_LE(v, 1.01f);
                unit.use_wet().use_param()->set_val_nat((i & 2) ? 1.0 : 0.5);
            }
        });
    for (int b = 0; b < 20000; ++b)
    {
        // Refilled for each block, because the mix is written over the processed signal.
        rig.fill(AudioBusIdx_BAND_WORK_0, 1.f);
        rig.fill(AudioBusIdx_BAND_0, 1.f);
        unit.tick(BLK);
        unit.process_block(BLK);
    }
    // Must come before the join, since the other thread loops until it sees the flag.
    stop = true;
    gui.join();
}

}  // namespace
}  // namespace band_dry_wet_unit_test
