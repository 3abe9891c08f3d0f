/*
 * Tests the band filters inside a full EffectRig, from parameter changes to filtered audio. A
 * written value reaches a filter at its band's tick, where a new type becomes a pending request;
 * the next processing call turns that request into a crossfade. With frequency linking on, a
 * change in the first band also raises a notification in the other bands, which their own ticks
 * consume. The link therefore ticks first, then band 0, then the rest. The last tests feed a NaN
 * to each filter type and check that it recovers.
 */
#include "engine/fx/BandFilterUnit.h"

#include "zd_lib/param/ParamVoiceFilt.h"

#include "EffectRig.h"
#include "dsp/TestSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

using tvx::test::EffectRig;

// The type takes a single slot, while cutoff, fatness and resonance start 14 slots apart.
constexpr int TYPE   = 14;  // offsets in a band's parameter table
constexpr int CUTOFF = 15;
constexpr int FAT    = 29;
constexpr int RESO   = 43;

class BandFilterUnitTest : public ::testing::Test
{
protected:
    BandFilterUnit&               unit(int b) { return _rig.band(b).use_filter(); }
    const BandFilterUnit::Filter& filter(int b) { return unit(b).use_filter(); }
    // Only writes the parameter; the filter sees the value at the band's next tick.
    void                          set(int b, int offset, double val)
    {
        _rig.param(_rig.band_param(b, offset)).set_val_nat(val);
    }
    bool flag_raised(int b) { return unit(b).use_freq_link_notification()(); }

    EffectRig _rig;
};

TEST_F(BandFilterUnitTest, RegistersTypeThenCutoffFatnessResonance)
{
    EXPECT_EQ(_rig._dsp.name_of(_rig.band_param(1, TYPE)), "B2 Flt Type");
    EXPECT_EQ(_rig._dsp.name_of(_rig.band_param(1, CUTOFF)), "B2 Flt Frq");
    EXPECT_EQ(_rig._dsp.name_of(_rig.band_param(1, FAT)), "B2 Flt Fat");
    EXPECT_EQ(_rig._dsp.name_of(_rig.band_param(1, RESO)), "B2 Flt Res");
    EXPECT_EQ(unit(1).use_type(), &_rig.param(_rig.band_param(1, TYPE)));
    EXPECT_NEAR(unit(1).get_cur_freq_val(), 20480.f, 0.5f);
}

TEST_F(BandFilterUnitTest, FirstBandChangesMakeLinkedBandsRecompute)
{
    _rig.param(EffectRig::FREQ_LINK).set_val_nat(1);
    // Lets the effects of switching the link on die down, so that the flags start out lowered.
    _rig.run(40);
    const struct
    {
        int    offset;
        double val;
    } changes[] = {{RESO, 0.7}, {FAT, 0.1}, {TYPE, 9}, {CUTOFF, 500}};
    for (const auto& c : changes)
    {
        SCOPED_TRACE(c.offset);
        set(0, c.offset, c.val);
        // Ticked by hand instead of through the rig, to look at the flags between the steps: still
        // down after the link, up after band 0, down again once each band has ticked.
        _rig._link.tick(64);
        for (int b = 1; b < 4; ++b) { EXPECT_FALSE(flag_raised(b)); }
        _rig.band(0).tick(64);
        for (int b = 1; b < 4; ++b) { EXPECT_TRUE(flag_raised(b)); }
        for (int b = 1; b < 4; ++b) { _rig.band(b).tick(64); }
        for (int b = 1; b < 4; ++b) { EXPECT_FALSE(flag_raised(b)); }
        // Settles this change, including the type crossfade, before the next one is made.
        _rig.run(40);
    }
}

TEST_F(BandFilterUnitTest, UnlinkedFirstBandTellsNoOne)
{
    _rig.run(2);
    set(0, RESO, 0.7);
    _rig._link.tick(64);
    _rig.band(0).tick(64);
    for (int b = 1; b < 4; ++b) { EXPECT_FALSE(flag_raised(b)); }
}

TEST_F(BandFilterUnitTest, RequestingTheTypeBeingFadedToChangesNothing)
{
    _rig.run(2);
    ASSERT_FALSE(filter(1).is_change_pending());
    set(1, TYPE, 7);
    // Ticks without processing, so the request can be seen while it is still pending.
    _rig.tick();
    EXPECT_TRUE(filter(1).is_change_pending());
    EXPECT_EQ(filter(1).get_requested_type(), 7);
    // Processing starts the crossfade and thereby uses up the request.
    _rig.process();
    ASSERT_TRUE(filter(1).is_xfading());
    EXPECT_FALSE(filter(1).is_change_pending());

    set(1, RESO, 0.5);  // recomputes and asks for type 7 again
    _rig.tick();
    EXPECT_FALSE(filter(1).is_change_pending());
    set(1, TYPE, 4);  // back to the type fading out: a new request
    // During a fade, requests are compared with the type being faded to. Type 7 was therefore
    // nothing new, but type 4 is, although it is still sounding.
    _rig.tick();
    EXPECT_TRUE(filter(1).is_change_pending());
    EXPECT_EQ(filter(1).get_requested_type(), 4);
}

TEST_F(BandFilterUnitTest, DefaultStateRequestsTypeFourNext)
{
    set(2, TYPE, 12);
    _rig.run(5);
    ASSERT_FALSE(filter(2).is_xfading());
    // Confirms that type 12 is really in use; otherwise the return to type 4 below would prove
    // nothing.
    ASSERT_EQ(filter(2).use_module(filter(2).get_cur_index()).get_type(), 12);

    _rig.band(2).set_default_state();
    EXPECT_EQ(_rig.param(_rig.band_param(2, TYPE)).get_val_nat(), 4.0);
    // The reset changes the parameter and raises the flag at once, but the filter gets its request
    // only at the following tick.
    EXPECT_TRUE(flag_raised(2));
    _rig.tick();
    EXPECT_TRUE(filter(2).is_change_pending());
    EXPECT_EQ(filter(2).get_requested_type(), 4);
}

class BandFilterUnitNonFinite : public BandFilterUnitTest, public ::testing::WithParamInterface<int>
{
protected:
    // One block of the band's filter alone on a noise input.
    void block(int b, unsigned seed, long nan_pos = -1)
    {
        // The filter works in place on the band's output bus, so the noise is written there and
        // the result read from there.
        float*                   out = _rig.buf(_rig._path.use_band_connection(b)._out);
        const std::vector<float> x   = tvx::test::make_noise(EffectRig::BLK, seed);
        std::copy(x.begin(), x.end(), out);
        if (nan_pos >= 0) { out[nan_pos] = std::numeric_limits<float>::quiet_NaN(); }
        unit(b).tick(EffectRig::BLK);
        unit(b).process_block(EffectRig::BLK);
    }
    float* out(int b) { return _rig.buf(_rig._path.use_band_connection(b)._out); }
};

// A single NaN must not latch the band: every type is finite again within two blocks and keeps
// filtering.
TEST_P(BandFilterUnitNonFinite, OneNanIsForgottenWithinTwoBlocks)
{
    const int type = GetParam();
    set(1, TYPE, type);
    set(1, CUTOFF, 1000);
    set(1, RESO, 0.6);
    // Eight blocks of differing noise let the crossfade to the tested type finish, so the NaN
    // meets that type alone.
    for (unsigned k = 0; k < 8; ++k) { block(1, k + 1); }
    ASSERT_FALSE(filter(1).is_xfading());
    ASSERT_EQ(filter(1).use_module(filter(1).get_cur_index()).get_type(), type);

    // The NaN enters at sample 17. This block and the next may still be spoilt and are not
    // checked; the four after them must be finite throughout.
    block(1, 20, 17);
    block(1, 21);
    for (unsigned k = 0; k < 4; ++k)
    {
        block(1, 22 + k);
        double energy = 0;
        for (int i = 0; i < EffectRig::BLK; ++i)
        {
            ASSERT_TRUE(std::isfinite(out(1)[i])) << "block " << k << " sample " << i;
            energy += double(out(1)[i]) * out(1)[i];
        }
        // A filter stuck at zero would pass the finite check, so the last block must also carry
        // some energy.
        if (k == 3) { EXPECT_GT(energy, 0.0); }
    }
}

// Range leaves out its end value, so this runs types 0 to NBR_FILTER_TYPES - 1 and follows the
// constant if it changes.
INSTANTIATE_TEST_SUITE_P(AllTypes, BandFilterUnitNonFinite,
                         ::testing::Range(0, zd_lib::NBR_FILTER_TYPES));

}  // namespace
