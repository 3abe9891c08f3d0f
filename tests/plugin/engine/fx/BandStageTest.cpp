/*
 * Runs one band's whole chain, from tap delay through filter and distortion to dry/wet, level and
 * final adding, on the rig of all four bands. A test writes parameters into the registry, a tick
 * makes the units take them, and processing then turns the band's input bus into its work bus.
 * Block offsets and the delay memory show which units really ran, since a dry band bypasses its
 * filter and distortion but goes on recording. The last two tests cover allocation on the audio
 * path and an editor thread working beside it.
 */
#include "engine/fx/BandStage.h"

#include "EffectRig.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace band_stage_test
{
namespace
{

using tvx::test::EffectRig;
using tvx::test::make_sine;

constexpr int BLK = EffectRig::BLK;
constexpr int IN  = AudioBusIdx_BAND_0;
constexpr int OUT = AudioBusIdx_BAND_WORK_0;

constexpr int DELAY  = 0;  // offsets in a band's parameter table
constexpr int TYPE   = 14;
constexpr int LEVEL  = 71;
constexpr int DRYWET = 99;

class BandStageTest : public ::testing::Test
{
protected:
    // Writes the registry only. The band takes the value at its next tick, so a run must come
    // before a clear or a check that relies on it.
    void set(int b, int offset, double val)
    {
        _rig.param(_rig.band_param(b, offset)).set_val_nat(val);
    }
    // Band 0 alone on one input block.
    std::vector<float> run_band_0(const std::vector<float>& in)
    {
        std::copy(in.begin(), in.end(), _rig.buf(IN));
        // The link stage ticks ahead of the band, so the band's tick meets link values of the same
        // block.
        _rig._link.tick(BLK);
        _rig.band(0).tick(BLK);
        _rig.band(0).process_block_stereo(BLK);
        // Returns a copy, because the next call overwrites the work bus.
        return std::vector<float>(_rig.buf(OUT), _rig.buf(OUT) + BLK);
    }

    EffectRig _rig;
};

TEST_F(BandStageTest, BandParametersFollowTheUnitOrder)
{
    ASSERT_EQ(_rig._init_ret, 0);
    EXPECT_EQ(_rig._dsp.get_nbr_param(), _rig._first_band_param + 4 * EffectRig::BAND_PARAMS);
    // Offsets mostly step by 14, a parameter followed by its 13 modulation slots. The filter type
    // takes a single slot, so cutoff sits at 15 and the next parameter at 15 + 14 = 29. Offset 140
    // is the last slot of the pan group that starts at 127.
    const struct
    {
        int         offset;
        const char* suffix;
    } rows[] = {{0, "Dly"},           {1, "Dly LFO Per"}, {14, "Flt Type"},  {15, "Flt Frq"},
                {29, "Flt Fat"},      {43, "Flt Res"},    {57, "Dist Type"}, {71, "Dist Lvl"},
                {85, "Dist Fat"},     {99, "Dry/Wet"},    {113, "Gain"},     {127, "Pan"},
                {140, "Pan ADSR Vel"}};
    for (int b = 0; b < 4; ++b)
    {
        for (const auto& r : rows)
        {
            // Builds the full name, so band index 2 with offset 15 must read "B3 Flt Frq".
            std::string name = std::to_string(b + 1);
            name.insert(0, 1, 'B');
            name += ' ';
            name += r.suffix;
            EXPECT_EQ(_rig._dsp.name_of(_rig.band_param(b, r.offset)), name);
        }
    }
}

TEST_F(BandStageTest, DryBandSkipsItsUnitsYetKeepsRecording)
{
    set(0, DRYWET, 0.0);
    set(0, LEVEL, 1.0);  // loud distortion, should it run
    set(0, DELAY, 1000.0 / 22050);
    // One block makes the units take the new values, the clear then lands on them, and eight more
    // blocks outlast the 256-sample delay transition.
    _rig.run(1);
    _rig.band(0).clear_buffers();
    _rig.run(8);
    ASSERT_FALSE(_rig.band(0).use_dry_wet().need_band_processing());

    const std::vector<float> x   = make_sine(BLK, 0.5f, 700.f);
    const int32_t            pos = _rig.band(0).use_tap_delay().use_mem().get_write_pos();
    EXPECT_EQ(run_band_0(x), x);  // the dry input, untouched
    // An offset still at 0 means the unit processed nothing in this block, while BLK on the delay
    // shows that it took the input in.
    EXPECT_EQ(_rig.band(0).use_filter().get_block_offset(), 0);
    EXPECT_EQ(_rig.band(0).use_disto().get_block_offset(), 0);
    EXPECT_EQ(_rig.band(0).use_tap_delay().get_block_offset(), BLK);
    // the tick moved past the previous block, and this one was recorded there
    const TapDlyMem& mem = _rig.band(0).use_tap_delay().use_mem();
    // The mask wraps the write position at the memory's end. The index w + i below is not masked,
    // so the block has to lie in one piece.
    const int32_t    w   = (pos + BLK) & mem.get_buf_mask();
    EXPECT_EQ(mem.get_write_pos(), w);
    for (int i = 0; i < BLK; ++i) { ASSERT_EQ(mem.use_buffer_data()[w + i], x[size_t(i)]); }
}

TEST_F(BandStageTest, RaisingTheWetValuePlaysWhatWasRecordedWhileDry)
{
    set(0, DRYWET, 0.0);
    set(0, DELAY, 1000.0 / 22050);
    _rig.run(1);
    _rig.band(0).clear_buffers();
    _rig.run(8);

    std::vector<float> out;
    std::vector<float> in(BLK, 0.f);
    // The delay is 1000 samples at 120 BPM, so an impulse at sample 10 is due at output index
    // 1010.
    in[10] = 1.f;
    auto o = run_band_0(in);  // the impulse, recorded while dry
    out.insert(out.end(), o.begin(), o.end());
    std::fill(in.begin(), in.end(), 0.f);

    set(0, DRYWET, 1.0);
    o = run_band_0(in);  // takes the new value, still bypassed
    EXPECT_EQ(_rig.band(0).use_filter().get_block_offset(), 0);
    // The tick started a ramp of 256 samples and this block used up BLK of them, although the band
    // was still bypassed.
    EXPECT_EQ(_rig.band(0).use_dry_wet().get_ramp_cnt(), 256 - BLK);
    out.insert(out.end(), o.begin(), o.end());
    o = run_band_0(in);  // the whole chain from now on
    EXPECT_EQ(_rig.band(0).use_filter().get_block_offset(), BLK);
    out.insert(out.end(), o.begin(), o.end());
    // Twenty more blocks carry the output well past index 1010, where the echo is due.
    for (int k = 0; k < 20; ++k)
    {
        o = run_band_0(in);
        out.insert(out.end(), o.begin(), o.end());
    }
    size_t peak = BLK;  // the first block is the dry impulse itself
    for (size_t i = BLK; i < out.size(); ++i)
    {
        if (std::fabs(out[i]) > std::fabs(out[peak])) { peak = i; }
    }
    // through the band's default filter and the distortion's gain, near the impulse's size
    EXPECT_NEAR(double(peak), 1010, 3);
    // Guards against a peak found in near silence, which could sit at the right index by chance.
    EXPECT_GT(std::fabs(out[peak]), 0.3f);
}

TEST_F(BandStageTest, FinalUnitAddsIntoTheAddToBusOnly)
{
    _rig.set_routing(true, false, false);  // bands 1 and 2 are summed into band 3's input
    const BandConnection c1 = _rig._path.use_band_connection(1);
    ASSERT_EQ(c1._add_to, AudioBusIdx_BAND_WORK_0);
    BandFinalUnit& fin = _rig.band(1).use_final();
    fin.tick(BLK);
    _rig.fill(c1._out, 0.5f);
    _rig.fill(c1._add_to, 1.f);
    // Two sub-blocks must continue from one another. Were the second to start at 0 again, sample 0
    // would hold 2 and sample 49 would still hold 1.
    fin.process_block(20);
    fin.process_block(30);
    EXPECT_EQ(fin.get_block_offset(), 50);
    EXPECT_EQ(_rig.buf(c1._add_to)[0], 1.5f);
    EXPECT_EQ(_rig.buf(c1._add_to)[49], 1.5f);
    // Sample 50 is the first one past 20 + 30 and has to keep its old value.
    EXPECT_EQ(_rig.buf(c1._add_to)[50], 1.f);

    // band 0 adds nowhere: no bus changes
    BandFinalUnit& f0 = _rig.band(0).use_final();
    ASSERT_EQ(_rig._path.use_band_connection(0)._add_to, -1);
    // The snapshot reads straight on from bus 0, so it relies on the buses lying back to back in
    // memory.
    std::vector<float> before(_rig.buf(0), _rig.buf(0) + 13 * 128);
    f0.tick(BLK);
    f0.process_block(BLK);
    EXPECT_EQ(std::vector<float>(_rig.buf(0), _rig.buf(0) + 13 * 128), before);
    // The offset advances even when the unit has no bus to add to.
    EXPECT_EQ(f0.get_block_offset(), BLK);
}

TEST_F(BandStageTest, MeterSwitchTurnsOnTheOutputMeterOnly)
{
    _rig.band(1).activate_rms_detection(true);
    _rig.fill(AudioBusIdx_BAND_1, 0.5f);
    for (int k = 0; k < 20; ++k)
    {
        _rig.fill(AudioBusIdx_BAND_1, 0.5f);
        _rig.run(1);
    }
    EXPECT_GT(_rig.band(1).get_rms_val_output(), 0.f);
    EXPECT_EQ(_rig.band(1).get_rms_val_input(), 0.f);
    // The input meter belongs to the delay unit and has its own switch, which is why it read
    // exactly 0 until now.
    _rig.band(1).use_tap_delay().activate_rms_detection(true);
    _rig.fill(AudioBusIdx_BAND_1, 0.5f);
    _rig.run(1);
    EXPECT_GT(_rig.band(1).get_rms_val_input(), 0.f);
}

TEST_F(BandStageTest, TickAndProcessingAllocateNothing)
{
    const std::vector<float> x = make_sine(BLK, 0.5f, 300.f);
    // The guard starts after the rig and the sine exist, as their own allocations would be counted
    // too.
    tvx::test::AllocGuard    guard;
    for (int k = 0; k < 300; ++k)
    {
        // Changes come every 10 blocks, which leaves time for the 256-sample ramps and transitions
        // to run out in between.
        if (k % 10 == 0)
        {
            set(k % 4, DELAY, 0.01 * (k % 7));
            set(0, DELAY, 0.005 * (k % 5));
            set(k % 4, TYPE, (k / 10) % 30);
            set(k % 4, LEVEL, 0.1 * (k % 9));
            set(k % 4, DRYWET, (k / 10) % 2);
            _rig.param(EffectRig::DLY_LINK).set_val_nat((k / 20) % 2);
            _rig.param(EffectRig::FREQ_LINK).set_val_nat((k / 30) % 2);
            _rig.param(EffectRig::LINK_RATIO).set_val_nat(0.1 * (k % 11) - 0.5);
            _rig.param(0).set_val_nat((k / 40) % 2);  // routing
        }
        for (int b = 0; b < 4; ++b) { std::copy(x.begin(), x.end(), _rig.buf(IN + b)); }
        _rig.tick();
        if (k % 2 == 0) { _rig.process(); }
        else
        {
            // Odd rounds take the mono path, so ramps begun in an even round also continue through
            // it.
            for (int b = 0; b < 4; ++b) { _rig.band(b).process_block_mono(BLK); }
        }
    }
    EXPECT_EQ(guard.get_count(), 0u);
}

// The editor switches the meters and reads them, and writes parameters, while the audio thread
// runs the bands.
TEST(BandStageConcurrency, MetersAndParametersFromTheEditorThread)
{
    EffectRig         rig;
    std::atomic<bool> stop{false};
    // The rig and the stop flag are declared before the thread that captures them by reference,
    // and the join below ends their use.
    std::thread       gui(
        [&]()
        {
            int i = 0;
            while (!stop.load())
            {
                ++i;
                for (int b = 0; b < 4; ++b)
                {
                    // Bit 0 of the counter drives the output meter and bit 1 the input meter, so
                    // four rounds go through all on/off pairs.
                    rig.band(b).activate_rms_detection((i & 1) != 0);
                    rig.band(b).use_tap_delay().activate_rms_detection((i & 2) != 0);
                    // A failed ASSERT leaves only this lambda. The audio loop still finishes and
                    // the join still works.
                    ASSERT_GE(rig.band(b).get_rms_val_input(), 0.f);
                    ASSERT_GE(rig.band(b).get_rms_val_output(), 0.f);
                }
                // Bit 2 flips every four rounds, so a given band gets dry and wet in turn: band 1
                // is dry at i = 1 and wet at i = 5.
                rig.param(rig.band_param(i % 4, DRYWET)).set_val_nat((i & 4) ? 1.0 : 0.0);
                rig.param(rig.band_param(i % 4, DELAY)).set_val_nat(0.001 * (i % 50));
            }
        });
    const std::vector<float> x = make_sine(BLK, 0.5f, 300.f);
    for (int k = 0; k < 3000; ++k)
    {
        for (int b = 0; b < 4; ++b) { std::copy(x.begin(), x.end(), rig.buf(IN + b)); }
        rig.run(1);
    }
    // Stop first, then join. Leaving the test with the thread still joinable would terminate the
    // program, so keep fatal assertions out of the loop above.
    stop = true;
    gui.join();
}

}  // namespace
}  // namespace band_stage_test
