/*
 * Checks how five hidden keyboard parameters travel from an editor's write to the keyboard
 * manager, and how the DSP part creates and frees the objects involved. A write to the hidden list
 * or a tempo notice only marks a change as pending; the next tick_malv() converts the current
 * values to natural units and hands them over in one update. The tests therefore write, tick, then
 * read the recording manager. init_malv() has to come before the parameters are used, and the
 * initial values count as a pending change. The last tests cover use before initialisation, after
 * release and after a failed initialisation.
 */
#include "mppi/malv/MalvParamMgr.h"
#include "mppi/hp/HPLayout.h"
#include "mppi/malv/MalvDspPart.h"
#include "mppi/param/ParamReserved.h"

#include "mppi/support/MalvRecorders.h"
#include "mppi/support/PluginInternalDouble.h"
#include "support/AllocGuard.h"
#include "support/ParamPrint.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

namespace malv_param_mgr_test
{
namespace
{

using tvx::test::RecordingAlgo;
using tvx::test::RecordingMalvMgr;

// A DSP object with its Malvarin part; the synth core's and the effect's hidden parameters come
// first, as in the product.
class MalvDsp : public tvx::test::PluginInternalDouble, public mppi::MalvDspPart
{
public:
    MalvDsp()
    {
        // These two placeholders take indices 0 and 1, so the five parameters added by init_malv()
        // land on 2 to 6, where the mppi::hp constants expect them.
        for (int i = 0; i < 2; ++i)
        {
            use_hp_dsp_mgr().register_param(
                basic::SharedPtr<mppi::NormalizedParamInterface>(new mppi::ParamReserved));
        }
    }
    mppi::NormalizedParamInterface& hidden(int index)
    {
        return use_hp_dsp_mgr().use_param_ref(index);
    }
};

class MalvParamFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _mgr.init();
        // The 3 is the initial octave, which gives base key 3 * 12 = 36; false selects the variant
        // without the "All" setting.
        ASSERT_EQ(_dsp.init_malv(_mgr, 3, false), 0);
    }
    // A write as the editor makes it, through the hidden list.
    void write(int index, float val) { _dsp.use_hp_dsp_mgr().set_param(index, val); }

    // Declared before _dsp and so destroyed after it, which keeps the manager alive as long as the
    // DSP object that was given a reference to it.
    RecordingMalvMgr _mgr;
    MalvDsp          _dsp;
};

TEST_F(MalvParamFixture, FiveHiddenParametersAtTwoToSix)
{
    ASSERT_EQ(_dsp.use_hp_dsp_mgr().get_nbr_param(), 7);
    const char* const name_arr[] = {"Malvarin Kbd Mode", "Malvarin Kbd Channel",
                                    "Malvarin Kbd Offset", "Malvarin Kbd Sens",
                                    "Malvarin morph time"};
    for (int k = 0; k < 5; ++k)
    {
        char name_0[64];
        _dsp.hidden(mppi::hp::MALV_MODE + k).get_name(name_0, sizeof(name_0));
        EXPECT_STREQ(name_0, name_arr[k]);
    }
    EXPECT_DOUBLE_EQ(_dsp.hidden(mppi::hp::MALV_MODE).get_val_nat(), 0.0);
    EXPECT_DOUBLE_EQ(_dsp.hidden(mppi::hp::MALV_MIDI_CH).get_val_nat(), -1.0);
    EXPECT_DOUBLE_EQ(_dsp.hidden(mppi::hp::MALV_OFFSET).get_val_nat(), 3.0);
    EXPECT_DOUBLE_EQ(_dsp.hidden(mppi::hp::MALV_SENSIT).get_val_nat(), 1.0);
    // Compared with a tolerance because the time follows a curve from the normalised value, so the
    // default of 2 beats need not come back exactly.
    EXPECT_NEAR(_dsp.hidden(mppi::hp::MALV_TIME).get_val_nat(), 2.0, 1e-4);
    EXPECT_EQ(_dsp.get_next_param_id(), 0);  // no host parameter added
    EXPECT_FALSE(_dsp.use_malv_param_mgr_ptr()->get_kbd_loop());
}

// Nobody has to touch a parameter first: the initial values are one pending change.
TEST_F(MalvParamFixture, InitialValuesReachTheManagerAtTheFirstTick)
{
    EXPECT_FALSE(_mgr.get_activity());  // nothing before the audio thread ticks
    EXPECT_TRUE(_dsp.use_malv_param_mgr_ptr()->has_changed());
    _dsp.tick_malv(64);
    // The second tick finds nothing pending, so the update count must stay at 1.
    _dsp.tick_malv(64);
    EXPECT_EQ(_mgr._nbr_update, 1);
    EXPECT_TRUE(_mgr.get_activity());
    EXPECT_EQ(_mgr.get_base_key(), 36);
    EXPECT_FALSE(_mgr.get_kbd_loop());
    EXPECT_EQ(_mgr.get_mode(), 0);
    EXPECT_EQ(_mgr.get_channel(), -1);
    EXPECT_EQ(_mgr.get_sensitivity(), 1.f);
    EXPECT_NEAR(_mgr.get_max_morph_time(), 1.f, 1e-5f);  // 2 beats at 120 BPM
}

TEST_F(MalvParamFixture, DefaultsReachTheManagerAtTheNextTick)
{
    write(mppi::hp::MALV_SENSIT, 1.f);  // the default again: still a change
    EXPECT_TRUE(_dsp.use_malv_param_mgr_ptr()->has_changed());
    _dsp.tick_malv(64);
    EXPECT_FALSE(_dsp.use_malv_param_mgr_ptr()->has_changed());
    EXPECT_EQ(_mgr.get_mode(), 0);
    EXPECT_EQ(_mgr.use_cur_algo(), &_mgr.algo(0));
    EXPECT_EQ(_mgr.get_channel(), -1);
    EXPECT_EQ(_mgr.get_base_key(), 36);
    EXPECT_FALSE(_mgr.get_kbd_loop());
    EXPECT_TRUE(_mgr.get_activity());
    EXPECT_EQ(_mgr.get_sensitivity(), 1.f);
    EXPECT_NEAR(_mgr.get_max_morph_time(), 1.f, 1e-5f);  // 2 beats at 120 BPM
    // The sensitivity goes to the two preset keyboards, the time to every algorithm.
    _mgr.set_sensitivity(0.25f);
    EXPECT_EQ(_mgr.algo(1).get_sensibility(), 0.25f);
    EXPECT_EQ(_mgr.algo(2).get_sensibility(), 1.f);
    EXPECT_NEAR(_mgr.algo(6).get_max_morph_time(), 1.f, 1e-5f);
}

TEST_F(MalvParamFixture, TempoChangeConvertsTheTimeAgain)
{
    write(mppi::hp::MALV_MODE, 0.f);
    _dsp.tick_malv(64);
    // Changing the tempo alone marks nothing as pending, so the next tick keeps the old
    // conversion. After update_tempo_malv() the same 2 beats become 2 * 60 / 60 = 2 s.
    _dsp.get_time_unit().set_tempo(60.0);
    _dsp.tick_malv(64);
    EXPECT_NEAR(_mgr.get_max_morph_time(), 1.f, 1e-5f);  // nobody said the tempo changed
    _dsp.update_tempo_malv();
    _dsp.tick_malv(64);
    EXPECT_NEAR(_mgr.get_max_morph_time(), 2.f, 1e-5f);
    // One update for the first tick and one for the tempo notice; the tick between them made none.
    EXPECT_EQ(_mgr._nbr_update, 2);
}

TEST_F(MalvParamFixture, OffsetOffDisablesTheZoneAndOctaveThreeRestoresIt)
{
    mppi::NormalizedParamInterface& offset = _dsp.hidden(mppi::hp::MALV_OFFSET);
    // print_of() also leaves the parameter at the value it prints, which is why the following tick
    // acts on "Off".
    EXPECT_EQ(tvx::test::print_of(offset, -1.0), "Off");
    _dsp.tick_malv(64);
    EXPECT_FALSE(_mgr.get_activity());
    // "Off" was already set at the first tick, so octave 3 never reached the manager and its
    // starting key 0 remains.
    EXPECT_EQ(_mgr.get_base_key(), 0);  // unchanged by "Off"

    // Octaves are counted from 0 inside but shown from 1: value 3 prints as "4" and starts at note
    // 36.
    EXPECT_EQ(tvx::test::print_of(offset, 3.0), "4");
    _dsp.tick_malv(64);
    EXPECT_TRUE(_mgr.get_activity());
    EXPECT_EQ(_mgr.get_base_key(), 36);
    EXPECT_TRUE(_mgr.take_zone_change());

    // The range -1 to 9 has ten steps, so a normalised value v means 10 * v - 1: 1 gives octave 9,
    // and 0 gives -1, which is "Off".
    write(mppi::hp::MALV_OFFSET, 1.f);  // octave 9: notes 108 to 119
    _dsp.tick_malv(64);
    EXPECT_EQ(_mgr.get_base_key(), 108);
}

struct TimeCase
{
    const char* name;
    float       norm;
    double      beats;
};

class MalvParamTime : public MalvParamFixture, public ::testing::WithParamInterface<TimeCase>
{
};

TEST_P(MalvParamTime, NormalisedTimeGivesBeatsAndSeconds)
{
    const TimeCase& c = GetParam();
    write(mppi::hp::MALV_TIME, c.norm);
    EXPECT_NEAR(_dsp.hidden(mppi::hp::MALV_TIME).get_val_nat(), c.beats, 1e-9);
    _dsp.tick_malv(64);
    // The manager receives seconds: at 120 BPM a beat lasts 0.5 s, so 256 beats become 128 s.
    EXPECT_FLOAT_EQ(_mgr.get_max_morph_time(), float(c.beats * 60.0 / 120.0));
}

INSTANTIATE_TEST_SUITE_P(Malv, MalvParamTime,
                         ::testing::Values(TimeCase{"Zero", 0.f, 0.0},
                                           TimeCase{"Half", 0.5f, 256.0 * 255.0 / 65535.0},
                                           TimeCase{"Full", 1.f, 256.0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ChannelCase
{
    const char* name;
    float       norm;
    int         chn;
    const char* text_0;
};

class MalvParamChannel : public MalvParamFixture, public ::testing::WithParamInterface<ChannelCase>
{
};

TEST_P(MalvParamChannel, NormalisedChannelReachesTheManager)
{
    const ChannelCase& c = GetParam();
    write(mppi::hp::MALV_MIDI_CH, c.norm);
    _dsp.tick_malv(64);
    EXPECT_EQ(_mgr.get_channel(), c.chn);
    char txt_0[32];
    _dsp.hidden(mppi::hp::MALV_MIDI_CH).print_val(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, c.text_0);
}

INSTANTIATE_TEST_SUITE_P(Malv, MalvParamChannel,
                         ::testing::Values(ChannelCase{"Omni", 0.f, -1, "Omni"},
                                           ChannelCase{"First", 1.f / 16, 0, "1"},
                                           ChannelCase{"Last", 1.f, 15, "16"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Values restored from a damaged state reach the hidden list unchecked; the manager only ever
// gets values of each parameter's range.
struct DamagedCase
{
    const char* name;
    int         index;
    float       norm;
    // From here on the fields hold the complete state expected in the manager, so a bad value in
    // one parameter that disturbs another one also shows up.
    int         mode;
    int         chn;
    int         base_key;
    bool        active_flag;
    float       sensit;
    float       sec;
};

class MalvParamDamaged : public MalvParamFixture, public ::testing::WithParamInterface<DamagedCase>
{
};

TEST_P(MalvParamDamaged, ManagerGetsValuesOfTheRange)
{
    const DamagedCase& c = GetParam();
    write(c.index, c.norm);
    _dsp.tick_malv(64);
    EXPECT_EQ(_mgr.get_mode(), c.mode);
    EXPECT_EQ(_mgr.get_channel(), c.chn);
    EXPECT_EQ(_mgr.get_base_key(), c.base_key);
    EXPECT_EQ(_mgr.get_activity(), c.active_flag);
    EXPECT_EQ(_mgr.get_sensitivity(), c.sensit);
    EXPECT_NEAR(_mgr.get_max_morph_time(), c.sec, 1e-4f);
}

// Comparisons with NaN are false, so a clamp made of plain comparisons can let it pass; it needs
// cases of its own next to the out-of-range ones.
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

// Finite values go to the nearest end: mode 3 becomes 6, offset 5 becomes octave 9 with key 108,
// time 2 becomes 256 beats or 128 s. NaN gives the default for mode, channel, sensitivity and
// time, but "Off" for the offset. In the two cases that end in "Off" the base key is 0 because no
// octave was ever applied.
INSTANTIATE_TEST_SUITE_P(
    Malv, MalvParamDamaged,
    ::testing::Values(
        DamagedCase{"OffsetNotANumber", mppi::hp::MALV_OFFSET, NOT_A_NUMBER, 0, -1, 0, false, 1.f,
                    1.f},
        DamagedCase{"OffsetAboveRange", mppi::hp::MALV_OFFSET, 5.f, 0, -1, 108, true, 1.f, 1.f},
        DamagedCase{"OffsetBelowRange", mppi::hp::MALV_OFFSET, -3.f, 0, -1, 0, false, 1.f, 1.f},
        DamagedCase{"ModeAboveRange", mppi::hp::MALV_MODE, 3.f, 6, -1, 36, true, 1.f, 1.f},
        DamagedCase{"ModeNotANumber", mppi::hp::MALV_MODE, NOT_A_NUMBER, 0, -1, 36, true, 1.f, 1.f},
        DamagedCase{"ChannelAboveRange", mppi::hp::MALV_MIDI_CH, 2.f, 0, 15, 36, true, 1.f, 1.f},
        DamagedCase{"ChannelNotANumber", mppi::hp::MALV_MIDI_CH, NOT_A_NUMBER, 0, -1, 36, true, 1.f,
                    1.f},
        DamagedCase{"SensitivityNotANumber", mppi::hp::MALV_SENSIT, NOT_A_NUMBER, 0, -1, 36, true,
                    1.f, 1.f},
        DamagedCase{"SensitivityAboveRange", mppi::hp::MALV_SENSIT, 4.f, 0, -1, 36, true, 1.f, 1.f},
        DamagedCase{"SensitivityBelowRange", mppi::hp::MALV_SENSIT, -1.f, 0, -1, 36, true, 0.f,
                    1.f},
        DamagedCase{"TimeNotANumber", mppi::hp::MALV_TIME, NOT_A_NUMBER, 0, -1, 36, true, 1.f, 1.f},
        DamagedCase{"TimeAboveRange", mppi::hp::MALV_TIME, 2.f, 0, -1, 36, true, 1.f, 128.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MalvParamFixture, SeveralChangesBetweenTicksGiveOneUpdate)
{
    write(mppi::hp::MALV_MODE, 1.f);
    write(mppi::hp::MALV_SENSIT, 0.5f);
    _dsp.update_tempo_malv();
    _dsp.tick_malv(64);
    _dsp.tick_malv(64);
    // The initial values, two writes and the tempo notice all fall before the first tick, and they
    // merge into a single update.
    EXPECT_EQ(_mgr._nbr_update, 1);
    EXPECT_EQ(_mgr.get_mode(), 6);
    EXPECT_EQ(_mgr.get_sensitivity(), 0.5f);
}

TEST_F(MalvParamFixture, UpdatesOnTheAudioThreadDoNotAllocate)
{
    write(mppi::hp::MALV_MODE, 0.5f);
    write(mppi::hp::MALV_OFFSET, 0.f);
    // Created after the writes, so that only the ticks and the tempo notice are measured, not the
    // editor's side.
    tvx::test::AllocGuard guard;
    _dsp.tick_malv(64);
    _dsp.update_tempo_malv();
    _dsp.tick_malv(64);
    EXPECT_EQ(guard.get_count(), 0u);
    // Seven modes make six steps, so 0.5 * 6 selects mode 3.
    EXPECT_EQ(_mgr.get_mode(), 3);
}

TEST(MalvParamMgr, LoopVariantHasAllOctaves)
{
    RecordingMalvMgr mgr;
    mgr.init();
    MalvDsp dsp;
    dsp.init_malv(mgr, 3, true);
    mppi::NormalizedParamInterface& offset = dsp.hidden(mppi::hp::MALV_OFFSET);
    // The parameter manager's flag says that the "All" choice exists; the keyboard manager's flag,
    // read below, says whether it is selected now. That is why one is true while the other is
    // still false.
    EXPECT_TRUE(dsp.use_malv_param_mgr_ptr()->get_kbd_loop());
    EXPECT_DOUBLE_EQ(offset.get_val_nat(), 3.0);
    EXPECT_EQ(tvx::test::print_of(offset, 3.0), "4");
    dsp.tick_malv(64);
    EXPECT_EQ(mgr.get_base_key(), 36);
    EXPECT_FALSE(mgr.get_kbd_loop());

    EXPECT_EQ(tvx::test::print_of(offset, -2.0), "All");
    dsp.tick_malv(64);
    EXPECT_TRUE(mgr.get_activity());
    EXPECT_TRUE(mgr.get_kbd_loop());
    // "All" sets the loop flag without replacing the base key, so the last octave chosen is still
    // there.
    EXPECT_EQ(mgr.get_base_key(), 36);  // kept
}

// The editor writes the keyboard parameters and the host changes the tempo while the audio thread
// ticks; the last values reach the manager at the tick after the writes.
TEST(MalvParamMgr, LoopVariantSwitchesTheZoneOffForANotANumberOffset)
{
    RecordingMalvMgr mgr;
    mgr.init();
    MalvDsp dsp;
    dsp.init_malv(mgr, 3, true);
    // In this variant the offset range reaches down to "All". A NaN that simply fell to the
    // minimum would switch the loop on and claim the whole keyboard, so it has to end as an
    // inactive zone.
    dsp.use_hp_dsp_mgr().set_param(mppi::hp::MALV_OFFSET, std::numeric_limits<float>::quiet_NaN());
    dsp.tick_malv(64);
    EXPECT_FALSE(mgr.get_activity());  // not "All": no note is taken from the synth
    EXPECT_FALSE(mgr.get_kbd_loop());
}

TEST(MalvParamMgrConcurrency, EditorWritesAndTempoWhileTicking)
{
    RecordingMalvMgr mgr;
    mgr.init();
    MalvDsp dsp;
    dsp.init_malv(mgr, 3, false);

    std::atomic<bool> done_flag{false};
    std::thread       editor(
        [&]
        {
            for (int i = 0; i < 2000; ++i)
            {
                // The remainders sweep all seven modes, and on the next line the offsets from
                // "Off" to octave 8, so the zone is switched off and on repeatedly while the other
                // thread ticks.
                dsp.use_hp_dsp_mgr().set_param(mppi::hp::MALV_MODE, float(i % 7) / 6);
                dsp.use_hp_dsp_mgr().set_param(mppi::hp::MALV_OFFSET, float(i % 10) / 10);
                dsp.get_time_unit().set_tempo(60.0 + i % 120);
                // The notice must follow set_tempo(). In the reverse order a tick in between could
                // use up the pending change with the old tempo, and the new one would not be
                // converted.
                dsp.update_tempo_malv();
            }
            dsp.use_hp_dsp_mgr().set_param(mppi::hp::MALV_MODE, 1.f);
            dsp.use_hp_dsp_mgr().set_param(mppi::hp::MALV_OFFSET, 0.5f);  // octave 4
            dsp.get_time_unit().set_tempo(60.0);
            dsp.update_tempo_malv();
            done_flag.store(true);
        });
    while (!done_flag.load()) { dsp.tick_malv(64); }
    editor.join();
    // The last tick in the loop may have run before the final writes. After the join those writes
    // are visible, so this tick must deliver them: mode 6, octave 4 with key 48, and 2 beats at 60
    // BPM as 2 s.
    dsp.tick_malv(64);
    EXPECT_EQ(mgr.get_mode(), 6);
    EXPECT_EQ(mgr.get_base_key(), 48);
    EXPECT_NEAR(mgr.get_max_morph_time(), 2.f, 1e-5f);
}

// ---- the DSP part

TEST(MalvDspPart, CreatesTicksAndFreesBothManagers)
{
    RecordingMalvMgr mgr;
    mgr.init();
    MalvDsp dsp;
    EXPECT_EQ(dsp.use_malv_param_mgr_ptr(), nullptr);
    EXPECT_EQ(dsp.use_led_mgr_ptr(), nullptr);
    // Neither this tick nor the sample rate call may fail while both managers are still null.
    dsp.tick_malv(64);  // nothing to drive yet
    dsp.set_sample_freq_malv(44100.f);

    ASSERT_EQ(dsp.init_malv(mgr, 3, false), 0);
    ASSERT_NE(dsp.use_malv_param_mgr_ptr(), nullptr);
    ASSERT_NE(dsp.use_led_mgr_ptr(), nullptr);
    EXPECT_TRUE(dsp.use_led_mgr_ptr()->is_initialised());
    EXPECT_EQ(&dsp.use_led_mgr(), &dsp.use_led_mgr_dsp());

    // The rate is given again now that the LED manager exists. The fade of 0.5 s then takes 22050
    // samples, and the tick of 11025 leaves key 4 at 0.5.
    dsp.set_sample_freq_malv(44100.f);
    // Must come before the morph, since an inactive LED manager ignores it.
    dsp.use_led_mgr().activate(true);
    dsp.use_led_mgr_dsp().morph_to(4, 0.5f);
    dsp.hidden(mppi::hp::MALV_MODE).set_val(0.f);
    // One call drives both managers: it advances the LED fade and passes the pending parameters
    // on.
    dsp.tick_malv(11025);
    EXPECT_EQ(dsp.use_led_mgr().get_key_led_value(4), 0.5f);
    EXPECT_TRUE(mgr.get_activity());

    dsp.restore_malv();
    EXPECT_EQ(dsp.use_malv_param_mgr_ptr(), nullptr);
    EXPECT_EQ(dsp.use_led_mgr_ptr(), nullptr);
    // The hidden list still holds the parameters; a write no longer reaches the freed manager.
    dsp.hidden(mppi::hp::MALV_MODE).set_val(1.f);
    // A null listener shows that restore_malv() detached the parameter, which outlives the
    // parameter manager; otherwise set_val() would notify a destroyed object.
    EXPECT_EQ(dsp.hidden(mppi::hp::MALV_MODE).get_notified(), nullptr);
    dsp.tick_malv(64);
    dsp.update_tempo_malv();
}

TEST(MalvDspPart, FailedInitKeepsNothing)
{
    RecordingMalvMgr mgr;
    mgr._throw_name_flag = true;
    MalvDsp dsp;
    EXPECT_THROW(dsp.init_malv(mgr, 3, false), std::runtime_error);
    EXPECT_EQ(dsp.use_malv_param_mgr_ptr(), nullptr);
    EXPECT_EQ(dsp.use_led_mgr_ptr(), nullptr);
    // The list must be back to the two placeholders. Parameters left over from the failed attempt
    // would push those of the next one to higher indices, away from the mppi::hp constants.
    EXPECT_EQ(dsp.use_hp_dsp_mgr().get_nbr_param(), 2);

    mgr._throw_name_flag = false;
    // The same DSP object can be initialised again once the cause is gone, and it ends with 2 + 5
    // parameters, without duplicates.
    EXPECT_EQ(dsp.init_malv(mgr, 3, false), 0);
    EXPECT_EQ(dsp.use_hp_dsp_mgr().get_nbr_param(), 7);
}

}  // namespace
}  // namespace malv_param_mgr_test
