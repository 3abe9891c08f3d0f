// The mix stage and the effect section together: their host indices after the synth core's, the
// levels the defaults give from the source buses to the output, and the block path's real-time
// behaviour while another thread writes parameters.

#include "engine/fx/Effect.h"
#include "engine/fx/MixStage.h"

#include "engine/fx/ParamBandDryWet.h"
#include "engine/fx/ParamLimiterAmount.h"
#include "engine/fx/ParamMatrixMixGain.h"
#include "engine/voice/param/ParamTempo.h"
#include "engine/voice/SynthCore.h"
#include "mppi/units/FreqUnit.h"
#include "zd_lib/param/ParamFxGlobal.h"
#include "zd_lib/param/ParamVoiceDist.h"
#include "zd_lib/param/ParamVoiceDlyTime.h"
#include "zd_lib/param/ParamVoiceFilt.h"
#include "zd_lib/param/ParamVoiceOut.h"

#include "ChainRig.h"
#include "SampleDouble.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace effect_chain_test
{
namespace
{

using tvx::test::ChainRig;

constexpr long BLK = ChainRig::BLK;

// The DSP object's registration order: tempo, synth core, mix stage, effect section.
class EffectRegistration : public ::testing::Test
{
protected:
    // The order of the init calls fixes the host indices the tests expect. Return codes are stored
    // and checked in a test, because the fatal ASSERT macros cannot be used in a constructor.
    EffectRegistration()
    {
        CpuOpt::setup();
        _mod_chn.set_source(&_mod_src);
        auto* tempo = new ParamTempo;
        tempo->init(120.0, 0, _dsp.get_time_unit());
        _dsp.register_param(basic::SharedPtr<mppi::NormalizedParamInterface>(tempo));
        _core.init(_mod_chn, _hp);
        _core_next_id = _dsp.get_next_param_id();
        _mix_ret      = _mix.init(_mod_chn);
        _fx_ret       = _fx.init(_mod_chn, _hp);
    }

    tvx::test::ZdmDspDouble _dsp;
    mppi::HPDspMgr          _hp;
    mppi::FreqUnit          _freq;
    mppi::ModChannel        _mod_chn;
    mppi::ModSrc            _mod_src;
    // Declared before the three stages below, which are constructed on its first bus.
    AudioBusStore           _store = create_audio_bus_store();
    SynthCore               _core{_dsp, _freq, _store[0]};
    MixStage                _mix{_dsp, _store[0]};
    Effect                  _fx{_dsp, _store[0]};
    int                     _core_next_id = -1;
    int                     _mix_ret      = -1;
    int                     _fx_ret       = -1;
};

// "Mix Bus1-B2", "B3 Flt Frq": built by appending, which g++ 12 does not misread as an overlap.
std::string join(const char* a, const std::string& b, const char* c = "")
{
    std::string s(a);
    s.append(b).append(c);
    return s;
}

struct IdRow
{
    int                   id;
    std::string           name;
    const std::type_info* type;
    // True for a parameter that occupies 14 consecutive indices, its own first and 13 more after
    // it; false for one that takes a single index.
    bool                  block;
    double                def;
};

TEST_F(EffectRegistration, IdsFollowTheSynthCoreUpTo1216)
{
    // Fatal, since the ids below are literal numbers that assume the mix stage starts at 406.
    ASSERT_EQ(_core_next_id, 406);
    EXPECT_EQ(_mix_ret, 0);
    EXPECT_EQ(_fx_ret, 0);
    // 406 + 16 * 14 gains = 630; the global parameters take 5 + 14 + 3 = 22 more, up to 652; four
    // bands of 141 end at 1216.
    EXPECT_EQ(_dsp.get_next_param_id(), 1216);

    std::vector<IdRow> rows;
    const char*        src[4] = {"Bus1", "Bus2", "Sub", "RM"};
    // j / 4 is the source and j % 4 the band: j = 6 is "Mix Bus2-B3" at 406 + 84 = 490. The
    // multiples of 5 are the diagonal, where source and band numbers match, and have a default
    // above zero.
    for (int j = 0; j < 16; ++j)
    {
        const std::string name =
            std::string("Mix ") + src[j / 4] + "-B" + std::to_string(j % 4 + 1);
        rows.push_back({406 + 14 * j, name, &typeid(ParamMatrixMixGain), true,
                        (j % 5 == 0) ? 0.70538862 : 0.0});
    }
    rows.insert(rows.end(), {{630, "Master Vol", &typeid(zd_lib::ParamMasterVol), false, 0.5},
                             {631, "Limiter Amount", &typeid(ParamLimiterAmount), false, 0},
                             {632, "Dly Lnk", &typeid(zd_lib::ParamDlyTimeLinkFlag), false, 0},
                             {633, "Frq Lnk", &typeid(zd_lib::ParamCutoffLinkFlag), false, 0},
                             {634, "Frq Lnk Mode", &typeid(zd_lib::ParamCutoffLinkMode), false, 0},
                             {635, "Frq Lnk Rat", &typeid(zd_lib::ParamCutoffLinkVal), true, 0},
                             {649, "Band 12-34", &typeid(zd_lib::ParamSerialFlagGlobal), false, 0},
                             {650, "Band 1-2", &typeid(zd_lib::ParamSerialFlag12), false, 0},
                             {651, "Band 3-4", &typeid(zd_lib::ParamSerialFlag34), false, 0}});
    const double pan[4] = {-0.4, 0.4, 0, 0};
    for (int b = 0; b < 4; ++b)
    {
        // A band spans 141 indices: ten blocks of 14 and the single filter type at offset 14,
        // which is why the offsets after it are one more than a multiple of 14.
        const int         c = 652 + 141 * b;
        const std::string p = join("B", std::to_string(b + 1));
        rows.insert(
            rows.end(),
            {{c, join("", p, " Dly"), &typeid(zd_lib::ParamVoiceDlyTime), true, 0},
             {c + 14, join("", p, " Flt Type"), &typeid(zd_lib::ParamVoiceFiltType), false, 4},
             {c + 15, join("", p, " Flt Frq"), &typeid(zd_lib::ParamVoiceFiltCutoff), true, 20480},
             {c + 29, join("", p, " Flt Fat"), &typeid(zd_lib::ParamVoiceFiltFatness), true, 0.5},
             {c + 43, join("", p, " Flt Res"), &typeid(zd_lib::ParamVoiceFiltReso), true, 0.25},
             {c + 57, join("", p, " Dist Type"), &typeid(zd_lib::ParamVoiceDistType), true, 0},
             {c + 71, join("", p, " Dist Lvl"), &typeid(zd_lib::ParamVoiceDistLvl), true, 0},
             {c + 85, join("", p, " Dist Fat"), &typeid(zd_lib::ParamVoiceDistDensity), true, 0},
             {c + 99, join("", p, " Dry/Wet"), &typeid(ParamBandDryWet), true, 1},
             {c + 113, join("", p, " Gain"), &typeid(zd_lib::ParamVoiceGain), true, 1},
             {c + 127, join("", p, " Pan"), &typeid(zd_lib::ParamVoicePan), true, pan[b]}});
    }
    // Each row must start where the one before it ended, so a gap or an overlap in the numbering
    // shows up at the first row it affects.
    int next = 406;
    for (const IdRow& r : rows)
    {
        ASSERT_EQ(r.id, next) << r.name;
        mppi::NormalizedParamInterface& p = _dsp.get_param_ref(r.id);
        EXPECT_EQ(_dsp.name_of(r.id), r.name) << r.id;
        // Compares the dynamic type behind the interface reference, so a derived class of the
        // expected type would not match.
        EXPECT_EQ(typeid(p), *r.type) << r.id;
        EXPECT_NEAR(p.get_val_nat(), r.def, 1e-6) << r.id;
        EXPECT_EQ(_dsp.get_zdm_param(&p) != nullptr, r.block) << r.id;
        // Runs for blocks alone. The 13 indices after the first must not be reported as block
        // parameters themselves.
        for (int s = 1; r.block && s < 14; ++s)
        {
            EXPECT_EQ(_dsp.get_zdm_param(&_dsp.get_param_ref(r.id + s)), nullptr) << r.id + s;
        }
        next = r.id + (r.block ? 14 : 1);
    }
    EXPECT_EQ(next, 1216);

    // This list is counted apart from the host indices. The synth core was set up first, which
    // puts the effect's entry at 1; with the effect alone, as in ChainRig, it is at 0.
    ASSERT_EQ(_hp.get_nbr_param(), 2) << "polyphony, then the second master volume";
    // Compares addresses: the listed parameter has to be the very object the effect uses, not an
    // equal one.
    EXPECT_EQ(&_hp.use_param_ref(1), _fx.use_master_vol_2());
    EXPECT_EQ(typeid(_hp.use_param_ref(1)), typeid(zd_lib::ParamMasterVol));
    EXPECT_EQ(_hp.use_param_ref(1).get_val_nat(), 0.5);
}

// One sub-block in the DSP object's order: mix preparation, the synth core told whether the
// subs are needed, the synth core, the mix, the effect.
TEST_F(EffectRegistration, SynthNotesReachTheOutputThroughMixAndEffect)
{
    tvx::test::SampleDouble spl(4000, ChainRig::FS, tvx::test::sample_sine(100, 8000));
    _core.set_default_state();
    _mix.set_default_state();
    _fx.set_default_state();
    _core.set_sample_freq(ChainRig::FS);
    _mix.set_sample_freq(ChainRig::FS);
    _fx.set_sample_freq(ChainRig::FS);
    _fx.clear_buffers();
    _core.set_sample_data(0, spl);
    _core.set_sample_data(1, spl);
    _dsp.get_param_ref(319).set_val_nat(0.5);  // noise
    _dsp.get_param_ref(277).set_val_nat(0.5);  // sub
    AudioBus&  bus = _store[0];
    // Runs nbr_blk sub-blocks and returns the RMS of the left output over them; run(100) averages
    // 6400 samples. State carries over from one call to the next.
    const auto run = [&](int nbr_blk)
    {
        double sum = 0;
        for (int k = 0; k < nbr_blk; ++k)
        {
            _mix.process_block_pre(BLK);
            // Must come after the mix preparation, whose answer it passes on, and before the
            // core's tick.
            _core.set_sub_usage_from_mixer(_mix.is_using_sub());
            _core.tick(BLK);
            _core.process_block(BLK);
            _mix.process_block(BLK);
            _fx.process_block_stereo(BLK);
            for (long i = 0; i < BLK; ++i)
            {
                const float l = bus[AudioBusIdx_FINAL_L][size_t(i)];
                EXPECT_TRUE(std::isfinite(l));
                sum += double(l) * l;
            }
        }
        return std::sqrt(sum / double(nbr_blk * BLK));
    };
    _core.tick(BLK);  // the polyphony arrives with the first tick
    _core.send_midi_note_on(0, 60, 60.f, 0.f, 1.f, false);
    EXPECT_GT(run(100), 1e-3);
    // Closes the whole matrix while the note is still held, so the silence expected below has to
    // come from the mix and not from the voice ending.
    for (int j = 0; j < 16; ++j)
    {
        _dsp.get_param_ref(406 + 14 * j).set_val_nat(0);
        // With the inertia left in place the gains could still be gliding towards zero during the
        // measurement.
        _mix.use_gain_param(j / 4, j % 4).set_inertia_time(0.f);
    }
    // 12800 samples, about 0.29 s at 44.1 kHz; the returned level is ignored because it still
    // contains the tail.
    run(200);  // the bands' delay memories and filters empty out
    EXPECT_FALSE(_mix.is_using_sub());
    EXPECT_LT(run(10), 1e-6);
}

// Four tones on the four source buses, one per band by the default matrix; band 0 sits left
// (pan -0.4), band 1 right, bands 2 and 3 centre; the master volume is 0.25.
class EffectChain : public ::testing::TestWithParam<bool>
{
};

TEST_P(EffectChain, SourceTonesReachTheOutputAtTheDefaultLevels)
{
    const bool         stereo  = GetParam();
    // The window is 0.1 s, so these make 20, 50, 110 and 230 periods. Sines with whole periods in
    // the window do not leak into each other's measurement, which lets one output buffer yield
    // four separate levels.
    const double       freq[4] = {200, 500, 1100, 2300};  // whole periods in 4410 samples
    const double       amp[4]  = {0.8, 0.6, 0.4, 0.5};
    ChainRig           rig;
    std::vector<float> l;
    std::vector<float> r;
    // Counts samples across sub-blocks to keep the phase continuous; restarting at 0 would put a
    // step into the tones at each boundary.
    long               pos = 0;
    for (int k = 0; k < 160; ++k)
    {
        for (int s = 0; s < 4; ++s)
        {
            float* dst = rig.buf(AudioBusIdx_SUM_L + s);
            for (long i = 0; i < BLK; ++i)
            {
                dst[i] = float(amp[s] * std::sin(2 * std::numbers::pi * freq[s] * double(pos + i) /
                                                 ChainRig::FS));
            }
        }
        // Advanced after the four sources are written, since they share the same start position.
        pos += BLK;
        rig.run_chain(BLK, stereo);
        l.insert(l.end(), rig.buf(AudioBusIdx_FINAL_L), rig.buf(AudioBusIdx_FINAL_L) + BLK);
        r.insert(r.end(), rig.buf(AudioBusIdx_FINAL_R), rig.buf(AudioBusIdx_FINAL_R) + BLK);
    }
    // Of 160 * 64 = 10240 samples the last 4410 are kept, which drops the first 5830 with the
    // filters' onset.
    l.erase(l.begin(), l.end() - 4410);
    r.erase(r.begin(), r.end() - 4410);
    // The bands' own pass-band gain at their default filter, read from the centre band.
    const double band_gain = tvx::test::tone_amp(l, freq[2]) / (amp[2] * 0.25 * 0.25);
    // The levels below are scaled by this measured gain, so tone 2 agrees with itself there by
    // construction. These bounds are what ties the result to an absolute level.
    EXPECT_GT(band_gain, 0.8);
    EXPECT_LT(band_gain, 1.0);
    // Left is 1 - pan and right is 1 + pan: a pan of -0.4 gives 1.4 and 0.6.
    const double pan_l[4] = {1.4, 0.6, 1, 1};
    const double pan_r[4] = {0.6, 1.4, 1, 1};
    for (int s = 0; s < 4; ++s)
    {
        // Source amplitude, matrix gain, band gain and master volume. For tone 0 that is 0.05 *
        // band_gain, so stereo expects 0.07 left and 0.03 right, times band_gain; mono applies no
        // pan and expects 0.05.
        const double base = amp[s] * 0.25 * band_gain * 0.25;
        const double el   = stereo ? base * pan_l[s] : base;
        EXPECT_NEAR(tvx::test::tone_amp(l, freq[s]), el, 0.01 * el) << s;
        if (stereo)
        {
            // The tolerance is taken from the level before panning, so it is the same width for
            // the quiet side as for the loud one.
            EXPECT_NEAR(tvx::test::tone_amp(r, freq[s]), base * pan_r[s], 0.01 * base) << s;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, EffectChain, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Stereo" : "Mono"; });

// Parameter writes from another thread reach the audio thread only as flags: the block path
// allocates nothing and takes no lock while they come in.
TEST(EffectChainConcurrency, BlockPathAllocatesNothingWhileParametersChange)
{
    ChainRig          rig;
    std::atomic<bool> stop{false};
    std::atomic<int>  writes{0};
    std::thread       writer(
        [&]()
        {
            // Local to the writer; its low bits and remainders drive the switches below at
            // different rates, so their combinations keep changing.
            int i = 0;
            while (!stop.load())
            {
                ++i;
                // Steps through the first index of each of the 16 gain blocks, with values from 0
                // to 0.95.
                rig.param(14 * (i % 16)).set_val_nat(0.05 * (i % 20));
                rig.param(ChainRig::MASTER_VOL).set_val_nat(0.1 * (i % 9));
                // Changes every 8 rounds and goes across the limiter's switch-on point, so the
                // limiter starts and stops while blocks are running.
                rig.param(ChainRig::LIMITER).set_val_nat((i & 8) ? 0.5 : 0.0);
                rig.param(ChainRig::SERIAL_G + i % 3).set_val_nat((i >> 2) & 1);
                // Offset 99 is the band's Dry/Wet, here moved between fully wet and 0.3.
                rig.param(ChainRig::FIRST_BAND + 99 + ChainRig::BAND_PARAMS * (i % 4))
                    .set_val_nat((i & 16) ? 1.0 : 0.3);
                rig._mix.activate_rms_detection((i & 1) != 0);
                rig._fx.activate_signal_detection((i & 2) != 0);
                rig._fx.use_clip_detector().activate_detection((i & 4) != 0);
                (void)rig._fx.get_peak_out_val(i & 1);
                (void)rig._fx.get_rms_band_val_output(i % 4);
                (void)rig._mix.get_rms_val_input(i % 4);
                // Counts full rounds of the changes above, not single writes.
                writes.fetch_add(1);
            }
        });
    // From the thread's start to the join this function must not return early: destroying a
    // std::thread that is still joinable terminates the program.
    const std::vector<float> x      = tvx::test::make_sine(128, 0.5f, 300.f);
    size_t                   allocs = 0;
    // The second condition keeps the blocks going if the writer gets scheduled late; 3000 blocks
    // could otherwise pass with hardly a change arriving.
    for (int k = 0; k < 3000 || writes.load() < 100; ++k)
    {
        for (int s = 0; s < 4; ++s)
        {
            std::copy(x.begin(), x.end(), rig.buf(AudioBusIdx_SUM_L + s));
        }
        // Every third block is 13 samples long, and stereo and mono alternate, so within six
        // blocks both lengths meet both output modes.
        const long            len = (k % 3 == 0) ? 13 : BLK;
        // Created after the inputs are copied and read right after the chain, so the test's own
        // work stays out of the count.
        tvx::test::AllocGuard guard;
        rig.run_chain(len, (k & 1) == 0);
        allocs += guard.get_count();
    }
    // Has to precede the join, as the writer loops until it sees this flag.
    stop = true;
    writer.join();
    EXPECT_EQ(allocs, 0u);
    EXPECT_GE(writes.load(), 100);
}

}  // namespace
}  // namespace effect_chain_test
