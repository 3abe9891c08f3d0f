#include "engine/voice/Voice.h"

#include "engine/FastLoops.h"

#include "SampleDouble.h"
#include "VoiceRigDouble.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace voice_test
{
namespace
{

using tvx::test::SampleDouble;
using tvx::test::VoiceRigDouble;
using VI  = Voice::PhantomIndex;
using Sec = dsp::AdsrSection::Section;

constexpr float FS  = 44100.f;
constexpr long  BLK = 64;

std::vector<float> copy_buf(const AudioBusBuf& b, long n = BLK)
{
    return std::vector<float>(b.data(), b.data() + n);
}

double energy(const std::vector<float>& x, long from, long to)
{
    double e = 0;
    for (long i = from; i < to; ++i) { e += double(x[i]) * x[i]; }
    return e;
}

// A rig whose voice 0 plays a synthetic sine sample on oscillator 1 (and 2 when asked), the
// noise and the sub off unless a test turns them on.
class VoiceFixture : public ::testing::Test
{
protected:
    VoiceFixture() : _spl(4000, FS, tvx::test::sample_sine(100, 8000)) {}

    void load(VoiceRigDouble& rig, bool osc_2_flag)
    {
        for (int v = 0; v < VoiceRigDouble::NBR_VOICES; ++v)
        {
            rig.use_voice(v).set_sample_data(0, _spl);
            rig.use_voice(v).set_playback_mode(0, OscWrapperMulti::PBK_MODE_NORMAL);
            if (osc_2_flag)
            {
                rig.use_voice(v).set_sample_data(1, _spl);
                rig.use_voice(v).set_playback_mode(1, OscWrapperMulti::PBK_MODE_NORMAL);
            }
        }
    }

    // Both oscillators loaded, the sub (when sub_flag), its analysis and some noise and
    // resonance, as the quads' comparisons start.
    void load_for_quads(VoiceRigDouble& rig, bool sub_flag)
    {
        load(rig, true);
        rig._sub_flag = sub_flag;
        rig.masters().set(VI::PhantomIndex_SUB_BRIGHTNESS, 0.5);
        rig.masters().set(VI::PhantomIndex_SUB_GAIN, 0.5);
        rig.masters().set(VI::PhantomIndex_NOISE_GAIN, 0.25);
        rig.masters().set(VI::PhantomIndex_RESO, 3.0);
    }
    // The voice sums of the last block, n samples, the same bit for bit.
    static ::testing::AssertionResult same_sums(VoiceRigDouble& a, VoiceRigDouble& b, long n)
    {
        for (int bus_idx : {AudioBusIdx_SUM_L, AudioBusIdx_SUM_R, AudioBusIdx_SUB_SUM,
                            AudioBusIdx_SUB_PROD})
        {
            const float* p = a.bus()[bus_idx].data();
            const float* q = b.bus()[bus_idx].data();
            if (!std::equal(p, p + n, q))
            {
                return ::testing::AssertionFailure()
                       << "bus " << bus_idx << ", " << n << " samples";
            }
        }
        return ::testing::AssertionSuccess();
    }

    // One block of voice 0 alone; buses 0 and 1 hold its channels afterwards.
    void voice_block(VoiceRigDouble& rig, Voice& v, long n = BLK)
    {
        rig.new_sub_block();
        v.process_block(n);
    }

    SampleDouble   _spl;
    VoiceRigDouble _rig;
    Voice&         _v = _rig.use_voice(0);
};

struct MatrixCase
{
    const char*      name;
    float            bal;
    float            spread;
    dsp::StereoLevel mat;
};

void PrintTo(const MatrixCase& c, std::ostream* os) { *os << c.name; }

class VoiceMatrix : public VoiceFixture, public ::testing::WithParamInterface<MatrixCase>
{
};

// Oscillator 1 alone: left and right are its two matrix gains through identical filters and the
// same envelope, so their ratio is the gains' ratio once the matrix no longer ramps.
TEST_P(VoiceMatrix, BalanceAndSpreadSetTheMatrix)
{
    const MatrixCase& c = GetParam();
    load(_rig, false);
    _rig.masters().set(VI::PhantomIndex_OSC_BAL, c.bal);
    _rig.masters().set(VI::PhantomIndex_SPREAD, c.spread);
    _rig.note_on(0, 0, 60);
    for (int b = 0; b < 20; ++b) { voice_block(_rig, _v); }
    const dsp::StereoLevel& m = _v.get_stereo_matrix();
    EXPECT_FLOAT_EQ(m.l2l, c.mat.l2l);
    EXPECT_FLOAT_EQ(m.l2r, c.mat.l2r);
    EXPECT_FLOAT_EQ(m.r2l, c.mat.r2l);
    EXPECT_FLOAT_EQ(m.r2r, c.mat.r2r);
    const dsp::StereoLevel& p = _v.get_prev_stereo_matrix();
    EXPECT_EQ(p.l2l, m.l2l);
    EXPECT_EQ(p.r2r, m.r2r);

    const auto l = copy_buf(_rig.bus()[AudioBusIdx_OSC_1]);
    const auto r = copy_buf(_rig.bus()[AudioBusIdx_OSC_2]);
    ASSERT_GT(energy(l, 0, BLK) + energy(r, 0, BLK), 1e-6);
    for (long i = 0; i < BLK; ++i) { EXPECT_NEAR(l[i] * c.mat.l2r, r[i] * c.mat.l2l, 1e-7f) << i; }
}

INSTANTIATE_TEST_SUITE_P(
    Engine, VoiceMatrix,
    ::testing::Values(MatrixCase{"Straight", 0.f, 0.f, {1.f, 0.f, 0.f, 1.f}},
                      MatrixCase{"BalancePositive", 0.25f, 0.f, {0.75f, 0.25f, 0.f, 1.f}},
                      MatrixCase{"BalanceNegative", -0.25f, 0.f, {1.f, 0.f, 0.25f, 0.75f}},
                      MatrixCase{"SpreadSwaps", 0.f, 1.f, {0.f, 1.f, 1.f, 0.f}},
                      MatrixCase{"SpreadHalf", 0.f, 0.5f, {0.5f, 0.5f, 0.5f, 0.5f}},
                      MatrixCase{"BalanceAndSpread", 0.5f, 0.5f, {0.25f, 0.75f, 0.25f, 0.75f}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both oscillators, spread 0.5: the two channels carry the same signal.
TEST_F(VoiceFixture, HalfSpreadGivesBothSidesTheSameSignal)
{
    load(_rig, true);
    _rig.osc_masters(1).set(OscWrapperMulti::PhantomIndex_MASTER_COARSE, 7.0);
    _rig.masters().set(VI::PhantomIndex_SPREAD, 0.5);
    _rig.note_on(0, 0, 60);
    for (int b = 0; b < 20; ++b) { voice_block(_rig, _v); }  // past the first block's ramp
    const auto l = copy_buf(_rig.bus()[AudioBusIdx_OSC_1]);
    const auto r = copy_buf(_rig.bus()[AudioBusIdx_OSC_2]);
    ASSERT_GT(energy(l, 0, BLK), 1e-6);
    for (long i = 0; i < BLK; ++i) { EXPECT_EQ(l[i], r[i]) << i; }
}

// A balance change ramps over the next block: the right channel starts near its old gain 0.
TEST_F(VoiceFixture, MatrixRampsFromThePreviousBlock)
{
    load(_rig, false);
    _rig.note_on(0, 0, 60);
    for (int b = 0; b < 3; ++b) { voice_block(_rig, _v); }
    _rig.masters().set(VI::PhantomIndex_OSC_BAL, 0.5);
    voice_block(_rig, _v);
    const auto   l     = copy_buf(_rig.bus()[AudioBusIdx_OSC_1]);
    const auto   r     = copy_buf(_rig.bus()[AudioBusIdx_OSC_2]);
    const double first = energy(r, 0, 16) / energy(l, 0, 16);
    const double last  = energy(r, 48, 64) / energy(l, 48, 64);
    EXPECT_LT(first, 0.2);
    EXPECT_GT(last, 4 * first);
}

// Without samples the matrix is not applied: balance 1 would otherwise mute the left noise.
TEST_F(VoiceFixture, WithoutSamplesOnlyNoiseAndSubReachTheChannels)
{
    _rig.masters().set(VI::PhantomIndex_OSC_BAL, 0.5);
    _rig.masters().set(VI::PhantomIndex_NOISE_GAIN, 0.5);
    _rig.note_on(0, 0, 60);
    for (int b = 0; b < 2; ++b) { voice_block(_rig, _v); }
    EXPECT_GT(energy(copy_buf(_rig.bus()[AudioBusIdx_OSC_1]), 0, BLK), 1e-8);
    EXPECT_GT(energy(copy_buf(_rig.bus()[AudioBusIdx_OSC_2]), 0, BLK), 1e-8);

    // Sub alone, on a fresh voice: left only.
    _rig.masters().set(VI::PhantomIndex_NOISE_GAIN, 0.0);
    _rig.masters().set(VI::PhantomIndex_SUB_GAIN, 1.0);
    _rig._sub_flag = true;
    _rig.note_on(1, 1, 60);
    for (int b = 0; b < 3; ++b) { voice_block(_rig, _rig.use_voice(1)); }
    EXPECT_GT(energy(copy_buf(_rig.bus()[AudioBusIdx_OSC_1]), 0, BLK), 1e-6);
    for (const float x : copy_buf(_rig.bus()[AudioBusIdx_OSC_2])) { EXPECT_EQ(x, 0.f); }
}

// Without the sub in use the voice leaves the sub buffers alone; with it, it sums and
// multiplies into them.
TEST_F(VoiceFixture, SubBuffersOnlyWhileTheSubIsUsed)
{
    load(_rig, false);
    _rig.masters().set(VI::PhantomIndex_SUB_GAIN, 0.5);
    _rig.note_on(0, 0, 48);
    for (const int b : {AudioBusIdx_SUB, AudioBusIdx_SUB_SUM, AudioBusIdx_SUB_PROD})
    {
        std::fill_n(_rig.bus()[b].data(), AudioBusBuf::size(), 7.f);
    }
    voice_block(_rig, _v);
    for (const int b : {AudioBusIdx_SUB, AudioBusIdx_SUB_SUM, AudioBusIdx_SUB_PROD})
    {
        for (long i = 0; i < AudioBusBuf::size(); ++i) { ASSERT_EQ(_rig.bus()[b][i], 7.f) << b; }
    }

    _rig._sub_flag = true;
    std::fill_n(_rig.bus()[AudioBusIdx_SUB_SUM].data(), AudioBusBuf::size(), 0.25f);
    std::fill_n(_rig.bus()[AudioBusIdx_SUB_PROD].data(), AudioBusBuf::size(), -1.f);
    voice_block(_rig, _v);
    const auto s = copy_buf(_rig.bus()[AudioBusIdx_SUB]);
    ASSERT_GT(energy(s, 0, BLK), 1e-8);
    for (long i = 0; i < BLK; ++i)
    {
        EXPECT_EQ(_rig.bus()[AudioBusIdx_SUB_SUM][i], 0.25f + s[i]) << i;
        EXPECT_EQ(_rig.bus()[AudioBusIdx_SUB_PROD][i], -(1.f + s[i])) << i;
    }
}

TEST_F(VoiceFixture, ChannelsAddIntoTheVoiceSums)
{
    load(_rig, true);
    _rig.masters().set(VI::PhantomIndex_OSC_BAL, -0.3);
    _rig.note_on(0, 0, 60);
    voice_block(_rig, _v);
    std::fill_n(_rig.bus()[AudioBusIdx_SUM_L].data(), AudioBusBuf::size(), 0.125f);
    std::fill_n(_rig.bus()[AudioBusIdx_SUM_R].data(), AudioBusBuf::size(), -0.5f);
    voice_block(_rig, _v);
    for (long i = 0; i < BLK; ++i)
    {
        EXPECT_EQ(_rig.bus()[AudioBusIdx_SUM_L][i], 0.125f + _rig.bus()[AudioBusIdx_OSC_1][i]);
        EXPECT_EQ(_rig.bus()[AudioBusIdx_SUM_R][i], -0.5f + _rig.bus()[AudioBusIdx_OSC_2][i]);
    }
    EXPECT_EQ(_rig.bus()[AudioBusIdx_SUM_L][BLK], 0.125f);
}

// Two rigs play the same note; one changes a gain. The ratio of their outputs is the gain curve.
class VoiceTwin : public VoiceFixture
{
protected:
    VoiceTwin()
    {
        load(_rig, false);
        load(_twin, false);
    }

    std::vector<float> ratio()
    {
        std::vector<float> q(BLK);
        for (long i = 0; i < BLK; ++i)
        {
            const float a = _rig_out[i];
            q[i]          = (std::fabs(a) > 1e-4f) ? _twin.bus()[AudioBusIdx_OSC_1][i] / a : NAN;
        }
        return q;
    }

    void both_blocks()
    {
        voice_block(_rig, _v);
        _rig_out = copy_buf(_rig.bus()[AudioBusIdx_OSC_1]);
        voice_block(_twin, _tv);
    }

    void expect_ratio(float from, float to)
    {
        const auto q = ratio();
        int        n = 0;
        for (long i = 0; i < BLK; ++i)
        {
            if (std::isnan(q[i])) { continue; }
            EXPECT_NEAR(q[i], from + float(i) * (to - from) / BLK, 2e-4f) << i;
            ++n;
        }
        EXPECT_GT(n, BLK / 2);
    }

    VoiceRigDouble     _twin;
    Voice&             _tv = _twin.use_voice(0);
    std::vector<float> _rig_out;
};

TEST_F(VoiceTwin, VcaChangeRampsOverOneBlock)
{
    _rig.note_on(0, 0, 60);
    _twin.note_on(0, 0, 60);
    for (int b = 0; b < 3; ++b) { both_blocks(); }
    _twin.masters().set(VI::PhantomIndex_VCA, 0.5);
    both_blocks();
    expect_ratio(1.f, 0.5f);
    both_blocks();
    expect_ratio(0.5f, 0.5f);
}

// A voice starting from idle takes its VCA at once, without a ramp from the last note's.
TEST_F(VoiceTwin, IdleVoiceStartsWithoutFadeIn)
{
    _twin.masters().set(VI::PhantomIndex_VCA, 0.5);
    _rig.note_on(0, 0, 60);
    _twin.note_on(0, 0, 60);
    both_blocks();
    expect_ratio(0.5f, 0.5f);
    EXPECT_FALSE(_tv.is_fresh_start());
    EXPECT_EQ(_tv.get_vca_current(), _tv.get_vca_target());
}

// A copy with a glide time of its own jumps to its master's value when its voice starts.
TEST_F(VoiceFixture, IdleVoiceCopiesJumpToTheirValues)
{
    _v.use_phantom(Voice::Category_VOICE, VI::PhantomIndex_CUTOFF).set_inertia_time(1.f);
    _rig.masters().set(VI::PhantomIndex_CUTOFF, 4000.0);
    _rig.note_on(0, 0, 60);
    voice_block(_rig, _v);
    EXPECT_NEAR(_v.use_filter(0)._f0, 4000.f, 0.5f);
    // While the voice plays, a change glides.
    _rig.masters().set(VI::PhantomIndex_CUTOFF, 8000.0);
    voice_block(_rig, _v);
    EXPECT_LT(_v.use_filter(0)._f0, 4500.f);
    EXPECT_GT(_v.use_filter(0)._f0, 4000.5f);
    EXPECT_EQ(_v.use_filter(1)._f0, _v.use_filter(0)._f0);
}

// The copies' changes reach the voice through one word of change bits: several copies changed
// in one block all land, each in its own target, and a copy changed block after block lands
// every time (a bit left raised or lost would leave a stale filter, matrix or VCA).
TEST_F(VoiceFixture, EveryCopyChangeLandsInItsBlock)
{
    _rig.note_on(0, 0, 60);
    voice_block(_rig, _v);
    _rig.masters().set(VI::PhantomIndex_CUTOFF, 3000.0);
    _rig.masters().set(VI::PhantomIndex_RESO, 2.0);
    _rig.masters().set(VI::PhantomIndex_OSC_BAL, 0.5);
    _rig.masters().set(VI::PhantomIndex_VCA, 0.5);
    voice_block(_rig, _v);
    EXPECT_FLOAT_EQ(_v.use_filter(0)._f0, 3000.f);
    EXPECT_FLOAT_EQ(_v.use_filter(0)._val_1, 2.f);
    EXPECT_FLOAT_EQ(_v.use_filter(1)._val_1, 2.f);
    EXPECT_FLOAT_EQ(_v.get_stereo_matrix().l2l, 0.5f);
    EXPECT_FLOAT_EQ(_v.get_stereo_matrix().l2r, 0.5f);
    EXPECT_FLOAT_EQ(_v.get_stereo_matrix().r2l, 0.f);
    EXPECT_FLOAT_EQ(_v.get_vca_target(), 0.5f);
    for (const double f : {1500.0, 6000.0, 6000.0, 700.0})
    {
        _rig.masters().set(VI::PhantomIndex_CUTOFF, f);
        voice_block(_rig, _v);
        EXPECT_FLOAT_EQ(_v.use_filter(0)._f0, float(f));
        EXPECT_FLOAT_EQ(_v.use_filter(1)._f0, float(f));
        EXPECT_FLOAT_EQ(_v.use_filter(0)._val_1, 2.f);  // no other copy's update
    }
    _rig.masters().set(VI::PhantomIndex_SPREAD, 1.0);
    voice_block(_rig, _v);
    EXPECT_FLOAT_EQ(_v.get_stereo_matrix().l2l, 0.f);
    EXPECT_FLOAT_EQ(_v.get_stereo_matrix().l2r, 1.f);
    EXPECT_FLOAT_EQ(_v.get_stereo_matrix().r2l, 0.5f);
    EXPECT_FLOAT_EQ(_v.get_vca_target(), 0.5f);
}

// The VCA's target carries the velocity as amount (velocity^2 - 1) + 1 of the copy's value: the
// velocity taken at each note, the amount whenever it changes, also while a note plays.
TEST_F(VoiceFixture, VcaTargetCarriesVelocityByItsAmount)
{
    struct Case
    {
        float  velo;
        double amount;
        double amount_later;
    };
    const Case case_arr[] = {
        {1.f, 0.0, 0.5}, {0.5f, 1.0, 0.25}, {0.25f, 0.5, 0.0}, {0.8f, 0.3, 1.0}, {0.5f, 0.0, 0.75},
    };
    mppi::AdsrModWrapper& adsr = _rig.masters().use(VI::PhantomIndex_VCA).use_adsr();
    const auto& vca = dynamic_cast<const ParamPhantomVca&>(
        _v.use_phantom(Voice::Category_VOICE, VI::PhantomIndex_VCA));
    _rig.masters().set(VI::PhantomIndex_VCA, 0.5);
    for (const Case& c : case_arr)
    {
        SCOPED_TRACE(testing::Message() << c.velo << " " << c.amount << " " << c.amount_later);
        for (const double amount : {c.amount, c.amount_later})
        {
            adsr.use_velo()->set_val_nat(amount);
            _v.update_env(Voice::Category_VOICE, VI::PhantomIndex_VCA);
            if (amount == c.amount) { _rig.note_on(0, 0, 60, 0.f, c.velo); }
            voice_block(_rig, _v);
            const double v2  = double(c.velo * c.velo);
            const float  exp = float(vca.get_val() * (vca.get_amount() * (v2 - 1) + 1));
            EXPECT_EQ(_v.get_vca_target(), exp);
            EXPECT_NEAR(vca.get_amount(), amount, 1e-6);
            EXPECT_NEAR(_v.get_vca_target(), 0.5 * (amount * (v2 - 1) + 1), 1e-6);
        }
    }
}

TEST_F(VoiceFixture, FirstNoteOfAGroupPlaysAtItsPitchAtOnce)
{
    _rig.note_on(0, 4, 64, 1.f);
    EXPECT_EQ(_v.get_cur_base_pitch(), 64.f);
    EXPECT_FALSE(_v.use_glide().is_ramping());
    EXPECT_EQ(_v.use_env().get_cur_section(), Sec::Section_ATTACK);
    EXPECT_TRUE(_v.is_active());
    EXPECT_TRUE(_v.is_key_on());
    EXPECT_EQ(_v.get_group_id(), 4);
    EXPECT_EQ(_v.get_note_id(), 64);
    EXPECT_EQ(&_v.use_group(), &_rig.group(4));
}

class VoiceLegato : public VoiceFixture
{
protected:
    void SetUp() override
    {
        load(_rig, false);
        // The cutoff copy runs an envelope of its own.
        mppi::AdsrModWrapper& adsr = _rig.masters().use(VI::PhantomIndex_CUTOFF).use_adsr();
        adsr.use_amount()->set_val_nat(0.5);
        adsr.use_sus_time()->set_val_nat(ParamPhantomVca::ENDLESS_BEATS);
        _v.update_env(Voice::Category_VOICE, VI::PhantomIndex_CUTOFF);
        _rig.note_on(0, 0, 60);
        for (int b = 0; b < 200; ++b) { voice_block(_rig, _v); }
        ASSERT_NE(amp_sec(), Sec::Section_ATTACK);
        ASSERT_NE(cutoff_sec(), Sec::Section_ATTACK);
        ASSERT_NE(cutoff_sec(), Sec::Section_OFF);
    }

    Sec amp_sec() const { return _v.use_env().get_cur_section(); }
    Sec cutoff_sec()
    {
        return _v.use_phantom(Voice::Category_VOICE, VI::PhantomIndex_CUTOFF)
            .use_env()
            .get_cur_section();
    }
};

TEST_F(VoiceLegato, HeldKeyGlidesWithoutRestart)
{
    const Sec amp = amp_sec();
    const Sec cut = cutoff_sec();
    _rig.note_on(0, 0, 67, 0.1f, 1.f, false);
    EXPECT_EQ(_v.get_cur_base_pitch(), 60.f);
    EXPECT_TRUE(_v.use_glide().is_ramping());
    EXPECT_EQ(amp_sec(), amp);
    EXPECT_EQ(cutoff_sec(), cut);
    for (int b = 0; b < 35; ++b) { voice_block(_rig, _v); }  // 0.05 s
    EXPECT_GT(_v.get_cur_base_pitch(), 62.f);
    EXPECT_LT(_v.get_cur_base_pitch(), 65.f);
    for (int b = 0; b < 70; ++b) { voice_block(_rig, _v); }
    EXPECT_EQ(_v.get_cur_base_pitch(), 67.f);
    EXPECT_NEAR(_v.get_note_freq(), 440.f * std::exp2(-2.f / 12), 1e-3f);
}

TEST_F(VoiceLegato, RetriggerRestartsTheEnvelopes)
{
    _rig.note_on(0, 0, 67, 0.1f, 1.f, true);
    EXPECT_EQ(_v.get_cur_base_pitch(), 60.f);  // still glides from the held key
    EXPECT_EQ(amp_sec(), Sec::Section_ATTACK);
    EXPECT_EQ(cutoff_sec(), Sec::Section_ATTACK);
}

// The glide starts at the key-on voice nearest to the new pitch, not at this voice's last note.
TEST_F(VoiceLegato, GlideStartsFromTheNearestKeyOnVoice)
{
    _rig.note_on(1, 0, 80);
    _rig.note_on(2, 0, 40);
    _rig.use_voice(2).set_note_off(1.f);
    _rig.note_on(3, 0, 75, 0.5f);
    EXPECT_EQ(_rig.use_voice(3).get_cur_base_pitch(), 80.f);
}

// Retrigger off to an idle voice while the group's latest key is held: active but silent until
// its key is released.
TEST_F(VoiceLegato, IdleVoiceWithoutRetriggerStaysSilent)
{
    Voice& v1 = _rig.use_voice(1);
    _rig.note_on(1, 0, 64, 0.f, 1.f, false);
    EXPECT_TRUE(v1.is_active());
    EXPECT_EQ(v1.use_env().get_cur_section(), Sec::Section_OFF);
    for (int b = 0; b < 3; ++b)
    {
        voice_block(_rig, v1);
        for (long i = 0; i < BLK; ++i) { ASSERT_EQ(_rig.bus()[AudioBusIdx_OSC_1][i], 0.f); }
    }
    EXPECT_TRUE(v1.is_active());
    v1.set_note_off(1.f);
    voice_block(_rig, v1);
    EXPECT_FALSE(v1.is_active());
    EXPECT_EQ(v1.get_group_id(), -1);
    EXPECT_EQ(v1.get_note_id(), -1);
}

TEST_F(VoiceFixture, ReleasedVoiceLivesUntilItsEnvelopeEnds)
{
    load(_rig, false);
    _rig.note_on(0, 0, 60);
    for (int b = 0; b < 20; ++b) { voice_block(_rig, _v); }
    const float lvl = _v.use_env().get_val();
    ASSERT_GT(lvl, 0.f);
    EXPECT_FLOAT_EQ(_v.evaluate_activity(), 0.5f + 0.5f * lvl);
    _v.set_note_off(0.f);
    EXPECT_FALSE(_v.is_key_on());
    EXPECT_FLOAT_EQ(_v.evaluate_activity(), 0.5f * lvl);
    int blocks = 0;
    while (_v.is_active() && blocks < 100000)
    {
        voice_block(_rig, _v);
        ++blocks;
        if (_v.is_active()) { ASSERT_NE(_v.use_env().get_cur_section(), Sec::Section_OFF); }
    }
    EXPECT_FALSE(_v.is_active());
    EXPECT_GT(blocks, 1);
    EXPECT_EQ(_v.evaluate_activity(), 0.f);
}

TEST_F(VoiceFixture, NoteFrequencyFollowsPitchAndBend)
{
    struct Row
    {
        int   note;
        float bend;
    };
    for (const Row r : {Row{69, 0.f}, Row{57, 0.f}, Row{60, 0.5f}, Row{0, 0.f}, Row{127, -2.f}})
    {
        _rig.group(1).set_pitch_bend(r.bend);
        _rig.note_on(1, 1, r.note);
        Voice&       v   = _rig.use_voice(1);
        const double ref = 440.0 * std::exp2((r.note + r.bend - 69.0) / 12);
        EXPECT_NEAR(v.get_note_freq(), ref, ref * 1e-6) << r.note;
        v.set_pitch_bend(r.bend + 1.f);
        const double up = 440.0 * std::exp2((r.note + r.bend + 1.0 - 69.0) / 12);
        EXPECT_NEAR(v.get_note_freq(), up, up * 1e-6) << r.note;
    }
    _rig.group(1).set_pitch_bend(0.f);
    _rig.note_on(2, 1, 69);
    EXPECT_FLOAT_EQ(_rig.use_voice(2).get_note_freq(), 440.f);
}

TEST_F(VoiceFixture, FilterTypeMapNeverGivesTheResonator)
{
    using T = dsp::Filter2p::Type;
    struct Row
    {
        int mode;
        T   type;
    };
    for (const Row r :
         {Row{0, T::Type_LOW_PASS}, Row{1, T::Type_HIGH_PASS}, Row{2, T::Type_BAND_PASS},
          Row{3, T::Type_BAND_PASS}, Row{-1, T::Type_BAND_PASS}})
    {
        _v.set_filter_type(r.mode);
        EXPECT_EQ(_v.use_filter(0)._type, r.type) << r.mode;
        EXPECT_EQ(_v.use_filter(1)._type, r.type) << r.mode;
        EXPECT_EQ(_v.use_filter(1)._b[0], _v.use_filter(0)._b[0]) << r.mode;
        EXPECT_EQ(_v.use_filter(1)._a[2], _v.use_filter(0)._a[2]) << r.mode;
    }
}

// Halfway through a 1 s glide the rate doubles: the rest still takes 0.5 s.
TEST_F(VoiceFixture, SampleRateChangeKeepsGlideSeconds)
{
    _rig.note_on(0, 0, 60);
    _rig.note_on(0, 0, 72, 1.f, 1.f, false);
    for (long s = 0; s < 22050; s += 50) { voice_block(_rig, _v, 50); }
    EXPECT_NEAR(_v.get_cur_base_pitch(), 66.f, 0.01f);
    _v.set_sample_freq(2 * FS);
    for (long s = 0; s < 22050; s += 50) { voice_block(_rig, _v, 50); }
    EXPECT_NEAR(_v.get_cur_base_pitch(), 69.f, 0.01f);
}

TEST_F(VoiceFixture, ClearBuffersKeepsNoteState)
{
    load(_rig, false);
    _rig.note_on(0, 0, 60);
    for (int b = 0; b < 5; ++b) { voice_block(_rig, _v); }
    const float lvl = _v.use_env().get_val();
    _v.clear_buffers();
    EXPECT_TRUE(_v.is_active());
    EXPECT_TRUE(_v.is_key_on());
    EXPECT_EQ(_v.use_env().get_val(), lvl);
    _v.deactivate();
    EXPECT_FALSE(_v.is_active());
    EXPECT_FALSE(_v.is_key_on());
    EXPECT_EQ(_v.get_group_id(), -1);
}

TEST_F(VoiceFixture, RenderingAndNotesAllocateNothing)
{
    load(_rig, true);
    _rig._sub_flag = true;
    _rig.masters().set(VI::PhantomIndex_NOISE_GAIN, 0.5);
    _rig.masters().set(VI::PhantomIndex_SUB_GAIN, 0.5);
    _rig.use_voice(1).set_noise_stereo(true);
    tvx::test::AllocGuard guard;
    _rig.note_on(0, 0, 60);
    _rig.note_on(1, 0, 64, 0.2f, 0.5f, false);
    for (int b = 0; b < 10; ++b) { _rig.render(BLK); }
    _rig.use_voice(1).set_pitch_bend(1.f);
    _rig.use_voice(0).set_note_off(0.f);
    for (int b = 0; b < 10; ++b) { _rig.render(2 * BLK); }
    _rig.use_voice(1).clear_buffers();
    EXPECT_EQ(guard.get_count(), 0u);
}

// Voices in one sub-block share the noise: it is made once per channel.
TEST_F(VoiceFixture, VoicesShareTheNoiseOfASubBlock)
{
    _rig.masters().set(VI::PhantomIndex_NOISE_GAIN, 0.5);
    _rig.note_on(0, 0, 60);
    _rig.note_on(1, 0, 64);
    _rig.render(BLK);
    EXPECT_EQ(_rig._noise_gen_count, 1);
}

// Voices rendered in quads by the fast loops' pass against each voice alone through the plain
// loops: the voice sums identical sample for sample, over blocks of every length up to the
// longest, notes started in different blocks (so the sub's analysis filters pair their samples
// from different slots), a full quad, then a voice without oscillator 2 and one with auto-gain
// that finish alone between quads, envelopes changing section inside blocks and a release;
// the sub's analysis state matches too. The quads allocate nothing.
class VoiceQuad : public VoiceFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P(VoiceQuad, MatchesEachVoiceAloneThroughThePlainLoops)
{
    VoiceRigDouble  plain;
    VoiceRigDouble& fast = _rig;
    for (VoiceRigDouble* rig : {&plain, &fast})
    {
        load_for_quads(*rig, GetParam());
        rig->use_voice(3).set_noise_stereo(true);
    }
    const long len_arr[] = {5, 64, 3, 1, 37, AudioBusBuf::size(), 2, 64, 17, 4, 63, 8, 6, 7};
    tvx::test::AllocGuard guard;
    size_t                alloc_count = 0;
    for (int b = 0; b < 60; ++b)
    {
        const long n = len_arr[size_t(b) % std::size(len_arr)];
        for (VoiceRigDouble* rig : {&plain, &fast})
        {
            if (b < VoiceRigDouble::NBR_VOICES) { rig->note_on(b, 0, 48 + 7 * b); }
            if (b == 24) { rig->use_voice(2).remove_sample_data(1); }
            if (b == 40) { rig->use_voice(3).set_autogain(0, 0.7); }
            if (b == 48) { rig->use_voice(0).set_note_off(0.f); }
            if (b == 10)
            {
                // Voices of one block asking for different designs of the shared corner.
                rig->use_voice(1).set_filter_type(Voice::FilterMode_HIGH_PASS);
                rig->use_voice(2).set_sub_filter_type(Voice::FilterMode_BAND_PASS);
            }
            rig->masters().set(VI::PhantomIndex_CUTOFF, 300.0 + 97.0 * (b % 11));
        }
        {
            FastLoops::Scope scope(false);
            plain.render(n);
        }
        const size_t before = guard.get_count();
        fast.render_quads(n);
        alloc_count += guard.get_count() - before;
        ASSERT_TRUE(same_sums(plain, fast, n)) << "block " << b;
        // The sub's analysis state too, and every filter's design (shared among the quads'
        // voices where they ask for the same one).
        auto same_design = [](const dsp::Filter2p& x, const dsp::Filter2p& y)
        {
            return std::memcmp(x._b, y._b, sizeof(x._b)) == 0 &&
                   std::memcmp(x._a, y._a, sizeof(x._a)) == 0 &&
                   std::memcmp(x._sb, y._sb, sizeof(x._sb)) == 0 &&
                   std::memcmp(x._sa, y._sa, sizeof(x._sa)) == 0;
        };
        for (int v = 0; v < VoiceRigDouble::NBR_VOICES; ++v)
        {
            const Voice& pv = plain.use_voice(v);
            const Voice& fv = fast.use_voice(v);
            ASSERT_TRUE(same_design(pv.use_filter(0), fv.use_filter(0))) << "block " << b;
            ASSERT_TRUE(same_design(pv.use_filter(1), fv.use_filter(1))) << "block " << b;
            ASSERT_TRUE(same_design(pv.use_sub().use_ana_filter(), fv.use_sub().use_ana_filter()))
                << "block " << b << ", voice " << v;
        }
        for (int v = 0; v < VoiceRigDouble::NBR_VOICES; ++v)
        {
            const OscSub& ps = plain.use_voice(v).use_sub();
            const OscSub& fs = fast.use_voice(v).use_sub();
            ASSERT_EQ(std::memcmp(ps.use_ana_filter()._mem_y, fs.use_ana_filter()._mem_y,
                                  sizeof(ps.use_ana_filter()._mem_y)),
                      0)
                << "block " << b << ", voice " << v;
            ASSERT_EQ(ps.use_ana_filter()._pos, fs.use_ana_filter()._pos);
            ASSERT_EQ(ps.use_level_det()._mem_x, fs.use_level_det()._mem_x);
            ASSERT_EQ(ps.use_level_det()._mem_y, fs.use_level_det()._mem_y);
        }
    }
    EXPECT_EQ(alloc_count, 0u);
    const std::vector<float> sum = copy_buf(fast.bus()[AudioBusIdx_SUM_L], 8);
    EXPECT_TRUE(std::any_of(sum.begin(), sum.end(), [](float x) { return std::fabs(x) > 1e-3f; }))
        << "the voices sound";
}

INSTANTIATE_TEST_SUITE_P(Voice, VoiceQuad, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Sub" : "NoSub"; });

// The quads step the envelopes side by side only while no lane's section ends inside the
// block. Voices started (and released) one sample apart, blocks cut so that the first section
// to end has delta samples more than the block (-1, 0, 1), the next lanes one and two more:
// the sums and the envelopes stay those of each voice alone through the plain loops.
struct EnvEdgeCase
{
    const char* name;
    int         nbr_voices;
    long        delta;
};

void PrintTo(const EnvEdgeCase& c, std::ostream* os) { *os << c.name; }

class VoiceQuadEnvEdge : public VoiceFixture, public ::testing::WithParamInterface<EnvEdgeCase>
{
};

TEST_P(VoiceQuadEnvEdge, SectionsEndingAtTheBlockEnd)
{
    const EnvEdgeCase& c = GetParam();
    VoiceRigDouble     plain;
    VoiceRigDouble&    fast = _rig;
    for (VoiceRigDouble* rig : {&plain, &fast}) { load_for_quads(*rig, true); }
    int hit_count = 0;
    int off_from  = -1;
    for (int b = 0; b < 600; ++b)
    {
        // The shortest section left among the playing voices.
        long least        = BLK + 1 + c.delta;
        int  nbr_running  = 0;
        bool sustain_flag = true;
        for (int v = 0; v < c.nbr_voices; ++v)
        {
            const dsp::AdsrRC&       env = plain.use_voice(v).use_env();
            const dsp::EnvRCSection* sec = env.run_section();
            if (sec == nullptr) { continue; }
            ++nbr_running;
            least        = std::min(least, long(sec->get_remaining()));
            sustain_flag = sustain_flag && env.get_cur_section() == Sec::Section_SUSTAIN;
        }
        // Note-ons in the first blocks, note-offs once all sustain, one sample apart.
        const bool on_flag = b < c.nbr_voices;
        if (off_from < 0 && !on_flag && sustain_flag) { off_from = b; }
        const bool off_flag = off_from >= 0 && b < off_from + c.nbr_voices;
        long       n        = std::clamp(least - c.delta, 1L, BLK);
        if (on_flag || off_flag) { n = 1; }
        if (nbr_running > 1 && n == least - c.delta) { ++hit_count; }
        for (VoiceRigDouble* rig : {&plain, &fast})
        {
            if (on_flag) { rig->note_on(b, 0, 48 + 5 * b); }
            if (off_flag) { rig->use_voice(b - off_from).set_note_off(0.f); }
        }
        {
            FastLoops::Scope scope(false);
            plain.render(n);
        }
        fast.render_quads(n);
        ASSERT_TRUE(same_sums(plain, fast, n)) << "block " << b;
        for (int v = 0; v < c.nbr_voices; ++v)
        {
            const dsp::AdsrRC& pe = plain.use_voice(v).use_env();
            const dsp::AdsrRC& fe = fast.use_voice(v).use_env();
            ASSERT_EQ(pe.get_val(), fe.get_val()) << "block " << b << ", voice " << v;
            ASSERT_EQ(pe.get_cur_section(), fe.get_cur_section())
                << "block " << b << ", voice " << v;
        }
    }
    EXPECT_GT(off_from, 0) << "the voices reached their sustain";
    EXPECT_GE(hit_count, 2) << "blocks cut at a section's end";
    for (int v = 0; v < c.nbr_voices; ++v) { EXPECT_FALSE(fast.use_voice(v).is_active()); }
}

const EnvEdgeCase env_edge_cases[] = {
    {"FourEndingAtTheBlockEnd", 4, 0},    {"FourEndingOneSampleAfter", 4, 1},
    {"FourEndingOneSampleBefore", 4, -1}, {"ThreeEndingAtTheBlockEnd", 3, 0},
    {"ThreeEndingOneSampleAfter", 3, 1},  {"ThreeEndingOneSampleBefore", 3, -1},
};

INSTANTIATE_TEST_SUITE_P(Voice, VoiceQuadEnvEdge, ::testing::ValuesIn(env_edge_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A full quad holds its voices' filter, DC filter and sub memories in its lanes from one block
// to the next. Whatever else writes them between blocks must reach the next block: each case
// does it twice (k = 0, then 1) between blocks of changing lengths, in both rigs alike (or in the
// fast one only, where it must change nothing), and the quads' sums stay those of each voice
// alone through the plain loops. Nothing reads the voices' state between blocks here, which
// would take it back from the quad.
struct HoldCase
{
    const char* name;
    void (*write)(VoiceRigDouble& rig, int k);
    bool fast_only = false;  // the plain rig goes on as if nothing was written
};

// What the voices show of their state without taking it back from a quad.
std::vector<double> voice_marks(VoiceRigDouble& rig)
{
    std::vector<double> m;
    for (int v = 0; v < VoiceRigDouble::NBR_VOICES; ++v)
    {
        const Voice&             voice = rig.use_voice(v);
        const dsp::EnvRCSection* sec   = voice.use_env().run_section();
        m.insert(m.end(), {double(voice.is_active()), double(voice.is_fresh_start()),
                           double(voice.are_groups_idle()), voice.get_vca_current(),
                           voice.use_env().get_val(), double(voice.use_env().get_cur_section()),
                           (sec != nullptr) ? double(sec->get_remaining()) : -1.0});
    }
    return m;
}

// The case's write in both rigs, or in the fast one only, which must then show no change.
void write_between(const HoldCase& c, VoiceRigDouble& plain, VoiceRigDouble& fast, int k)
{
    if (!c.fast_only) { c.write(plain, k); }
    const std::vector<double> before = voice_marks(fast);
    c.write(fast, k);
    if (c.fast_only) { EXPECT_EQ(voice_marks(fast), before) << "write " << k; }
}

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class VoiceQuadHold : public VoiceFixture, public ::testing::WithParamInterface<HoldCase>
{
};

TEST_P(VoiceQuadHold, WritesBetweenBlocksReachTheQuad)
{
    VoiceRigDouble  plain;
    VoiceRigDouble& fast = _rig;
    for (VoiceRigDouble* rig : {&plain, &fast})
    {
        load_for_quads(*rig, true);
        for (int v = 0; v < VoiceRigDouble::NBR_VOICES; ++v) { rig->note_on(v, 0, 48 + 5 * v); }
    }
    const long len_arr[] = {64, 32, 17, 5, 64, 1, 33, AudioBusBuf::size(), 64, 2, 31, 64};
    for (int b = 0; b < 36; ++b)
    {
        const long n = len_arr[size_t(b) % std::size(len_arr)];
        if (b == 12 || b == 24) { write_between(GetParam(), plain, fast, b / 24); }
        {
            FastLoops::Scope scope(false);
            plain.render(n);
        }
        fast.render_quads(n);
        ASSERT_TRUE(same_sums(plain, fast, n)) << "block " << b;
    }
    // The state given back at last is the plain loops' too.
    for (int v = 0; v < VoiceRigDouble::NBR_VOICES; ++v)
    {
        const Voice& pv = plain.use_voice(v);
        const Voice& fv = fast.use_voice(v);
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ(std::memcmp(pv.use_filter(c)._mem_y, fv.use_filter(c)._mem_y,
                                  sizeof(pv.use_filter(c)._mem_y)),
                      0)
                << "voice " << v;
            EXPECT_EQ(pv.use_filter(c)._pos, fv.use_filter(c)._pos) << "voice " << v;
        }
        EXPECT_EQ(pv.use_sub().use_level_det()._mem_y, fv.use_sub().use_level_det()._mem_y)
            << "voice " << v;
        EXPECT_EQ(std::memcmp(pv.use_sub().use_ana_filter()._mem_y,
                              fv.use_sub().use_ana_filter()._mem_y,
                              sizeof(pv.use_sub().use_ana_filter()._mem_y)),
                  0)
            << "voice " << v;
    }
}

const HoldCase hold_cases[] = {
    {"NoteOnOverAPlayingVoice", [](VoiceRigDouble& r, int k) { r.note_on(1, 0, 60 + k); }},
    {"ClearBuffers", [](VoiceRigDouble& r, int k) { r.use_voice(2 - k).clear_buffers(); }},
    {"ClearFilters",
     [](VoiceRigDouble& r, int k) { r.use_voice(1 + k).clear_buffers_filters(); }},
    {"CutoffMoves",
     [](VoiceRigDouble& r, int k)
     { r.masters().set(VI::PhantomIndex_CUTOFF, (k == 0) ? 2500.0 : 400.0); }},
    {"ResonanceMoves",
     [](VoiceRigDouble& r, int k)
     { r.masters().set(VI::PhantomIndex_RESO, (k == 0) ? 1.0 : 6.0); }},
    {"FilterType",
     [](VoiceRigDouble& r, int k)
     { r.use_voice(3).set_filter_type((k == 0) ? Voice::FilterMode_BAND_PASS : 0); }},
    {"AnalysisOffAndOn",
     [](VoiceRigDouble& r, int k)
     { r.masters().set(VI::PhantomIndex_SUB_BRIGHTNESS, (k == 0) ? 0.0 : 0.5); }},
    {"SubTransposed",
     [](VoiceRigDouble& r, int k)
     { r.masters().set(VI::PhantomIndex_SUB_COARSE, (k == 0) ? 7.0 : -5.0); }},
    {"PitchBend",
     [](VoiceRigDouble& r, int k) { r.use_voice(0).set_pitch_bend((k == 0) ? 2.f : -1.f); }},
    {"SubOffAndOn", [](VoiceRigDouble& r, int k) { r._sub_flag = k != 0; }},
    // A moving sub level leaves the shaper's loop for a block: the quad's subs then mix apart.
    {"SubGainMoves",
     [](VoiceRigDouble& r, int k)
     { r.masters().set(VI::PhantomIndex_SUB_GAIN, (k == 0) ? 0.3 : 0.8); }},
    // With auto-gain the voice finishes alone, the others in a quad of three, and back.
    {"VoiceLeavesAndRejoins",
     [](VoiceRigDouble& r, int k) { r.use_voice(1).set_autogain(0, (k == 0) ? 0.7 : 0.0); }},
    {"BlockThroughThePlainLoops",
     [](VoiceRigDouble& r, int k)
     {
         FastLoops::Scope scope(false);
         r.render(7 + k);
     }},
    // A pass over an empty block plays nothing and leaves every voice where it was: the next
    // block goes on as the plain loops' without it.
    {"EmptyBlock", [](VoiceRigDouble& r, int k) { r.render_quads(0 * k); }, true},
    {"SampleRate",
     [](VoiceRigDouble& r, int k)
     {
         for (int v = 0; v < VoiceRigDouble::NBR_VOICES; ++v)
         {
             r.use_voice(v).set_sample_freq((k == 0) ? 48000.f : FS);
         }
     }},
};

INSTANTIATE_TEST_SUITE_P(Voice, VoiceQuadHold, ::testing::ValuesIn(hold_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// With the masters on a snapshot epoch, a voice whose three copy groups all settled skips their
// ticks until a copy is touched or a master moves. Each case writes between blocks (k = 0 once
// every voice went idle, then 1), in both rigs alike, and the quads' sums stay those of each
// voice alone through the plain loops: the writes of the held quads' cases and these.
const HoldCase idle_cases[] = {
    {"NoteOff", [](VoiceRigDouble& r, int k) { r.use_voice(2 + k).set_note_off(0.f); }},
    // A legato note on a playing voice: its pitch glides while its copies stay untouched.
    {"LegatoGlide",
     [](VoiceRigDouble& r, int k) { r.note_on(2, 0, 67 - 9 * k, 0.05f, 1.f, false); }},
    // The copies read the modulation of their new note's slot at the next tick: no master moves.
    {"NoteOnInAModulatedSlot",
     [](VoiceRigDouble& r, int k)
     {
         if (k == 0) { r.modulate_poly(VI::PhantomIndex_SUB_GAIN, 70, 0.25f); }
         else { r.note_on(1, 0, 70); }
     }},
    // A voice that ended starts again without a retrigger: its first block, copies untouched.
    {"FirstBlockWithoutRetrigger",
     [](VoiceRigDouble& r, int k)
     {
         if (k == 0)
         {
             r.use_voice(3).deactivate();
             r.note_on(2, 0, 62);
         }
         else { r.note_on(3, 0, 65, 0.f, 1.f, false); }
     }},
    {"VcaMasterMoves",
     [](VoiceRigDouble& r, int k) { r.masters().set(VI::PhantomIndex_VCA, 0.5 + k); }},
    {"OscillatorMasterMoves",
     [](VoiceRigDouble& r, int k)
     { r.osc_masters(k).set(OscWrapperMulti::PhantomIndex_MASTER_COARSE, 7.0); }},
    {"VoiceLfoSetting",
     [](VoiceRigDouble& r, int k)
     {
         r.masters().use(VI::PhantomIndex_CUTOFF).use_lfo().use_depth()->set_val_nat(0.3 * (1 - k));
         for (int v = 0; v < VoiceRigDouble::NBR_VOICES; ++v)
         {
             r.use_voice(v).update_lfo(Voice::Category_VOICE, VI::PhantomIndex_CUTOFF);
         }
     }},
};

std::vector<HoldCase> hold_and_idle_cases()
{
    std::vector<HoldCase> v(std::begin(hold_cases), std::end(hold_cases));
    v.insert(v.end(), std::begin(idle_cases), std::end(idle_cases));
    return v;
}

class VoiceIdleGroups : public VoiceFixture, public ::testing::WithParamInterface<HoldCase>
{
};

TEST_P(VoiceIdleGroups, WritesBetweenBlocksEndTheIdleTicks)
{
    VoiceRigDouble plain(FS, true);
    VoiceRigDouble fast(FS, true);
    for (VoiceRigDouble* rig : {&plain, &fast})
    {
        load_for_quads(*rig, true);
        for (int v = 0; v < VoiceRigDouble::NBR_VOICES; ++v) { rig->note_on(v, 0, 48 + 5 * v); }
    }
    const long len_arr[] = {64, 32, 17, 64, 8, 33, AudioBusBuf::size(), 64, 9, 31, 64, 16};
    for (int b = 0; b < 48; ++b)
    {
        const long n = len_arr[size_t(b) % std::size(len_arr)];
        if (b == 16 || b == 32)
        {
            for (int v = 0; v < VoiceRigDouble::NBR_VOICES && b == 16; ++v)
            {
                ASSERT_TRUE(fast.use_voice(v).are_groups_idle()) << "voice " << v;
            }
            write_between(GetParam(), plain, fast, b / 32);
        }
        {
            FastLoops::Scope scope(false);
            plain.render(n);
        }
        fast.render_quads(n);
        ASSERT_TRUE(same_sums(plain, fast, n)) << "block " << b;
        for (int v = 0; v < VoiceRigDouble::NBR_VOICES; ++v)
        {
            ASSERT_EQ(fast.use_voice(v).is_fresh_start(), plain.use_voice(v).is_fresh_start())
                << "block " << b << ", voice " << v;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Voice, VoiceIdleGroups, ::testing::ValuesIn(hold_and_idle_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The same four voices in other lanes, or led by another voice, from block to block: a rig whose
// quads hold their state against one whose voices give it back after every block (reading it
// does), in the same lane orders, so that the sums add up in the same order.
TEST_F(VoiceFixture, QuadsOfTheSameVoicesInOtherLanesStartFromTheirState)
{
    VoiceRigDouble  held;
    VoiceRigDouble& given_back = _rig;
    for (VoiceRigDouble* rig : {&held, &given_back})
    {
        load_for_quads(*rig, true);
        for (int v = 0; v < VoiceRigDouble::NBR_VOICES; ++v) { rig->note_on(v, 0, 48 + 5 * v); }
    }
    AudioBusStore spare = create_audio_bus_store();
    const int     order_arr[][Voice::QUAD_SIZE] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 2, 1, 3},
                                                   {0, 1, 2, 3}, {1, 0, 2, 3}, {1, 0, 2, 3},
                                                   {0, 1, 2, 3}, {3, 2, 1, 0}, {0, 1, 2, 3}};
    const long    len_arr[] = {64, 17, 32, 5, 64, 33};
    for (int b = 0; b < 27; ++b)
    {
        const long n     = len_arr[size_t(b) % std::size(len_arr)];
        const int* order = order_arr[size_t(b) % std::size(order_arr)];
        for (VoiceRigDouble* rig : {&held, &given_back})
        {
            const Voice::LaneSet lanes = Voice::make_lanes(rig->bus(), spare[0]);
            Voice*               quad[Voice::QUAD_SIZE];
            rig->new_sub_block();
            rig->mixer().process_block_start(n);
            for (int j = 0; j < Voice::QUAD_SIZE; ++j)
            {
                quad[j] = &rig->use_voice(order[j]);
                quad[j]->set_lane_buffers(lanes[size_t(j)]);
                ASSERT_TRUE(quad[j]->process_head(n)) << "block " << b;
            }
            Voice::process_quad(quad, Voice::QUAD_SIZE, n);
            for (int j = 0; j < Voice::QUAD_SIZE; ++j) { rig->mixer().process_block_voice(); }
            rig->mixer().process_block_end();
        }
        for (int v = 0; v < VoiceRigDouble::NBR_VOICES; ++v)
        {
            (void)given_back.use_voice(v).use_sub();
        }
        ASSERT_TRUE(same_sums(held, given_back, n)) << "block " << b;
    }
}

}  // namespace
}  // namespace voice_test
