#include "engine/voice/osc/OscSub.h"

#include "engine/CpuOpt.h"
#include "engine/FastExp2.h"
#include "engine/FastLoops.h"

#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace osc_sub_test
{
namespace
{

constexpr float FS = 44100.f;

using Shaper = OscSub::Shaper;

// A sub on a bus of its own at 44.1 kHz and 110 Hz, ramps snapped; a reference phasor runs
// alongside and gives the sine y each sample should use.
class OscSubFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CpuOpt::setup();
        _sub.set_buffers(_bus);
        _sub.set_sample_freq(FS);
        _sub.set_osc_freq(110.f);
        _sub.clear_buffers();
        _ref.set_sample_freq(FS);
        _ref.set_freq(110.f);
        _ref.clear_buffers();
    }

    // Oscillator 1: a sine of amplitude amp at freq Hz, continuing across blocks.
    void fill_osc_1(long n, float amp, float freq)
    {
        for (long i = 0; i < n; ++i)
        {
            _bus[AudioBusIdx_OSC_1][i] =
                amp * float(std::sin(2 * std::numbers::pi * freq * double(_osc_1_pos++) / FS));
        }
    }

    // The sines of the next n samples, then the renormalisation the sub does after a block.
    std::vector<float> next_sines(long n)
    {
        std::vector<float> y(n);
        for (long i = 0; i < n; ++i)
        {
            y[i] = _ref.get_sin();
            _ref.rotate();
        }
        _ref.normalize();
        return y;
    }

    static float shaped(float y, float drive, float gain)
    {
        return (Shaper::process_sample((y + 0.707f) * drive) - 0.5f) * gain;
    }
    static float gain_for(float drive) { return (drive <= 1.f) ? 1.f - drive / 2 : 0.5f; }

    AudioBusStore       _store = create_audio_bus_store();
    AudioBus&           _bus   = _store[0];
    OscSub              _sub;
    dsp::OscSinCosEuler _ref;
    long                _osc_1_pos = 0;
};

TEST_F(OscSubFixture, BrightnessZeroIsTheShapedSineWhateverOscillatorOneDoes)
{
    struct Osc1
    {
        const char* name;
        bool        sounding;
        float       amp;
    };
    for (const Osc1& o :
         {Osc1{"Silent", false, 0.f}, Osc1{"Quiet", true, 0.01f}, Osc1{"Loud", true, 3.f}})
    {
        SetUp();
        for (long n : {64L, 37L, 128L, 1L, 64L})
        {
            fill_osc_1(n, o.amp, 3000.f);
            _sub.generate_sound(n, o.sounding);
            const std::vector<float> y = next_sines(n);
            for (long i = 0; i < n; ++i)
            {
                ASSERT_EQ(shaped(y[i], 1.f, 0.5f), _bus[AudioBusIdx_SUB][i])
                    << o.name << " n " << n << " sample " << i;
            }
        }
    }
}

// A silent oscillator 1 stands for a level of 0.25: drive 0.75 + 0.25 x 2^(6 brightness).
TEST_F(OscSubFixture, SilentOscillatorOneDrivesAsLevelAQuarter)
{
    for (float bright : {0.f, 0.3f, 1.f})
    {
        SetUp();
        _sub.set_brightness(bright);
        _sub.kill_ramps();
        const float drive = 0.75f + 0.25f * fast_exp2(6.f * bright);
        for (int blk = 0; blk < 3; ++blk)
        {
            _sub.generate_sound(64, false);
            const std::vector<float> y = next_sines(64);
            for (long i = 0; i < 64; ++i)
            {
                ASSERT_EQ(shaped(y[i], drive, gain_for(drive)), _bus[AudioBusIdx_SUB][i])
                    << bright << " sample " << i;
            }
        }
    }
}

// The drive follows the level of oscillator 1 as the analysis filter passes it: a loud tone
// above the analysis corner drives harder than a quiet one, one far below hardly at all.
TEST_F(OscSubFixture, DriveFollowsTheAnalysedLevelOfOscillatorOne)
{
    struct Row
    {
        const char* name;
        float       amp;
        float       freq;
    };
    const float bright = 0.5f;
    for (const Row& r : {Row{"LoudAbove", 0.9f, 4000.f}, Row{"QuietAbove", 0.1f, 4000.f},
                         Row{"LoudBelow", 0.9f, 30.f}})
    {
        SetUp();
        _sub.set_brightness(bright);
        _sub.set_filter_freq(1000.f);
        _sub.kill_ramps();
        dsp::Filter2p flt;  // the sub's own analysis: high-pass, shape 0.75
        flt._type        = dsp::Filter2p::Type_HIGH_PASS;
        flt._val_1       = 0.75f;
        flt._f0          = 1000.f;
        flt._sample_freq = FS;
        flt.update_eq();
        dsp::RmsDetector rms;
        rms.set_sample_freq(FS);
        rms.set_analysis_time(0.03f);
        float prev_drive = 0.75f + 0.25f * fast_exp2(6.f * bright);
        float level      = 0.f;
        for (int blk = 0; blk < 200; ++blk)
        {
            fill_osc_1(64, r.amp, r.freq);
            float ana[64];
            flt.process_block_nd(ana, _bus[AudioBusIdx_OSC_1].data(), 64);
            level             = rms.analyse_block(ana, 64);
            const float drive = 1.f - level + level * fast_exp2(6.f * bright);
            _sub.generate_sound(64, true);
            const std::vector<float> y = next_sines(64);
            for (long i = 0; i < 64; ++i)
            {
                const float d = prev_drive + float(i) * (drive - prev_drive) / 64;
                const float g =
                    gain_for(prev_drive) + float(i) * (gain_for(drive) - gain_for(prev_drive)) / 64;
                ASSERT_NEAR(shaped(y[i], d, g), _bus[AudioBusIdx_SUB][i], 1e-5f)
                    << r.name << " block " << blk << " sample " << i;
            }
            prev_drive = drive;
        }
        const float expected_level = (r.freq > 1000.f) ? r.amp / std::numbers::sqrt2_v<float> : 0.f;
        EXPECT_NEAR(expected_level, level, 0.05f * r.amp + 0.01f) << r.name;
    }
}

TEST_F(OscSubFixture, BrightnessChangeRampsOverOneBlock)
{
    _sub.generate_sound(64, false);
    next_sines(64);
    _sub.set_brightness(1.f);
    _sub.generate_sound(50, false);
    const std::vector<float> y  = next_sines(50);
    const float              d1 = 0.75f + 0.25f * 64.f;
    for (long i = 0; i < 50; ++i)
    {
        const float d = 1.f + float(i) * (d1 - 1.f) / 50;
        ASSERT_NEAR(shaped(y[i], d, 0.5f), _bus[AudioBusIdx_SUB][i], 1e-6f) << i;
    }
}

TEST_F(OscSubFixture, PhasorKeepsUnitAmplitudeOverALongRun)
{
    // At 110 Hz an unnormalised rotation grows by about 6 % over this run.
    float lo = 1.f;
    float hi = -1.f;
    for (int blk = 0; blk < 40000; ++blk)  // about a minute at 44.1 kHz
    {
        _sub.generate_sound(64, false);
        if (blk >= 39000)
        {
            for (long i = 0; i < 64; ++i)
            {
                lo = std::fmin(lo, _bus[AudioBusIdx_SUB][i]);
                hi = std::fmax(hi, _bus[AudioBusIdx_SUB][i]);
            }
        }
    }
    // Peaks of (T(y + 0.707) - 0.5) x 0.5 for y = +-1.
    EXPECT_NEAR(shaped(1.f, 1.f, 0.5f), hi, 2e-3f);
    EXPECT_NEAR(shaped(-1.f, 1.f, 0.5f), lo, 2e-3f);
}

TEST_F(OscSubFixture, MixIntoOscillatorOneRampsTheAmpAndSkipsSilence)
{
    _sub.generate_sound(64, false);
    for (long i = 0; i < 64; ++i) { _bus[AudioBusIdx_OSC_1][i] = 0.25f; }
    _sub.set_amp(0.5f);
    _sub.mix_sub_into_osc_1(64);  // from the previous amp, 1
    for (long i = 0; i < 64; ++i)
    {
        const float g = 1.f + float(i) * (0.5f - 1.f) / 64;
        ASSERT_NEAR(0.25f + _bus[AudioBusIdx_SUB][i] * g, _bus[AudioBusIdx_OSC_1][i], 1e-6f) << i;
    }
    _sub.set_amp(0.f);
    _sub.mix_sub_into_osc_1(64);  // ramps down to 0
    for (long i = 0; i < 64; ++i) { _bus[AudioBusIdx_OSC_1][i] = 0.25f; }
    _sub.generate_sound(64, false);
    _sub.mix_sub_into_osc_1(64);  // amp and previous amp both 0: nothing added
    for (long i = 0; i < 64; ++i) { ASSERT_EQ(0.25f, _bus[AudioBusIdx_OSC_1][i]) << i; }
}

// The shaper's loop takes the mix exactly while the amp holds and a bus is there: after every
// writer of the amp, the previous amp and the bus, the answer is the one those values give.
TEST(OscSubMixInShaper, FollowsTheAmpThePreviousAmpAndTheBus)
{
    AudioBusStore store(1);
    OscSub        sub;
    enum Op
    {
        SET_AMP,
        MIX,
        SET_BUS
    };
    struct Step
    {
        const char* name;
        Op          op;
        float       amp;
        bool        in_shaper;
    };
    const Step step_arr[] = {
        {"no bus yet", SET_AMP, 1.f, false},
        {"on a bus, amp held at 1", SET_BUS, 0.f, true},
        {"amp moves", SET_AMP, 0.5f, false},
        {"the mix ramps to it", MIX, 0.f, true},
        {"same amp told again", SET_AMP, 0.5f, true},
        {"amp moves to silence", SET_AMP, 0.f, false},
        {"the mix ramps to silence", MIX, 0.f, false},
        {"silence held", MIX, 0.f, false},
        {"amp back", SET_AMP, 0.25f, false},
        {"the mix ramps up", MIX, 0.f, true},
        {"a bus again", SET_BUS, 0.f, true},
    };
    for (const Step& step : step_arr)
    {
        switch (step.op)
        {
        case SET_AMP: sub.set_amp(step.amp); break;
        case MIX: sub.mix_sub_into_osc_1(8); break;
        case SET_BUS: sub.set_buffers(store[0]); break;
        }
        EXPECT_EQ(step.in_shaper, sub.mixes_in_shaper()) << step.name;
    }
}

TEST_F(OscSubFixture, RenderingTakesNoMemory)
{
    _sub.set_brightness(0.7f);
    fill_osc_1(64, 0.5f, 2000.f);
    tvx::test::AllocGuard guard;
    _sub.set_osc_freq(220.f);
    _sub.generate_sound(64, true);
    _sub.mix_sub_into_osc_1(64);
    _sub.kill_ramps();
    _sub.clear_buffers();
    EXPECT_EQ(0u, guard.get_count());
}

// The fast loop and the plain one give the same samples, block after block, while brightness,
// pitch, analysis band and oscillator 1 change.
TEST(OscSubFastLoops, MatchThePlainLoopSampleForSample)
{
    CpuOpt::setup();
    AudioBusStore store_arr[2] = {create_audio_bus_store(), create_audio_bus_store()};
    OscSub        sub_arr[2];
    for (int k = 0; k < 2; ++k)
    {
        sub_arr[k].set_buffers(store_arr[k][0]);
        sub_arr[k].set_sample_freq(FS);
        sub_arr[k].clear_buffers();
    }
    long pos = 0;
    for (int blk = 0; blk < 200; ++blk)
    {
        const long  n      = 1 + (blk * 37) % 64;
        const bool  osc_on = blk % 7 != 3;
        const float bright = float(blk % 5) * 0.25f;
        const float freq   = 40.f + float(blk % 11) * 13.f;
        const float band   = 200.f + float(blk % 3) * 500.f;
        for (int k = 0; k < 2; ++k)
        {
            FastLoops::Scope scope(k == 1);
            OscSub&          sub = sub_arr[k];
            for (long i = 0; i < n; ++i)
            {
                store_arr[k][0][AudioBusIdx_OSC_1][i] =
                    0.6f * float(std::sin(0.05 * double(pos + i)));
            }
            sub.set_brightness(bright);
            sub.set_osc_freq(freq);
            sub.set_filter_freq(band);
            sub.generate_sound(n, osc_on);
            sub.mix_sub_into_osc_1(n);
        }
        pos += n;
        for (int idx : {int(AudioBusIdx_SUB), int(AudioBusIdx_OSC_1)})
        {
            for (long i = 0; i < n; ++i)
            {
                ASSERT_EQ(store_arr[0][0][idx][i], store_arr[1][0][idx][i])
                    << "block " << blk << ", sample " << i << ", buffer " << idx;
            }
        }
    }
}

// An owner that rotates the sines and measures oscillator 1 itself: the shaper over the sines it
// hands in, with the level it measured, gives the plain loop's samples for every block length
// (the groups of eight, four and the single samples after them) and writes nothing past the block.
TEST(OscSubFastLoops, ShapeMeasuredMatchesThePlainLoop)
{
    CpuOpt::setup();
    AudioBusStore store_arr[2] = {create_audio_bus_store(), create_audio_bus_store()};
    OscSub        plain;
    OscSub        owned;
    for (OscSub* sub : {&plain, &owned})
    {
        sub->set_buffers(store_arr[sub == &owned ? 1 : 0][0]);
        sub->set_sample_freq(FS);
        sub->set_osc_freq(87.f);
        sub->set_filter_freq(500.f);
        sub->clear_buffers();
    }
    float* const      plain_sub = store_arr[0][0][AudioBusIdx_SUB].data();
    float* const      owned_sub = store_arr[1][0][AudioBusIdx_SUB].data();
    const long        len_arr[] = {1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 31, 32, 33, 63, 64};
    const float       sentinel  = -12345.f;
    alignas(32) float sin_arr[AudioBusBuf::size()];
    long              pos = 0;
    for (int blk = 0; blk < 96; ++blk)
    {
        const long  n      = len_arr[blk % std::size(len_arr)];
        const float bright = (blk % 5 == 2) ? 0.0005f : float(blk % 4) * 0.3f;
        for (long i = 0; i < n; ++i)
        {
            store_arr[0][0][AudioBusIdx_OSC_1][i] = 0.7f * float(std::sin(0.09 * double(pos + i)));
        }
        pos += n;
        {
            FastLoops::Scope scope(false);
            plain.set_brightness(bright);
            plain.generate_sound(n, true);
        }
        const float level = float(std::sqrt(plain.use_level_det()._mem_y));

        dsp::OscSinCosEuler& ph = owned.use_phasor();
        for (long i = 0; i < n; ++i)
        {
            sin_arr[i] = ph.get_sin();
            ph.rotate();
        }
        std::fill(owned_sub, owned_sub + AudioBusBuf::size(), sentinel);
        owned.set_brightness(bright);
        owned.shape_measured(sin_arr, n, level);

        for (long i = 0; i < n; ++i)
        {
            ASSERT_EQ(plain_sub[i], owned_sub[i])
                << "block " << blk << ", length " << n << ", sample " << i;
        }
        for (long i = n; i < AudioBusBuf::size(); ++i)
        {
            ASSERT_EQ(sentinel, owned_sub[i])
                << "block " << blk << ", length " << n << ", past " << i;
        }
    }
}

// The shaper with the mix into oscillator 1 in its loop gives what the shaper then the mix
// give, sub and oscillator 1 alike, for every block length, with the amp held, ramping, silent
// and back, and writes nothing past the block.
TEST(OscSubFastLoops, ShapeAndMixMatchesTheShapeThenTheMix)
{
    CpuOpt::setup();
    AudioBusStore store_arr[2] = {create_audio_bus_store(), create_audio_bus_store()};
    OscSub        apart;
    OscSub        joint;
    for (OscSub* sub : {&apart, &joint})
    {
        sub->set_buffers(store_arr[sub == &joint ? 1 : 0][0]);
        sub->set_sample_freq(FS);
        sub->set_osc_freq(87.f);
        sub->set_brightness(0.6f);
        sub->clear_buffers();
    }
    const long        len_arr[] = {1, 3, 4, 7, 8, 9, 16, 17, 31, 32, 33, 64};
    const float       amp_arr[] = {1.f, 1.f, 0.5f, 0.5f, 0.5f, 0.f, 0.f, 0.3f, 0.3f};
    const float       sentinel  = -12345.f;
    alignas(32) float sin_arr[AudioBusBuf::size()];
    float             phase = 0.f;
    for (int blk = 0; blk < 72; ++blk)
    {
        const long  n     = len_arr[blk % std::size(len_arr)];
        const float level = 0.1f * float(blk % 7);
        for (long i = 0; i < n; ++i)
        {
            sin_arr[i] = std::sin(phase);
            phase += 0.05f;
        }
        for (AudioBusStore& store : store_arr)
        {
            float* const osc_1 = store[0][AudioBusIdx_OSC_1].data();
            std::fill(osc_1, osc_1 + AudioBusBuf::size(), sentinel);
            for (long i = 0; i < n; ++i) { osc_1[i] = 0.25f * float(i % 5) - 0.5f; }
        }
        const float amp = amp_arr[blk % std::size(amp_arr)];
        apart.set_amp(amp);
        joint.set_amp(amp);
        apart.shape_measured(sin_arr, n, level);
        apart.mix_sub_into_osc_1(n);
        joint.shape_measured_and_mix(sin_arr, n, level);

        for (int idx : {int(AudioBusIdx_OSC_1), int(AudioBusIdx_SUB)})
        {
            for (long i = 0; i < n; ++i)
            {
                ASSERT_EQ(store_arr[0][0][idx][i], store_arr[1][0][idx][i])
                    << "block " << blk << ", length " << n << ", sample " << i << ", buffer "
                    << idx;
            }
        }
        for (long i = n; i < AudioBusBuf::size(); ++i)
        {
            ASSERT_EQ(sentinel, store_arr[1][0][AudioBusIdx_OSC_1][i])
                << "block " << blk << ", length " << n << ", past " << i;
        }
    }
}

// Several subs shaped and mixed in one call give what each one's own call gives, sub and
// oscillator 1 alike, block after block (the ramps' ends carry over), with each sub's amp held,
// ramping or silent on its own and each with its own sines and ramps.
TEST(OscSubFastLoops, ShapeAndMixOfSeveralMatchesEachOnItsOwn)
{
    CpuOpt::setup();
    constexpr int NBR_SUBS     = 3;  // each on a bus of its own
    AudioBusStore store_arr[2] = {AudioBusStore(NBR_SUBS), AudioBusStore(NBR_SUBS)};
    OscSub        sub_arr[2][NBR_SUBS];
    for (int m = 0; m < 2; ++m)
    {
        for (int j = 0; j < NBR_SUBS; ++j)
        {
            OscSub& sub = sub_arr[m][j];
            sub.set_buffers(store_arr[m][j]);
            sub.set_sample_freq(FS);
            sub.set_osc_freq(87.f + 31.f * float(j));
            sub.set_brightness(0.2f * float(j + 1));
            sub.clear_buffers();
        }
    }
    const long        len_arr[] = {1, 7, 8, 9, 16, 31, 32, 33, 64};
    const float       amp_arr[] = {1.f, 1.f, 0.5f, 0.5f, 0.f, 0.f, 0.3f, 0.3f, 0.3f, 1e-7f};
    const float       sentinel  = -12345.f;
    alignas(32) float sin_arr[NBR_SUBS][AudioBusBuf::size()];
    for (int blk = 0; blk < 80; ++blk)
    {
        const long    n = len_arr[blk % std::size(len_arr)];
        OscSub::Ramps ramp_arr[NBR_SUBS];
        const float*  sin_ptr[NBR_SUBS];
        OscSub*       joint[NBR_SUBS];
        for (int j = 0; j < NBR_SUBS; ++j)
        {
            for (long i = 0; i < n; ++i)
            {
                sin_arr[j][i] = std::sin(0.05f * float(blk * 64 + i) * float(j + 1));
            }
            sin_ptr[j]        = sin_arr[j];
            joint[j]          = &sub_arr[1][j];
            const float drive = 0.6f + 0.1f * float((blk + j) % 7);
            ramp_arr[j]       = {drive, 1.f - drive / 2, 0.01f * float(j), -0.002f * float(blk % 3)};
            for (int m = 0; m < 2; ++m)
            {
                float* const osc_1 = store_arr[m][j][AudioBusIdx_OSC_1].data();
                std::fill(osc_1, osc_1 + AudioBusBuf::size(), sentinel);
                for (long i = 0; i < n; ++i) { osc_1[i] = 0.25f * float((i + j) % 5) - 0.5f; }
                sub_arr[m][j].set_amp(amp_arr[(blk + 3 * j) % std::size(amp_arr)]);
            }
        }
        for (int j = 0; j < NBR_SUBS; ++j)
        {
            sub_arr[0][j].shape_ramped_and_mix(sin_arr[j], n, ramp_arr[j]);
        }
        OscSub::shape_ramped_and_mix_n(joint, sin_ptr, NBR_SUBS, n, ramp_arr);

        for (int j = 0; j < NBR_SUBS; ++j)
        {
            for (int idx : {int(AudioBusIdx_OSC_1), int(AudioBusIdx_SUB)})
            {
                for (long i = 0; i < n; ++i)
                {
                    ASSERT_EQ(store_arr[0][j][idx][i], store_arr[1][j][idx][i])
                        << "block " << blk << ", sub " << j << ", length " << n << ", sample "
                        << i << ", buffer " << idx;
                }
            }
            for (long i = n; i < AudioBusBuf::size(); ++i)
            {
                ASSERT_EQ(sentinel, store_arr[1][j][AudioBusIdx_OSC_1][i])
                    << "block " << blk << ", sub " << j << ", past " << i;
            }
        }
    }
}

// The drive scale is kept while the brightness repeats: a sub told the same brightness block
// after block renders as one whose scale is worked out afresh every block (it is told another
// value first), through changes, returns to an earlier value, zero, restarts and either loop.
TEST(OscSubFastLoops, RepeatedBrightnessRendersAsARecomputedOne)
{
    CpuOpt::setup();
    struct Case
    {
        const char*        name;
        std::vector<float> bright_arr;  // one per block, cycled
        int                kill_every;  // kill_ramps() every n blocks, 0 never
    };
    const Case case_arr[] = {
        {"held", {0.7f}, 0},
        {"steps", {0.7f, 0.7f, 0.2f, 0.2f, 0.2f, 0.7f}, 0},
        {"to zero and back", {0.5f, 0.f, 0.f, 0.0005f, 0.5f}, 0},
        {"every block", {0.1f, 0.3f, 0.9f, 1.f}, 0},
        {"restarts", {0.4f, 0.4f, 0.8f}, 5},
    };
    for (const Case& c : case_arr)
    {
        for (bool fast : {false, true})
        {
            FastLoops::Scope scope(fast);
            AudioBusStore    store_arr[2] = {create_audio_bus_store(), create_audio_bus_store()};
            OscSub           sub_arr[2];
            for (int k = 0; k < 2; ++k)
            {
                sub_arr[k].set_buffers(store_arr[k][0]);
                sub_arr[k].set_sample_freq(FS);
                sub_arr[k].set_osc_freq(97.f);
                sub_arr[k].clear_buffers();
            }
            long pos = 0;
            for (int blk = 0; blk < 60; ++blk)
            {
                const long  n      = (blk % 3 == 0) ? 17 : 32;
                const float bright = c.bright_arr[size_t(blk) % c.bright_arr.size()];
                for (int k = 0; k < 2; ++k)
                {
                    OscSub& sub = sub_arr[k];
                    for (long i = 0; i < n; ++i)
                    {
                        store_arr[k][0][AudioBusIdx_OSC_1][i] =
                            0.6f * float(std::sin(0.05 * double(pos + i)));
                    }
                    if (k == 1) { sub.set_brightness(bright + 1.f); }
                    sub.set_brightness(bright);
                    if (c.kill_every > 0 && blk % c.kill_every == c.kill_every - 1)
                    {
                        sub.kill_ramps();
                    }
                    sub.generate_sound(n, blk % 7 != 4);
                }
                pos += n;
                for (long i = 0; i < n; ++i)
                {
                    ASSERT_EQ(store_arr[0][0][AudioBusIdx_SUB][i],
                              store_arr[1][0][AudioBusIdx_SUB][i])
                        << c.name << (fast ? ", fast" : ", plain") << ", block " << blk
                        << ", sample " << i;
                }
            }
        }
    }
}

// Subs on several threads told brightness values that some of them share, some a bit apart and
// some not, as voices of one synth and of others at once: each renders with 2^(6 brightness) as
// its drive scale, whatever the others were told just before.
TEST(OscSubConcurrency, BrightnessFromManyThreadsGivesEachSubItsOwnScale)
{
    CpuOpt::setup();
    constexpr int    nbr_thread = 4;
    std::atomic<int> waiting{nbr_thread};
    std::atomic<int> wrong{0};
    auto             run = [&](int t)
    {
        AudioBusStore store = create_audio_bus_store();
        OscSub        sub;
        sub.set_buffers(store[0]);
        sub.set_sample_freq(FS);
        sub.set_osc_freq(70.f + float(t));
        sub.clear_buffers();
        waiting.fetch_sub(1);
        while (waiting.load() > 0) {}
        for (int k = 0; k < 3000; ++k)
        {
            // Shared by all, its neighbour one ulp above (shared too), or this thread's own.
            const float shared        = 0.1f + float(k % 7) * 0.125f;
            const float own           = 0.01f * float(t + 1) + 0.0001f * float(k % 50);
            const float bright_arr[3] = {shared, std::nextafter(shared, 2.f), own};
            const float bright        = bright_arr[(k + t) % 3];
            sub.set_brightness(bright);
            sub.kill_ramps();  // drive 0.75 + 0.25 x scale from the first sample on
            const float sin      = sub.use_phasor().get_sin();
            const float drive    = 0.75f + 0.25f * fast_exp2(6.f * bright);
            const float gain     = (drive <= 1.f) ? 1.f - drive / 2 : 0.5f;
            const float expected = (Shaper::process_sample((sin + 0.707f) * drive) - 0.5f) * gain;
            sub.generate_sound(1, false);
            if (store[0][AudioBusIdx_SUB][0] != expected) { wrong.fetch_add(1); }
        }
    };
    std::vector<std::thread> thread_arr;
    for (int t = 0; t < nbr_thread; ++t) { thread_arr.emplace_back(run, t); }
    for (std::thread& th : thread_arr) { th.join(); }
    EXPECT_EQ(0, wrong.load());
}

TEST(OscSubConcurrency, TwoSubsBuiltAtOnceShareOneTable)
{
    std::atomic<int> waiting{2};
    auto             build = [&]()
    {
        waiting.fetch_sub(1);
        while (waiting.load() > 0) {}
        OscSub sub;
        (void)sub;
    };
    std::thread t0(build);
    std::thread t1(build);
    t0.join();
    t1.join();
    EXPECT_TRUE(Shaper::_coef_init_flag);
    for (int k = -4; k <= 4; ++k)
    {
        EXPECT_NEAR(std::tanh(double(k)), Shaper::process_sample(float(k)), 1e-5) << k;
    }
}

}  // namespace
}  // namespace osc_sub_test
