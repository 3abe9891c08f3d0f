/*
 * Exercises the MIDI modulation assignments of a small plug-in with six parameters, using fakes
 * for the hidden parameters and the modulation channels. Assignments are written through _mgr or
 * through the hidden preset parameter, and end up in hidden parameters whose writes _hidden logs.
 * Reading an assignment back works at once, but a destination changes channel when
 * apply_pending_connections runs, so tests that look at channels call it first. The preset number
 * shares this state: it moves to a matching preset, or to -1 for the custom snapshot, as
 * assignments change.
 */
#include "mppi/mpc/MPCMgr.h"
#include "mppi/mpc/MPCParamLayer.h"
#include "mppi/mpc/MPCPresetConf.h"
#include "mppi/param/ParamReserved.h"
#include "mppi/core/prog/PresetDesc.h"
#include "support/AllocGuard.h"
#include "support/MpcFakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace mpc_mgr_test
{
namespace
{

using tvx::test::ChannelsFake;
using tvx::test::HiddenParamsFake;
using tvx::test::ModParamFake;

constexpr int NBR_PARAM     = 6;
constexpr int HIDDEN        = 7;  // hidden parameters the product registers before the MPC
// Stands for "as many records as the list holds". It lies far from the counts the tests pass, so
// that a negative count such as -3 can still be given on purpose.
constexpr int NBR_FROM_LIST = std::numeric_limits<int>::min();

// Parameters 1, 2 and 4 take MIDI modulation.
bool is_midi(int i) { return i == 1 || i == 2 || i == 4; }

// Fields are parameter, source, curve and level, and a parameter of -1 ends the list. Here
// parameter 1 takes source 3 with curve 2 at 0.5, and parameter 4 takes source 20 with curve 0 at
// -1.0.
const mppi::MPCPresetConf::ParamData rec_one[] = {{1, 3, 2, 0.5}, {4, 20, 0, -1.0}, {-1, -1, 0, 0}};
const mppi::MPCPresetConf::ParamData rec_none[] = {{-1, -1, 0, 0}};
// The row of null pointers ends the table. Preset 0 is "Wheel" and preset 1 is "Nothing", the
// numbers the tests compare with.
const mppi::MPCPresetConf::ConfData  conf_arr[] = {
     {rec_one, "Wheel"}, {rec_none, "Nothing"}, {nullptr, nullptr}};

// Builds a manager with parameters 1, 2 and 4 open to MIDI, nothing connected and an empty write
// log. Each test starts from this state.
class MPCMgrFixture : public ::testing::Test
{
protected:
    // Declared so that the channels go before the parameters they point to.
    ModParamFake        _param_arr[NBR_PARAM];
    ChannelsFake        _chn;
    HiddenParamsFake    _hidden;
    mppi::MPCPresetConf _conf{conf_arr};
    // Declared last, so it is built after the objects it is given and destroyed before them. The
    // same fake serves as both hidden-parameter arguments.
    mppi::MPCMgr        _mgr{NBR_PARAM, HIDDEN, _hidden, _hidden, _chn};

    void SetUp() override
    {
        // These take indices 0 to 6, so the first parameter the manager adds gets index 7, which
        // is HIDDEN. They must be in place before _mgr.init.
        for (int k = 0; k < HIDDEN; ++k)
        {
            _hidden.register_param(
                basic::SharedPtr<mppi::NormalizedParamInterface>(new mppi::ParamReserved));
        }
        for (auto& param : _param_arr) { param.init(0.5, 0); }
        _mgr.init(_conf);
        for (int i = 0; i < NBR_PARAM; ++i)
        {
            // Registration has to go in ascending order, since register_non_midi_param takes no
            // index. A parameter without MIDI still uses up three hidden slots, which keeps the
            // first slot of parameter i at HIDDEN + 1 + 3 * i.
            if (is_midi(i)) { _mgr.register_midi_param(_param_arr[i], i); }
            else { _mgr.register_non_midi_param(); }
        }
        // Drops what the setup itself wrote, so that a test can rely on positions in the log or on
        // its being empty.
        _hidden._write_log.clear();
    }

    // The preset number as the hidden parameter holds it, rounded from its natural value: -1 for
    // custom, otherwise an index into conf_arr.
    int preset_param() const
    {
        return basic::round_int(_hidden.use_param_ref(HIDDEN).get_val_nat());
    }

    // The channel the parameter's first destination is attached to now, null when it is detached.
    // It can lag behind get_param_src until the pending connections are applied.
    mppi::ModChannel* channel_of(int i) { return _param_arr[i].use_dest(0).get_channel(); }

    // Applies a program's modulation list made of the given records. Passing nbr makes the
    // descriptor claim another count than was written, as a damaged program would.
    void apply_desc(std::initializer_list<mppi::MPCPresetConf::ParamData> list,
                    int                                                   nbr = NBR_FROM_LIST)
    {
        mppi::PresetDesc desc(NBR_PARAM);
        int              k = 0;
        for (const auto& rec : list)
        {
            mppi::PresetDescMidiMod mod;
            mod.set_param(rec.param);
            mod.set_src(rec.src);
            mod.set_curve(rec.curve);
            mod.set_lvl(rec.lvl);
            desc.set_midi_mod(k++, mod);
        }
        desc.set_nbr_midi_mod(nbr == NBR_FROM_LIST ? k : nbr);
        _mgr.apply_preset(desc);
    }
};

TEST_F(MPCMgrFixture, HiddenLayoutFollowsRegistrationOrder)
{
    // Seven reserved parameters, one preset number and three slots for each of the six parameters:
    // 7 + 1 + 18 = 26.
    ASSERT_EQ(_hidden.get_nbr_param(), HIDDEN + 1 + 3 * NBR_PARAM);
    char txt_0[64];
    _hidden.use_param_ref(HIDDEN).get_name(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "Midi Preset");
    const char* midi_names[] = {"Midi Src", "Midi Sensibility", "Midi Curve"};
    for (int i = 0; i < NBR_PARAM; ++i)
    {
        for (int f = 0; f < 3; ++f)
        {
            _hidden.use_param_ref(HIDDEN + 1 + 3 * i + f).get_name(txt_0, sizeof(txt_0));
            EXPECT_STREQ(txt_0, is_midi(i) ? midi_names[f] : "Reserved") << i << "/" << f;
        }
    }
    // The setters address exactly those indices.
    _mgr.set_param_src(4, 7);
    _mgr.set_param_sens(4, 1.0);
    _mgr.set_param_curve(4, 3);
    // The slots of parameter 4 start at 7 + 1 + 3 * 4 = 20, so source, sensibility and curve are
    // 20, 21 and 22. They are looked up at every other log position, the entries between being
    // left unchecked.
    EXPECT_EQ(_hidden._write_log.at(0), HIDDEN + 1 + 12);
    EXPECT_EQ(_hidden._write_log.at(2), HIDDEN + 2 + 12);
    EXPECT_EQ(_hidden._write_log.at(4), HIDDEN + 3 + 12);
}

TEST_F(MPCMgrFixture, StartsDisconnectedAndCounts)
{
    EXPECT_EQ(_mgr.get_nbr_params(), NBR_PARAM);
    EXPECT_EQ(_mgr.get_nbr_midi_params(), 3);
    EXPECT_EQ(_mgr.get_nbr_connected_params(), 0);
    EXPECT_EQ(_mgr.get_next_connected_param(0), -1);
    EXPECT_EQ(_mgr.get_next_midi_param(0), 1);
    // The search includes the index it starts from: 2 answers 2, while 3, which takes no MIDI,
    // moves on to 4. A start past the last parameter answers -1.
    EXPECT_EQ(_mgr.get_next_midi_param(2), 2);
    EXPECT_EQ(_mgr.get_next_midi_param(3), 4);
    EXPECT_EQ(_mgr.get_next_midi_param(NBR_PARAM), -1);
    // Valid sources are 0 to 20, with -1 meaning none, and valid curves are 0 to 25.
    EXPECT_EQ(_mgr.get_nbr_src(), 21);
    EXPECT_EQ(_mgr.get_nbr_curve(), 26);
    EXPECT_EQ(_mgr.get_param_src(1), -1);
    EXPECT_EQ(_mgr.get_param_curve(1), 0);
    EXPECT_EQ(_mgr.get_param_sens(1), 0.0);
}

TEST_F(MPCMgrFixture, WritesApplyCurveAtOnceAndConnectOnAudioSide)
{
    _mgr.set_param_curve(2, 5);
    _mgr.set_param_sens(2, -2.0);
    _mgr.set_param_src(2, 9);
    EXPECT_EQ(_param_arr[2].get_curve(), 5);
    EXPECT_NEAR(_param_arr[2].get_sensibility(), -2.0f, 1e-5);
    EXPECT_EQ(_mgr.get_param_src(2), 9);
    EXPECT_TRUE(_mgr.is_param_connected(2));
    EXPECT_EQ(_mgr.get_next_connected_param(0), 2);
    EXPECT_EQ(channel_of(2), nullptr);  // the channel moves on the audio side only

    _mgr.apply_pending_connections();
    EXPECT_EQ(channel_of(2), &_chn._chn_arr[9]);
    _chn.send(9, 0.5f);
    EXPECT_NE(_param_arr[2].get_mod(-1), 0.f);

    // Same source again: connection and stored modulation stay.
    const float mod = _param_arr[2].get_mod(-1);
    _mgr.set_param_src(2, 9);
    _mgr.apply_pending_connections();
    // Detaching sets the stored modulation to 0, as the end of this test shows, so a needless
    // detach and reattach would show up here as a lost value.
    EXPECT_EQ(_param_arr[2].get_mod(-1), mod);

    _mgr.set_param_src(2, 11);
    _mgr.apply_pending_connections();
    EXPECT_EQ(channel_of(2), &_chn._chn_arr[11]);
    // Moving to source 11 must also take the destination off channel 9, or both sources would
    // drive the parameter.
    EXPECT_EQ(_chn._chn_arr[9].get_nbr_dest(), 0);

    _mgr.set_param_src(2, -1);
    _mgr.apply_pending_connections();
    EXPECT_EQ(channel_of(2), nullptr);
    EXPECT_EQ(_chn._chn_arr[11].get_nbr_dest(), 0);
    EXPECT_EQ(_param_arr[2].get_mod(-1), 0.f);
}

TEST_F(MPCMgrFixture, BadIndicesAndValuesAreHarmless)
{
    // -1, 6 and 1000 are out of range, while 0 and 3 exist but take no MIDI. Both kinds are
    // ignored before anything reaches the hidden parameters.
    for (int i : {-1, 0, 3, NBR_PARAM, 1000})
    {
        _mgr.set_param_src(i, 4);
        _mgr.set_param_sens(i, 1.0);
        _mgr.set_param_curve(i, 4);
        EXPECT_FALSE(_mgr.is_param_connected(i));
        EXPECT_EQ(_mgr.get_param_src(i), -1);
    }
    EXPECT_TRUE(_hidden._write_log.empty());

    _mgr.set_param_src(1, 99);
    _mgr.set_param_curve(1, -5);
    _mgr.set_param_sens(1, std::numeric_limits<double>::quiet_NaN());
    // On a valid parameter, bad values are brought into range instead of being ignored: source 99
    // becomes 20, curve -5 becomes 0, a sensibility that is not a number becomes 0, and 1e9
    // becomes 4.
    EXPECT_EQ(_mgr.get_param_src(1), 20);
    EXPECT_EQ(_mgr.get_param_curve(1), 0);
    EXPECT_EQ(_mgr.get_param_sens(1), 0.0);
    _mgr.set_param_sens(1, 1e9);
    EXPECT_DOUBLE_EQ(_mgr.get_param_sens(1), 4.0);
}

TEST_F(MPCMgrFixture, DisconnectAllKeepsCurvesAndDoesNotTouchThePresetNumber)
{
    _mgr.set_param_curve(1, 4);
    _mgr.set_param_sens(1, 0.25);
    _mgr.set_param_src(1, 2);
    _mgr.set_param_src(4, 3);
    // Cleared here so that the loop below sees the writes of disconnect_all_params alone, and not
    // those of the edits above.
    _hidden._write_log.clear();
    _mgr.disconnect_all_params();
    EXPECT_EQ(_mgr.get_nbr_connected_params(), 0);
    EXPECT_EQ(_mgr.get_param_curve(1), 4);
    EXPECT_NEAR(_mgr.get_param_sens(1), 0.25, 1e-6);
    for (int index : _hidden._write_log) { EXPECT_NE(index, HIDDEN); }
    EXPECT_TRUE(_mgr.use_preset_mgr().is_listening_for_modification());
}

TEST_F(MPCMgrFixture, PresetNumberFollowsEdits)
{
    // Nothing connected equals the empty custom snapshot, which wins over "Nothing".
    EXPECT_EQ(_mgr.use_preset_mgr().get_cur_preset(), -1);

    // Rebuilds preset 0 one field at a time. The state matches rec_one once the last write, source
    // 20 on parameter 4, is in.
    _mgr.set_param_curve(1, 2);
    _mgr.set_param_sens(1, 0.5);
    _mgr.set_param_src(1, 3);
    _mgr.set_param_curve(4, 0);
    _mgr.set_param_sens(4, -1.0);
    _mgr.set_param_src(4, 20);
    EXPECT_EQ(preset_param(), 0);
    EXPECT_EQ(_mgr.use_preset_mgr().get_cur_preset_nbr(), 0);

    // A single differing curve, 1 instead of 0, is enough to leave the preset.
    _mgr.set_param_curve(4, 1);
    EXPECT_EQ(preset_param(), -1);
    EXPECT_EQ(_mgr.use_preset_mgr().get_cur_preset_nbr(), -1);
}

TEST_F(MPCMgrFixture, ChoosingAPresetAppliesItOnce)
{
    _mgr.set_param_curve(2, 7);  // not listed by preset 0: must stay
    auto& preset_param_ref = _hidden.use_param_ref(HIDDEN);
    // Takes the path of a host moving the hidden parameter, with a normalised value, instead of
    // calling the preset manager.
    _hidden.set_param(HIDDEN, preset_param_ref.normalize_val(0));
    EXPECT_EQ(_mgr.get_param_src(1), 3);
    EXPECT_EQ(_mgr.get_param_curve(1), 2);
    EXPECT_EQ(_mgr.get_param_src(4), 20);
    EXPECT_NEAR(_mgr.get_param_sens(4), -1.0, 1e-5);
    EXPECT_EQ(_mgr.get_param_curve(2), 7);
    EXPECT_EQ(_mgr.get_param_src(2), -1);
    EXPECT_EQ(_mgr.use_preset_mgr().get_cur_preset(), 0);

    // Choosing it again writes nothing.
    _hidden._write_log.clear();
    _mgr.use_preset_mgr().apply_preset(0);
    EXPECT_TRUE(_hidden._write_log.empty());

    // "Custom" brings back the last captured snapshot (edited state).
    _mgr.set_param_src(2, 5);
    EXPECT_EQ(preset_param(), -1);
    _hidden.set_param(HIDDEN, preset_param_ref.normalize_val(1));
    // Preset 1 has no records, yet applying it disconnects everything: parameters a preset does
    // not list lose their source, though an unlisted curve stays, as parameter 2 showed above.
    EXPECT_EQ(_mgr.get_nbr_connected_params(), 0);
    _hidden.set_param(HIDDEN, preset_param_ref.normalize_val(-1));
    EXPECT_EQ(_mgr.get_param_src(2), 5);
    EXPECT_EQ(_mgr.get_param_src(1), 3);
    EXPECT_TRUE(_mgr.use_preset_mgr().is_listening_for_modification());
}

TEST_F(MPCMgrFixture, ProgramListMatchingAPresetShowsIt)
{
    // The same values as rec_one, arriving by way of a program. The preset number must follow
    // although nobody chose a preset.
    apply_desc({{1, 3, 2, 0.5}, {4, 20, 0, -1.0}});
    EXPECT_EQ(preset_param(), 0);
    EXPECT_EQ(_mgr.get_nbr_connected_params(), 2);

    // 1e-5 off: no preset matches, the state becomes the custom one.
    apply_desc({{1, 3, 2, 0.5}, {4, 20, 0, -1.0 + 1e-5}});
    EXPECT_EQ(preset_param(), -1);
}

// Unlike at start-up, where the same empty state shows as custom, the edit made first changes the
// snapshot. The empty state then no longer equals it and matches "Nothing", preset 1.
TEST_F(MPCMgrFixture, EmptyProgramListDisconnectsEverything)
{
    _mgr.set_param_src(1, 3);
    apply_desc({});
    EXPECT_EQ(_mgr.get_nbr_connected_params(), 0);
    EXPECT_EQ(preset_param(), 1);  // the custom snapshot holds the connected state now
}

TEST_F(MPCMgrFixture, DamagedProgramListsAreSkippedOrClamped)
{
    // The first four records are dropped; 1 << 30 is large enough that three slots per parameter
    // would overflow a 32-bit int. The last two are kept with their values corrected. Parameter 4
    // ends up without a source, which leaves parameter 2 as the one connected.
    apply_desc({{-5, 3, 0, 0.0},
                {0, 3, 0, 0.0},  // no MIDI modulation
                {NBR_PARAM, 3, 0, 0.0},
                {1 << 30, 3, 0, 0.0},
                {2, 400, 900, 1e300},
                {4, -7, -3, std::numeric_limits<double>::infinity()}});
    EXPECT_EQ(_mgr.get_nbr_connected_params(), 1);
    EXPECT_EQ(_mgr.get_param_src(2), 20);
    EXPECT_EQ(_mgr.get_param_curve(2), 25);
    // A huge finite level is clamped to 4.0, whereas the infinite one of parameter 4 becomes 0.
    EXPECT_DOUBLE_EQ(_mgr.get_param_sens(2), 4.0);
    EXPECT_EQ(_mgr.get_param_src(4), -1);
    EXPECT_EQ(_mgr.get_param_curve(4), 0);
    EXPECT_EQ(_mgr.get_param_sens(4), 0.0);

    // A count beyond the list's room reads nothing past it.
    apply_desc({{1, 2, 0, 0.0}}, 1 << 20);
    EXPECT_EQ(_mgr.get_param_src(1), 2);
    // A negative count acts as an empty list, so the record is not read and parameter 1 loses the
    // source it was just given.
    apply_desc({{1, 2, 0, 0.0}}, -3);
    EXPECT_EQ(_mgr.get_nbr_connected_params(), 0);
}

TEST_F(MPCMgrFixture, RestoreReleasesLayersAndPresets)
{
    _mgr.set_param_src(1, 3);
    // Attaches a real channel first, so that restore has a live connection to release.
    _mgr.apply_pending_connections();
    _mgr.restore();
    EXPECT_EQ(_mgr.get_nbr_midi_params(), 0);
    EXPECT_EQ(_mgr.use_preset_mgr().get_nbr_presets(), 0);
    // -2 means there are no presets at all, as distinct from -1, the custom state.
    EXPECT_EQ(_mgr.use_preset_mgr().get_cur_preset_nbr(), -2);
    _mgr.apply_pending_connections();  // nothing left to move
}

TEST_F(MPCMgrFixture, AudioSideMoveDoesNotAllocate)
{
    _mgr.set_param_src(1, 3);
    _mgr.set_param_src(2, 3);
    _mgr.set_param_src(4, 8);
    {
        // The guard lives in its own block, so that the assignments before it, which may allocate,
        // are not counted.
        tvx::test::AllocGuard guard;
        _mgr.apply_pending_connections();
        EXPECT_EQ(guard.get_count(), 0);
    }
    // Parameters 1 and 2 share source 3: a channel can hold several destinations.
    EXPECT_EQ(_chn._chn_arr[3].get_nbr_dest(), 2);
}

// Assignment writes on one thread while the audio side moves destinations and modulates.
class MPCMgrConcurrency : public MPCMgrFixture
{
};

TEST_F(MPCMgrConcurrency, WritesWhileAudioAppliesAndModulates)
{
    std::atomic<bool> stop{false};
    std::thread       audio(
        [&]
        {
            while (!stop.load())
            {
                _mgr.apply_pending_connections();
                for (int s = 0; s < ChannelsFake::NBR; ++s) { _chn.send(s, 0.25f); }
            }
            // One more pass after the loop. A write can land after the loop's last pass but before
            // stop is set, and without this call it would remain pending and fail the checks
            // below.
            _mgr.apply_pending_connections();
        });
    for (int n = 0; n < 300; ++n)
    {
        _mgr.set_param_src(1 + (n % 2), n % 21);
        _mgr.set_param_curve(4, n % 26);
        // Steps through -1, 6 and 13, so parameter 4 keeps being disconnected and reconnected
        // while its curve changes.
        _mgr.set_param_src(4, (n * 7) % 21 - 1);
    }
    stop.store(true);
    audio.join();
    // Read after the join, so no move is under way. Parameters 1 and 2 never get source -1 in the
    // loop, which makes the source a valid array index; they end on 298 % 21 = 4 and 299 % 21 = 5.
    EXPECT_EQ(channel_of(1), &_chn._chn_arr[_mgr.get_param_src(1)]);
    EXPECT_EQ(channel_of(2), &_chn._chn_arr[_mgr.get_param_src(2)]);
}

}  // namespace
}  // namespace mpc_mgr_test
