#include "mppi/malv/algo/MalvarinPresetKbd.h"
#include "mppi/malv/algo/MalvarinPresetBfKbd.h"

#include "mppi/support/MalvAlgoDoubles.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using tvx::test::MalvAlgoRig;
using tvx::test::RecordingLedMgr;
using tvx::test::RecordingMorphCmd;
using MorphCall = RecordingMorphCmd::Call;
using LedCall   = RecordingLedMgr::Call;

class PresetKbd : public mppi::MalvarinPresetKbd<12>
{
};
class PresetBfKbd : public mppi::MalvarinPresetBfKbd<12>
{
};

struct TimeCase
{
    const char* name;
    float       max_time;
    float       sensibility;
    float       velo;
    float       expected;
};

class PresetKbdTime : public ::testing::TestWithParam<TimeCase>
{
};

TEST_P(PresetKbdTime, VelocitySetsTheMorphTime)
{
    const TimeCase& c = GetParam();
    MalvAlgoRig     rig;
    PresetKbd       kbd;
    PresetBfKbd     bf;
    rig.attach(kbd, c.max_time, c.sensibility);
    rig.attach(bf, c.max_time, c.sensibility);
    kbd.send_key_down(3, c.velo);
    bf.send_key_down(3, c.velo);
    ASSERT_EQ(rig._morph._call_arr.size(), 2u);
    EXPECT_EQ(rig._morph._call_arr[0]._sec, c.expected);
    EXPECT_EQ(rig._morph._call_arr[1]._sec, c.expected);
    EXPECT_EQ(rig._led._call_arr[0]._sec, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Malv, PresetKbdTime,
                         ::testing::Values(TimeCase{"Velocity0", 2.f, 0.5f, 0.f, 2.f},
                                           TimeCase{"Velocity64", 2.f, 0.5f, 1.f, 1.5f},
                                           TimeCase{"Velocity127", 2.f, 0.5f, 127.f / 64,
                                                    1.0078125f},
                                           TimeCase{"NoSensibilityHard", 2.f, 0.f, 127.f / 64, 2.f},
                                           TimeCase{"NoSensibilitySoft", 2.f, 0.f, 0.f, 2.f},
                                           TimeCase{"FullSensibility", 2.f, 1.f, 1.f, 1.f}),
                         [](const auto& info) { return std::string(info.param.name); });

class PresetKbdFixture : public ::testing::Test
{
protected:
    explicit PresetKbdFixture(int nbr_prog = 12) : _rig(24, nbr_prog)
    {
        _rig.attach(_kbd);
        _rig.attach(_bf);
    }
    MorphCall to_prog(int k, float sec) { return RecordingMorphCmd::start_of(_rig._bank[k], sec); }
    static LedCall led_key(int k, float sec) { return {RecordingLedMgr::MORPH_KEY, k, 1, 1, sec}; }
    static LedCall led_dark(float sec) { return {RecordingLedMgr::MORPH_LIST, 0, 0, 1, sec}; }
    static LedCall led_stop() { return {RecordingLedMgr::STOP, -1, 0, 0, 0}; }

    MalvAlgoRig _rig;
    PresetKbd   _kbd;
    PresetBfKbd _bf;
};

// Velocity 1 morphs in 1 s, velocity 0.5 in 1.5 s (T = 2 s, S = 1).
TEST_F(PresetKbdFixture, PlainFollowsTheHeldKeysAndStopsAtTheLastRelease)
{
    _kbd.send_key_down(3, 0.5f);
    _kbd.send_key_down(7, 1.f);
    _kbd.send_key_up(7, 0.f);  // back to 3, with the velocity of 7
    _kbd.send_key_up(3, 0.f);
    const std::vector<MorphCall> morph = {to_prog(3, 1.5f), to_prog(7, 1.f), to_prog(3, 1.f),
                                          RecordingMorphCmd::stop_call()};
    EXPECT_EQ(_rig._morph._call_arr, morph);
    const std::vector<LedCall> led = {led_key(3, 1.5f), led_key(7, 1.f), led_key(3, 1.f),
                                      led_stop()};
    EXPECT_EQ(_rig._led._call_arr, led);
}

TEST_F(PresetKbdFixture, PlainReleaseOfALowerKeyRestartsTheMorphToTheHighest)
{
    _kbd.send_key_down(3, 1.f);
    _kbd.send_key_down(7, 0.5f);
    _rig.clear();
    _kbd.send_key_up(3, 1.f);
    EXPECT_EQ(_rig._morph._call_arr, std::vector<MorphCall>{to_prog(7, 1.5f)});
    EXPECT_EQ(_rig._led._call_arr, std::vector<LedCall>{led_key(7, 1.5f)});
}

// A press wins over held keys, even a lower one.
TEST_F(PresetKbdFixture, PressOfALowerKeyBecomesTheTarget)
{
    _kbd.send_key_down(9, 1.f);
    _kbd.send_key_down(2, 1.f);
    EXPECT_EQ(_rig._morph._call_arr.back(), to_prog(2, 1.f));
}

TEST_F(PresetKbdFixture, BackAndForthCapturesOncePerGesture)
{
    _rig.set_dsp_values(0.25f);
    _bf.send_key_down(5, 1.f);
    EXPECT_FLOAT_EQ(_bf.use_captured()[0], 0.25f);
    EXPECT_FLOAT_EQ(_bf.use_captured()[23], 0.25f + 0.023f);

    _rig.set_dsp_values(0.75f);  // the sound moved: no new capture while 5 is held
    _bf.send_key_down(2, 0.5f);
    _bf.send_key_up(2, 0.f);
    _bf.send_key_up(5, 0.f);
    EXPECT_FLOAT_EQ(_bf.use_captured()[0], 0.25f);
    const mppi::ProgramSlot&     cap   = _bf.use_captured();
    const std::vector<MorphCall> morph = {to_prog(5, 1.f), to_prog(2, 1.5f), to_prog(5, 1.5f),
                                          RecordingMorphCmd::start_of(cap, 1.5f)};
    EXPECT_EQ(_rig._morph._call_arr, morph);
    const std::vector<LedCall> led = {led_key(5, 1.f), led_key(2, 1.5f), led_key(5, 1.5f),
                                      led_dark(1.5f)};
    EXPECT_EQ(_rig._led._call_arr, led);

    _bf.send_key_down(1, 1.f);  // next gesture
    EXPECT_FLOAT_EQ(_bf.use_captured()[0], 0.75f);
}

// The way back gives the sound back as it was captured: a program as stored (which the morph
// guard leaves alone) or a sound a morph had made.
TEST_F(PresetKbdFixture, BackAndForthReturnTellsWhetherTheCaptureWasMorphed)
{
    for (const bool morphed_flag : {false, true})
    {
        _rig._morph._morphed_flag = morphed_flag;
        _bf.send_key_down(5, 1.f);
        _bf.send_key_up(5, 0.f);
        EXPECT_EQ(_rig._morph._call_arr.back(),
                  RecordingMorphCmd::start_of(_bf.use_captured(), 1.f));
    }
    EXPECT_EQ(_rig._morph._back_arr, (std::vector<bool>{false, true}));
}

// A program put in place during the gesture ends its morph (the sound is no longer a morph's):
// the release leaves that program playing.
TEST_F(PresetKbdFixture, BackAndForthReleaseKeepsAProgramPutInPlaceDuringTheGesture)
{
    _bf.send_key_down(5, 1.f);
    _rig._morph._morphed_flag = false;
    _rig.clear();
    _bf.send_key_up(5, 0.f);
    EXPECT_TRUE(_rig._morph._call_arr.empty());
    _bf.send_key_down(3, 1.f);  // the next gesture goes back again
    _bf.send_key_up(3, 0.f);
    EXPECT_EQ(_rig._morph._call_arr.back(), RecordingMorphCmd::start_of(_bf.use_captured(), 1.f));
}

// A program put in place while keys are held, then another key struck, or one of two held keys
// released: the gesture morphs again, and its last release comes back to the program put in
// place, as stored (unguarded), not to the sound captured before it, whose values would play
// over the new program's samples.
TEST_F(PresetKbdFixture, BackAndForthReturnsToAProgramPutInPlaceDuringTheGesture)
{
    for (const bool strike_flag : {true, false})
    {
        SCOPED_TRACE(strike_flag ? "another key struck" : "a held key released");
        _rig.clear();
        _rig.set_dsp_values(0.25f);
        _bf.send_key_down(5, 1.f);
        if (!strike_flag) { _bf.send_key_down(2, 1.f); }
        _rig.set_dsp_values(0.5f);  // the program put in place, which ended the morph
        _rig._morph._morphed_flag = false;
        if (strike_flag) { _bf.send_key_down(2, 1.f); }
        EXPECT_TRUE(_rig._morph._morphed_flag == strike_flag);
        _bf.send_key_up(2, 0.f);
        EXPECT_TRUE(_rig._morph._morphed_flag);
        EXPECT_FLOAT_EQ(_bf.use_captured()[0], 0.5f);
        _rig.set_dsp_values(0.75f);  // where the morphs have got to: no capture while 5 is held
        _bf.send_key_up(5, 0.f);
        EXPECT_FLOAT_EQ(_bf.use_captured()[0], 0.5f);
        EXPECT_FLOAT_EQ(_bf.use_captured()[23], 0.5f + 0.023f);
        EXPECT_EQ(_rig._morph._call_arr.back(),
                  RecordingMorphCmd::start_of(_bf.use_captured(), 1.f));
        ASSERT_FALSE(_rig._morph._back_arr.empty());
        EXPECT_FALSE(_rig._morph._back_arr.back());
    }
}

// A release never seen pressed, before any capture: nothing to go back to.
TEST_F(PresetKbdFixture, BackAndForthReleaseBeforeAnyCaptureStartsNoMorph)
{
    _bf.send_key_up(4, 1.f);
    EXPECT_TRUE(_rig._morph._call_arr.empty());
    EXPECT_TRUE(_rig._led._call_arr.empty());
}

TEST_F(PresetKbdFixture, ReleasesAfterAResetActAsUnheld)
{
    _kbd.send_key_down(3, 1.f);
    _kbd.send_key_down(7, 1.f);
    _bf.send_key_down(3, 1.f);
    _bf.send_key_down(7, 1.f);
    _kbd.reset();
    _bf.reset();
    _rig.clear();
    _kbd.send_key_up(7, 0.f);
    EXPECT_EQ(_rig._morph._call_arr, std::vector<MorphCall>{RecordingMorphCmd::stop_call()});
    _rig.clear();
    _bf.send_key_up(7, 0.f);
    EXPECT_EQ(_rig._morph._call_arr,
              std::vector<MorphCall>{RecordingMorphCmd::start_of(_bf.use_captured(), 1.f)});
}

TEST_F(PresetKbdFixture, KeyDownsAndReleasesAllocateNothing)
{
    tvx::test::AllocGuard guard;
    for (int round = 0; round < 3; ++round)
    {
        _bf.send_key_down(5, 1.f);
        _bf.send_key_down(2, 1.f);
        _bf.send_key_up(2, 1.f);
        _bf.send_key_up(5, 1.f);
        _kbd.send_key_down(5, 1.f);
        _kbd.send_key_up(5, 1.f);
    }
    EXPECT_EQ(guard.get_count(), 0u);
}

class SmallBankKbd : public PresetKbdFixture
{
protected:
    SmallBankKbd() : PresetKbdFixture(4) {}
};

TEST_F(SmallBankKbd, KeysWithoutAProgramDoNothing)
{
    _kbd.send_key_down(1, 1.f);
    _bf.send_key_down(1, 1.f);
    _rig.clear();
    for (int key = 4; key < 12; ++key)
    {
        _kbd.send_key_down(key, 1.f);
        _kbd.send_key_up(key, 1.f);
        _bf.send_key_down(key, 1.f);
        _bf.send_key_up(key, 1.f);
    }
    EXPECT_TRUE(_rig._morph._call_arr.empty());
    EXPECT_TRUE(_rig._led._call_arr.empty());
    // Key 1 is still the only one held: its release ends both gestures.
    _kbd.send_key_up(1, 1.f);
    _bf.send_key_up(1, 1.f);
    EXPECT_EQ(_rig._morph._call_arr,
              (std::vector<MorphCall>{RecordingMorphCmd::stop_call(),
                                      RecordingMorphCmd::start_of(_bf.use_captured(), 1.f)}));
}

// With nothing held, a press of a key without a program still captures the sound.
TEST_F(SmallBankKbd, BackAndForthIgnoredPressStillCaptures)
{
    _rig.set_dsp_values(0.125f);
    _bf.send_key_down(9, 1.f);
    EXPECT_EQ(_bf.use_captured().get_nbr_param(), 24);
    EXPECT_FLOAT_EQ(_bf.use_captured()[0], 0.125f);
    EXPECT_TRUE(_rig._morph._call_arr.empty());
}

}  // namespace
