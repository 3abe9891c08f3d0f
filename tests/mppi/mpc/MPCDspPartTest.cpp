/*
 * Tests the part that connects MIDI sources to host parameters and exposes those assignments as
 * hidden parameters. Assignments come from single edits on the manager, from program lists, or
 * from a preset chosen through a hidden parameter. They are visible in the manager at once, but
 * MIDI reaches a parameter only after update_mpc_connections has run, which the audio side does at
 * the start of a block. The tests follow that order and also check the hidden layout, the absence
 * of allocations, teardown followed by a second init, and edits made while another thread plays
 * the audio side.
 */
#include "mppi/mpc/MPCMgrInterface.h"
#include "mppi/mpc/MPCPresetConf.h"
#include "mppi/midi/mod/MidiModFilterPitch.h"
#include "mppi/midi/MidiReceiverSyncInterface.h"
#include "mppi/core/prog/PresetDesc.h"

#include "mppi/support/MpcDspDouble.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace mpc_dsp_part_test
{
namespace
{

constexpr int NBR_PARAM = 6;
// Index of the preset-number parameter; the three-slot groups of the host parameters start right
// after it.
constexpr int HIDDEN    = 7;

// Host parameters 0, 2 and 3 take MIDI modulation.
bool is_midi(int i) { return i == 0 || i == 2 || i == 3; }

// One preset that puts source 6 on parameter 2 with curve 0 and level 1.0. The entry of -1 values
// ends the record list and the null pair ends the preset list.
const mppi::MPCPresetConf::ParamData rec_wheel[] = {{2, 6, 0, 1.0}, {-1, -1, 0, 0}};
const mppi::MPCPresetConf::ConfData  conf_arr[]  = {{rec_wheel, "Wheel"}, {nullptr, nullptr}};

class MpcDsp : public tvx::test::MpcDspDouble
{
public:
    MpcDsp() : tvx::test::MpcDspDouble(NBR_PARAM, HIDDEN, is_midi) {}

    // The configuration is passed here and not to the base constructor, because _conf is
    // constructed only after the base.
    int init_all(int nbr_reg = -1) { return tvx::test::MpcDspDouble::init_all(_conf, nbr_reg); }

    mppi::MPCPresetConf _conf{conf_arr};
};

class MPCDspPartFixture : public ::testing::Test
{
protected:
    // A failed assertion in SetUp makes the test framework skip the test body, so tests can rely
    // on an initialised part.
    void SetUp() override { ASSERT_EQ(_dsp.init_all(), 0); }

    // Mod wheel (controller 1 with 33) fully up.
    void wheel_up()
    {
        // In MIDI, controller 33 carries the low seven bits of controller 1, so both at 127 give
        // the full 14-bit value, 16383.
        _dsp.use_midi_receiver_mpc().send_midi_cc(0, 1, 127);
        _dsp.use_midi_receiver_mpc().send_midi_cc(0, 33, 127);
    }

    MpcDsp _dsp;
};

TEST_F(MPCDspPartFixture, RegistersPresetNumberThenThreeHiddenParametersPerHostParameter)
{
    // The total is 7 + 1 + 3 * 6 = 26.
    ASSERT_EQ(_dsp.use_hp_dsp_mgr().get_nbr_param(), HIDDEN + 1 + 3 * NBR_PARAM);
    EXPECT_EQ(_dsp.hidden_name(HIDDEN), "Midi Preset");
    for (int i = 0; i < NBR_PARAM; ++i)
    {
        // Host parameter 2, for example, owns 14, 15 and 16. Parameters without MIDI modulation
        // keep three reserved slots, so this index never depends on which ones are modulated.
        const int first = HIDDEN + 1 + 3 * i;
        EXPECT_EQ(_dsp.hidden_name(first), is_midi(i) ? "Midi Src" : "Reserved") << i;
        EXPECT_EQ(_dsp.hidden_name(first + 1), is_midi(i) ? "Midi Sensibility" : "Reserved");
        EXPECT_EQ(_dsp.hidden_name(first + 2), is_midi(i) ? "Midi Curve" : "Reserved");
    }
    const mppi::MPCMgrInterface& mgr = _dsp.use_mpc_mgr();
    EXPECT_EQ(mgr.get_nbr_params(), NBR_PARAM);
    EXPECT_EQ(mgr.get_nbr_midi_params(), 3);
    EXPECT_EQ(mgr.get_nbr_connected_params(), 0);
    EXPECT_EQ(mgr.get_next_connected_param(0), -1);
}

TEST_F(MPCDspPartFixture, ConnectionTakesEffectAtTheNextBlockAndCarriesMidi)
{
    mppi::MPCMgrInterface& mgr = _dsp.use_mpc_mgr();
    // Full sensitivity lets the raised wheel arrive at nearly 1 in the check below.
    mgr.set_param_sens(2, 1.0);
    mgr.set_param_src(2, 6);
    EXPECT_EQ(mgr.get_param_src(2), 6);
    wheel_up();
    EXPECT_EQ(_dsp.midi_param(2).get_mod(-1), 0.f);  // the block has not started yet

    // Moves the destination to its new source; the wheel is then sent again so that its value
    // arrives with the link in place.
    _dsp.update_mpc_connections();
    wheel_up();
    EXPECT_GT(_dsp.midi_param(2).get_mod(-1), 0.99f);
    // Parameter 3 was given no source, so the same wheel movement must not reach it.
    EXPECT_EQ(_dsp.midi_param(3).get_mod(-1), 0.f);

    // Choosing the configured preset through its hidden parameter shows it as chosen.
    EXPECT_EQ(basic::round_int(_dsp.use_hp_dsp_mgr().use_param_ref(HIDDEN).get_val_nat()), 0);
}

TEST_F(MPCDspPartFixture, PolyModeReachesTheKeyPitchSources)
{
    // The reference cast throws if the receiver holds no filters, while the pointer cast gives
    // null for another filter type, which the assertion below stops on.
    auto* pitch_ptr = dynamic_cast<mppi::MidiModFilterPitch*>(
        dynamic_cast<mppi::MidiModFltContainerInterface&>(_dsp.use_midi_receiver_mpc())
            .use_filter(0));
    ASSERT_NE(pitch_ptr, nullptr);
    // The filter's flag is the inverse of poly mode: turning poly on turns modulation on note off
    // off.
    _dsp.notify_poly_mode_mpc(true);
    EXPECT_FALSE(pitch_ptr->get_mod_on_note_off());
    _dsp.notify_poly_mode_mpc(false);
    EXPECT_TRUE(pitch_ptr->get_mod_on_note_off());
}

TEST_F(MPCDspPartFixture, ChannelsHaveRoomForEveryModulatedParameter)
{
    mppi::MPCMgrInterface& mgr = _dsp.use_mpc_mgr();
    // All requests name source 6, so a single channel has to take every modulated parameter in one
    // update.
    for (int i = 0; i < NBR_PARAM; ++i) { mgr.set_param_src(i, 6); }
    // Starts after the requests, so only the move of the destinations is measured.
    tvx::test::AllocGuard guard;
    _dsp.update_mpc_connections();
    EXPECT_EQ(guard.get_count(), 0);
}

// Programs may be applied at the start of an audio block: loading a MIDI-modulation list,
// matching it against the presets, capturing the custom set and choosing a preset take no
// memory.
TEST_F(MPCDspPartFixture, ProgramListsAndPresetChoicesDoNotAllocate)
{
    mppi::PresetDesc        wheel(NBR_PARAM);
    mppi::PresetDesc        custom(NBR_PARAM);
    mppi::PresetDescMidiMod mod;
    mod.set_param(2);
    mod.set_src(6);
    mod.set_curve(0);
    mod.set_lvl(1.0);
    wheel.set_midi_mod(0, mod);
    wheel.set_nbr_midi_mod(1);
    // The custom list differs from the configured preset in its curve and also gains a second
    // entry for parameter 3, so it can't match.
    mod.set_curve(13);
    custom.set_midi_mod(0, mod);
    mod.set_param(3);
    custom.set_midi_mod(1, mod);
    custom.set_nbr_midi_mod(2);
    // Computed before the guard starts, to keep the conversion out of the measured section.
    const float choose_wheel = _dsp.use_hp_dsp_mgr().use_param_ref(HIDDEN).normalize_val(0);

    mppi::MPCMgrInterface& mgr = _dsp.use_mpc_mgr();
    tvx::test::AllocGuard  guard;
    // This list equals the configured preset entry for entry, so the preset number becomes 0; the
    // custom list below turns it to -1.
    mgr.apply_preset(wheel);
    const int after_wheel =
        basic::round_int(_dsp.use_hp_dsp_mgr().use_param_ref(HIDDEN).get_val_nat());
    mgr.apply_preset(custom);
    const int after_custom =
        basic::round_int(_dsp.use_hp_dsp_mgr().use_param_ref(HIDDEN).get_val_nat());
    // Choosing the preset replaces the custom set, so of its two connections only the one for
    // parameter 2 remains, now with curve 0.
    _dsp.use_hp_dsp_cmd().set_param(HIDDEN, choose_wheel);
    _dsp.update_mpc_connections();
    // Read before the remaining expectations, so that nothing they allocate can be counted.
    EXPECT_EQ(guard.get_count(), 0);

    EXPECT_EQ(after_wheel, 0);
    EXPECT_EQ(after_custom, -1);
    EXPECT_EQ(mgr.get_nbr_connected_params(), 1);
    EXPECT_EQ(mgr.get_param_curve(2), 0);
}

TEST_F(MPCDspPartFixture, RestoreThenInitBuildsTheSameLayoutAgain)
{
    // A live connection is made first, so the teardown has a link to undo.
    _dsp.use_mpc_mgr().set_param_src(0, 6);
    _dsp.update_mpc_connections();
    _dsp.restore_mpc();
    // The hidden parameters outlive their layers until the list is emptied: no listener left.
    for (int index : {HIDDEN, HIDDEN + 1, HIDDEN + 2, HIDDEN + 3})
    {
        EXPECT_EQ(_dsp.use_hp_dsp_mgr().use_param_ref(index).get_notified(), nullptr) << index;
    }
    // Changes the old source parameter while nothing listens to it, before restore_hp empties the
    // list.
    _dsp.use_hp_dsp_cmd().set_param(HIDDEN + 1, 0.5f);
    _dsp.restore_hp();
    EXPECT_EQ(_dsp.use_hp_dsp_mgr().get_nbr_param(), 0);
    EXPECT_EQ(_dsp.midi_param(0).use_dest(0).get_channel(), nullptr);

    ASSERT_EQ(_dsp.init_all(), 0);
    EXPECT_EQ(_dsp.use_hp_dsp_mgr().get_nbr_param(), HIDDEN + 1 + 3 * NBR_PARAM);
    EXPECT_EQ(_dsp.use_mpc_mgr().get_nbr_connected_params(), 0);
    // Repeats the whole path on the rebuilt layout, since matching counts alone would not show
    // that MIDI gets through again.
    _dsp.use_mpc_mgr().set_param_sens(0, 1.0);
    _dsp.use_mpc_mgr().set_param_src(0, 6);
    _dsp.update_mpc_connections();
    wheel_up();
    EXPECT_GT(_dsp.midi_param(0).get_mod(-1), 0.99f);
}

TEST(MPCDspPart, MoreRegisteredParametersThanTheTableKeepTheLayout)
{
    MpcDsp dsp;
    // Registers 8 parameters against a table of 6; the layout follows the table and stays at 26.
    ASSERT_EQ(dsp.init_all(NBR_PARAM + 2), 0);
    EXPECT_EQ(dsp.use_hp_dsp_mgr().get_nbr_param(), HIDDEN + 1 + 3 * NBR_PARAM);
    EXPECT_EQ(dsp.use_mpc_mgr().get_nbr_midi_params(), 3);
}

// Programs, preset choices and single edits on one thread while the audio side dispatches MIDI
// through the sources, moves destinations at block start and reads the modulation.
class MPCDspPartConcurrency : public MPCDspPartFixture
{
};

TEST_F(MPCDspPartConcurrency, AssignmentsChangeWhileTheAudioSideRuns)
{
    // The first list puts source 6 on parameter 0 with curve 0, the second puts source 20 on
    // parameter 3 with curve 13. Alternating them makes connections appear and vanish on both
    // parameters.
    mppi::PresetDesc desc_arr[2] = {mppi::PresetDesc(NBR_PARAM), mppi::PresetDesc(NBR_PARAM)};
    for (int k = 0; k < 2; ++k)
    {
        mppi::PresetDescMidiMod mod;
        mod.set_param(k == 0 ? 0 : 3);
        mod.set_src(k == 0 ? 6 : 20);
        mod.set_curve(k * 13);
        mod.set_lvl(1.0);
        desc_arr[k].set_midi_mod(0, mod);
        desc_arr[k].set_nbr_midi_mod(1);
    }
    const float choose_wheel = _dsp.use_hp_dsp_mgr().use_param_ref(HIDDEN).normalize_val(0);
    mppi::MidiReceiverSyncInterface& midi = _dsp.use_midi_receiver_mpc();

    std::atomic<bool> stop{false};
    std::thread       audio(
        [&]
        {
            float sum = 0.f;
            for (int n = 0; !stop.load(); ++n)
            {
                // Pending connections are taken over first, so the MIDI and the reads in the same
                // pass use the new links.
                _dsp.update_mpc_connections();
                midi.send_midi_cc(0, 1, n & 127);
                midi.send_midi_chn_cmd(0, 14, n & 127, 64);
                // The mask keeps keys within 60 to 67, and each note on is matched by a note off
                // for the same key in the same pass.
                midi.send_midi_note_on(0, 60 + (n & 7), 60.f, 0.f, 1.f, true);
                midi.send_midi_note_off(0, 60 + (n & 7), 1.f);
                for (int i : {0, 2, 3}) { sum += _dsp.midi_param(i).get_mod(-1); }
            }
            EXPECT_TRUE(sum == sum);  // never NaN
        });
    mppi::MPCMgrInterface& mgr = _dsp.use_mpc_mgr();
    for (int n = 0; n < 200; ++n)
    {
        mgr.apply_preset(desc_arr[n % 2]);
        // Runs through sources 0 to 20, so parameter 2 moves between channels while the lists
        // alternate on 0 and 3.
        mgr.set_param_src(2, n % 21);
        _dsp.use_hp_dsp_cmd().set_param(HIDDEN, choose_wheel);
        mgr.set_param_curve(0, n % 26);
    }
    stop.store(true);
    // From here on a single thread remains, so the comparison below sees settled state.
    audio.join();

    // The last edits may have come after the audio thread's final update, so one more is needed
    // before links and assignments can agree.
    _dsp.update_mpc_connections();
    auto& chn_cont = dynamic_cast<mppi::ModChannelContainerInterface&>(midi);
    for (int i : {0, 2, 3})
    {
        const int src = mgr.get_param_src(i);
        // The channel index equals the source index, and a negative source means that the
        // destination must be unlinked.
        EXPECT_EQ(_dsp.midi_param(i).use_dest(0).get_channel(),
                  src >= 0 ? &chn_cont.use_channel(src) : nullptr)
            << i;
    }
}

}  // namespace
}  // namespace mpc_dsp_part_test
