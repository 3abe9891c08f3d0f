#include "engine/voice/param/ParamPhantom.h"

#include "dsp/dyn/AdsrRC.h"
#include "engine/FastExp2.h"
#include "engine/FastLoops.h"
#include "engine/voice/param/FullZdmParam.h"
#include "engine/voice/param/ParamFilter.h"
#include "engine/voice/param/ParamOsc.h"
#include "engine/voice/param/ParamTempo.h"
#include "engine/voice/param/ParamVoice.h"
#include "mppi/core/iface/NotificationFlag.h"
#include "mppi/mod/LfoWfShape.h"
#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModSrc.h"
#include "mppi/units/FreqUnit.h"

#include "ZdmDspDouble.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace param_phantom_test
{
namespace
{

using ParamSptr = basic::SharedPtr<mppi::NormalizedParamInterface>;

class CountingListener : public mppi::NotifiedInterface
{
public:
    int  _count = 0;
    void notify(mppi::NotifierInterface&) override { ++_count; }
};

// The computation of a kind on chosen LFO and envelope inputs.
template <class P> class Exposed : public P
{
public:
    using P::compute_val;
};

constexpr float FS = 1000.f;  // 0.1 s of inertia is 100 samples

// A master full parameter in a registry, a phantom bound to it, MIDI modulation on demand.
class ParamPhantomFixture : public ::testing::Test
{
protected:
    tvx::test::ZdmDspDouble           _dsp;
    mppi::ModChannel                  _trig_chn;
    mppi::ModSrc                      _trig_src;
    mppi::ModChannel                  _midi_chn;
    mppi::ModSrc                      _midi_src;
    mppi::FreqUnit                    _freq;
    CountingListener                  _owner;
    CountingListener                  _listener;
    std::unique_ptr<FullZdmParamBase> _master;
    ParamSptr                         _param;

    void SetUp() override
    {
        _trig_chn.set_source(&_trig_src);
        _dsp.get_time_unit().set_tempo(120.0);
    }

    template <typename M> FullZdmParamBase& make_master(ParamSptr param)
    {
        auto full = std::make_unique<FullZdmParam<M>>();
        full->set_notified(&_owner);
        full->init(param, _dsp, 100, _trig_chn);
        full->set_sample_freq(FS);
        full->set_default_state(param->get_val_nat());
        _param  = param;
        _master = std::move(full);
        return *_master;
    }

    template <typename P, typename... Args> static ParamSptr make_param(double def, Args&&... args)
    {
        auto* p = new P(std::forward<Args>(args)...);
        p->init(def, 0);
        return ParamSptr(p);
    }

    void bind(ParamPhantomBase& ph, float fs = FS)
    {
        ph.set_notified(&_listener);
        ph.set_master_param(*_master, _dsp.get_time_unit());
        ph.set_sample_freq(fs);
        ph.update_lfo();
        ph.update_adsr();
        ph.tick(0);
        ph.kill_ramps();  // no glide from the value before binding
    }

    // MIDI modulation of the master's parameter: source x through the straight curve.
    void modulate(float x, float sens)
    {
        auto& midi = dynamic_cast<mppi::MidiModParam&>(*_param);
        if (_midi_chn.get_nbr_dest() == 0)
        {
            _midi_chn.set_source(&_midi_src);
            _midi_chn.add_dest(&midi.use_dest(0));
        }
        midi.set_sensibility(sens);
        _midi_src.set_val(x);
        _midi_chn.value_changed();
    }

    mppi::LfoModWrapper&  lfo() { return _master->use_lfo(); }
    mppi::AdsrModWrapper& adsr() { return _master->use_adsr(); }
};

struct KindCase
{
    const char* name;
    int         kind;
    double      from;
    double      to;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class ParamPhantomKind : public ParamPhantomFixture, public ::testing::WithParamInterface<KindCase>
{
protected:
    std::unique_ptr<ParamPhantomBase> make_kind(int kind)
    {
        switch (kind)
        {
        case 0:
            make_master<ParModAdditive<1, 1>>(make_param<ParamOscLinkP2Pr>(GetParam().from, 0));
            return std::make_unique<ParamPhantomAdditive<1, 1>>();
        case 1:
            make_master<ParModAdditive<50, 1>>(
                make_param<ParamOscTranspCoarse>(GetParam().from, 0, "Master"));
            return std::make_unique<ParamPhantomAdditive<50, 1>>();
        case 2:
            make_master<ParModMulExp<2, 1>>(make_param<ParamFilterCutoff>(GetParam().from, _freq));
            return std::make_unique<ParamPhantomMulExp<2, 1>>();
        case 3:
            make_master<ParModMulExp<100, 12>>(
                make_param<ParamFilterCutoff>(GetParam().from, _freq));
            return std::make_unique<ParamPhantomMulExp<100, 12>>();
        case 4:
            make_master<ParModAdditive<1, 1>>(make_param<ParamVoiceVol>(GetParam().from));
            return std::make_unique<ParamPhantomVca>();
        default:
            make_master<ParModAdditive<1, 1>>(make_param<ParamOscSyncPosSpeed>(GetParam().from, 0));
            return std::make_unique<ParamPhantomSyncSpd>();
        }
    }
};

// Unmodulated, the value is the master's natural value; a change glides over 0.1 s.
TEST_P(ParamPhantomKind, FollowsMasterValueThroughInertia)
{
    const KindCase& c  = GetParam();
    auto            ph = make_kind(c.kind);
    bind(*ph);
    EXPECT_NEAR(ph->get_val(), c.from, 1e-5 * (1 + std::fabs(c.from)));

    const float n0 = _param->get_val();
    _param->set_val_nat(c.to);
    const float n1 = _param->get_val();
    for (int k = 1; k <= 4; ++k)
    {
        _listener._count = 0;
        ph->tick(25);
        EXPECT_EQ(_listener._count, 1) << k;
        const double n = n0 + (n1 - n0) * k / 4.0;
        EXPECT_NEAR(ph->get_val(), _param->denormalize_val(float(n)), 1e-4 * (1 + std::fabs(c.to)))
            << k;
    }
    ph->tick(25);  // the last step may land one tick late
    EXPECT_NEAR(ph->get_val(), c.to, 1e-5 * (1 + std::fabs(c.to)));
    _listener._count = 0;
    ph->tick(25);
    EXPECT_EQ(_listener._count, 0);  // nothing moved: nothing recomputed
}

INSTANTIATE_TEST_SUITE_P(Engine, ParamPhantomKind,
                         ::testing::Values(KindCase{"Additive", 0, -0.5, 0.75},
                                           KindCase{"AdditiveSemitones", 1, 12.0, -24.0},
                                           KindCase{"MulExpOctaves", 2, 640.0, 5000.0},
                                           KindCase{"MulExpCutoff", 3, 100.0, 20.0},
                                           KindCase{"Vca", 4, 1.0, 3.0},
                                           KindCase{"SyncSpeed", 5, -2.0, 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WfCase
{
    int   wf;
    int   shape;
    float sign;
};

TEST_F(ParamPhantomFixture, WaveformTableGivesShapeAndSign)
{
    make_master<ParModAdditive<1, 1>>(make_param<ParamOscLinkP2Pr>(0.0, 0));
    ParamPhantomAdditive<1, 1> ph;
    bind(ph);
    const WfCase case_arr[] = {{0, 0, 1.f},  {1, 1, 1.f},  {2, 2, 1.f}, {3, 3, 1.f}, {4, 4, 1.f},
                               {5, 3, -1.f}, {6, 4, -1.f}, {7, 9, 1.f}, {8, 6, 1.f}, {9, 7, 1.f}};
    for (const WfCase& c : case_arr)
    {
        lfo().use_wf()->set_val_nat(c.wf);
        ph.update_lfo();
        EXPECT_EQ(ph.use_lfo().get_type(), c.shape) << c.wf;
        EXPECT_EQ(ph.get_lfo_sign(), c.sign) << c.wf;
    }
    EXPECT_EQ(mppi::lfo_wf_shape(10).shape, 0);
    EXPECT_EQ(mppi::lfo_wf_shape(-1).shape, 0);
    EXPECT_EQ(mppi::lfo_wf_shape(-1).sign, 1.f);
}

// Resync off: every voice shares the master's LFO output.
TEST_F(ParamPhantomFixture, ResyncOffFollowsMasterLfo)
{
    make_master<ParModAdditive<1, 1>>(make_param<ParamOscLinkP2Pr>(0.0, 0));
    lfo().use_depth()->set_val_nat(0.5);
    lfo().use_period()->set_val_nat(0.5);
    lfo().use_resync()->set_val_nat(0.99);
    ParamPhantomAdditive<1, 1> ph;
    bind(ph);
    ph.note_on(3, 1.f);
    EXPECT_TRUE(ph.is_following_master_lfo());
    int nbr_nonzero = 0;
    for (int i = 0; i < 40; ++i)
    {
        _master->tick(16);
        ph.tick(16);
        const double expected = double(lfo().get_raw_val() * 0.5f);
        ASSERT_NEAR(ph.get_val(), expected, 1e-6) << i;
        nbr_nonzero += (std::fabs(expected) > 0.01);
    }
    EXPECT_GT(nbr_nonzero, 20);
}

// Resync 0.5: the voice's own LFO restarts at phase 0.5 at every note.
TEST_F(ParamPhantomFixture, ResyncRestartsOwnLfoAtEachNote)
{
    make_master<ParModAdditive<1, 1>>(make_param<ParamOscLinkP2Pr>(0.0, 0));
    lfo().use_depth()->set_val_nat(1.0);
    lfo().use_wf()->set_val_nat(5);  // inverted saw
    lfo().use_resync()->set_val_nat(0.5);
    ParamPhantomAdditive<1, 1> ph;
    bind(ph);
    EXPECT_FALSE(ph.is_following_master_lfo());
    EXPECT_EQ(ph.get_start_phase(), 0.5f);
    for (int note = 0; note < 2; ++note)
    {
        ph.note_on(0, 1.f);
        EXPECT_NEAR(ph.get_cur_phase(), 0.5f, 1e-6) << note;
        EXPECT_NEAR(ph.get_val(), -ph.use_lfo().get_val(), 1e-6);
        for (int i = 0; i < 10; ++i) { ph.tick(32); }
        EXPECT_GT(std::fabs(ph.get_cur_phase() - 0.5f), 0.1f);
        EXPECT_NEAR(ph.get_val(), -ph.use_lfo().get_val(), 1e-6);
    }
}

TEST_F(ParamPhantomFixture, DepthTurnedOnRestartsLfo)
{
    make_master<ParModAdditive<1, 1>>(make_param<ParamOscLinkP2Pr>(0.0, 0));
    lfo().use_resync()->set_val_nat(0.3);
    ParamPhantomAdditive<1, 1> ph;
    bind(ph);
    ph.set_phase(0.4f);
    lfo().use_depth()->set_val_nat(0.001);  // not above the threshold: no restart
    ph.update_lfo();
    EXPECT_NEAR(ph.get_cur_phase(), 0.4f, 1e-6);
    EXPECT_FALSE(ph.is_lfo_running());
    lfo().use_depth()->set_val_nat(0.5);
    ph.update_lfo();
    EXPECT_EQ(ph.get_cur_phase(), 0.f);
    EXPECT_TRUE(ph.is_lfo_running());
    ph.set_phase(0.6f);
    lfo().use_depth()->set_val_nat(0.8);  // already on: keeps its phase
    ph.update_lfo();
    EXPECT_NEAR(ph.get_cur_phase(), 0.6f, 1e-6);
}

// A phase set on the master and not yet taken by its tick reaches voices that follow it.
TEST_F(ParamPhantomFixture, PendingMasterPhaseReachesFollowers)
{
    make_master<ParModAdditive<1, 1>>(make_param<ParamOscLinkP2Pr>(0.0, 0));
    ParamPhantomAdditive<1, 1> ph;
    bind(ph);
    _master->set_phase(0.7f);
    ph.update_lfo();
    EXPECT_NEAR(ph.get_cur_phase(), 0.7f, 1e-6);
}

// The longest sustain (256 beats, the sub-parameter's top): the base envelope holds it in beats
// at the tempo, the volume's envelope 1999 s.
TEST_F(ParamPhantomFixture, LongSustainInBeatsAndVcaEndless)
{
    constexpr float fs = 100.f;
    make_master<ParModAdditive<1, 1>>(make_param<ParamVoiceVol>(1.0));
    adsr().use_amount()->set_val_nat(1.0);
    adsr().use_sus_time()->set_val_nat(300.0);  // kept at 256
    adsr().use_sus_lvl()->set_val_nat(1.0);
    _dsp.get_time_unit().set_tempo(200.0);  // 76.8 s

    ParamPhantomAdditive<1, 1> ph;
    bind(ph, fs);
    ph.note_on(0, 1.f);
    long t = 0;
    while (ph.use_env().get_cur_section() != dsp::AdsrLin::Section_SUSTAIN && t < 100)
    {
        ph.tick(1);
        ++t;
    }
    const long sus_start = t;
    while (ph.use_env().get_cur_section() == dsp::AdsrLin::Section_SUSTAIN && t < 100000)
    {
        ph.tick(1);
        ++t;
    }
    EXPECT_NEAR(double(t - sus_start) / fs, 256 * 60 / 200.0, 0.02);

    dsp::AdsrRC     env;
    ParamPhantomVca vca;
    vca.set_env(env);
    bind(vca, fs);
    EXPECT_EQ(env.get_sustain_time(), 1999.f);
    EXPECT_FALSE(vca.is_adsr_active());  // the voice's envelope runs instead
    adsr().use_sus_time()->set_val_nat(255.0);
    vca.update_adsr();
    EXPECT_FLOAT_EQ(env.get_sustain_time(), 255.f * 60 / 200);
}

TEST_F(ParamPhantomFixture, VcaTimesStayAboveTheMinimum)
{
    make_master<ParModAdditive<1, 1>>(make_param<ParamVoiceVol>(1.0));
    adsr().use_velo()->set_val_nat(0.25);
    dsp::AdsrRC     env;
    ParamPhantomVca vca;
    vca.set_env(env);
    bind(vca);
    EXPECT_EQ(env.get_attack_time(), 0.0001f);
    EXPECT_EQ(env.get_decay_time(), 0.0001f);
    EXPECT_EQ(env.get_release_time(), 0.0001f);
    EXPECT_EQ(vca.get_amount(), adsr().use_velo()->get_mod_val(-1));
    adsr().use_attack()->set_val_nat(1.0);  // 0.5 s at 120 BPM
    vca.update_adsr();
    EXPECT_FLOAT_EQ(env.get_attack_time(), 0.5f);
}

struct VcaCase
{
    const char* name;
    float       m;
    double      expected;
};

void PrintTo(const VcaCase& c, std::ostream* os) { *os << c.name; }

class ParamPhantomVcaValue : public ParamPhantomFixture,
                             public ::testing::WithParamInterface<VcaCase>
{
};

// base 2^(4m), clamped to [0, 4].
TEST_P(ParamPhantomVcaValue, ExponentialOfModulationClamped)
{
    make_master<ParModAdditive<1, 1>>(make_param<ParamVoiceVol>(1.0));
    const double    base = _param->denormalize_val(_param->get_val());
    ParamPhantomVca vca;
    bind(vca);
    modulate(1.f, GetParam().m);
    vca.tick(16);
    EXPECT_NEAR(vca.get_val(), std::min(4.0, base * GetParam().expected), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, ParamPhantomVcaValue,
    ::testing::Values(VcaCase{"None", 0.f, 1.0}, VcaCase{"Quarter", 0.25f, 2.0},
                      VcaCase{"MinusQuarter", -0.25f, 0.5}, VcaCase{"Half", 0.5f, 4.0},
                      VcaCase{"ClampedAtFour", 1.f, 16.0},
                      VcaCase{"EighthIsTheQuadratic", 0.125f, double(1.4166667f)}),
    [](const auto& info) { return std::string(info.param.name); });

// Negative exponents of the VCA stay at or above 0 and the value never goes negative.
TEST_F(ParamPhantomFixture, VcaNeverBelowZero)
{
    make_master<ParModAdditive<1, 1>>(make_param<ParamVoiceVol>(1.0));
    ParamPhantomVca vca;
    bind(vca);
    modulate(1.f, -40.f);
    vca.tick(16);
    EXPECT_EQ(vca.get_val(), 0.0);
}

// The VCA keeps its base mapped while the LFO moves it, and the copies of all voices share the
// master's last mapping: two copies fed a sequence of bases and LFO values, in turn, give the
// values of mapping every time, bit for bit.
TEST_F(ParamPhantomFixture, VcaCachedBaseGivesTheValuesOfMappingEveryTime)
{
    make_master<ParModAdditive<1, 1>>(make_param<ParamVoiceVol>(1.0));
    lfo().use_depth()->set_val_nat(0.5);
    std::array<Exposed<ParamPhantomVca>, 2> vca_arr;
    for (auto& vca : vca_arr) { bind(vca); }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct In
    {
        int   copy;
        float base;
        float lfo;
    };
    const In in_arr[] = {
        {0, 0.5f, 0.f},  {1, 0.5f, 0.3f},  {0, 0.5f, -0.7f},  {0, 0.25f, -0.7f},  // LFO, base
        {1, 0.25f, 0.f}, {1, 0.f, 0.2f},   {0, -0.f, 0.2f},   {1, 1.f, 1.f},      // ends, -0
        {0, 1.f, -1.f},  {0, nan, 0.1f},   {1, nan, 0.f},     {1, 0.3f, 0.1f},    // NaN
        {0, 0.3f, 0.9f}, {1, 0.6f, 0.9f},  {0, 0.3000001f, 0.9f}, {1, 0.6f, -0.4f},
    };
    for (const In& in : in_arr)
    {
        auto&        vca = vca_arr[in.copy];
        const float  m   = in.lfo * vca.get_lfo_depth() + vca.get_midi_mod();
        const double raw = _param->denormalize_val(in.base) * double(fast_exp2(4 * m));
        const double ref = (raw >= 0) ? std::min(raw, 4.0) : 0.0;
        const double val = vca.compute_val(in.base, in.lfo, 0.f);
        EXPECT_EQ(std::bit_cast<uint64_t>(val), std::bit_cast<uint64_t>(ref))
            << in.copy << " " << in.base << " " << in.lfo;
    }
}

// A VCA copy that reads its master's LFO alone (its own depth at the running threshold, as in
// the voices), in a group that leaves the bits to its owner, and also its told step (bound as
// the owner's copy, as in the voices), where the group's plain tick() now and then steps it
// itself: block by block the value of a copy ticked alone (plain loops), and its bit whenever
// the value moved.
TEST_F(ParamPhantomFixture, VcaInAGroupLeavingTheBitsGivesTheValuesOfTheCopyAlone)
{
    uint32_t epoch = 0;
    auto&    full  = dynamic_cast<FullZdmParam<ParModAdditive<1, 1>>&>(
        make_master<ParModAdditive<1, 1>>(make_param<ParamVoiceVol>(1.0)));
    full.set_poly_mode(true);
    full.set_snap_epoch(&epoch);
    lfo().use_depth()->set_val_nat(ParamPhantomBase::ACTIVE_THRESHOLD);
    lfo().use_period()->set_val_nat(0.25);
    lfo().use_resync()->set_val_nat(0.99);
    constexpr uint32_t STEP = ParamPhantomGroup<1>::OWNER_STEP_BIT;
    for (const int owner_index : {-1, 0})
    {
        SCOPED_TRACE(owner_index);
        ParamPhantomVca       grouped, alone;
        std::atomic<uint32_t> word{0};
        mppi::NotificationBit bit;
        bit.bind(word, 4);
        for (ParamPhantomVca* ph : {&grouped, &alone})
        {
            bind(*ph);
            ph->lfo_notified();
            ph->note_on(3, 1.f);
        }
        grouped.set_notified(&bit);
        ParamPhantomGroup<1> group;
        group.bind({&grouped}, &word, owner_index);
        int nbr_left  = 0;  // blocks whose bit the group left to the caller
        int nbr_owner = 0;  // blocks whose step it left
        for (int n = 0; n < 200; ++n)
        {
            const double prev = grouped.get_val();
            _master->tick(16);
            uint32_t left = 0;
            {
                FastLoops::Scope scope(true);
                if (owner_index >= 0 && n % 7 == 6) { group.tick(16); }
                else { left = group.tick_in_line(16); }
                if ((left & STEP) != 0)
                {
                    ++nbr_owner;
                    left = (left & ~STEP) | (grouped.tick_follow_lagged_moved() ? 4u : 0u);
                }
            }
            {
                FastLoops::Scope scope(false);
                alone.tick(16);
            }
            nbr_left += (left != 0) ? 1 : 0;
            const uint32_t bits = left | word.exchange(0);
            ASSERT_EQ(grouped.get_val(), alone.get_val()) << "block " << n;
            if (grouped.get_val() != prev) { ASSERT_EQ(bits, 4u) << "block " << n; }
        }
        EXPECT_GT(nbr_left, 150 * 6 / 7);  // the LFO moved the value in most blocks
        EXPECT_GT(nbr_owner, (owner_index >= 0) ? 150 : -1);
        EXPECT_LT(nbr_owner, (owner_index >= 0) ? 200 : 1);
    }
}

struct VeloCase
{
    float  velo;
    float  sens;
    double expected;  // envelope contribution at full sustain, amount 0.5
};

TEST_F(ParamPhantomFixture, VelocityScalesEnvelopeBySensitivity)
{
    make_master<ParModAdditive<1, 1>>(make_param<ParamOscLinkP2Pr>(0.0, 0));
    adsr().use_amount()->set_val_nat(0.5);
    adsr().use_sus_lvl()->set_val_nat(1.0);
    adsr().use_sus_time()->set_val_nat(256.0);
    const VeloCase case_arr[] = {
        {0.5f, 1.f, 0.25}, {0.5f, 0.f, 0.5}, {1.f, 1.f, 0.5}, {0.25f, 0.5f, 0.5 * 0.625}};
    for (const VeloCase& c : case_arr)
    {
        adsr().use_velo()->set_val_nat(c.sens);
        ParamPhantomAdditive<1, 1> ph;
        bind(ph);
        EXPECT_EQ(ph.get_velo_sens(), float(adsr().use_velo()->get_mod_val(-1)));
        ph.note_on(0, c.velo);
        for (int i = 0; i < 10; ++i) { ph.tick(16); }
        // The sustain falls slowly over its 128 s.
        EXPECT_NEAR(ph.get_val(), c.expected * ph.use_env().get_val(), 1e-6)
            << c.velo << " " << c.sens;
        EXPECT_GT(ph.use_env().get_val(), 0.99);
        ph.note_off();
        for (int i = 0; i < 10; ++i) { ph.tick(16); }
        EXPECT_NEAR(ph.get_val(), 0.0, 1e-5);
    }
}

// With the fast loops an envelope that stands still (here at the end of its release) no
// longer notifies; the values stay those of the plain form, which notifies every tick.
TEST_F(ParamPhantomFixture, StillEnvelopeNotifiesOnlyWhileItMoves)
{
    make_master<ParModMulExp<100, 12>>(make_param<ParamFilterCutoff>(500.0, _freq));
    adsr().use_amount()->set_val_nat(0.5);
    adsr().use_sus_lvl()->set_val_nat(0.5);
    ParamPhantomMulExp<100, 12> plain, fast;
    CountingListener            plain_count;
    for (bool fast_flag : {false, true})
    {
        FastLoops::Scope scope(fast_flag);
        bind(fast_flag ? fast : plain);
    }
    plain.set_notified(&plain_count);
    int fast_moves = 0, late_moves = 0;
    for (int i = 0; i < 400; ++i)
    {
        plain_count._count = 0;
        _listener._count   = 0;
        for (bool fast_flag : {false, true})
        {
            FastLoops::Scope  scope(fast_flag);
            ParamPhantomBase& ph = fast_flag ? fast : plain;
            if (i == 0) { ph.note_on(0, 1.f); }
            else if (i == 50) { ph.note_off(); }
            else { ph.tick(16); }
        }
        ASSERT_EQ(plain.get_val(), fast.get_val()) << i;
        if (i != 50) { EXPECT_EQ(plain_count._count, 1) << i; }
        fast_moves += _listener._count;
        late_moves += (i >= 300) ? _listener._count : 0;
    }
    EXPECT_EQ(fast.use_env().get_cur_section(), dsp::AdsrLin::Section_OFF);
    EXPECT_GT(fast_moves, 10);  // attack, decay, sustain and release move
    EXPECT_EQ(late_moves, 0);
}

// Turning the amount off clears the envelope, so a later turn-on starts from rest.
TEST_F(ParamPhantomFixture, AmountOffClearsEnvelope)
{
    make_master<ParModAdditive<1, 1>>(make_param<ParamOscLinkP2Pr>(0.0, 0));
    adsr().use_amount()->set_val_nat(0.5);
    ParamPhantomAdditive<1, 1> ph;
    bind(ph);
    ph.note_on(0, 1.f);
    ph.tick(16);
    EXPECT_NE(ph.use_env().get_cur_section(), dsp::AdsrLin::Section_OFF);
    adsr().use_amount()->set_val_nat(0.0);
    ph.update_adsr();
    EXPECT_EQ(ph.use_env().get_cur_section(), dsp::AdsrLin::Section_OFF);
    EXPECT_EQ(ph.use_env().get_val(), 0.0);
}

struct SyncCase
{
    const char* name;
    double      base;
    float       lfo;
    float       env;
    float       depth;
    float       amount;
    float       sens;
    double      expected;
};

void PrintTo(const SyncCase& c, std::ostream* os) { *os << c.name; }

class ParamPhantomSyncSpdValue : public ParamPhantomFixture,
                                 public ::testing::WithParamInterface<SyncCase>
{
};

// Every source adds 2 (256^depth - 1) / 255 of itself; the sum is clamped to [-4, 4].
TEST_P(ParamPhantomSyncSpdValue, SourcesOnTheirCurves)
{
    const SyncCase& c = GetParam();
    make_master<ParModAdditive<1, 1>>(make_param<ParamOscSyncPosSpeed>(c.base, 0));
    lfo().use_depth()->set_val_nat(c.depth);
    adsr().use_amount()->set_val_nat(c.amount);
    Exposed<ParamPhantomSyncSpd> ph;
    bind(ph);
    modulate(1.f, c.sens);
    ph.tick(1);
    const double base = _param->denormalize_val(_param->get_val());
    EXPECT_NEAR(ph.compute_val(_param->get_val(), c.lfo, c.env), c.expected + (base - c.base),
                1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, ParamPhantomSyncSpdValue,
    ::testing::Values(SyncCase{"AllOneAddsSix", -4.0, 1.f, 1.f, 1.f, 1.f, 1.f, 2.0},
                      SyncCase{"AllOneClampsAtFour", 0.0, 1.f, 1.f, 1.f, 1.f, 1.f, 4.0},
                      SyncCase{"AllMinusClampsAtMinusFour", 0.0, -1.f, 1.f, 1.f, -1.f, -1.f, -4.0},
                      SyncCase{"NegativeAmountFlipsEnvelope", 1.0, 0.f, 1.f, 0.f, -1.f, 0.f, -1.0},
                      SyncCase{"HalfDepthOnTheCurve", 0.0, 1.f, 0.f, 0.5f, 0.f, 0.f,
                               2 * 15.0 / 255},
                      SyncCase{"NothingGivesBase", 1.5, 0.f, 0.f, 0.f, 0.f, 0.f, 1.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParamPhantomFixture, SyncSpeedNeedsMidiModulatedMaster)
{
    auto* tempo = new ParamTempo;
    tempo->init(120.0, 0, _dsp.get_time_unit());
    make_master<ParModAdditive<1, 1>>(ParamSptr(tempo));
    ParamPhantomSyncSpd ph;
    ph.set_notified(&_listener);
    ph.set_master_param(*_master, _dsp.get_time_unit());
    EXPECT_THROW(ph.tick(16), std::bad_cast);
}

TEST_F(ParamPhantomFixture, AdditiveRangeIsTheMastersRange)
{
    make_master<ParModAdditive<50, 1>>(make_param<ParamOscTranspCoarse>(30.0, 0, "Master"));
    ParamPhantomAdditive<50, 1> ph;
    bind(ph);
    EXPECT_EQ(ph.get_min_val(), -36.0);
    EXPECT_EQ(ph.get_max_val(), 36.0);
    modulate(1.f, 0.5f);  // +25 semitones
    ph.tick(16);
    ph.kill_ramps();
    EXPECT_EQ(ph.get_val(), 36.0);
}

// Polyphonic MIDI modulation: each phantom reads its own voice.
TEST_F(ParamPhantomFixture, EachVoiceReadsItsOwnMidiValue)
{
    auto& full = dynamic_cast<FullZdmParam<ParModAdditive<1, 1>>&>(
        make_master<ParModAdditive<1, 1>>(make_param<ParamOscLinkP2Pr>(0.0, 0)));
    full.set_poly_mode(true);
    ParamPhantomAdditive<1, 1> ph_a;
    ParamPhantomAdditive<1, 1> ph_b;
    bind(ph_a);
    bind(ph_b);
    ph_a.note_on(2, 1.f);
    ph_b.note_on(5, 1.f);
    auto& midi = dynamic_cast<mppi::MidiModParam&>(*_param);
    _midi_chn.set_source(&_midi_src);
    _midi_chn.add_dest(&midi.use_dest(0));
    midi.set_sensibility(1.f);
    for (const auto& [voice, x] : {std::pair{2, 0.25f}, std::pair{5, 0.5f}})
    {
        _midi_src.set_voice(voice);
        _midi_src.set_val(x);
        _midi_chn.value_changed();
    }
    ph_a.tick(16);
    ph_b.tick(16);
    EXPECT_NEAR(ph_a.get_val(), 0.25, 1e-6);
    EXPECT_NEAR(ph_b.get_val(), 0.5, 1e-6);
}

// The master's MIDI modulation is known from binding on: written before a copy's first tick,
// it reaches that tick as in the plain form, and a fast copy counts as steady after it.
TEST_F(ParamPhantomFixture, ModulationBeforeTheFirstTickIsTaken)
{
    make_master<ParModAdditive<1, 1>>(make_param<ParamOscLinkP2Pr>(0.0, 0));
    modulate(0.5f, 0.5f);
    const auto& midi = dynamic_cast<const mppi::MidiModParam&>(*_param);
    for (bool fast_flag : {false, true})
    {
        FastLoops::Scope           scope(fast_flag);
        ParamPhantomAdditive<1, 1> ph;
        ph.set_notified(&_listener);
        ph.set_master_param(*_master, _dsp.get_time_unit());
        ph.set_sample_freq(FS);
        ph.update_lfo();
        ph.update_adsr();
        ph.note_on(0, 1.f);
        ph.tick(0);
        ph.kill_ramps();  // no glide from the value before binding
        EXPECT_NEAR(ph.get_val(), 0.25, 1e-6) << fast_flag;
        ph.tick(16);
        EXPECT_EQ(ph.is_steady(_param.get(), _param->get_val(), midi.get_mod_count()), fast_flag);
    }
}

// The fast loops read a still master's modulation again only after it changed. Every MIDI
// write, a change of sensitivity and a note on another voice's slot must still reach the
// value at the next tick, as in the plain form, which reads it every tick.
TEST_F(ParamPhantomFixture, StillCopiesSeeEveryModulationChange)
{
    auto& full = dynamic_cast<FullZdmParam<ParModAdditive<1, 1>>&>(
        make_master<ParModAdditive<1, 1>>(make_param<ParamOscLinkP2Pr>(0.0, 0)));
    full.set_poly_mode(true);
    ParamPhantomAdditive<1, 1> plain, fast;
    for (bool fast_flag : {false, true})
    {
        FastLoops::Scope scope(fast_flag);
        bind(fast_flag ? fast : plain);
        (fast_flag ? fast : plain).note_on(2, 1.f);
    }
    auto& midi = dynamic_cast<mppi::MidiModParam&>(*_param);
    _midi_chn.set_source(&_midi_src);
    _midi_chn.add_dest(&midi.use_dest(0));
    midi.set_sensibility(1.f);
    enum Kind { WRITE, SENS, NOTE, NOTHING };
    struct Step
    {
        Kind   kind;
        int    voice;
        float  x;
        double expected;  // value after the next tick
    };
    const Step step_arr[] = {
        {WRITE, 2, 0.25f, 0.25}, {NOTHING, 0, 0.f, 0.25}, {WRITE, 5, 0.5f, 0.25},
        {NOTE, 5, 0.f, 0.5},     {NOTHING, 0, 0.f, 0.5},  {SENS, 0, 0.5f, 0.25},
        {WRITE, 5, 0.75f, 0.375}, {NOTE, 2, 0.f, 0.125}, {NOTHING, 0, 0.f, 0.125}};
    for (const Step& st : step_arr)
    {
        switch (st.kind)
        {
        case WRITE:
            _midi_src.set_voice(st.voice);
            _midi_src.set_val(st.x);
            _midi_chn.value_changed();
            break;
        case SENS: midi.set_sensibility(st.x); break;
        case NOTE:
            for (bool fast_flag : {false, true})
            {
                FastLoops::Scope scope(fast_flag);
                (fast_flag ? fast : plain).note_on(st.voice, 1.f);
            }
            break;
        case NOTHING: break;
        }
        for (bool fast_flag : {false, true})
        {
            FastLoops::Scope scope(fast_flag);
            (fast_flag ? fast : plain).tick(16);
        }
        EXPECT_EQ(fast.get_val(), plain.get_val()) << "step " << (&st - step_arr);
        EXPECT_NEAR(fast.get_val(), st.expected, 1e-6) << "step " << (&st - step_arr);
    }
}

// A notice from the master's LFO or envelope with unchanged settings (a running master sends
// one every block) costs the fast copy no reading: it does not recompute nor notify. A changed
// setting is read as the plain copy reads it.
TEST_F(ParamPhantomFixture, NoticeWithUnchangedSettingsSkipsTheReading)
{
    make_master<ParModAdditive<1, 1>>(make_param<ParamOscLinkP2Pr>(0.0, 0));
    ParamPhantomAdditive<1, 1> plain, fast;
    CountingListener           plain_lsn, fast_lsn;
    for (bool fast_flag : {false, true})
    {
        FastLoops::Scope scope(fast_flag);
        ParamPhantomAdditive<1, 1>& ph = fast_flag ? fast : plain;
        bind(ph);
        ph.set_notified(fast_flag ? &fast_lsn : &plain_lsn);
        ph.note_on(3, 1.f);
        ph.lfo_notified();  // a note makes the next notice read (another voice's slots)
        ph.adsr_notified();
        ph.tick(16);
    }
    enum Kind { LFO, ADSR };
    struct Step
    {
        const char*           name;
        Kind                  kind;
        std::function<void()> change;
        int                   fast_notices;  // the fast copy's after the notice and a tick
    };
    const std::vector<Step> step_arr = {
        {"LFO, nothing changed", LFO, [] {}, 0},
        {"envelope, nothing changed", ADSR, [] {}, 0},
        {"LFO period", LFO, [&] { lfo().use_period()->set_val_nat(0.5); }, 1},
        {"LFO, nothing changed again", LFO, [] {}, 0},
        {"envelope attack", ADSR, [&] { adsr().use_attack()->set_val_nat(1.0); }, 1},
        {"tempo", LFO,
         [&]
         {
             _dsp.get_time_unit().set_tempo(90.0);
             lfo().update_time();
         },
         1},
        {"envelope, nothing changed again", ADSR, [] {}, 0},
    };
    for (const Step& st : step_arr)
    {
        st.change();
        plain_lsn._count = 0;
        fast_lsn._count  = 0;
        for (bool fast_flag : {false, true})
        {
            FastLoops::Scope            scope(fast_flag);
            ParamPhantomAdditive<1, 1>& ph = fast_flag ? fast : plain;
            if (st.kind == LFO) { ph.lfo_notified(); }
            else { ph.adsr_notified(); }
            ph.tick(16);
        }
        EXPECT_EQ(fast_lsn._count, st.fast_notices) << st.name;
        EXPECT_EQ(plain_lsn._count, 1) << st.name;
        EXPECT_EQ(fast.get_val(), plain.get_val()) << st.name;
    }
    // Both copies now run on the settings they read: the same period and attack.
    lfo().use_depth()->set_val_nat(0.5);
    lfo().use_resync()->set_val_nat(0.2);
    adsr().use_amount()->set_val_nat(0.5);
    for (bool fast_flag : {false, true})
    {
        FastLoops::Scope            scope(fast_flag);
        ParamPhantomAdditive<1, 1>& ph = fast_flag ? fast : plain;
        ph.lfo_notified();
        ph.adsr_notified();
        ph.note_on(3, 1.f);
    }
    for (int i = 0; i < 40; ++i)
    {
        for (bool fast_flag : {false, true})
        {
            FastLoops::Scope scope(fast_flag);
            (fast_flag ? fast : plain).tick(16);
        }
        ASSERT_EQ(fast.get_val(), plain.get_val()) << "block " << i;
    }
    EXPECT_NE(fast.get_val(), 0.0);
}

// The copies' settings as the master's sub-parameters now give them, per voice: the depth
// (with its MIDI modulation for voice 3) and the envelope amount.
TEST_F(ParamPhantomFixture, MidiModulationOfASettingReachesTheCopy)
{
    make_master<ParModAdditive<1, 1>>(make_param<ParamOscLinkP2Pr>(0.0, 0));
    lfo().use_depth()->set_val_nat(0.25);
    ParamPhantomAdditive<1, 1> ph;
    FastLoops::Scope           scope(true);
    bind(ph);
    ph.note_on(3, 1.f);
    EXPECT_FLOAT_EQ(ph.get_lfo_depth(), 0.25f);
    mppi::ModSrc     src;
    mppi::ModChannel chn;
    chn.set_source(&src);
    chn.add_dest(&lfo().use_depth()->use_dest(0));
    lfo().use_depth()->set_sensibility(0.5f);
    ph.lfo_notified();
    src.set_voice(3);
    src.set_val(1.f);
    chn.value_changed();
    ph.lfo_notified();
    const float expected = float(lfo().use_depth()->get_mod_val(3));
    EXPECT_GT(expected, 0.25f);
    EXPECT_EQ(ph.get_lfo_depth(), expected);
}

// Two copies of a MIDI-modulated master in a group and two ticked alone, on voices 2 and 5;
// with an epoch the master keeps snapshots for the group.
class ParamPhantomGroupFixture : public ParamPhantomFixture
{
protected:
    std::array<ParamPhantomAdditive<1, 1>, 2> _grouped, _alone;
    ParamPhantomGroup<2>                      _group;
    mppi::MidiModParam*                       _midi_ptr = nullptr;

    void set_up_group(uint32_t* epoch_ptr)
    {
        auto& full = dynamic_cast<FullZdmParam<ParModAdditive<1, 1>>&>(
            make_master<ParModAdditive<1, 1>>(make_param<ParamOscLinkP2Pr>(0.0, 0)));
        full.set_poly_mode(true);
        full.set_snap_epoch(epoch_ptr);
        _midi_ptr = &dynamic_cast<mppi::MidiModParam&>(*_param);
        _midi_chn.set_source(&_midi_src);
        _midi_chn.add_dest(&_midi_ptr->use_dest(0));
        _midi_ptr->set_sensibility(1.f);
        for (int k = 0; k < 2; ++k)
        {
            for (auto* ph : {&_grouped[k], &_alone[k]})
            {
                bind(*ph);
                ph->set_inertia_time(0.01f);
                ph->note_on(2 + 3 * k, 1.f);
            }
        }
        _group.bind({&_grouped[0], &_grouped[1]});
    }
    void midi_write(int voice, float x)
    {
        _midi_src.set_voice(voice);
        _midi_src.set_val(x);
        _midi_chn.value_changed();
    }
    template <class F> void for_both(F&& fnc)
    {
        for (int k = 0; k < 2; ++k)
        {
            fnc(_grouped[k]);
            fnc(_alone[k]);
        }
    }
};

// A group skips the ticks of settled copies; every step below must leave each copy of the group
// on the value a copy ticked on its own (plain loops) gives, including a value written and then
// put back between two ticks, and the copies' own notices, notes and ramps.
TEST_F(ParamPhantomGroupFixture, GroupGivesTheValuesOfCopiesTickedAlone)
{
    set_up_group(nullptr);
    auto& grouped = _grouped;
    auto& alone   = _alone;
    auto& group   = _group;
    auto  both    = [this](auto&& fnc) { for_both(fnc); };
    struct Step
    {
        const char*           name;
        std::function<void()> act;
    };
    const std::vector<Step> step_arr = {
        {"nothing", [] {}},
        {"value", [&] { _param->set_val(0.6f); }},
        {"nothing while ramping", [] {}},
        {"value written and put back", [&]
         {
             _param->set_val(0.2f);
             group.tick(16);
             for (auto& ph : alone)
             {
                 FastLoops::Scope scope(false);
                 ph.tick(16);
             }
             _param->set_val(0.6f);
         }},
        {"MIDI of voice 5", [&]
         {
             _midi_src.set_voice(5);
             _midi_src.set_val(0.5f);
             _midi_chn.value_changed();
         }},
        {"nothing after MIDI", [] {}},
        {"note on voice 5 for the first", [&]
         {
             grouped[0].note_on(5, 1.f);
             alone[0].note_on(5, 1.f);
         }},
        {"LFO depth read", [&]
         {
             lfo().use_depth()->set_val_nat(0.5);
             _master->tick(16);
             both([](ParamPhantomBase& ph) { ph.lfo_notified(); });
         }},
        {"LFO running", [&] { _master->tick(16); }},
        {"LFO off", [&]
         {
             lfo().use_depth()->set_val_nat(0.0);
             _master->tick(16);
             both([](ParamPhantomBase& ph) { ph.lfo_notified(); });
         }},
        {"ramps killed", [&] { both([](ParamPhantomBase& ph) { ph.kill_ramps(); }); }},
        {"nothing at the end", [] {}},
    };
    for (const Step& st : step_arr)
    {
        {
            FastLoops::Scope scope(true);
            st.act();
            for (int n = 0; n < 3; ++n) { group.tick(16); }
        }
        {
            FastLoops::Scope scope(false);
            for (auto& ph : alone)
            {
                for (int n = 0; n < 3; ++n) { ph.tick(16); }
            }
        }
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_EQ(grouped[k].get_val(), alone[k].get_val()) << st.name << ", copy " << k;
        }
    }
}

// A group whose masters share a snapshot epoch reads the values and counts the masters' ticks
// saw, and while the epoch stays it ticks the unsettled copies only. Ticking the master, then
// the group, must leave each copy on the value a copy ticked on its own (plain loops) gives.
// Writes that land after the master's tick reach the group one block later, so those steps
// compare at their end only; among them a value written and put back before the next master's
// tick, which a settled copy must never keep.
TEST_F(ParamPhantomGroupFixture, GroupOnSnapshotsGivesTheValuesOfCopiesTickedAlone)
{
    uint32_t epoch = 0;
    set_up_group(&epoch);
    auto& grouped    = _grouped;
    auto& alone      = _alone;
    auto& group      = _group;
    auto& midi       = *_midi_ptr;
    auto  both       = [this](auto&& fnc) { for_both(fnc); };
    auto  midi_write = [this](int voice, float x) { this->midi_write(voice, x); };
    auto none = [] {};
    struct Step
    {
        const char*           name;
        std::function<void()> before;   // before the master's first tick
        std::function<void()> between;  // after it, before the copies' first tick; or none
        std::function<void()> after;    // after the copies' first tick
    };
    const std::vector<Step> step_arr = {
        {"nothing", none, nullptr, none},
        {"value", [&] { _param->set_val(0.6f); }, nullptr, none},
        {"nothing while ramping", none, nullptr, none},
        {"settled", none, nullptr, none},
        // The note lowers the watch: every copy is looked at in the first block.
        {"value written after the master's tick and put back",
         [&]
         {
             grouped[0].note_on(2, 1.f);
             alone[0].note_on(2, 1.f);
         },
         [&] { _param->set_val(0.2f); }, [&] { _param->set_val(0.6f); }},
        {"value written after the master's tick", none, [&] { _param->set_val(0.4f); }, none},
        {"MIDI of voice 5 after the master's tick", none, [&] { midi_write(5, 0.5f); }, none},
        {"MIDI of voice 2", [&] { midi_write(2, 0.25f); }, nullptr, none},
        {"sensitivity", [&] { midi.set_sensibility(0.5f); }, nullptr, none},
        {"note on voice 5 for the first",
         [&]
         {
             grouped[0].note_on(5, 1.f);
             alone[0].note_on(5, 1.f);
         },
         nullptr, none},
        {"LFO depth read",
         [&]
         {
             lfo().use_depth()->set_val_nat(0.5);
             both([](ParamPhantomBase& ph) { ph.lfo_notified(); });
         },
         nullptr, none},
        {"LFO running", none, nullptr, none},
        {"tempo",
         [&]
         {
             _dsp.get_time_unit().set_tempo(90.0);
             _master->update_time();
             both([](ParamPhantomBase& ph) { ph.update_time(); });
         },
         nullptr, none},
        {"LFO off",
         [&]
         {
             lfo().use_depth()->set_val_nat(0.0);
             both([](ParamPhantomBase& ph) { ph.lfo_notified(); });
         },
         nullptr, none},
        {"envelope and a note",
         [&]
         {
             adsr().use_amount()->set_val_nat(0.5);
             both(
                 [](ParamPhantomBase& ph)
                 {
                     ph.adsr_notified();
                     ph.note_on(ph.get_voice(), 0.8f);
                 });
         },
         nullptr, none},
        {"note off", [&] { both([](ParamPhantomBase& ph) { ph.note_off(); }); }, nullptr, none},
        {"envelope off",
         [&]
         {
             adsr().use_amount()->set_val_nat(0.0);
             both([](ParamPhantomBase& ph) { ph.adsr_notified(); });
         },
         nullptr, none},
        {"ramps killed", [&] { both([](ParamPhantomBase& ph) { ph.kill_ramps(); }); }, nullptr,
         none},
        {"nothing at the end", none, nullptr, none},
    };
    for (const Step& st : step_arr)
    {
        // A write after the master's tick reaches the group at the next block.
        const bool late_flag = bool(st.between);
        for (int n = 0; n < 3; ++n)
        {
            if (n == 0) { st.before(); }
            _master->tick(16);
            if (n == 0 && late_flag) { st.between(); }
            {
                FastLoops::Scope scope(true);
                group.tick(16);
            }
            {
                FastLoops::Scope scope(false);
                for (auto& ph : alone) { ph.tick(16); }
            }
            if (n == 0) { st.after(); }
            if (late_flag && n < 2) { continue; }
            for (int k = 0; k < 2; ++k)
            {
                EXPECT_EQ(grouped[k].get_val(), alone[k].get_val())
                    << st.name << ", block " << n << ", copy " << k;
            }
        }
    }
    EXPECT_NE(grouped[0].get_val(), 0.0);
}

// Copies whose LFO alone moves take the group's short step; with every LFO shape, resync
// switched on and off mid-note, tempo, MIDI, notes, envelope and value changes around them,
// each copy of the group keeps the value a copy ticked on its own (plain loops) gives, and is
// notified whenever that value moved.
TEST_F(ParamPhantomGroupFixture, GroupLfoCopiesGiveTheValuesOfCopiesTickedAlone)
{
    uint32_t epoch = 0;
    set_up_group(&epoch);
    auto both     = [this](auto&& fnc) { for_both(fnc); };
    auto lfo_read = [&] { both([](ParamPhantomBase& ph) { ph.lfo_notified(); }); };
    // An LFO setting written, then read by the copies.
    auto lfo_set = [&](mppi::NormalizedParamInterface* sub_ptr, double v)
    {
        return [&lfo_read, sub_ptr, v]
        {
            sub_ptr->set_val_nat(v);
            lfo_read();
        };
    };
    std::array<CountingListener, 2> heard;
    for (int k = 0; k < 2; ++k) { _grouped[k].set_notified(&heard[k]); }
    lfo().use_depth()->set_val_nat(0.7);
    lfo().use_period()->set_val_nat(0.25);
    lfo().use_resync()->set_val_nat(0.3);
    lfo_read();
    struct Step
    {
        std::string           name;
        std::function<void()> act;  // before the master's first tick
    };
    std::vector<Step> step_arr;
    for (int wf = 0; wf < 10; ++wf)
    {
        if (wf == 7) { continue; }  // the chaotic shape seeds from its own address
        step_arr.push_back({"waveform " + std::to_string(wf), [&, wf]
                            {
                                lfo().use_wf()->set_val_nat(wf);
                                lfo_read();
                            }});
    }
    const std::vector<Step> other_arr = {
        {"resync off mid-note", lfo_set(lfo().use_resync(), 0.99)},
        {"master's phase", [&]
         {
             _master->set_phase(0.6f);
             lfo_read();
         }},
        {"resync on mid-note", lfo_set(lfo().use_resync(), 0.45)},
        {"tempo", [&]
         {
             _dsp.get_time_unit().set_tempo(97.0);
             _master->update_time();
             both([](ParamPhantomBase& ph) { ph.update_time(); });
             lfo_read();
         }},
        {"MIDI of voice 2", [&] { midi_write(2, 0.3f); }},
        {"MIDI of voice 5", [&] { midi_write(5, -0.6f); }},
        {"note on", [&] { both([](ParamPhantomBase& ph) { ph.note_on(ph.get_voice(), 0.7f); }); }},
        {"envelope on", [&]
         {
             adsr().use_amount()->set_val_nat(0.4);
             both([](ParamPhantomBase& ph) { ph.adsr_notified(); });
         }},
        {"note off", [&] { both([](ParamPhantomBase& ph) { ph.note_off(); }); }},
        {"envelope off", [&]
         {
             adsr().use_amount()->set_val_nat(0.0);
             both([](ParamPhantomBase& ph) { ph.adsr_notified(); });
         }},
        {"depth below the threshold, own LFO", lfo_set(lfo().use_depth(), 0.0008)},
        {"value, LFO still", [&] { _param->set_val(0.4f); }},
        {"depth below the threshold, master's LFO", lfo_set(lfo().use_resync(), 0.99)},
        // The master's LFO stands still, so the master sleeps and its followers settle; its
        // depth raised without a notice to the copies wakes it, and its LFO then moves their
        // values.
        {"sine, depth below the threshold, master's LFO", lfo_set(lfo().use_wf(), 0)},
        {"master's depth raised, copies not told",
         [&]
         {
             EXPECT_TRUE(_master->is_asleep());
             lfo().use_depth()->set_val_nat(0.9);
         }},
        {"copies told", lfo_read},
        {"depth below the threshold again", lfo_set(lfo().use_depth(), 0.0008)},
        {"depth below the threshold, own LFO again", lfo_set(lfo().use_resync(), 0.2)},
        {"depth back", lfo_set(lfo().use_depth(), 0.6)},
        {"value", [&] { _param->set_val(0.7f); }},
        {"depth", lfo_set(lfo().use_depth(), 0.2)},
        {"period", lfo_set(lfo().use_period(), 1.0)},
    };
    step_arr.insert(step_arr.end(), other_arr.begin(), other_arr.end());
    int nbr_moved = 0;
    for (const Step& st : step_arr)
    {
        st.act();
        for (int n = 0; n < 6; ++n)
        {
            std::array<double, 2> prev{_grouped[0].get_val(), _grouped[1].get_val()};
            for (auto& h : heard) { h._count = 0; }
            _master->tick(16);
            {
                FastLoops::Scope scope(true);
                _group.tick(16);
            }
            {
                FastLoops::Scope scope(false);
                for (auto& ph : _alone) { ph.tick(16); }
            }
            for (int k = 0; k < 2; ++k)
            {
                EXPECT_EQ(_grouped[k].get_val(), _alone[k].get_val())
                    << st.name << ", block " << n << ", copy " << k;
                if (_grouped[k].get_val() != prev[k])
                {
                    EXPECT_GT(heard[k]._count, 0) << st.name << ", block " << n << ", copy " << k;
                    ++nbr_moved;
                }
            }
        }
    }
    EXPECT_GT(nbr_moved, int(step_arr.size()) * 3);  // most blocks moved the value
}

// Copies whose own envelope and LFO run, or which follow the master's LFO alone (also with a
// depth too small for their own LFO to run) or with their own envelope, take the group's steady
// step while no master moves: through every envelope section, blocks of changing lengths, a
// note off, the master's LFO left and taken again, and MIDI and value writes between them, each
// copy of the group keeps the value a copy ticked on its own (plain loops) gives, and is
// notified whenever that value moved.
struct SteadyCase
{
    const char* name;
    double      resync;
    double      adsr_amount;
    double      lfo_depth;  // ACTIVE_THRESHOLD: the master's LFO runs, the copy's own stands still
};

class ParamPhantomGroupSteady : public ParamPhantomGroupFixture,
                                public ::testing::WithParamInterface<SteadyCase>
{
protected:
    // The case's LFO and envelope on the master, read by every copy all() gives, each of which
    // then starts its note.
    template <class All> void set_up_modulation(All&& all)
    {
        lfo().use_depth()->set_val_nat(GetParam().lfo_depth);
        lfo().use_period()->set_val_nat(0.25);
        lfo().use_resync()->set_val_nat(GetParam().resync);
        adsr().use_amount()->set_val_nat(GetParam().adsr_amount);
        adsr().use_attack()->set_val_nat(0.2);
        adsr().use_decay()->set_val_nat(0.5);
        adsr().use_sus_lvl()->set_val_nat(0.6);
        adsr().use_sus_time()->set_val_nat(1.0);
        adsr().use_release()->set_val_nat(0.5);
        all(
            [](ParamPhantomBase& ph)
            {
                ph.lfo_notified();
                ph.adsr_notified();
                ph.note_on(ph.get_voice(), 0.9f);
            });
    }
    // Before block n: note off, the own LFO and back to the master's, MIDI, values, a note.
    template <class All> void touch_at(int n, All&& all)
    {
        if (n == 20) { all([](ParamPhantomBase& ph) { ph.note_off(); }); }
        if (n == 150 || n == 180)
        {
            lfo().use_resync()->set_val_nat((n == 150) ? 0.3 : 0.99);
            all([](ParamPhantomBase& ph) { ph.lfo_notified(); });
        }
        if (n == 200) { midi_write(2, 0.4f); }
        if (n == 260 || n == 320) { _param->set_val((n == 260) ? 0.3f : 0.7f); }
        if (n == 280) { all([](ParamPhantomBase& ph) { ph.note_on(ph.get_voice(), 0.5f); }); }
    }
};

INSTANTIATE_TEST_SUITE_P(Kinds, ParamPhantomGroupSteady,
                         ::testing::Values(SteadyCase{"OwnEnvelopeAndLfo", 0.3, 0.5, 0.6},
                                           SteadyCase{"MasterLfoAlone", 0.99, 0.0, 0.6},
                                           SteadyCase{"MasterLfoOwnStill", 0.99, 0.0, 0.001},
                                           SteadyCase{"MasterLfoOwnEnvelope", 0.99, 0.5, 0.6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ParamPhantomGroupSteady, GroupSteadyCopiesGiveTheValuesOfCopiesTickedAlone)
{
    uint32_t epoch = 0;
    set_up_group(&epoch);
    std::array<CountingListener, 2> heard;
    for (int k = 0; k < 2; ++k) { _grouped[k].set_notified(&heard[k]); }
    auto both = [this](auto&& fnc) { for_both(fnc); };
    set_up_modulation(both);
    ASSERT_EQ(_grouped[0].is_lfo_running(),
              GetParam().lfo_depth > ParamPhantomBase::ACTIVE_THRESHOLD);
    const std::array<long, 5> len_arr = {16, 16, 17, 64, 16};
    int                       nbr_moved = 0;
    for (int n = 0; n < 400; ++n)
    {
        touch_at(n, both);
        const long            len = len_arr[n % len_arr.size()];
        std::array<double, 2> prev{_grouped[0].get_val(), _grouped[1].get_val()};
        for (auto& h : heard) { h._count = 0; }
        _master->tick(len);
        {
            FastLoops::Scope scope(true);
            _group.tick(len);
        }
        {
            FastLoops::Scope scope(false);
            for (auto& ph : _alone) { ph.tick(len); }
        }
        for (int k = 0; k < 2; ++k)
        {
            ASSERT_EQ(_grouped[k].get_val(), _alone[k].get_val()) << "block " << n << ", copy " << k;
            if (_grouped[k].get_val() != prev[k])
            {
                EXPECT_GT(heard[k]._count, 0) << "block " << n << ", copy " << k;
                ++nbr_moved;
            }
        }
    }
    EXPECT_GT(nbr_moved, 600);  // the envelope and the LFO moved the values in most blocks
    EXPECT_EQ(_grouped[0].use_env().get_val(), _alone[0].use_env().get_val());
}

// One block of a group that leaves its copies' bits to the caller and of one bound without the
// word (fast loops), then of the copies ticked alone (plain loops): the bits the first left.
void tick_alone(ParamPhantomBase& ph, long len) { ph.tick(len); }
void tick_alone(ParamPhantomBase* ph, long len) { ph->tick(len); }

template <class Group, class Alone>
uint32_t tick_told_and_plain(Group& told, Group& plain, Alone& alone, long len)
{
    uint32_t left = 0;
    {
        FastLoops::Scope scope(true);
        left = told.tick_in_line(len);
        plain.tick_in_line(len);
    }
    FastLoops::Scope scope(false);
    for (auto& ph : alone) { tick_alone(ph, len); }
    return left;
}

// A group bound to the bit word its copies tell leaves their steady steps' bits to the caller of
// tick_in_line(). Those bits with the word's own must be, block by block, the bits that the
// notices of a group bound without the word raise, and the values those of copies ticked alone.
TEST_P(ParamPhantomGroupSteady, GroupLeavingTheBitsToItsOwnerGivesTheNoticesBits)
{
    uint32_t epoch = 0;
    set_up_group(&epoch);
    std::array<ParamPhantomAdditive<1, 1>, 2> plain;
    ParamPhantomGroup<2>                      plain_group;
    std::atomic<uint32_t>                     word{0};
    std::atomic<uint32_t>                     plain_word{0};
    std::array<mppi::NotificationBit, 2>      bit_arr, plain_bit_arr;
    for (int k = 0; k < 2; ++k)
    {
        bind(plain[k]);
        plain[k].set_inertia_time(0.01f);
        plain[k].note_on(_grouped[k].get_voice(), 1.f);
        bit_arr[k].bind(word, uint32_t(1) << k);
        plain_bit_arr[k].bind(plain_word, uint32_t(1) << k);
        _grouped[k].set_notified(&bit_arr[k]);
        plain[k].set_notified(&plain_bit_arr[k]);
    }
    _group.bind({&_grouped[0], &_grouped[1]}, &word);
    plain_group.bind({&plain[0], &plain[1]});
    auto all = [&](auto&& fnc)
    {
        for_both(fnc);
        for (auto& ph : plain) { fnc(ph); }
    };
    set_up_modulation(all);
    const std::array<long, 5> len_arr  = {16, 16, 17, 64, 16};
    int                       nbr_left = 0;  // blocks whose bits the group left to the caller
    for (int n = 0; n < 400; ++n)
    {
        touch_at(n, all);
        const long len = len_arr[n % len_arr.size()];
        _master->tick(len);
        const uint32_t left = tick_told_and_plain(_group, plain_group, _alone, len);
        nbr_left += (left != 0) ? 1 : 0;
        ASSERT_EQ(left | word.exchange(0), plain_word.exchange(0)) << "block " << n;
        for (int k = 0; k < 2; ++k)
        {
            ASSERT_EQ(_grouped[k].get_val(), _alone[k].get_val()) << "block " << n << ", copy " << k;
            ASSERT_EQ(plain[k].get_val(), _alone[k].get_val()) << "block " << n << ", copy " << k;
        }
    }
    EXPECT_GT(nbr_left, 200);  // the steady steps' bits went to the caller in most blocks
}

// Copies of the cutoff's kind with their envelope, following the master's LFO, in a group that
// leaves their steady steps' bits to its owner: alone on the list (the kind's steps without the
// kind's and the terms' tests) and beside a copy of another kind (with them). Block by block, the values of
// copies ticked alone, and the bits the notices of a group bound without the word raise.
TEST_F(ParamPhantomFixture, EnvelopeCopiesLeavingTheBitsGiveTheNoticesBits)
{
    make_master<ParModMulExp<100, 12>>(make_param<ParamFilterCutoff>(640.0, _freq));
    uint32_t epoch = 0;
    _master->set_snap_epoch(&epoch);
    lfo().use_depth()->set_val_nat(0.6);
    lfo().use_period()->set_val_nat(0.25);
    lfo().use_resync()->set_val_nat(0.99);
    adsr().use_amount()->set_val_nat(0.5);
    adsr().use_attack()->set_val_nat(0.2);
    adsr().use_decay()->set_val_nat(0.5);
    adsr().use_sus_lvl()->set_val_nat(0.6);
    adsr().use_sus_time()->set_val_nat(1.0);
    adsr().use_release()->set_val_nat(0.5);
    auto run = [this](ParamPhantomBase& first, ParamPhantomBase& other, ParamPhantomBase& first_plain,
                      ParamPhantomBase& other_plain, ParamPhantomBase& first_alone,
                      ParamPhantomBase& other_alone)
    {
        std::array<ParamPhantomBase*, 2>     grouped{&first, &other}, plain{&first_plain, &other_plain},
            alone{&first_alone, &other_alone};
        std::atomic<uint32_t>                word{0}, plain_word{0};
        std::array<mppi::NotificationBit, 2> bit_arr, plain_bit_arr;
        for (int k = 0; k < 2; ++k)
        {
            for (ParamPhantomBase* ph : {grouped[k], plain[k], alone[k]})
            {
                bind(*ph);
                ph->note_on(2 + 3 * k, 0.8f);
            }
            bit_arr[k].bind(word, uint32_t(1) << k);
            plain_bit_arr[k].bind(plain_word, uint32_t(1) << k);
            grouped[k]->set_notified(&bit_arr[k]);
            plain[k]->set_notified(&plain_bit_arr[k]);
        }
        ParamPhantomGroup<2> group, plain_group;
        group.bind(grouped, &word);
        plain_group.bind(plain);
        int nbr_left = 0;
        for (int n = 0; n < 300; ++n)
        {
            if (n == 120)
            {
                for (auto* arr : {&grouped, &plain, &alone})
                {
                    for (ParamPhantomBase* ph : *arr) { ph->note_off(); }
                }
            }
            const long len = (n % 3 == 0) ? 17 : 64;
            _master->tick(len);
            const uint32_t left = tick_told_and_plain(group, plain_group, alone, len);
            nbr_left += (left != 0) ? 1 : 0;
            ASSERT_EQ(left | word.exchange(0), plain_word.exchange(0)) << "block " << n;
            for (int k = 0; k < 2; ++k)
            {
                ASSERT_EQ(grouped[k]->get_val(), alone[k]->get_val()) << "block " << n << ", copy " << k;
                ASSERT_EQ(plain[k]->get_val(), alone[k]->get_val()) << "block " << n << ", copy " << k;
            }
        }
        EXPECT_GT(nbr_left, 200);  // the steady steps' bits went to the caller in most blocks
    };
    {
        SCOPED_TRACE("one kind");
        std::array<ParamPhantomMulExp<100, 12>, 6> ph;
        run(ph[0], ph[1], ph[2], ph[3], ph[4], ph[5]);
    }
    {
        SCOPED_TRACE("two kinds");
        std::array<ParamPhantomMulExp<100, 12>, 3> ph;
        std::array<ParamPhantomMulExp<2, 1>, 3>    other;
        run(ph[0], other[0], ph[1], other[1], ph[2], other[2]);
    }
}

// A group counts the deferred LFO steps of its steady copies that follow the master's LFO once
// for all of them. Whenever a copy's own LFO is read - from outside between two blocks, by a
// listener of the other copy in the middle of the group's tick (before or after its own step),
// after a touch in the middle of the tick, or after a switch to its own LFO - it has taken every
// step, as in a copy stepped at each block by the plain loops. Followers alone and with their
// envelope; runs of one length longer than the deferral's bound, and a change of length.
class ParamPhantomGroupLfoShare : public ParamPhantomGroupFixture,
                                  public ::testing::WithParamInterface<double>
{
};

INSTANTIATE_TEST_SUITE_P(Kinds, ParamPhantomGroupLfoShare, ::testing::Values(0.0, 0.5),
                         [](const auto& info)
                         { return (info.param > 0) ? std::string("WithEnvelope") : "Alone"; });

TEST_P(ParamPhantomGroupLfoShare, SharedStepsAreAllTakenBeforeAnyUse)
{
    uint32_t epoch = 0;
    set_up_group(&epoch);
    // Copy k's listener reads the other copy's phase while copy k is notified (during the
    // group's tick, between the two copies' steps); the same for the copies ticked alone.
    class Reader : public mppi::NotifiedInterface
    {
    public:
        std::function<void()> _fnc;
        void                  notify(mppi::NotifierInterface&) override
        {
            if (_fnc) { _fnc(); }
        }
    };
    std::array<Reader, 4>             reader_arr;  // grouped 0, 1, alone 0, 1
    std::array<std::vector<float>, 4> read_arr;
    std::array<ParamPhantomBase*, 4>  ph_arr = {&_grouped[0], &_grouped[1], &_alone[0], &_alone[1]};
    bool                              read_flag  = false;
    bool                              touch_flag = false;
    for (int j = 0; j < 4; ++j)
    {
        ParamPhantomBase& other = *ph_arr[j ^ 1];
        reader_arr[j]._fnc      = [&, j, &other = other]
        {
            if (read_flag) { read_arr[j].push_back(other.get_cur_phase()); }
            if (touch_flag) { other.set_phase(0.25f); }
        };
        ph_arr[j]->set_notified(&reader_arr[j]);
    }
    lfo().use_depth()->set_val_nat(0.6);
    lfo().use_period()->set_val_nat(0.5);
    lfo().use_wf()->set_val_nat(1);
    lfo().use_resync()->set_val_nat(0.99);
    adsr().use_amount()->set_val_nat(GetParam());
    adsr().use_attack()->set_val_nat(0.2);
    adsr().use_decay()->set_val_nat(0.5);
    adsr().use_sus_lvl()->set_val_nat(0.6);
    adsr().use_sus_time()->set_val_nat(4.0);
    for_both(
        [](ParamPhantomBase& ph)
        {
            ph.lfo_notified();
            ph.adsr_notified();
            ph.set_phase(0.1f);
            ph.note_on(ph.get_voice(), 0.9f);
        });
    ASSERT_TRUE(_grouped[0].is_following_master_lfo());
    int nbr_read = 0;
    for (int n = 0; n < 420; ++n)
    {
        const long len = (n < 300) ? 16 : 17;
        read_flag      = (n == 90 || n == 91 || n == 200 || n == 330);
        touch_flag     = (n == 250);
        _master->tick(len);
        {
            FastLoops::Scope scope(true);
            _group.tick(len);
        }
        {
            FastLoops::Scope scope(false);
            for (auto& ph : _alone) { ph.tick(len); }
        }
        read_flag  = false;
        touch_flag = false;
        if (n == 150 || n == 151 || n == 310)
        {
            // Read from outside, no touch: the copy stays steady.
            for (int k = 0; k < 2; ++k)
            {
                FastLoops::Scope scope(true);
                ASSERT_EQ(_grouped[k].get_cur_phase(), _alone[k].get_cur_phase())
                    << "block " << n << ", copy " << k;
                ++nbr_read;
            }
        }
        for (int k = 0; k < 2; ++k)
        {
            ASSERT_EQ(_grouped[k].get_val(), _alone[k].get_val())
                << "block " << n << ", copy " << k;
        }
        if (n == 380)
        {
            // The own LFO from here on: its value shows every step taken.
            lfo().use_resync()->set_val_nat(0.4);
            for_both([](ParamPhantomBase& ph) { ph.lfo_notified(); });
        }
    }
    for (int k = 0; k < 2; ++k)
    {
        ASSERT_EQ(read_arr[k].size(), read_arr[k + 2].size()) << "copy " << k;
        for (size_t i = 0; i < read_arr[k].size(); ++i)
        {
            EXPECT_EQ(read_arr[k][i], read_arr[k + 2][i]) << "copy " << k << ", reading " << i;
        }
        nbr_read += int(read_arr[k].size());
        EXPECT_EQ(_grouped[k].get_cur_phase(), _alone[k].get_cur_phase()) << "copy " << k;
    }
    EXPECT_GE(nbr_read, 6 + 2 * 4);
}

// A copy following the master's LFO still steps its own one, which the fast loops defer: read
// through the phase, the LFO's value or a switch to the own LFO, it has taken every step, as in
// a copy stepped at each block by the plain loops. Block lengths of one run, changing lengths
// and runs longer than the deferral.
TEST_F(ParamPhantomFixture, DeferredLfoStepsAreAllTakenBeforeAnyUse)
{
    struct Case
    {
        std::string       name;
        std::vector<long> len_arr;
    };
    const std::vector<Case> case_arr = {
        {"one block", {16}},
        {"a long run", std::vector<long>(37, 32)},
        {"runs over the deferral's bound", std::vector<long>(150, 32)},
        {"lengths changing", {16, 16, 17, 17, 17, 5, 64, 64, 16}},
        {"lengths changing after a long run",
         []
         {
             std::vector<long> v(40, 16);
             v.insert(v.end(), {17, 16, 16});
             return v;
         }()},
        {"lengths changing after a run over the bound",
         []
         {
             std::vector<long> v(100, 16);
             v.insert(v.end(), {17, 16, 16});
             return v;
         }()},
    };
    using Use                                              = std::function<void(ParamPhantomBase&)>;
    const std::vector<std::pair<std::string, Use>> use_arr = {
        {"phase", [](ParamPhantomBase&) {}},
        {"resync off",
         [this](ParamPhantomBase& ph)
         {
             lfo().use_resync()->set_val_nat(0.4);
             ph.update_lfo();
         }},
        {"smoothing",
         [this](ParamPhantomBase& ph)
         {
             lfo().use_smooth()->set_val_nat(0.5);
             ph.update_lfo();
         }},
    };
    for (const Case& c : case_arr)
    {
        for (const auto& [use_name, use] : use_arr)
        {
            make_master<ParModAdditive<1, 1>>(make_param<ParamOscLinkP2Pr>(0.0, 0));
            lfo().use_depth()->set_val_nat(0.5);
            lfo().use_period()->set_val_nat(0.5);
            lfo().use_wf()->set_val_nat(1);
            lfo().use_resync()->set_val_nat(0.99);
            std::array<ParamPhantomAdditive<1, 1>, 2> ph_arr;  // fast, plain
            for (int k = 0; k < 2; ++k)
            {
                bind(ph_arr[k]);
                ph_arr[k].set_phase(0.1f);
                ph_arr[k].note_on(0, 1.f);
            }
            ASSERT_TRUE(ph_arr[0].is_following_master_lfo());
            for (long len : c.len_arr)
            {
                _master->tick(len);
                for (int k = 0; k < 2; ++k)
                {
                    FastLoops::Scope scope(k == 0);
                    ph_arr[k].tick(len);
                }
            }
            for (int k = 0; k < 2; ++k)
            {
                FastLoops::Scope scope(k == 0);
                use(ph_arr[k]);
            }
            const std::string where = c.name + ", " + use_name;
            EXPECT_EQ(ph_arr[0].get_cur_phase(), ph_arr[1].get_cur_phase()) << where;
            EXPECT_EQ(ph_arr[0].use_lfo().get_val(), ph_arr[1].use_lfo().get_val()) << where;
            for (int n = 0; n < 3; ++n)
            {
                _master->tick(16);
                for (int k = 0; k < 2; ++k)
                {
                    FastLoops::Scope scope(k == 0);
                    ph_arr[k].tick(16);
                }
                EXPECT_EQ(ph_arr[0].get_val(), ph_arr[1].get_val()) << where << ", block " << n;
            }
        }
    }
}

TEST_F(ParamPhantomFixture, TickAllocatesNothing)
{
    make_master<ParModMulExp<100, 12>>(make_param<ParamFilterCutoff>(640.0, _freq));
    lfo().use_depth()->set_val_nat(0.5);
    lfo().use_resync()->set_val_nat(0.2);
    adsr().use_amount()->set_val_nat(0.5);
    ParamPhantomMulExp<100, 12> ph;
    bind(ph);
    modulate(0.5f, 0.3f);
    _param->set_val_nat(2000.0);
    tvx::test::AllocGuard guard;
    ph.note_on(1, 0.8f);
    for (int i = 0; i < 50; ++i) { ph.tick(64); }
    ph.update_lfo();
    ph.update_adsr();
    ph.note_off();
    ph.tick(64);
    ph.clear_buffers();
    EXPECT_EQ(guard.get_count(), 0u);
    EXPECT_GE(ph.get_val(), 20.0);
}

}  // namespace

namespace
{

// With no inertia time the smoother jumps without a ramp: the change must still be taken.
TEST_F(ParamPhantomFixture, WithoutInertiaChangeArrivesAtNextTick)
{
    make_master<ParModAdditive<1, 1>>(make_param<ParamOscLinkP2Pr>(0.0, 0));
    ParamPhantomAdditive<1, 1> ph;
    bind(ph);
    ph.set_inertia_time(0.f);
    _param->set_val_nat(0.5);
    _listener._count = 0;
    ph.tick(16);
    EXPECT_NEAR(ph.get_val(), 0.5, 1e-6);
    EXPECT_EQ(_listener._count, 1);
}

}  // namespace

namespace
{

// The master hears writes from both threads, as the synth core's flags do.
class AtomicCountingListener : public mppi::NotifiedInterface
{
public:
    std::atomic<int> _count{0};
    void             notify(mppi::NotifierInterface&) override { _count.fetch_add(1); }
};

class ParamPhantomConcurrency : public ParamPhantomFixture
{
protected:
    AtomicCountingListener _shared_owner;
};

// The editor writes the master's value and its LFO and envelope settings while the audio thread
// ticks the master and a copy in a group, which reads the settings on each notice only when the
// stamp moved and skips the tick while settled: once the writes stop, the copy ends on the last
// values written.
TEST_F(ParamPhantomConcurrency, SettingsWrittenWhileCopiesRead)
{
    make_master<ParModAdditive<1, 1>>(make_param<ParamOscLinkP2Pr>(0.0, 0));
    _master->set_notified(&_shared_owner);
    ParamPhantomAdditive<1, 1> ph, ref;
    FastLoops::Scope           scope(true);
    for (auto* p : {&ph, &ref})
    {
        bind(*p);
        p->set_inertia_time(0.f);
        p->note_on(3, 1.f);
    }
    ParamPhantomGroup<1> group;
    group.bind({&ph});
    std::atomic<bool> stop{false};
    std::thread       gui(
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
            {
                lfo().use_depth()->set_val(float(i % 10) * 0.1f);
                adsr().use_amount()->set_val(float(i % 7) / 6.f);
                _param->set_val(float(i % 5) * 0.25f);
            }
            lfo().use_depth()->set_val(0.3f);
            adsr().use_amount()->set_val(0.75f);
            _param->set_val(0.4f);
        });
    for (int i = 0; i < 20000; ++i)
    {
        _master->tick(16);
        ph.lfo_notified();
        ph.adsr_notified();
        group.tick(16);
    }
    stop = true;
    gui.join();
    ph.lfo_notified();
    ph.adsr_notified();
    EXPECT_EQ(ph.get_lfo_depth(), float(lfo().use_depth()->get_mod_val(3)));
    EXPECT_EQ(ph.get_adsr_amount(), float(adsr().use_amount()->get_mod_val(3)));
    // The group's copy ends on the value a copy that only now reads the settings gets.
    lfo().use_depth()->set_val(0.f);
    adsr().use_amount()->set_val(0.f);
    for (auto* p : {&ph, &ref})
    {
        p->lfo_notified();
        p->adsr_notified();
    }
    for (int n = 0; n < 2; ++n)
    {
        group.tick(16);
        ref.tick(16);
    }
    EXPECT_EQ(ph.get_val(), ref.get_val());
}

}  // namespace
}  // namespace param_phantom_test
