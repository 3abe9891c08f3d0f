/*
 * Tests the manager that ties MIDI controllers to plug-in parameters, with fakes for the DSP, the
 * plug-in commands and the devices. A binding comes from the default NRPN map, a direct call, a
 * stored setting or learning. Lookups turn a controller id and a 14-bit value into a parameter and
 * a normalized value. Learning happens on the audio side and takes effect there at once, while the
 * main thread enters it in the map at the next process_idle. Objects must be connected before
 * init. The last tests run both sides heavily, one of them on two threads.
 */
#include "mppi/midi/MidiMgr.h"

#include "basic/conf/ConfKeyContentString.h"
#include "basic/conf/ConfKeyData.h"
#include "basic/conf/ConfKeyMulti.h"
#include "mppi/midi/dev/MidiOutInterface.h"

#include "FakeDsp.h"
#include "FakeMidiDevices.h"
#include "MidiLogReceiver.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace
{

// A controller id holds the controller number in its upper part and a parameter number in the
// lower 16 bits, so controller 7 is 7 * 65536 = 458752.
constexpr long cc_id(int cc) { return long(cc) * 65536; }
// 99 in the upper part marks an NRPN, so NRPN 0 has the same id as controller 99; 101 does the
// same for RPN.
constexpr long nrpn_id(int n) { return 99L * 65536 + n; }
constexpr long rpn_id(int n) { return 101L * 65536 + n; }

// Keeps the persistent key store inside a folder of its own.
class MidiPrefs
{
public:
    // mkdtemp fills in the X characters in place, which is why the template is a local array and
    // not a string literal. The environment variable then steers the settings to this new folder.
    MidiPrefs()
    {
        char tmpl[] = "/tmp/tvx_midi_prefs_XXXXXX";
        _dir        = mkdtemp(tmpl);
        setenv("XDG_CONFIG_HOME", _dir.c_str(), 1);
    }
    ~MidiPrefs() { std::filesystem::remove_all(_dir); }

private:
    std::string _dir;
};

class MidiMgrFixture : public ::testing::Test
{
protected:
    // The device list is registered before the dispatcher is handed to the manager, and a default
    // input is selected only after both are initialised.
    MidiMgrFixture()
    {
        _sel.register_dev_list(_comp);
        _mgr.connect_obj(_client, _dsp, _sel, _cmd);
        EXPECT_EQ(_mgr.init(), 0);
        EXPECT_EQ(_sel.init(), 0);
        EXPECT_EQ(_sel.select_default_dev(true, false), 0);
    }

    // Gives the parameter bound to an id, or -1 when there is none. It uses the plain lookup,
    // which does not learn, so checking a binding cannot change one.
    int bound(long ctrl_id) const
    {
        int   param = 0;
        float norm  = 0;
        _mgr.map_cc_2_param(ctrl_id, 0, param, norm);
        return param;
    }

    // First member, so the folder is in place before the manager is built and is removed only
    // after the manager is gone.
    MidiPrefs                  _prefs;
    std::vector<std::string>   _log;
    tvx::test::MidiLogReceiver _client{_log};
    // The DSP fake has 1216 parameters, numbered 0 to 1215, which is also the size of the default
    // mapping.
    tvx::test::FakeDsp         _dsp{1216};
    tvx::test::FakePluginCmd   _cmd;
    tvx::test::FakeDevComp     _comp{{"RTAS MIDI In interface"}};
    mppi::MidiDevSelDispatcher _sel;
    mppi::MidiMgr              _mgr;
};

TEST_F(MidiMgrFixture, DefaultMappingBindsNrpnNToParameterN)
{
    EXPECT_EQ(_mgr.set_default_nrpn_mapping(), 0);
    int   param = 0;
    float norm  = 0;
    _mgr.map_cc_2_param(nrpn_id(1215), 16383, param, norm);
    EXPECT_EQ(param, 1215);
    // 16383 is the highest 14-bit value and maps to exactly 1.
    EXPECT_EQ(norm, 1.0f);
    // One past the last parameter: the lookup reports -1 for both the parameter and the value.
    _mgr.map_cc_2_param(nrpn_id(1216), 100, param, norm);
    EXPECT_EQ(param, -1);
    EXPECT_EQ(norm, -1.0f);
    _mgr.associate_param(1216, nrpn_id(1216));  // an extra control of the DSP object
    EXPECT_EQ(bound(nrpn_id(1216)), 1216);
    EXPECT_EQ(_mgr.get_param_mapping().size(), 1217u);
}

TEST_F(MidiMgrFixture, SevenBitControllerNeverReachesOne)
{
    // This form takes controller and number apart; for controller 7 it equals cc_id(7).
    _mgr.associate_param(3, 7, 0);
    int   param = 0;
    float norm  = 0;
    _mgr.map_cc_2_param(cc_id(7), 16256, param, norm);
    EXPECT_EQ(param, 3);
    // The factor is 1 / 16383. A 7-bit controller at its top is widened to 127 * 128 = 16256,
    // which gives about 0.992.
    EXPECT_EQ(norm, float(16256 * 6.103888176768602e-5));
    EXPECT_LT(norm, 1.0f);
}

TEST_F(MidiMgrFixture, EachControllerAndEachParameterBindOnce)
{
    _mgr.associate_param(9, cc_id(7));
    // Controller 7 moves from parameter 9 to 3, and 9 is left without any binding.
    _mgr.associate_param(3, cc_id(7));
    EXPECT_FALSE(_mgr.is_autobinded(9));
    EXPECT_EQ(bound(cc_id(7)), 3);
    // The rule holds the other way too: parameter 3 gives up controller 7 when it takes 10.
    _mgr.associate_param(3, cc_id(10));
    EXPECT_EQ(bound(cc_id(7)), -1);
    int cc     = 0;
    int number = 0;
    EXPECT_TRUE(_mgr.get_binded_cc(3, cc, number));
    EXPECT_EQ(cc, 10);
    _mgr.dissociate_param(3);
    EXPECT_FALSE(_mgr.get_binded_cc(3, cc, number));
}

TEST_F(MidiMgrFixture, LearnOnceBindsDisarmsAndDrivesAtOnce)
{
    _mgr.use_persistent_midi_settings().set_autobind_mode(
        mppi::PersistentMidiSettings::AutobindMode_ONCE);
    ASSERT_EQ(_mgr.use_persistent_midi_settings().get_autobind_mode(),
              mppi::PersistentMidiSettings::AutobindMode_ONCE);
    // Arms learning: the next controller that moves is bound to parameter 5.
    _mgr.set_autobind_param(5);
    int   param = 0;
    float norm  = 0;
    // The call that learns also returns the parameter and its value, so the first movement is not
    // lost.
    _mgr.autobind_cc_2_param(cc_id(7), 16383, param, norm);
    EXPECT_EQ(param, 5);
    EXPECT_EQ(norm, 1.0f);
    // In this mode one learned controller ends learning, even before the main thread has run.
    EXPECT_EQ(_mgr.get_autobind_param(), -1);
    long ctrl_id = 0;
    // The latest learned pair can be read before process_idle has put it into the map.
    ASSERT_TRUE(_mgr.get_latest_autobind_info(param, ctrl_id));
    EXPECT_EQ(param, 5);
    EXPECT_EQ(ctrl_id, cc_id(7));

    _mgr.process_idle();  // the binding reaches the map on the main thread
    EXPECT_TRUE(_mgr.is_autobinded(5));
    _mgr.autobind_cc_2_param(cc_id(8), 100, param, norm);
    EXPECT_EQ(param, -1);  // only drives bound parameters now
    _mgr.autobind_cc_2_param(cc_id(7), 0, param, norm);
    EXPECT_EQ(param, 5);
    // Clears only this report; the binding itself was entered in the map above.
    _mgr.clear_latest_autobind_info();
    EXPECT_FALSE(_mgr.get_latest_autobind_info(param, ctrl_id));
}

// The main thread may not have run yet when the learned controller moves again: the audio side
// already sends it to the learned parameter, and the parameter's old controller and the
// controller's old parameter are let go.
TEST_F(MidiMgrFixture, LearnedControllerDrivesItsParameterBeforeTheMapCatchesUp)
{
    _mgr.associate_param(3, cc_id(7));  // the controller about to be learned drove parameter 3
    _mgr.associate_param(5, cc_id(9));  // and parameter 5 had its own controller
    _mgr.use_persistent_midi_settings().set_autobind_mode(
        mppi::PersistentMidiSettings::AutobindMode_ONCE);
    _mgr.set_autobind_param(5);
    int   param = 0;
    float norm  = 0;
    _mgr.autobind_cc_2_param(cc_id(7), 16383, param, norm);
    ASSERT_EQ(param, 5);
    ASSERT_EQ(_mgr.get_autobind_param(), -1);

    _mgr.autobind_cc_2_param(cc_id(7), 0, param, norm);  // no process_idle() in between
    EXPECT_EQ(param, 5);
    EXPECT_EQ(norm, 0.0f);
    // The map still ties controller 9 to parameter 5 at this point, but the lookup already treats
    // it as released.
    _mgr.autobind_cc_2_param(cc_id(9), 100, param, norm);
    EXPECT_EQ(param, -1);

    _mgr.process_idle();
    EXPECT_EQ(bound(cc_id(7)), 5);
    EXPECT_EQ(bound(cc_id(9)), -1);
    // Once the map holds the binding, edits on the main thread rule again.
    _mgr.associate_param(5, cc_id(10));
    // Controller 7 was learned for parameter 5. The later direct binding to controller 10 takes
    // its place, so a learned entry does not outlive its transfer to the map.
    _mgr.autobind_cc_2_param(cc_id(7), 0, param, norm);
    EXPECT_EQ(param, -1);
    _mgr.autobind_cc_2_param(cc_id(10), 0, param, norm);
    EXPECT_EQ(param, 5);
}

TEST_F(MidiMgrFixture, LearnContinueRebindsToTheLastControllerMoved)
{
    // Continuous learning is the mode a fresh settings folder starts with.
    ASSERT_EQ(_mgr.use_persistent_midi_settings().get_autobind_mode(),
              mppi::PersistentMidiSettings::AutobindMode_CONTINUE);
    _mgr.set_autobind_param(5);
    int   param = 0;
    float norm  = 0;
    _mgr.autobind_cc_2_param(cc_id(7), 1, param, norm);
    // A second controller arrives before any idle pass. The parameter stays armed, and the later
    // controller replaces the earlier one.
    _mgr.autobind_cc_2_param(cc_id(8), 1, param, norm);
    EXPECT_EQ(_mgr.get_autobind_param(), 5);
    _mgr.process_idle();
    EXPECT_EQ(bound(cc_id(7)), -1);
    EXPECT_EQ(bound(cc_id(8)), 5);
}

TEST(MidiMgr, LabelsAndIdCoding)
{
    EXPECT_EQ(mppi::MidiMgr::label_ctrl_id(cc_id(7)), "CC 7");
    EXPECT_EQ(mppi::MidiMgr::label_ctrl_id(nrpn_id(12)), "NRPN 12");
    EXPECT_EQ(mppi::MidiMgr::label_ctrl_id(rpn_id(0)), "RPN 0");
    // A plain controller has no parameter number, so the 55 is ignored here; with 99 it is kept.
    EXPECT_EQ(mppi::MidiMgr::encode_ctrl_id(7, 55), cc_id(7));
    EXPECT_EQ(mppi::MidiMgr::encode_ctrl_id(99, 55), nrpn_id(55));
    int cc     = 0;
    int number = 0;
    // Controller and number come first as outputs and the id last. 16383 is the highest RPN.
    mppi::MidiMgr::decode_ctrl_id(cc, number, rpn_id(16383));
    EXPECT_EQ(cc, 101);
    EXPECT_EQ(number, 16383);
}

TEST_F(MidiMgrFixture, SavesBindingsByParameterWithNamesAndDevices)
{
    // Bound out of order on purpose: saving sorts by parameter number, giving 3, 20, 2000. Sorted
    // as text, "id_20" and "id_2000" would come before "id_3".
    _mgr.associate_param(20, nrpn_id(20));
    _mgr.associate_param(3, cc_id(1));
    _mgr.associate_param(2000, rpn_id(4));
    basic::ConfKeyMulti root("Default");
    ASSERT_EQ(_mgr.save_settings(root), 0);
    ASSERT_EQ(root.find_index_multi("midi", 0), 0);
    // The index operator returns a general key, so the cast relies on this entry being a list, as
    // saved by the manager.
    const auto& midi = static_cast<const basic::ConfKeyMulti&>(root[0]);
    const long  idx  = midi.find_index_multi("control_map", 0);
    ASSERT_GE(idx, 0);
    const auto& map_key = static_cast<const basic::ConfKeyMulti&>(midi[idx]);
    EXPECT_EQ(map_key.get_comment(), "Bind param with cc_, rpn_ or nrpn_ as prefix + CC/(N)RPN #.");
    ASSERT_EQ(map_key.get_nbr_keys(), 3);
    EXPECT_EQ(map_key[0].get_name(), "id_3");
    EXPECT_EQ(map_key[0].get_comment(), "Param 3");
    EXPECT_EQ(map_key[1].get_name(), "id_20");
    EXPECT_EQ(map_key[2].get_name(), "id_2000");
    // Parameter 2000 is past the DSP's 1216, so it has no name to put in the comment.
    EXPECT_EQ(map_key[2].get_comment(), "");
    EXPECT_EQ(midi.get_key_str("control_map/id_3"), "cc_1");
    EXPECT_EQ(midi.get_key_str("control_map/id_20"), "nrpn_20");
    EXPECT_EQ(midi.get_key_str("control_map/id_2000"), "rpn_4");
    EXPECT_EQ(midi.get_key_str("port_in/name"), "RTAS MIDI In interface");
    // No output was selected in the fixture, and that is stored as "none".
    EXPECT_EQ(midi.get_key_str("port_out/name"), "none");
}

struct LoadCase
{
    const char* name;
    const char* key_name;
    const char* text;
    int         param;  // -1: nothing bound
    // Used only when a binding is expected; cases with param -1 leave it at 0.
    long        ctrl_id;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class MidiMgrLoad : public MidiMgrFixture, public ::testing::WithParamInterface<LoadCase>
{
};

TEST_P(MidiMgrLoad, ParsesOrSkipsStoredBindings)
{
    const LoadCase&     c = GetParam();
    basic::ConfKeyMulti map_key("control_map");
    // The tree has the same shape as saved settings: the binding sits in "control_map", which sits
    // in "midi" below the root.
    map_key.add_unique(basic::ConfKeyData(c.key_name, c.text));
    basic::ConfKeyMulti midi("midi");
    midi.add_unique(map_key);
    basic::ConfKeyMulti root("Default");
    root.add_unique(midi);
    // Loading reports success even when an entry is skipped, so only the map shows whether it was
    // accepted.
    EXPECT_EQ(_mgr.load_settings(root), 0);
    if (c.param < 0) { EXPECT_TRUE(_mgr.get_param_mapping().empty()); }
    else
    {
        ASSERT_EQ(_mgr.get_param_mapping().size(), 1u);
        EXPECT_EQ(bound(c.ctrl_id), c.param);
    }
}

// Reading stops at the first character that isn't a digit, so "nrpn_12abc" is NRPN 12 and "ID_7x"
// is parameter 7. "cc_99" and "cc_101" become NRPN 0 and RPN 0, since the ids coincide.
// Controllers end at 127 and RPNs at 16383; a value past its limit, a negative one or one too long
// for an integer is skipped, not clamped.
const LoadCase load_cases[] = {
    {"UpperCasePrefix", "id_5", "RPN_2", 5, rpn_id(2)},
    {"TrailingCharactersIgnored", "id_5", "nrpn_12abc", 5, nrpn_id(12)},
    {"UpperCaseName", "ID_7x", "cc_1", 7, cc_id(1)},
    {"Cc99IsNrpnZero", "id_5", "cc_99", 5, nrpn_id(0)},
    {"Cc101IsRpnZero", "id_5", "cc_101", 5, rpn_id(0)},
    {"UnknownPrefix", "id_5", "pc_3", -1, 0},
    {"NameWithoutNumber", "id_x", "cc_1", -1, 0},
    {"NegativeNumber", "id_5", "cc_-1", -1, 0},
    {"ControllerOutOfRange", "id_5", "cc_128", -1, 0},
    {"NrpnOutOfRange", "id_5", "nrpn_70000", -1, 0},
    {"RpnOutOfRange", "id_5", "rpn_16384", -1, 0},
    {"HugeNumber", "id_5", "cc_99999999999999999999", -1, 0},
    {"RpnAtTheTop", "id_5", "rpn_16383", 5, rpn_id(16383)},
};

INSTANTIATE_TEST_SUITE_P(Cases, MidiMgrLoad, ::testing::ValuesIn(load_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MidiMgrFixture, LoadAddsToTheMapAndToleratesMissingKeys)
{
    _mgr.set_default_nrpn_mapping();
    basic::ConfKeyMulti root("Default");
    // A missing "midi" key, and below a "midi" key that is no list, both leave the existing map as
    // it was.
    EXPECT_EQ(_mgr.load_settings(root), 0);
    root.add_unique(basic::ConfKeyData("midi", "not a list"));
    EXPECT_EQ(_mgr.load_settings(root), 0);
    EXPECT_EQ(_mgr.get_param_mapping().size(), 1216u);

    basic::ConfKeyMulti map_key("control_map");
    map_key.add_unique(basic::ConfKeyData("id_3", "cc_7"));
    basic::ConfKeyMulti midi("midi");
    midi.add_unique(map_key);
    basic::ConfKeyMulti root2("Default");
    root2.add_unique(midi);
    EXPECT_EQ(_mgr.load_settings(root2), 0);
    // The loaded entry moves parameter 3 from NRPN 3 to controller 7, while the neighbouring
    // default bindings stay.
    EXPECT_EQ(bound(cc_id(7)), 3);
    EXPECT_EQ(bound(nrpn_id(3)), -1);
    EXPECT_EQ(bound(nrpn_id(4)), 4);
    EXPECT_EQ(_sel.get_dev_in_cur_id(), 0);  // no port_in/name: input unchanged
}

TEST_F(MidiMgrFixture, SettingsRoundTrip)
{
    _mgr.associate_param(3, cc_id(1));
    _mgr.associate_param(20, nrpn_id(20));
    basic::ConfKeyMulti root("Default");
    ASSERT_EQ(_mgr.save_settings(root), 0);
    // Both bindings are removed first, so the checks at the end can pass only through loading.
    _mgr.dissociate_param(3);
    _mgr.dissociate_param(20);
    ASSERT_EQ(_mgr.load_settings(root), 0);
    EXPECT_EQ(bound(cc_id(1)), 3);
    EXPECT_EQ(bound(nrpn_id(20)), 20);
}

TEST_F(MidiMgrFixture, ParamToMidiOutWithoutOutput)
{
    _mgr.associate_param(3, cc_id(7));
    // -1 means the parameter is bound but there is no output device; -2 means it has no
    // controller.
    EXPECT_EQ(_mgr.param_to_midi_out(0, 3, 0.5f), -1);
    EXPECT_EQ(_mgr.param_to_midi_out(0, 4, 0.5f), -2);
}

// An output that writes what it is asked to send into the test's log and returns 1 for each
// message; the manager's own result is still 0.
class FakeMidiOut : public mppi::MidiOutInterface
{
public:
    explicit FakeMidiOut(std::vector<std::string>& log) : _rcv(log) {}
    int  connect() override { return 0; }
    int  disconnect() override { return 0; }
    void process_pre() override {}
    void process_post() override {}

protected:
    int do_send_midi_chn_cmd(int chn, int cmd, int d1, int d2) override
    {
        _rcv.send_midi_chn_cmd(chn, cmd, d1, d2);
        return 1;
    }
    int do_send_midi_nrpn(int chn, int id, long v) override
    {
        _rcv.send_midi_nrpn(chn, id, v);
        return 1;
    }

private:
    tvx::test::MidiLogReceiver _rcv;
};

TEST_F(MidiMgrFixture, ParamToMidiOutSendsTheBoundController)
{
    FakeMidiOut out(_log);
    _mgr.set_output_device(&out);
    // Controller 7 has a partner for the low bits at 7 + 32 = 39, so full scale goes out as two
    // messages, 127 on each. Controller 40 has none and sends a single 7-bit message.
    _mgr.associate_param(1, cc_id(7));
    _mgr.associate_param(2, cc_id(40));
    _mgr.associate_param(3, nrpn_id(9));
    EXPECT_EQ(_mgr.param_to_midi_out(2, 1, 1.0f), 0);
    EXPECT_EQ(_mgr.param_to_midi_out(2, 2, 1.0f), 0);
    // For an NRPN the value is one 14-bit number: 0.5 * 16383 = 8191.5, sent as 8192.
    EXPECT_EQ(_mgr.param_to_midi_out(2, 3, 0.5f), 0);
    EXPECT_EQ(_log, (std::vector<std::string>{"cmd 2 11 7 127", "cmd 2 11 39 127",
                                              "cmd 2 11 40 127", "nrpn 2 9 8192"}));
    // The output is a local object that ends before the manager does, so it is detached first.
    _mgr.set_output_device(nullptr);
}

TEST_F(MidiMgrFixture, LookupAndLearnDoNotAllocate)
{
    _mgr.set_default_nrpn_mapping();
    _mgr.set_autobind_param(7);
    int                   param = 0;
    float                 norm  = 0;
    // Placed after the mapping and arming, which may allocate; from here on no allocation is
    // expected.
    tvx::test::AllocGuard guard;
    _mgr.autobind_cc_2_param(cc_id(1), 5, param, norm);
    // Still armed in continuous mode, so this call learns again, this time from a controller
    // already bound to another parameter.
    _mgr.autobind_cc_2_param(nrpn_id(100), 5, param, norm);
    _mgr.process_pre();
    _mgr.process_post();
    EXPECT_EQ(guard.get_count(), 0u);
    // One process_pre call on the manager reaches the selected input device once.
    EXPECT_EQ(_comp._in_arr[0]._nbr_pre, 1);
}

TEST(PersistentMidiSettings, MissingKeysAreWrittenAndStoredValuesRead)
{
    MidiPrefs                    prefs;
    mppi::PersistentMidiSettings settings;
    EXPECT_FALSE(settings.init_check());
    settings.init("Tessaron VX");
    EXPECT_TRUE(settings.init_check());
    EXPECT_EQ(settings.get_nrpn_compatibility(),
              mppi::PersistentMidiSettings::NrpnCompatibility_STANDARD);
    settings.set_nrpn_compatibility(mppi::PersistentMidiSettings::NrpnCompatibility_OLD);

    mppi::PersistentMidiSettings other;
    // A second object with the same product name reads what the first one stored, so the setter
    // must have written it out without a separate save.
    other.init("Tessaron VX");
    EXPECT_EQ(other.get_nrpn_compatibility(), mppi::PersistentMidiSettings::NrpnCompatibility_OLD);
    mppi::PersistentMidiSettings other_product;
    // Settings are kept per product, so another name starts with the standard order.
    other_product.init("Another");
    EXPECT_EQ(other_product.get_nrpn_compatibility(),
              mppi::PersistentMidiSettings::NrpnCompatibility_STANDARD);
    other.restore();
    EXPECT_FALSE(other.init_check());
}

// Bindings change on the main thread while the audio thread looks controllers up and learns.
TEST_F(MidiMgrFixture, LastControllerMovedWinsEvenWhenLearningFloodsTheQueue)
{
    ASSERT_EQ(_mgr.use_persistent_midi_settings().get_autobind_mode(),
              mppi::PersistentMidiSettings::AutobindMode_CONTINUE);
    _mgr.set_autobind_param(5);
    int   param = 0;
    float norm  = 0;
    for (int i = 0; i < 200; ++i)  // far more controller moves than one idle pass sees
    {
        // The last step is i = 199, so controller 99 is the last to move and must win, even if
        // earlier moves were dropped on the way.
        _mgr.autobind_cc_2_param(cc_id(i % 100), 1, param, norm);
    }
    _mgr.process_idle();
    int ctrl_id = 0;
    // This overload returns the whole id in one number instead of splitting it.
    ASSERT_TRUE(_mgr.get_binded_cc(5, ctrl_id));
    EXPECT_EQ(ctrl_id, cc_id(99));
    EXPECT_EQ(bound(cc_id(99)), 5);
    // Only one binding may remain, however many controllers took their turn.
    EXPECT_EQ(_mgr.get_param_mapping().size(), 1u);

    _mgr.autobind_cc_2_param(cc_id(3), 1, param, norm);  // the queue works again afterwards
    _mgr.process_idle();
    EXPECT_EQ(bound(cc_id(3)), 5);
    EXPECT_EQ(bound(cc_id(99)), -1);
}

TEST(MidiMgrConcurrency, AudioLookupsSurviveMainThreadRebinding)
{
    MidiPrefs                  prefs;
    std::vector<std::string>   log;
    tvx::test::MidiLogReceiver client(log);
    tvx::test::FakeDsp         dsp(64);
    tvx::test::FakePluginCmd   cmd;
    tvx::test::FakeDevComp     comp({"in"});
    mppi::MidiDevSelDispatcher sel;
    mppi::MidiMgr              mgr;
    sel.register_dev_list(comp);
    mgr.connect_obj(client, dsp, sel, cmd);
    ASSERT_EQ(mgr.init(), 0);

    std::atomic<bool> stop{false};
    std::atomic<int>  bad{0};
    std::thread       audio(
        [&]
        {
            int i = 0;
            while (!stop.load(std::memory_order_relaxed))
            {
                int   param = 0;
                float norm  = 0;
                mgr.autobind_cc_2_param(nrpn_id(i & 63), 8192, param, norm);
                // Parameters 0 to 63 come from the default map and 100 is the one armed below; a
                // negative result means unbound and is fine. Anything else would be a torn or
                // stale lookup.
                if (param >= 64 && param != 100) { bad.fetch_add(1); }
                mgr.map_cc_2_param(cc_id(i & 127), 0, param, norm);
                ++i;
            }
        });
    for (int round = 0; round < 300; ++round)
    {
        mgr.set_default_nrpn_mapping();
        mgr.associate_param(round & 63, cc_id(round & 127));
        // Every seventh round arms parameter 100, so the other thread switches between learning
        // and plain lookup while the map is being changed.
        mgr.set_autobind_param((round % 7 == 0) ? 100 : -1);
        mgr.dissociate_param(round & 31);
        mgr.process_idle();
        int dummy = 0;
        mgr.get_binded_cc(5, dummy);
    }
    stop.store(true);
    audio.join();
    // With the audio thread joined, one last pass handles what it may have learned after the final
    // round.
    mgr.process_idle();
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
