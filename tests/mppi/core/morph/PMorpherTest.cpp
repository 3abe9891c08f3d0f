#include "mppi/core/morph/PMorpher.h"
#include "mppi/core/iface/WritePriority.h"
#include "mppi/core/morph/PMorpherBkg.h"
#include "mppi/core/morph/PMorpherDspPart.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "sys/PersistentKeyList.h"

#include <algorithm>

#include "mppi/support/PluginInternalDouble.h"
#include "mppi/support/TestHost.h"
#include "support/AllocGuard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{

using mppi::NormalizedParamInterface;
using tvx::test::ParamCall;

constexpr int CONT = NormalizedParamInterface::RangeType_CONTINUOUS;
constexpr int DISC = NormalizedParamInterface::RangeType_STEPPED;

// Points the user's Preferences folder at a fresh folder while it lives.
class TempPrefs
{
public:
    TempPrefs()
    {
        const char* old_ptr = std::getenv("XDG_CONFIG_HOME");
        _had_old_flag       = (old_ptr != nullptr);
        if (_had_old_flag) { _old = old_ptr; }
        ::setenv("XDG_CONFIG_HOME", _dir.get_path().c_str(), 1);
    }
    ~TempPrefs()
    {
        if (_had_old_flag) { ::setenv("XDG_CONFIG_HOME", _old.c_str(), 1); }
        else { ::unsetenv("XDG_CONFIG_HOME"); }
    }

    static void set_key(const std::string& val)
    {
        ASSERT_EQ(sys::PersistentKeyList("Vantrel/Tessaron VX", true)
                      .set_key(mppi::PMorpherDspPart::QUALITY_KEY_0, val),
                  0);
    }
    static std::string get_key()
    {
        std::string val;
        sys::PersistentKeyList("Vantrel/Tessaron VX", true)
            .get_key(mppi::PMorpherDspPart::QUALITY_KEY_0, val);
        return val;
    }

private:
    tvx::test::TempDir _dir{"tvx_morph_prefs"};
    std::string        _old;
    bool               _had_old_flag = false;
};

// A DSP part with the morpher and eight parameters: continuous at 0, 2, 4, 5 and 7, discrete at
// 1 and 6, and one that is not morphable at 3.
class MorphDsp : public tvx::test::PluginInternalDouble, public mppi::PMorpherDspPart
{
public:
    static constexpr int NBR_PARAM = 8;

    MorphDsp() : mppi::PMorpherDspPart(10000.f, 30000.f) {}

    // The eight, then nbr_extra more continuous ones.
    void add_params(int nbr_extra = 0)
    {
        const int kind_arr[NBR_PARAM] = {CONT, DISC, CONT, -1, CONT, CONT, DISC, CONT};
        for (int i = 0; i < NBR_PARAM; ++i)
        {
            add_kind_param((kind_arr[i] < 0) ? CONT : kind_arr[i], kind_arr[i] >= 0, 0.f);
        }
        for (int i = 0; i < nbr_extra; ++i) { add_kind_param(CONT, true, 0.f); }
    }

    mppi::PMorpher& morpher() { return dynamic_cast<mppi::PMorpher&>(*use_preset_morpher_cmd()); }
    mppi::PMorpherBkg&          bkg() { return *use_preset_morpher_bkg(); }
    mppi::PMorpherDspInterface& dsp_side() { return *use_preset_morpher_dsp(); }
};

mppi::ProgramSlot make_prog(const std::vector<float>& val_arr)
{
    mppi::ProgramSlot prog;
    prog.set_nbr_param(int(val_arr.size()));
    for (size_t i = 0; i < val_arr.size(); ++i) { prog[long(i)] = val_arr[i]; }
    return prog;
}

// The morpher's interpolation, in single precision.
float lerp(float a, float b, float fraction) { return (b - a) * fraction + a; }

std::vector<long> indices_of(const std::vector<ParamCall>& call_arr)
{
    std::vector<long> index_arr;
    for (const ParamCall& c : call_arr) { index_arr.push_back(c._index); }
    return index_arr;
}

class MorphFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _dsp.add_params();
        _host = std::make_unique<tvx::test::TestHost>(_dsp);
        ASSERT_EQ(_dsp.init_morpher(), 0);
        // One-sample ticks at 1000 Hz and 3000 writes per second: three writes per tick.
        _dsp.set_sample_freq_morpher(1000.f);
        _dsp.morpher().set_param_change_freq(3000.f);
    }

    // Current normalised values of every parameter.
    std::vector<float> values() const
    {
        std::vector<float> val_arr;
        for (int i = 0; i < MorphDsp::NBR_PARAM; ++i)
        {
            val_arr.push_back(_dsp.get_param_ref(i).get_val());
        }
        return val_arr;
    }
    void set_values(const std::vector<float>& val_arr)
    {
        for (size_t i = 0; i < val_arr.size(); ++i)
        {
            _dsp.get_param_ref(int(i)).set_val(val_arr[i]);
        }
    }
    // Ticks and returns the writes the tick made.
    std::vector<ParamCall> tick(int nbr_spl)
    {
        _host->_pi_write_arr.clear();
        _dsp.tick_morpher(nbr_spl);
        for (const ParamCall& c : _host->_pi_write_arr)
        {
            EXPECT_EQ(c._priority, mppi::prio::MORPH);
        }
        return _host->_pi_write_arr;
    }
    // Newest message since the last call, or -1.
    int drain()
    {
        mppi::PMorpherBkgMsg msg = mppi::PMorpherBkgMsg_STARTED;
        return _dsp.bkg().read_queue(msg) ? int(msg) : -1;
    }

    TempPrefs                            _prefs;
    MorphDsp                             _dsp;
    std::unique_ptr<tvx::test::TestHost> _host;
};

const std::vector<float> START_VAL  = {0.1f, 0.f, 0.2f, 0.3f, 0.4f, 0.5f, 0.f, 0.6f};
const std::vector<float> TARGET_VAL = {0.9f, 1.f, 0.8f, 0.7f, 0.6f, 0.1f, 1.f, 0.2f};

// ---- the engine

TEST(PMorpher, IdleAfterConstructionInitAndStop)
{
    TempPrefs prefs;
    MorphDsp  dsp;
    EXPECT_FALSE(dsp.dsp_side().is_morphing());
    dsp.add_params();
    tvx::test::TestHost host(dsp);
    dsp.init_morpher();
    EXPECT_FALSE(dsp.dsp_side().is_morphing());
    EXPECT_EQ(dsp.morpher().get_elapsed(), 1);
    EXPECT_EQ(dsp.morpher().get_length(), 0);

    dsp.set_sample_freq_morpher(44100.f);
    dsp.use_preset_morpher_cmd()->start(make_prog(TARGET_VAL), 1.f);
    EXPECT_TRUE(dsp.dsp_side().is_morphing());
    dsp.use_preset_morpher_cmd()->stop();
    EXPECT_FALSE(dsp.dsp_side().is_morphing());
}

TEST_F(MorphFixture, ListsFollowRangeTypeAndMorphability)
{
    EXPECT_EQ(_dsp.morpher().use_discrete_list(), (std::vector<int>{1, 6}));
    EXPECT_EQ(_dsp.morpher().use_continuous_list(), (std::vector<int>{0, 2, 4, 5, 7}));
    _dsp.restore_morpher();
    EXPECT_TRUE(_dsp.morpher().use_discrete_list().empty());
    EXPECT_TRUE(_dsp.morpher().use_continuous_list().empty());
}

// A value tied to a discrete parameter (a filter's resonance to its type) goes to its target with
// it at the first tick when the discrete one changes, and never glides after; tied to one that
// stays, it glides as any other. Ties to indices outside the registry are ignored.
TEST_F(MorphFixture, TiedValuesJumpWithTheirChangingDiscreteParameter)
{
    _dsp.tie_morph_params(1, 2);  // 1 changes from 0 to 1
    _dsp.tie_morph_params(1, 5);
    _dsp.tie_morph_params(6, 4);  // 6 stays at 0 below
    _dsp.tie_morph_params(1, MorphDsp::NBR_PARAM);
    _dsp.tie_morph_params(-1, 0);
    std::vector<float> target = TARGET_VAL;
    target[6]                 = START_VAL[6];
    set_values(START_VAL);
    _dsp.use_preset_morpher_cmd()->start(make_prog(target), 1.f);  // 1000 one-sample ticks

    const std::vector<ParamCall> first = tick(1);
    ASSERT_EQ(indices_of(first), (std::vector<long>{1, 6, 2, 5, 0, 4}));
    EXPECT_EQ(first[2]._val, target[2]);
    EXPECT_EQ(first[3]._val, target[5]);
    EXPECT_EQ(first[4]._val, START_VAL[0]);  // fraction 0
    for (int k = 0; k < 200; ++k)
    {
        for (const ParamCall& c : tick(1))
        {
            EXPECT_TRUE(c._index != 2 && c._index != 5) << c._index;
        }
    }
    EXPECT_GT(values()[4], START_VAL[4]);  // gliding
    EXPECT_LT(values()[4], target[4]);
    EXPECT_EQ(values()[2], target[2]);
    EXPECT_EQ(values()[5], target[5]);
}

// A level never runs on the louder side of its target: a quieter target (lower for a gain, higher
// for a limiter's amount) is taken at the first tick and left alone after; a louder one glides.
TEST_F(MorphFixture, LevelsTakeAQuieterTargetAtOnceAndGlideToALouderOne)
{
    _dsp.mark_morph_level(5, true);   // gain 0.5 -> 0.1: quieter
    _dsp.mark_morph_level(0, true);   // gain 0.1 -> 0.9: louder
    _dsp.mark_morph_level(7, false);  // amount 0.6 -> 0.2: louder
    _dsp.mark_morph_level(4, false);  // amount 0.4 -> 0.6: quieter
    _dsp.mark_morph_level(MorphDsp::NBR_PARAM, true);
    _dsp.mark_morph_level(-1, true);
    set_values(START_VAL);
    _dsp.use_preset_morpher_cmd()->start(make_prog(TARGET_VAL), 1.f);  // 1000 one-sample ticks

    const std::vector<ParamCall> first = tick(1);
    ASSERT_EQ(indices_of(first), (std::vector<long>{1, 6, 5, 4, 0, 2}));
    EXPECT_EQ(first[2]._val, TARGET_VAL[5]);
    EXPECT_EQ(first[3]._val, TARGET_VAL[4]);
    EXPECT_EQ(first[4]._val, START_VAL[0]);  // fraction 0
    for (int k = 0; k < 200; ++k)
    {
        for (const ParamCall& c : tick(1))
        {
            EXPECT_TRUE(c._index != 4 && c._index != 5) << c._index;
        }
    }
    EXPECT_GT(values()[0], START_VAL[0]);  // gliding
    EXPECT_LT(values()[0], TARGET_VAL[0]);
    EXPECT_LT(values()[7], START_VAL[7]);
    EXPECT_GT(values()[7], TARGET_VAL[7]);
    EXPECT_EQ(values()[4], TARGET_VAL[4]);
    EXPECT_EQ(values()[5], TARGET_VAL[5]);
}

// The DSP object's hook sees the program asked for and may change the values the morph goes to
// before anything is written: a level it lowers below the start lands at once and stays.
class LowerFirst : public mppi::PMorpherTargetHook
{
public:
    void adjust_morph_target(mppi::ProgramSlot&       target,
                             const mppi::ProgramSlot& prog) noexcept override
    {
        _nbr_extra = prog.get_extra_byte_size();
        target[0]  = 0.05f;
    }
    long _nbr_extra = -1;
};

TEST_F(MorphFixture, TargetHookChangesWhereTheMorphGoes)
{
    LowerFirst hook;
    _dsp.set_morph_target_hook(&hook);
    _dsp.mark_morph_level(0, true);
    set_values(START_VAL);
    mppi::ProgramSlot prog = make_prog(TARGET_VAL);
    prog.set_extra_byte_size(3);
    _dsp.use_preset_morpher_cmd()->start(prog, 0.1f);
    EXPECT_EQ(hook._nbr_extra, 3);
    const std::vector<ParamCall> first = tick(1);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(std::count_if(first.begin(), first.end(),
                            [](const ParamCall& c) { return c._index == 0 && c._val == 0.05f; }),
              1);
    for (int k = 0; k < 200 && _dsp.dsp_side().is_morphing(); ++k) { tick(1); }
    EXPECT_FALSE(_dsp.dsp_side().is_morphing());
    EXPECT_EQ(values()[0], 0.05f);
    EXPECT_EQ(values()[2], TARGET_VAL[2]);
    EXPECT_EQ(prog[0], TARGET_VAL[0]);  // the program itself is left as it was
    _dsp.set_morph_target_hook(nullptr);
}

// However short a morph that changes a stepped setting, a louder level glides over the shortest
// rise time and the morph lasts as long; the other settings are done within the morph's own time.
// A level tied to a stepped setting that changes lands with it; a morph that changes no stepped
// setting keeps its own time for everything.
TEST_F(MorphFixture, LouderLevelsRiseOverTheShortestRiseTimeInAShortMorph)
{
    _dsp.mark_morph_level(2, true);  // 0.2 -> 0.8: louder, but tied to 1, which changes
    _dsp.tie_morph_params(1, 2);
    {
        std::vector<float> same_steps = TARGET_VAL;
        same_steps[1]                 = START_VAL[1];
        same_steps[6]                 = START_VAL[6];
        _dsp.mark_morph_level(0, true);
        set_values(START_VAL);
        _dsp.use_preset_morpher_cmd()->start(make_prog(same_steps), 0.01f);
        EXPECT_EQ(_dsp.morpher().get_length(), 10);
        for (int k = 0; k < 20; ++k) { tick(1); }
        EXPECT_FALSE(_dsp.dsp_side().is_morphing());
        EXPECT_FLOAT_EQ(values()[0], TARGET_VAL[0]);
    }
    // Tied and changing alone: nothing to hold back.
    {
        std::vector<float> tied_only = START_VAL;
        tied_only[1]                 = TARGET_VAL[1];
        tied_only[2]                 = TARGET_VAL[2];
        set_values(START_VAL);
        _dsp.use_preset_morpher_cmd()->start(make_prog(tied_only), 0.01f);
        EXPECT_EQ(_dsp.morpher().get_length(), 10);
    }

    _dsp.mark_morph_level(5, true);   // gain 0.5 -> 0.1: quieter
    _dsp.mark_morph_level(7, false);  // amount 0.6 -> 0.2: louder
    const int rise_len = int(mppi::PMorpher::MIN_RISE_TIME * 1000.f);
    for (const float sec : {0.f, 0.01f})
    {
        SCOPED_TRACE(sec);
        set_values(START_VAL);
        _dsp.use_preset_morpher_cmd()->start(make_prog(TARGET_VAL), sec);
        EXPECT_EQ(_dsp.morpher().get_length(), rise_len);
        tick(1);
        EXPECT_EQ(values()[5], TARGET_VAL[5]);
        EXPECT_EQ(values()[2], TARGET_VAL[2]);  // tied: with its stepped setting
        for (int k = 1; k < 20; ++k) { tick(1); }
        EXPECT_EQ(values()[4], TARGET_VAL[4]);  // not a level: done in the morph's own time
        EXPECT_LT(values()[0], lerp(START_VAL[0], TARGET_VAL[0], 0.25f));
        for (int k = 20; k < rise_len / 2; ++k) { tick(1); }
        EXPECT_NEAR(values()[0], lerp(START_VAL[0], TARGET_VAL[0], 0.5f), 0.03f);
        EXPECT_NEAR(values()[7], lerp(START_VAL[7], TARGET_VAL[7], 0.5f), 0.03f);
        EXPECT_TRUE(_dsp.dsp_side().is_morphing());
        for (int k = rise_len / 2; k < rise_len + 10; ++k) { tick(1); }
        EXPECT_FALSE(_dsp.dsp_side().is_morphing());
        for (const int i : {0, 2, 4, 5, 7})
        {
            EXPECT_FLOAT_EQ(values()[size_t(i)], TARGET_VAL[size_t(i)]) << i;
        }
    }
}

// An envelope's shape and a band's delay take their targets at the first tick where the packets
// cannot glide them: in a morph that switches a stepped setting (the change is in the output's
// dip) and in one over before a pass of the cursor. A delay lands only when it gets longer; a
// shorter one, and any shape in a long morph without a switch, glides.
struct ShapeCase
{
    const char* name;
    float       sec;
    bool        step_flag;  // the stepped settings change
    bool        land_flag;
};

class MorphShapes : public MorphFixture, public ::testing::WithParamInterface<ShapeCase>
{
};

TEST_P(MorphShapes, LandAtTheFirstTickWhereTheMorphCannotGlideThem)
{
    const ShapeCase c = GetParam();
    _dsp.morpher().set_param_change_freq(1000.f);  // one write per tick: a pass of five ticks
    _dsp.mark_morph_shape(4, false);               // 0.4 -> 0.6
    _dsp.mark_morph_shape(5, false);               // 0.5 -> 0.1
    _dsp.mark_morph_shape(0, true);                // 0.1 -> 0.9: a longer delay
    _dsp.mark_morph_shape(7, true);                // 0.6 -> 0.2: a shorter one
    _dsp.mark_morph_shape(MorphDsp::NBR_PARAM, false);
    _dsp.mark_morph_shape(-1, true);
    std::vector<float> target = TARGET_VAL;
    if (!c.step_flag)
    {
        target[1] = START_VAL[1];
        target[6] = START_VAL[6];
    }
    set_values(START_VAL);
    _dsp.use_preset_morpher_cmd()->start(make_prog(target), c.sec);
    tick(1);
    for (const int i : {0, 4, 5})
    {
        EXPECT_EQ(values()[size_t(i)], c.land_flag ? target[size_t(i)] : START_VAL[size_t(i)]) << i;
    }
    EXPECT_EQ(values()[7], START_VAL[7]);
    for (int k = 0; k < 1100 && _dsp.dsp_side().is_morphing(); ++k) { tick(1); }
    EXPECT_FALSE(_dsp.dsp_side().is_morphing());
    for (const int i : {0, 4, 5, 7})
    {
        EXPECT_FLOAT_EQ(values()[size_t(i)], target[size_t(i)]) << i;
    }
}

const ShapeCase shape_arr[] = {{"LongMorph", 1.f, false, false},
                               {"LongMorphWithASwitch", 1.f, true, true},
                               {"MorphShorterThanAPass", 0.004f, false, true},
                               {"MorphOfAPass", 0.005f, false, false},
                               {"TimeZero", 0.f, false, true}};

INSTANTIATE_TEST_SUITE_P(Morphs, MorphShapes, ::testing::ValuesIn(shape_arr),
                         [](const auto& info) { return std::string(info.param.name); });

// A key released halfway through a short morph: the other settings stay halfway, the rising
// levels glide on to halfway too, then the morph ends.
TEST_F(MorphFixture, StopLetsRisingLevelsGlideOnToWhereTheMorphGot)
{
    _dsp.mark_morph_level(0, true);  // gain 0.1 -> 0.9: louder
    set_values(START_VAL);
    _dsp.use_preset_morpher_cmd()->start(make_prog(TARGET_VAL), 0.02f);  // 20 samples
    drain();
    for (int k = 0; k < 10; ++k) { tick(1); }
    _dsp.use_preset_morpher_cmd()->stop();
    EXPECT_TRUE(_dsp.dsp_side().is_morphing());
    EXPECT_EQ(drain(), -1);
    EXPECT_LT(values()[0], lerp(START_VAL[0], TARGET_VAL[0], 0.1f));
    int n = 0;
    for (; n < 1000 && _dsp.dsp_side().is_morphing(); ++n) { tick(1); }
    const int rise_len = int(mppi::PMorpher::MIN_RISE_TIME * 1000.f);
    EXPECT_GE(n, rise_len / 2 - 10 - 1);
    EXPECT_LE(n, rise_len / 2 - 10 + 5);  // the final sweep's ticks
    EXPECT_EQ(drain(), mppi::PMorpherBkgMsg_ENDED);
    EXPECT_FLOAT_EQ(values()[0], lerp(START_VAL[0], TARGET_VAL[0], 0.5f));
    EXPECT_FLOAT_EQ(values()[2], lerp(START_VAL[2], TARGET_VAL[2], 0.5f));
    EXPECT_TRUE(tick(1).empty());
}

// A program put in place mid-morph: the morph ends at once, its rising levels too, and every
// parameter a morph wrote over the program since it was put takes the program's value again;
// the rest are left alone.
TEST_F(MorphFixture, CancelEndsAtOnceAndPutsTheProgramBack)
{
    _dsp.mark_morph_level(0, true);  // rises over 0.2 s
    set_values(START_VAL);
    _dsp.use_preset_morpher_cmd()->start(make_prog(TARGET_VAL), 0.02f);
    for (int k = 0; k < 5; ++k) { tick(1); }
    drain();
    // The program is written, then a tick races it before the audio thread takes it.
    const std::vector<float> put_arr = {0.3f, 0.f, 0.3f, 0.3f, 0.3f, 0.3f, 1.f, 0.3f};
    set_values(put_arr);
    tick(1);
    ASSERT_NE(values(), put_arr);
    _dsp.get_param_ref(3).set_val(0.55f);  // not morphable: none of the morph's
    std::vector<float> put = put_arr;
    put[3]                 = 0.55f;
    _host->_pi_write_arr.clear();
    _dsp.cancel_morph(put_arr.data(), int(put_arr.size()));
    EXPECT_FALSE(_dsp.dsp_side().is_morphing());
    EXPECT_FALSE(_dsp.use_preset_morpher_cmd()->is_morphed());
    EXPECT_EQ(drain(), mppi::PMorpherBkgMsg_ENDED);
    EXPECT_EQ(values(), put);
    for (const ParamCall& c : _host->_pi_write_arr)
    {
        EXPECT_EQ(c._priority, mppi::prio::MORPH);
        EXPECT_NE(c._index, 3);
    }
    EXPECT_TRUE(tick(1).empty());
    // Once put back, a second program writes nothing more: no morph ran since.
    _host->_pi_write_arr.clear();
    set_values(START_VAL);
    _dsp.cancel_morph(put_arr.data(), int(put_arr.size()));
    EXPECT_TRUE(_host->_pi_write_arr.empty());
    EXPECT_EQ(drain(), -1);
}

// The sound a morph makes stays a morphed one after the morph, unless the morph went back to a
// sound captured unmorphed and got there; stopped on the way it is neither.
struct BackCase
{
    const char* name;
    bool        captured_morphed;
    bool        stop_flag;
    bool        morphed_after;
};

class PMorpherBack : public MorphFixture, public ::testing::WithParamInterface<BackCase>
{
};

TEST_P(PMorpherBack, MorphBackEndsAsTheCapturedSoundWas)
{
    const BackCase& c = GetParam();
    set_values(START_VAL);
    mppi::PMorpherCmdInterface& cmd = *_dsp.use_preset_morpher_cmd();
    EXPECT_FALSE(cmd.is_morphed());
    cmd.start(make_prog(TARGET_VAL), 0.01f);
    EXPECT_TRUE(cmd.is_morphed());
    for (int n = 0; n < 100 && _dsp.dsp_side().is_morphing(); ++n) { tick(1); }
    EXPECT_TRUE(cmd.is_morphed());
    cmd.start_back(make_prog(START_VAL), 0.01f, c.captured_morphed);
    EXPECT_TRUE(cmd.is_morphed());
    tick(1);
    if (c.stop_flag) { cmd.stop(); }
    for (int n = 0; n < 100 && _dsp.dsp_side().is_morphing(); ++n) { tick(1); }
    ASSERT_FALSE(_dsp.dsp_side().is_morphing());
    EXPECT_EQ(cmd.is_morphed(), c.morphed_after);
    if (!c.stop_flag) { EXPECT_FLOAT_EQ(values()[0], START_VAL[0]); }
}

INSTANTIATE_TEST_SUITE_P(Cases, PMorpherBack,
                         ::testing::Values(BackCase{"ToAProgramAsStored", false, false, false},
                                           BackCase{"ToAMorphedSound", true, false, true},
                                           BackCase{"StoppedOnTheWay", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A morph that changes a stepped setting says so until its first tick applies it; one that
// changes only continuous ones never does.
TEST_F(MorphFixture, SwitchIsPendingUntilTheFirstTickOfAMorphThatChangesAStep)
{
    set_values(START_VAL);
    std::vector<float> target = TARGET_VAL;
    target[1]                 = START_VAL[1];
    target[6]                 = START_VAL[6];
    _dsp.use_preset_morpher_cmd()->start(make_prog(target), 1.f);
    EXPECT_FALSE(_dsp.is_morph_switch_pending());

    _dsp.use_preset_morpher_cmd()->start(make_prog(TARGET_VAL), 1.f);
    EXPECT_TRUE(_dsp.is_morph_switch_pending());
    tick(1);
    EXPECT_FALSE(_dsp.is_morph_switch_pending());
}

struct CountCase
{
    const char* name;
    float       freq;
    float       sample_freq;
    int         nbr_spl;
    int         count;
};

constexpr int COUNT_NBR_PARAM = 64;

class PMorpherCount : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(PMorpherCount, WritesPerTickRoundUp)
{
    const CountCase& c = GetParam();
    TempPrefs        prefs;
    MorphDsp         dsp;
    dsp.add_params(COUNT_NBR_PARAM - MorphDsp::NBR_PARAM);
    tvx::test::TestHost host(dsp);
    dsp.init_morpher();
    dsp.set_sample_freq_morpher(c.sample_freq);
    dsp.morpher().set_param_change_freq(c.freq);
    EXPECT_EQ(dsp.morpher().compute_count(c.nbr_spl), c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Core, PMorpherCount,
    ::testing::Values(CountCase{"Default", 20000.f, 44100.f, 64, 30},  // ceil(29.02)
                      CountCase{"Lowest", 10000.f, 44100.f, 64, 15},
                      CountCase{"Highest", 30000.f, 48000.f, 64, 40},
                      CountCase{"OneSample", 20000.f, 44100.f, 1, 1},
                      CountCase{"EmptyTick", 20000.f, 44100.f, 0, 0},
                      CountCase{"Exact", 3000.f, 1000.f, 1, 3},
                      // Bounded by the number of parameters when nothing else bounds it.
                      CountCase{"NoSampleRate", 20000.f, 0.f, 64, COUNT_NBR_PARAM},
                      CountCase{"NanFreq", std::numeric_limits<float>::quiet_NaN(), 44100.f, 64,
                                COUNT_NBR_PARAM},
                      CountCase{"Huge", 1e30f, 44100.f, 64, COUNT_NBR_PARAM},
                      CountCase{"Negative", -5.f, 44100.f, 64, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MorphFixture, PacketWritesInCursorOrderAndWraps)
{
    set_values(START_VAL);
    _dsp.use_preset_morpher_cmd()->start(make_prog(TARGET_VAL), 1.f);
    _host->_pi_write_arr.clear();
    int cursor = 0;
    _dsp.morpher().packet_morph(7, 0.5f, cursor);
    EXPECT_EQ(indices_of(_host->_pi_write_arr), (std::vector<long>{0, 2, 4, 5, 7, 0, 2}));
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(_host->_pi_write_arr[1]._val, lerp(0.2f, 0.8f, 0.5f));
    for (const ParamCall& c : _host->_pi_write_arr) { EXPECT_EQ(c._priority, mppi::prio::MORPH); }

    _host->_pi_write_arr.clear();
    _dsp.morpher().packet_morph(0, 0.5f, cursor);
    EXPECT_TRUE(_host->_pi_write_arr.empty());
    EXPECT_EQ(cursor, 2);
}

TEST_F(MorphFixture, TimeZeroJumpsThenSweepsAtFractionOne)
{
    set_values(START_VAL);
    _dsp.use_preset_morpher_cmd()->start(make_prog(TARGET_VAL), 0.f);
    EXPECT_EQ(drain(), mppi::PMorpherBkgMsg_STARTED);

    // Discrete parameters first, then the first three continuous ones at their targets.
    std::vector<ParamCall> w = tick(1);
    EXPECT_EQ(indices_of(w), (std::vector<long>{1, 6, 0, 2, 4}));
    EXPECT_EQ(w[0]._val, TARGET_VAL[1]);
    EXPECT_EQ(w[1]._val, TARGET_VAL[6]);
    for (size_t k = 2; k < w.size(); ++k)
    {
        const size_t i = size_t(w[k]._index);
        EXPECT_EQ(w[k]._val, lerp(START_VAL[i], TARGET_VAL[i], 1.f));
    }
    EXPECT_TRUE(_dsp.morpher().is_final_stage());
    EXPECT_EQ(drain(), -1);

    // The final stage goes on until its count reaches all eight parameters.
    EXPECT_EQ(indices_of(tick(1)), (std::vector<long>{5, 7, 0}));
    EXPECT_TRUE(_dsp.dsp_side().is_morphing());
    EXPECT_EQ(drain(), -1);
    EXPECT_EQ(indices_of(tick(1)), (std::vector<long>{2, 4, 5}));
    EXPECT_FALSE(_dsp.dsp_side().is_morphing());
    EXPECT_EQ(drain(), mppi::PMorpherBkgMsg_ENDED);
    EXPECT_TRUE(tick(1).empty());

    std::vector<float> expected = START_VAL;  // 3 is not morphable
    for (int i : {0, 2, 4, 5, 7}) { expected[size_t(i)] = lerp(START_VAL[i], TARGET_VAL[i], 1.f); }
    expected[1] = TARGET_VAL[1];
    expected[6] = TARGET_VAL[6];
    EXPECT_EQ(values(), expected);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        if (i != 3) { EXPECT_NEAR(expected[i], TARGET_VAL[i], 1e-7f); }
    }
}

TEST_F(MorphFixture, FirstPacketAtFractionZeroAndEndInsideTickRunsFinalPacket)
{
    set_values(START_VAL);
    _dsp.morpher().set_param_change_freq(50.f);  // ceil(0.05 x 64) = 4 writes per tick
    _dsp.use_preset_morpher_cmd()->start(make_prog(TARGET_VAL), 0.1f);  // 100 samples
    EXPECT_EQ(_dsp.morpher().get_length(), 100);

    std::vector<ParamCall> w = tick(64);
    EXPECT_EQ(indices_of(w), (std::vector<long>{1, 6, 0, 2, 4, 5}));
    for (size_t k = 2; k < w.size(); ++k)
    {
        EXPECT_EQ(w[k]._val, START_VAL[size_t(w[k]._index)]) << "fraction 0 gives the start";
    }
    // 64 + 64 passes the end: no packet at 0.64, the final packet at 1.0 instead.
    w = tick(64);
    EXPECT_EQ(indices_of(w), (std::vector<long>{7, 0, 2, 4}));
    for (const ParamCall& c : w)
    {
        const size_t i = size_t(c._index);
        EXPECT_EQ(c._val, lerp(START_VAL[i], TARGET_VAL[i], 1.f));
    }
    EXPECT_TRUE(_dsp.morpher().is_final_stage());
}

TEST_F(MorphFixture, TickEndingExactlyAtTheLengthRunsTheFinalPacket)
{
    set_values(START_VAL);
    _dsp.morpher().set_param_change_freq(50.f);
    _dsp.use_preset_morpher_cmd()->start(make_prog(TARGET_VAL), 0.1f);  // 100 samples
    tick(64);
    const std::vector<ParamCall> w = tick(36);  // 64 + 36: ends on the length
    ASSERT_FALSE(w.empty());
    for (const ParamCall& c : w)
    {
        const size_t i = size_t(c._index);
        EXPECT_EQ(c._val, lerp(START_VAL[i], TARGET_VAL[i], 1.f)) << i;
    }
    EXPECT_TRUE(_dsp.morpher().is_final_stage());
}

TEST_F(MorphFixture, InterpolatedPacketUsesElapsedBeforeTheTick)
{
    set_values(START_VAL);
    _dsp.morpher().set_param_change_freq(1000.f);  // one write per one-sample tick
    _dsp.use_preset_morpher_cmd()->start(make_prog(TARGET_VAL), 0.01f);  // 10 samples
    tick(1);  // discrete and parameter 0 at fraction 0
    const std::vector<ParamCall> w = tick(1);
    ASSERT_EQ(indices_of(w), (std::vector<long>{2}));
    EXPECT_EQ(w[0]._val, lerp(0.2f, 0.8f, 1.f / 10.f));
}

TEST_F(MorphFixture, EqualStartAndTargetIsNeverWritten)
{
    set_values(START_VAL);
    std::vector<float> target = TARGET_VAL;
    target[4]                 = START_VAL[4];
    _dsp.use_preset_morpher_cmd()->start(make_prog(target), 0.01f);
    tick(1);
    _dsp.get_param_ref(4).set_val(0.99f);  // moved by someone else during the morph
    for (int i = 0; i < 40 && _dsp.dsp_side().is_morphing(); ++i)
    {
        for (const ParamCall& c : tick(1)) { EXPECT_NE(c._index, 4); }
    }
    EXPECT_FALSE(_dsp.dsp_side().is_morphing());
    EXPECT_EQ(_dsp.get_param_ref(4).get_val(), 0.99f);
}

TEST_F(MorphFixture, SecondStartContinuesFromTheValuesReached)
{
    set_values(START_VAL);
    _dsp.morpher().set_param_change_freq(5000.f);  // all five continuous per tick
    _dsp.use_preset_morpher_cmd()->start(make_prog(TARGET_VAL), 0.01f);
    tick(1);
    tick(1);  // fraction 1/10 written
    const std::vector<float> reached = values();
    EXPECT_NE(reached, START_VAL);

    std::vector<float> target_2(MorphDsp::NBR_PARAM, 0.5f);
    _dsp.use_preset_morpher_cmd()->start(make_prog(target_2), 0.01f);
    EXPECT_EQ(_dsp.morpher().get_cursor(), 0);
    const std::vector<ParamCall> w = tick(1);
    EXPECT_EQ(indices_of(w), (std::vector<long>{1, 6, 0, 2, 4, 5, 7}));  // discrete jump again
    for (size_t k = 2; k < w.size(); ++k)
    {
        EXPECT_EQ(w[k]._val, reached[size_t(w[k]._index)]) << "starts where the first stopped";
    }
}

TEST_F(MorphFixture, StopInFinalStageEndsAtOnce)
{
    set_values(START_VAL);
    _dsp.use_preset_morpher_cmd()->start(make_prog(TARGET_VAL), 0.f);
    drain();
    tick(1);
    ASSERT_TRUE(_dsp.morpher().is_final_stage());
    _dsp.use_preset_morpher_cmd()->stop();
    EXPECT_FALSE(_dsp.dsp_side().is_morphing());
    EXPECT_EQ(drain(), mppi::PMorpherBkgMsg_ENDED);
    EXPECT_TRUE(tick(1).empty());
    EXPECT_EQ(_dsp.get_param_ref(5).get_val(), START_VAL[5]);  // not swept yet: stays
}

TEST_F(MorphFixture, ProgramsOfAnotherSizeAreReadOnlyWithinBothCounts)
{
    set_values(START_VAL);
    // Three values: the parameters behind them keep theirs, and the final stage counts three.
    _dsp.use_preset_morpher_cmd()->start(make_prog({0.9f, 1.f, 0.8f}), 0.f);
    const std::vector<ParamCall> w = tick(1);
    EXPECT_EQ(indices_of(w), (std::vector<long>{1, 0, 2}));
    EXPECT_FALSE(_dsp.dsp_side().is_morphing());
    EXPECT_EQ(_dsp.get_param_ref(6).get_val(), START_VAL[6]);
    EXPECT_EQ(_dsp.get_param_ref(7).get_val(), START_VAL[7]);

    // A longer program is cut to the registry without allocating on the audio thread.
    std::vector<float> long_val = TARGET_VAL;
    long_val.resize(3000, 0.5f);
    const mppi::ProgramSlot long_prog = make_prog(long_val);
    _host->_pi_write_arr.reserve(64);
    {
        tvx::test::AllocGuard guard;
        _dsp.use_preset_morpher_cmd()->start(long_prog, 0.f);
        for (int i = 0; i < 4; ++i) { _dsp.tick_morpher(1); }
        EXPECT_EQ(guard.get_count(), 0u);
    }
    EXPECT_FALSE(_dsp.dsp_side().is_morphing());
    EXPECT_EQ(_dsp.get_param_ref(7).get_val(), lerp(START_VAL[7], TARGET_VAL[7], 1.f));
}

TEST_F(MorphFixture, AudioThreadPathsDoNotAllocate)
{
    set_values(START_VAL);
    _dsp.set_sample_freq_morpher(44100.f);
    _dsp.morpher().set_param_change_freq(20000.f);
    const mppi::ProgramSlot target = make_prog(TARGET_VAL);
    _host->_pi_write_arr.reserve(4096);
    tvx::test::AllocGuard guard;
    _dsp.use_preset_morpher_cmd()->start(target, 0.01f);
    for (int i = 0; i < 10; ++i) { _dsp.tick_morpher(64); }
    _dsp.use_preset_morpher_cmd()->start(target, 0.01f);
    _dsp.tick_morpher(64);
    _dsp.use_preset_morpher_cmd()->stop();
    EXPECT_EQ(guard.get_count(), 0u);
}

TEST(PMorpher, NoContinuousParametersStillEnds)
{
    TempPrefs prefs;
    MorphDsp  dsp;
    dsp.add_kind_param(DISC, true, 0.f);
    dsp.add_kind_param(CONT, false, 0.f);
    tvx::test::TestHost host(dsp);
    dsp.init_morpher();
    dsp.set_sample_freq_morpher(44100.f);
    dsp.use_preset_morpher_cmd()->start(make_prog({1.f, 1.f}), 0.f);
    dsp.tick_morpher(64);
    EXPECT_FALSE(dsp.dsp_side().is_morphing());
    EXPECT_EQ(indices_of(host._pi_write_arr), (std::vector<long>{0}));
}

// ---- the background part

TEST_F(MorphFixture, RingHoldsOneHundredTwentySevenMessages)
{
    mppi::PMorpherBkg& bkg = _dsp.bkg();
    for (int i = 0; i < 126; ++i) { bkg.send_message(mppi::PMorpherBkgMsg_STARTED); }
    bkg.send_message(mppi::PMorpherBkgMsg_ENDED);  // the 127th fits
    EXPECT_EQ(drain(), mppi::PMorpherBkgMsg_ENDED);

    for (int i = 0; i < 127; ++i) { bkg.send_message(mppi::PMorpherBkgMsg_STARTED); }
    bkg.send_message(mppi::PMorpherBkgMsg_ENDED);  // the 128th is dropped
    EXPECT_EQ(drain(), mppi::PMorpherBkgMsg_STARTED);
    EXPECT_EQ(drain(), -1);
}

TEST_F(MorphFixture, OnlyTheNewestDrainedMessageCountsAcrossTheRingEnd)
{
    mppi::PMorpherBkg& bkg = _dsp.bkg();
    for (int i = 0; i < 100; ++i) { bkg.send_message(mppi::PMorpherBkgMsg_ENDED); }
    drain();
    // 60 messages from position 100 wrap past the end: two runs, the newest is in the second.
    for (int i = 0; i < 59; ++i) { bkg.send_message(mppi::PMorpherBkgMsg_ENDED); }
    bkg.send_message(mppi::PMorpherBkgMsg_STARTED);
    EXPECT_EQ(drain(), mppi::PMorpherBkgMsg_STARTED);

    bkg.send_message(mppi::PMorpherBkgMsg_STARTED);
    bkg.send_message(mppi::PMorpherBkgMsg_ENDED);
    EXPECT_EQ(drain(), mppi::PMorpherBkgMsg_ENDED);
}

TEST_F(MorphFixture, BackgroundReportsExactlyTheChangesWhileRunning)
{
    set_values(START_VAL);
    mppi::PMorpherBkg& bkg = _dsp.bkg();
    bkg.process();  // snapshot, idle: nothing reported
    EXPECT_TRUE(_host->_host_report_arr.empty());
    EXPECT_EQ(bkg.get_state(), mppi::PMorpherBkg::State_IDLE);

    _dsp.use_preset_morpher_cmd()->start(make_prog(TARGET_VAL), 0.f);
    tick(1);  // writes 1, 6, 0, 2, 4
    bkg.process();
    EXPECT_EQ(bkg.get_state(), mppi::PMorpherBkg::State_RUNNING);
    std::vector<ParamCall> expected;
    for (int i : {0, 1, 2, 4, 6})
    {
        expected.push_back({i, _dsp.get_param_ref(i).get_val(), mppi::prio::MORPH_HOST_REPORT});
    }
    EXPECT_EQ(_host->_host_report_arr, expected);

    _host->_host_report_arr.clear();
    bkg.process();
    EXPECT_TRUE(_host->_host_report_arr.empty());  // nothing changed since
    _dsp.get_param_ref(3).set_val(0.25f);
    bkg.process();
    EXPECT_EQ(_host->_host_report_arr,
              (std::vector<ParamCall>{{3, 0.25f, mppi::prio::MORPH_HOST_REPORT}}));
}

TEST_F(MorphFixture, PassThatSeesTheEndReportsNothing)
{
    set_values(START_VAL);
    mppi::PMorpherBkg& bkg = _dsp.bkg();
    bkg.process();
    _dsp.use_preset_morpher_cmd()->start(make_prog(TARGET_VAL), 0.f);
    tick(1);
    bkg.process();
    _host->_host_report_arr.clear();
    while (_dsp.dsp_side().is_morphing()) { tick(1); }

    bkg.process();  // sees "ended": snapshot first
    EXPECT_TRUE(_host->_host_report_arr.empty());
    EXPECT_EQ(bkg.get_state(), mppi::PMorpherBkg::State_IDLE);
    EXPECT_EQ(bkg.use_reported()[5], lerp(START_VAL[5], TARGET_VAL[5], 1.f));

    _dsp.get_param_ref(0).set_val(0.f);
    bkg.process();  // idle: no report
    EXPECT_TRUE(_host->_host_report_arr.empty());
}

// The audio thread ticks and starts morphs while the background part runs its passes.
TEST(PMorpherConcurrency, TicksAndStartsAgainstBackgroundPasses)
{
    TempPrefs prefs;
    MorphDsp  dsp;
    dsp.add_params();
    tvx::test::TestHost host(dsp);
    dsp.init_morpher();
    dsp.set_sample_freq_morpher(44100.f);

    std::atomic<bool> done_flag{false};
    std::thread       bkg_thread(
        [&]
        {
            while (!done_flag.load()) { dsp.bkg().process(); }
        });
    const mppi::ProgramSlot target_arr[2] = {make_prog(TARGET_VAL), make_prog(START_VAL)};
    for (int i = 0; i < 3000; ++i)
    {
        if (i % 50 == 0) { dsp.use_preset_morpher_cmd()->start(target_arr[(i / 50) % 2], 0.02f); }
        if (i % 170 == 0) { dsp.use_preset_morpher_cmd()->stop(); }
        dsp.tick_morpher(64);
        host._pi_write_arr.clear();
    }
    done_flag.store(true);
    bkg_thread.join();

    // After a last morph has ended and been seen, the host knows every value.
    dsp.use_preset_morpher_cmd()->start(target_arr[0], 0.f);
    dsp.bkg().process();
    while (dsp.dsp_side().is_morphing()) { dsp.tick_morpher(64); }
    host._host_report_arr.clear();
    dsp.bkg().process();
    for (int i = 0; i < MorphDsp::NBR_PARAM; ++i)
    {
        EXPECT_EQ(dsp.bkg().use_reported()[i], dsp.get_param_ref(i).get_val()) << i;
    }
}

TEST(PMorpherConcurrency, FrequencySetOnTheEditorThreadReachesTheTicks)
{
    TempPrefs prefs;
    MorphDsp  dsp;
    dsp.add_params(COUNT_NBR_PARAM - MorphDsp::NBR_PARAM);
    tvx::test::TestHost host(dsp);
    dsp.init_morpher();
    dsp.set_sample_freq_morpher(44100.f);

    std::thread editor(
        [&]
        {
            for (int i = 0; i < 200; ++i)
            {
                dsp.set_param_change_freq((i % 2 == 0) ? 10000.f : 30000.f);
            }
            dsp.set_param_change_freq(30000.f);
        });
    for (int i = 0; i < 2000; ++i)
    {
        const int count = dsp.morpher().compute_count(64);
        EXPECT_TRUE(count == 15 || count == 44 || count == 30) << count;
    }
    editor.join();
    EXPECT_EQ(dsp.morpher().compute_count(64), 44);  // ceil(30000 / 44100 x 64)
    EXPECT_EQ(TempPrefs::get_key(), "30000.000000");
}

// ---- the stored frequency

TEST_F(MorphFixture, SettingTheFrequencyStoresItsText)
{
    _dsp.set_param_change_freq(20000.f);
    EXPECT_EQ(_dsp.get_param_change_freq(), 20000.f);
    EXPECT_EQ(TempPrefs::get_key(), "20000.000000");
    _dsp.set_param_change_freq(50000.f);  // no clamp on this path
    EXPECT_EQ(_dsp.get_param_change_freq(), 50000.f);
    EXPECT_EQ(TempPrefs::get_key(), "50000.000000");
    EXPECT_EQ(_dsp.get_morpher_pref_path(), "Vantrel/Tessaron VX");

    _dsp.restore_morpher();
    EXPECT_EQ(_dsp.get_morpher_pref_path(), "");
}

struct StoredCase
{
    const char* name;
    const char* stored_0;  // null: no key
    float       freq;
};

class PMorpherStored : public ::testing::TestWithParam<StoredCase>
{
};

TEST_P(PMorpherStored, LoadsClampedOrDefault)
{
    const StoredCase& c = GetParam();
    TempPrefs         prefs;
    if (c.stored_0 != nullptr) { TempPrefs::set_key(c.stored_0); }
    MorphDsp dsp;
    dsp.add_params();
    tvx::test::TestHost host(dsp);
    ASSERT_EQ(dsp.init_morpher(), 0);
    EXPECT_EQ(dsp.get_param_change_freq(), c.freq);
    // Loading never writes the key back.
    EXPECT_EQ(TempPrefs::get_key(), (c.stored_0 != nullptr) ? c.stored_0 : "");
}

INSTANTIATE_TEST_SUITE_P(
    Core, PMorpherStored,
    ::testing::Values(StoredCase{"Missing", nullptr, 20000.f},
                      StoredCase{"InRange", "12345.5", 12345.5f},
                      StoredCase{"AboveMax", "50000", 30000.f},
                      StoredCase{"BelowMin", "500", 10000.f},
                      StoredCase{"NotANumber", "abc", 10000.f}, StoredCase{"Nan", "nan", 20000.f},
                      StoredCase{"Inf", "inf", 20000.f}, StoredCase{"MinusInf", "-inf", 20000.f},
                      StoredCase{"Overflow", "1e999", 20000.f},
                      StoredCase{"LeadingNumber", "25000 per second", 25000.f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
