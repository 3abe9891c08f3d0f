// The editor object through the host adapter's calling order, its data aggregate and layout,
// and the hidden-parameter manager.
#include "EditorRig.h"

#include "editor/GuiConstants.h"
#include "editor/ZdmGuiLayout.h"
#include "editor/ZdmHPGuiMgr.h"
#include "engine/fx/Effect.h"
#include "engine/fx/MixStage.h"

#include "FakeDsp.h"
#include "presets/samples/SplDsp.h"
#include "mppi/core/iface/PropertyName.h"
#include "mppi/hp/HPLayout.h"
#include "mppi/hp/HPListenerBase.h"
#include "mppi/hp/HPMainMgr.h"
#include "pengui/pic/PicDataFactory.h"
#include "pengui/text/FontFactory.h"
#include "pengui/win/MessageInterface.h"
#include "support/StandInOpener.h"
#include "sys/fnc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace tvx::test
{
namespace
{

// Counts the messages a timer hands its clients.
class TickCounter : public pengui::MessageHandlerInterface
{
public:
    int send_message(pengui::MessageInterface&) override
    {
        ++_nbr;
        return 0;
    }
    int _nbr = 0;
};

// The control bound to a parameter. The list is sized and connected by set_default_state(), so
// this needs a built editor and an index below ZDMalvarinDsp::NBR_PARAM; neither is checked here.
pengui::ControlInterface& ctrl_of(EditorRig& r, int index)
{
    return *r.data()._mcl[index].use_control();
}

using Steps = std::vector<std::string>;

// Compares the rig's step log with the exact expected sequence for each phase: init, build, open,
// close and restore. The log is cleared before each phase, so a step that is added, dropped or
// moved fails the phase it belongs to.
TEST(ZDMalvarinGui, RunsTheHostCallingOrder)
{
    EditorRig r(EditorRig::Stage_LINKED);
    ASSERT_EQ(r.init(), 0);
    EXPECT_EQ(r._step_arr, (Steps{"host.init", "hp_main_mgr.set_gui_mgr", "hp_gui_cmd.set_main_mgr",
                                  "hp_gui_mgr.init", "spl_proc_gui.init", "spl_link",
                                  "graph_rsc_load_pic", "graph_rsc_load_font"}));
    r._step_arr.clear();
    r.gui().set_default_state();
    // Two full passes over the sections: each one is initialised before the first is built, and
    // the layout leads both passes. The spare controls come after the last section, and the window
    // gets its roots and size at the very end.
    EXPECT_EQ(r._step_arr,
              (Steps{"mcl.resize", "master_mgr", "hp_master_mgr", "ctrl_setup.init", "layout.init",
                     "preset_mgr.init", "tempo.init", "info.init", "edit.init", "presets.init",
                     "effect.init", "oscillo_mgr.init", "master.init", "malvarin.init",
                     "layout.build", "tempo.build", "info.build", "edit.build", "presets.build",
                     "effect.build", "oscillo_mgr.build", "master.build", "malvarin.build",
                     "spare_ctrls", "info.post_build", "window.roots", "window.size"}));
    // The second round shows that a closed editor opens again through the same steps, with nothing
    // left over from the first round.
    for (int k = 0; k < 2; ++k)
    {
        r._step_arr.clear();
        EXPECT_EQ(r.open(), 0);
        // The queued updates are drained and the controls refreshed before the window opens, so it
        // opens on current values. The timers start only once the window is there; close() stops
        // them before it closes the window.
        EXPECT_EQ(r._step_arr,
                  (Steps{"resize_flag", "gui_updates.drain", "controls.update", "metering.on",
                         "tempo.check", "presets.name", "window.open", "oscillo_mgr.start",
                         "timers.start", "expert", "info.update_menu_items", "kbd.attach"}));
        r._step_arr.clear();
        EXPECT_EQ(r.gui().close(), 0);
        EXPECT_EQ(r._step_arr, (Steps{"kbd.detach", "timers.stop", "oscillo_mgr.stop",
                                      "metering.off", "window.close"}));
    }
    r._step_arr.clear();
    r.gui().restore();
    // The test has already called restore() itself, so the rig's flag is cleared by hand.
    r._init_flag = false;
    EXPECT_EQ(r._step_arr,
              (Steps{"info.restore", "effect.restore", "preset_mgr.restore", "dsp.unlink"}));
}

// Web-page openers are never waited for: while the editor is open, its timer collects those that
// ended, so that no zombie of them stays.
TEST(ZDMalvarinGui, TimerCollectsEndedWebPageOpeners)
{
    tvx::test::EditorRig r;
    ASSERT_EQ(r.open(), 0);
    tvx::test::StandInOpener opener;
    ASSERT_EQ(sys::open_url("https://www.vantrel.example/"), 0);
    const pid_t pid = opener.wait_pid();
    ASSERT_GT(pid, 0);
    opener.release();
    EXPECT_TRUE(tvx::test::StandInOpener::wait_gone(pid, [&] { r.run(1.0 / 30, 1); }));
}

// The metacontrols point into the spare knob array, as entry 700 does. A second build that
// allocated the array anew would leave them pointing at freed knobs, hence the comparison of its
// address.
TEST(ZDMalvarinGui, SetDefaultStateBuildsOnce)
{
    EditorRig r(EditorRig::Stage_INIT);
    EXPECT_FALSE(r.gui().is_built());
    r.gui().set_default_state();
    EXPECT_TRUE(r.gui().is_built());
    pengui::Knob* const knob_ptr = r.data()._spare_knob_arr.data();
    r._step_arr.clear();
    r.gui().set_default_state();
    EXPECT_TRUE(r._step_arr.empty());
    EXPECT_EQ(r.data()._spare_knob_arr.data(), knob_ptr);
    EXPECT_EQ(r.data()._mcl.size(), 1216);
}

TEST(ZDMalvarinGui, WindowSizeIsFixedBeforeAndAfterOpen)
{
    EditorRig r;
    for (int pass = 0; pass < 2; ++pass)
    {
        int w = 0, h = 0, mw = 0, mh = 0;
        r.gui().get_window_size(w, h);
        r.gui().get_max_window_size(mw, mh);
        EXPECT_EQ(w, 602);
        EXPECT_EQ(h, 402);
        EXPECT_EQ(mw, 602);
        EXPECT_EQ(mh, 402);
        // Pass 0 reads the sizes while the window is still closed, then opens it for pass 1, which
        // must read the same ones.
        if (pass == 0) { ASSERT_EQ(r.open(), 0); }
    }
    EXPECT_EQ(r.window().get_size(), pengui::Coord2D(602, 402));
    EXPECT_EQ(r.window().get_max_size(), pengui::Coord2D(602, 402));
}

// The six areas of the window: where each control group and background item lies.
struct LayoutRow
{
    const char* name;
    // A function instead of a pointer to the node, because the table is static while the layout
    // exists only inside the rig of a running test. Lambdas without captures convert to this type.
    pengui::SPTreeNodeInterface& (*node)(ZdmGuiLayout&);
    int x;
    int y;
};

// Control groups and background items hang in separate trees and need not line up. Below the top
// strip, 402 - 61 = 341 rows remain: the control tree splits them at 303 into 242 and 99, the
// background tree at 311 into 250 and 91.
const LayoutRow layout_rows[] = {
    {"cgi0", [](ZdmGuiLayout& l) -> pengui::SPTreeNodeInterface& { return l.use_cgi(0); }, 0, 0},
    {"cgi1", [](ZdmGuiLayout& l) -> pengui::SPTreeNodeInterface& { return l.use_cgi(1); }, 415, 0},
    {"cgs5", [](ZdmGuiLayout& l) -> pengui::SPTreeNodeInterface& { return l.use_cgs(5); }, 0, 61},
    {"cgi4", [](ZdmGuiLayout& l) -> pengui::SPTreeNodeInterface& { return l.use_cgi(4); }, 0, 303},
    {"cgi2", [](ZdmGuiLayout& l) -> pengui::SPTreeNodeInterface& { return l.use_cgi(2); }, 467, 61},
    {"cgi3", [](ZdmGuiLayout& l) -> pengui::SPTreeNodeInterface& { return l.use_cgi(3); }, 467,
     132},
    {"bki0", [](ZdmGuiLayout& l) -> pengui::SPTreeNodeInterface& { return l.use_bki(0); }, 0, 0},
    {"bki1", [](ZdmGuiLayout& l) -> pengui::SPTreeNodeInterface& { return l.use_bki(1); }, 0, 61},
    {"bki2", [](ZdmGuiLayout& l) -> pengui::SPTreeNodeInterface& { return l.use_bki(2); }, 0, 311},
    {"bki3", [](ZdmGuiLayout& l) -> pengui::SPTreeNodeInterface& { return l.use_bki(3); }, 467, 61},
};

// Climbs from a node through its fathers until it meets root_ptr. The comparison comes before the
// cast, so the root itself need not be a tree node. A null start, a node without father or a
// handler that is no tree node ends the climb with false.
bool reaches(const pengui::MessageHandlerInterface* node_ptr,
             const pengui::MessageHandlerInterface* root_ptr)
{
    while (node_ptr != nullptr)
    {
        if (node_ptr == root_ptr) { return true; }
        const auto* tree_ptr = dynamic_cast<const pengui::SPTreeNodeInterface*>(node_ptr);
        node_ptr             = (tree_ptr != nullptr) ? tree_ptr->get_father() : nullptr;
    }
    return false;
}

TEST(ZdmGuiLayout, PlacesTheSixAreas)
{
    EditorRig     r;
    ZdmGuiLayout& l = r.gui().use_gui_layout();
    EXPECT_EQ(r.window().get_background_root(), &l.use_bks(0));
    EXPECT_EQ(r.window().get_ctrl_group_root(), &l.use_cgs(0));
    for (const LayoutRow& row : layout_rows)
    {
        pengui::SPTreeNodeInterface& node = row.node(l);
        EXPECT_EQ(node.get_coord(), pengui::Coord2D(row.x, row.y)) << row.name;
        EXPECT_TRUE(reaches(&node, &r.window())) << row.name;
    }
    // The pane area and the keyboard row share the 341 pixels differently in both trees.
    EXPECT_EQ(l.use_cgs(3).get_total_offset_to(1), GuiConstants::CG_H_BROWSER_PANE);
    EXPECT_EQ(l.use_bks(3).get_total_offset_to(1), GuiConstants::BS_H_BRWSR);
    EXPECT_EQ(l.use_cgs(5).get_type(), 1);
    // The pane manager hangs the shown pane's tree there.
    EXPECT_EQ(l.use_cgs(5).get_nbr_subdivs(), 1);
    EXPECT_EQ(l.use_bks(1).get_nbr_subdivs(), 0);
    EXPECT_EQ(l.use_bks(1).get_type(), -1);
    // Item 5 hangs in neither tree.
    EXPECT_EQ(l.use_cgi(5).get_father(), nullptr);
    EXPECT_FALSE(reaches(&l.use_cgi(5), &r.window()));

    const char* const names[] = {"bkg_56", "bkg_57", "bkg_58", "bkg_59"};
    for (int k = 0; k < 4; ++k)
    {
        // Compares the addresses of the pixel data, so the item must show the very picture the
        // editor loaded. The check for null that follows is needed, as two missing pictures would
        // compare equal.
        EXPECT_EQ(l.use_bki(k).get_picture().get_data(), r.gui().get_pic(names[k]).get_data())
            << names[k];
        EXPECT_NE(l.use_bki(k).get_picture().get_data(), nullptr);
    }
}

TEST(ZDMalvarinGui, EveryParameterHasAControlAndAListener)
{
    EditorRig r;
    ASSERT_EQ(r.data()._mcl.size(), ZDMalvarinDsp::NBR_PARAM);
    for (int i = 0; i < ZDMalvarinDsp::NBR_PARAM; ++i)
    {
        const mppi::MetaControl& mc = r.data()._mcl[i];
        ASSERT_TRUE(mc.is_connected()) << i;
        // Compared by address: entry i must refer to the DSP part's own parameter i, and its
        // listener must carry the same index, or a move of the control would change another
        // parameter.
        EXPECT_EQ(mc.use_param(), &r.dsp().get_param_ref(i)) << i;
        EXPECT_EQ(mc.use_listener()->get_param_index(), i);
    }
    // No panel shows parameter 700: its knob is spare, unplaced, and follows set_param.
    pengui::ControlInterface& knob = ctrl_of(r, 700);
    EXPECT_EQ(&knob, &r.data()._spare_knob_arr[700]);
    EXPECT_EQ(knob.get_group(), nullptr);
    // Called on the editor's own thread, so the knob follows at once without a drain. 0.625 is 5/8
    // and exact in a float, so it comes back unchanged as a double.
    r.gui().set_param(700, 0.625f, 100);
    EXPECT_DOUBLE_EQ(knob.get_val(), 0.625);
    // An automatic change is not written back to the host.
    EXPECT_TRUE(r.host()._pi_write_arr.empty());
}

TEST(ZDMalvarinGui, HostWritesReachTheControls)
{
    EditorRig r;
    ASSERT_TRUE(r.host().set_param_pi_and_host(12, 0.25f, 100));
    EXPECT_DOUBLE_EQ(ctrl_of(r, 12).get_val(), 0.25);
}

// The tempo passed in is only a signal: the control must show what parameter 0 holds, not 999. The
// assertion before the call makes sure that there is a difference to see.
TEST(ZDMalvarinGui, SetTempoRefreshesFromTheParameter)
{
    EditorRig    r;
    const double before = ctrl_of(r, 0).get_val();
    r.dsp().get_param_ref(0).set_val(0.875f);
    ASSERT_NE(double(r.dsp().get_param_ref(0).get_val()), before);
    r.gui().set_tempo(999.f);
    EXPECT_DOUBLE_EQ(ctrl_of(r, 0).get_val(), double(r.dsp().get_param_ref(0).get_val()));
}

TEST(ZDMalvarinGui, SetControlTopLayerPicSwitchesTheBoundControl)
{
    EditorRig r;
    r.gui().set_control_top_layer_pic(5, 2);
    EXPECT_EQ(ctrl_of(r, 5).get_cur_top_layer_pic(), 2);
    r.gui().set_control_top_layer_pic(5, 0);
    EXPECT_EQ(ctrl_of(r, 5).get_cur_top_layer_pic(), 0);
}

// Twelve programs named "Mine 0" to "Mine 11". The factory names begin with "Prog", so a bank that
// was not taken over shows at once.
mppi::BankManager renamed_bank()
{
    mppi::BankManager bank = make_bank(12);
    for (int k = 0; k < 12; ++k) { bank[k].set_name("Mine " + std::to_string(k)); }
    return bank;
}

TEST(ZDMalvarinGui, UpdateBankHandsTheBankToThePresetManager)
{
    EditorRig               r;
    const mppi::BankManager bank = renamed_bank();
    r.gui().update_bank(bank);
    for (int k = 0; k < 12; ++k)
    {
        EXPECT_EQ(std::string(r.gui().use_preset_mgr().use_bank()[k].get_name()),
                  "Mine " + std::to_string(k));
    }
}

// The preset manager is initialised only during set_default_state(), so a bank reported earlier
// has to be held by the editor and handed over then.
TEST(ZDMalvarinGui, BankReportedBeforeTheBuildIsKept)
{
    EditorRig r(EditorRig::Stage_INIT);
    r.gui().update_bank(renamed_bank());
    r.gui().set_default_state();
    EXPECT_EQ(std::string(r.gui().use_preset_mgr().use_bank()[3].get_name()), "Mine 3");
    // Without a report, the factory bank is the editor's.
    EditorRig plain;
    EXPECT_EQ(std::string(plain.gui().use_preset_mgr().use_bank()[3].get_name()), "Prog 3");
}

// The first restore() cuts the links from the DSP side to the editor and closes the preset
// manager. The second finds nothing left to undo and must pass without harm.
TEST(ZDMalvarinGui, SecondRestoreWritesNothing)
{
    EditorRig r;
    ASSERT_TRUE(r.gui().use_preset_mgr().is_init());
    r.gui().restore();
    EXPECT_FALSE(r.gui().use_preset_mgr().is_init());
    EXPECT_EQ(r.dsp().use_hp_main_mgr().get_gui_mgr(), nullptr);
    EXPECT_EQ(r.dsp().get_gui(), nullptr);
    r.gui().restore();
    EXPECT_FALSE(r.gui().use_preset_mgr().is_init());
    r._init_flag = false;
}

struct ResizeRow
{
    double value;
    bool   resize_flag;
};

class ZDMalvarinGuiResize : public ::testing::TestWithParam<ResizeRow>
{
};

TEST_P(ZDMalvarinGuiResize, FollowsTheHostProperty)
{
    EditorRig r;
    r.host().set_property(mppi::prop::CAN_RESIZE_WINDOW, GetParam().value);
    // Starts from the opposite of the expected flag, so the test passes only if open() really
    // writes it.
    r.window().set_resize_flag(!GetParam().resize_flag);
    ASSERT_EQ(r.open(), 0);
    EXPECT_EQ(r.window().can_resize(), GetParam().resize_flag);
}

// Only an exact zero forbids resizing. A NaN compares unequal to zero and therefore counts as a
// yes.
INSTANTIATE_TEST_SUITE_P(Values, ZDMalvarinGuiResize,
                         ::testing::Values(ResizeRow{0.0, false}, ResizeRow{1.0, true},
                                           ResizeRow{std::numeric_limits<double>::quiet_NaN(),
                                                     true}));

// The switches open turns on and close turns off, as the DSP side sees them.
bool metering_on(EditorRig& r)
{
    // Takes the clip detector as the reference and expects the other three switches to agree with
    // it, so the callers need only one answer. The checks are EXPECT and not ASSERT because
    // gtest's fatal assertions need a function returning void.
    ZDMalvarinDsp& d  = r.dsp();
    const bool     on = d.use_effect()->use_clip_detector().is_detection_active();
    EXPECT_EQ(d.use_effect()->is_signal_detection_active(), on);
    EXPECT_EQ(d.use_mix_stage()->is_rms_detection_active(), on);
    EXPECT_EQ(d.use_led_mgr().is_active(), on);
    return on;
}

TEST(ZDMalvarinGui, OpenStartsTimersAndMeteringCloseStopsThem)
{
    EditorRig   r;
    TickCounter slow;
    TickCounter fast;
    r.gui().use_timer_multi_client_slow().add_client(slow);
    r.gui().use_timer_multi_client_fast().add_client(fast);
    // As a float, 1/30 is rounded slightly upwards, so thirty periods add up to just over one
    // second and not to just under.
    const double fast_period = double(1.f / 30.f);
    EXPECT_FALSE(metering_on(r));

    for (int round = 0; round < 2; ++round)
    {
        // Cleared in both rounds, so that the check after open() shows that this very call has set
        // the flag.
        r.gui().set_ui_level_expert(false);
        slow._nbr = 0;
        fast._nbr = 0;
        ASSERT_EQ(r.open(), 0);
        EXPECT_TRUE(r.gui().is_ui_level_expert());
        EXPECT_TRUE(metering_on(r));
        EXPECT_NE(r.gui().use_timer_multi_client_slow().get_timer_id(), -1);
        EXPECT_NE(r.gui().use_timer_multi_client_fast().get_timer_id(), -1);
        // A timer's first tick is due at once. One second of fast periods: 30 fast ticks, slow
        // ones at 0, 0.5 and 1 s.
        r.run(fast_period, 30);
        EXPECT_EQ(fast._nbr, 30);
        EXPECT_EQ(slow._nbr, 3);

        EXPECT_EQ(r.gui().close(), 0);
        EXPECT_FALSE(metering_on(r));
        EXPECT_EQ(r.gui().use_timer_multi_client_slow().get_timer_id(), -1);
        EXPECT_EQ(r.gui().use_timer_multi_client_fast().get_timer_id(), -1);
        // Another second with the editor closed: both counts must stay where they were.
        r.run(fast_period, 30);
        EXPECT_EQ(fast._nbr, 30);
        EXPECT_EQ(slow._nbr, 3);
    }
    // The counters were declared after the rig and are destroyed before it, so they must leave the
    // timers' client lists first.
    r.gui().use_timer_multi_client_slow().remove_client(slow);
    r.gui().use_timer_multi_client_fast().remove_client(fast);
}

TEST(ZDMalvarinGui, OpenShowsEveryParameterWithItsDefaultAsNeutral)
{
    EditorRig r;
    // Written on the DSP side only, without telling the editor, so the control can learn the value
    // only from the refresh in open().
    r.dsp().get_param_ref(40).set_val(0.875f);
    ASSERT_EQ(r.open(), 0);
    EXPECT_DOUBLE_EQ(ctrl_of(r, 40).get_val(), 0.875);
    EXPECT_DOUBLE_EQ(ctrl_of(r, 40).get_neutral_val(),
                     double(r.dsp().get_param_ref(40).get_default_val()));
}

// Fails on one picture name and counts the fonts asked for.
class FailingPicFactory : public pengui::PicDataFactory
{
public:
    // Installs itself as the picture factory for as long as it lives; the destructor takes it out
    // again, so no pointer to a dead object stays behind. The name is already stored by the time
    // of the installation.
    explicit FailingPicFactory(std::string name) : _name(std::move(name)) { install(this); }
    ~FailingPicFactory() override { install(nullptr); }
    pengui::PicDataInterface* create(const char* name_0) override
    {
        // Only the one name fails. The others go to the real factory, so loading runs normally up
        // to that picture.
        if (_name == name_0) { throw std::runtime_error("Can't find file " + _name); }
        return PicDataFactory::create(name_0);
    }

private:
    std::string _name;
};

class CountingFontFactory : public pengui::FontFactory
{
public:
    CountingFontFactory() { install(this); }
    ~CountingFontFactory() override { install(nullptr); }
    pengui::FontInterface* create(const char* name_0) override
    {
        // Counted before the font is made, so a request that fails would count too.
        ++_nbr;
        return FontFactory::create(name_0);
    }
    int _nbr = 0;
};

// Pictures are loaded before fonts, so a picture that fails must leave the font count at 0.
// "vn_16_p" has the last index of the table, 404, so that case fails with the other pictures
// already requested.
TEST(ZDMalvarinGui, MissingPictureFailsInitWithoutLoadingFonts)
{
    for (const char* name : {"fc_01_0", "vn_16_p"})
    {
        EditorRig           r(EditorRig::Stage_LINKED);
        FailingPicFactory   pics(name);
        CountingFontFactory fonts;
        try
        {
            r.init();
            ADD_FAILURE() << "init passed without " << name;
        }
        catch (const std::runtime_error& e)
        {
            // The factory's own message does not get out: init() replaces it with its general one.
            EXPECT_STREQ(e.what(), "ZDMalvarinGui::init() : Cannot initialize GUI.");
        }
        EXPECT_EQ(fonts._nbr, 0);
        EXPECT_EQ(r.gui().get_nbr_font(), 0);
        // The DSP part no longer calls the failed editor.
        EXPECT_EQ(r.dsp().use_hp_main_mgr().get_gui_mgr(), nullptr);
        SplDsp& spl_dsp = r.dsp().use_spl_dsp();
        // The sample part still has a receiver for its reports, but no longer the one that belongs
        // to this editor.
        EXPECT_NE(spl_dsp.sb_use_proc_gui(), nullptr);
        EXPECT_NE(spl_dsp.sb_use_proc_gui(), &r.gui().use_spl_proc_gui());
    }
}

TEST(ZDMalvarinGui, LoadsTheWholeTables)
{
    EditorRig r;
    // With 405 pictures the indices run from 0 to 404, so the last lookup below hits the final
    // entry of the table.
    EXPECT_EQ(r.gui().get_nbr_pic(), 405);
    EXPECT_EQ(r.gui().get_nbr_font(), 2);
    EXPECT_EQ(r.gui().get_pic_index("kn_37_000"), 41);
    EXPECT_EQ(r.gui().get_pic_index("vn_16_p"), 404);
}

// The fake has the right number of parameters but not the right type. init() needs the real DSP
// class, and a dynamic_cast to a reference reports a mismatch by throwing std::bad_cast.
TEST(ZDMalvarinGui, ForeignDspPartIsABadCast)
{
    EditorRig r(EditorRig::Stage_LINKED);
    FakeDsp   other(ZDMalvarinDsp::NBR_PARAM);
    r.gui().set_dsp(other);
    EXPECT_THROW(r.init(), std::bad_cast);
    r._init_flag = false;
}

// Destroys an editor at three stages: with nothing attached, linked to its host and DSP part, and
// initialised but never built. The DSP part outlives the editor in the last two and must keep no
// pointer to it.
TEST(ZDMalvarinGui, DestroyedUnbuiltReleasesEverything)
{
    {
        ZDMalvarinGui bare;
    }
    EditorRig linked(EditorRig::Stage_LINKED);
    linked._gui_uptr.reset();
    EditorRig initialised(EditorRig::Stage_INIT);
    SplDsp& spl_dsp = initialised.dsp().use_spl_dsp();
    EXPECT_EQ(spl_dsp.sb_use_proc_gui(), &initialised.gui().use_spl_proc_gui());
    initialised.gui().restore();
    initialised._init_flag = false;
    initialised._gui_uptr.reset();
    EXPECT_EQ(initialised.dsp().get_gui(), nullptr);
    // The sample reports of a later block land nowhere.
    ASSERT_NE(spl_dsp.sb_use_proc_gui(), nullptr);
    // The editor is gone by now. The report must go to whatever receiver the sample part fell back
    // on, and the block rendered afterwards must run as well.
    spl_dsp.sb_use_proc_gui()->set_osc_sample(0, 1, "/a.wav");
    initialised._rig.render(64);
}

// restore() and the destruction come without a close(), so the window and the timers are still
// active at that moment. The test has no check of its own after opening: it passes if it gets to
// its end.
TEST(ZDMalvarinGui, DestroyedWhileOpenStopsItsTimersFirst)
{
    EditorRig r;
    ASSERT_EQ(r.open(), 0);
    r.gui().restore();
    r._init_flag = false;
    r._gui_uptr.reset();
}

// A hidden-parameter entry bound to a knob, as the master strip and Malvarin section bind them.
struct HPBinding
{
    pengui::Knob         knob;
    mppi::HPListenerBase listener;
};

TEST(ZdmHPGuiMgr, CountsAndParametersComeFromTheMainManager)
{
    EditorRig    r;
    ZdmHPGuiMgr& mgr = r.gui().use_hp_gui_mgr();
    EXPECT_EQ(mgr.get_nbr_param(), 3656);
    EXPECT_EQ(mgr.use_hp_mcl().size(), 3656);
    const ZdmHPGuiMgr& cmgr = mgr;
    // The two named entries and 3655, the last of the 3656. Comparing addresses, through the const
    // and the non-const access, shows that the editor's manager hands out the main manager's
    // parameters and keeps no copies.
    for (int i : {mppi::hp::POLYPHONY, mppi::hp::MALV_TIME, 3655})
    {
        EXPECT_EQ(&mgr.use_param_ref(i), &r.dsp().use_hp_main_mgr().use_param_ref(i)) << i;
        EXPECT_EQ(&cmgr.use_param_ref(i), &r.dsp().use_hp_main_mgr().use_param_ref(i)) << i;
    }
    EXPECT_EQ(r.dsp().use_hp_main_mgr().get_gui_mgr(), &mgr);
    EXPECT_EQ(r.gui().use_hp_gui_cmd().use_main_mgr(), &r.dsp().use_hp_main_mgr());
    EXPECT_EQ(r.data()._hp_master_mgr.use_mgr_ptr(), &mgr);
    EXPECT_EQ(r.data()._hp_master_mgr.use_mcl_ptr(), &mgr.use_hp_mcl());
    EXPECT_EQ(r.data()._hp_master_mgr.use_cmd_ptr(), &r.gui().use_hp_gui_cmd());
}

TEST(ZdmHPGuiMgr, HiddenValuesReachOnlyConnectedEntries)
{
    EditorRig    r;
    ZdmHPGuiMgr& mgr = r.gui().use_hp_gui_mgr();
    HPBinding    b;
    mgr.use_hp_mcl()[mppi::hp::MALV_MODE].connect(b.knob, b.listener);
    // A value that neither write below uses, so each step shows whether the knob has moved.
    b.knob.set_val_auto(0.5, 0);

    // The editor's own relay does nothing.
    r.gui().set_hidden_param(mppi::hp::MALV_MODE, 0.25f);
    EXPECT_DOUBLE_EQ(b.knob.get_val(), 0.5);

    r.dsp().use_hp_main_mgr().set_param(mppi::hp::MALV_MODE, 0.25f);
    EXPECT_DOUBLE_EQ(b.knob.get_val(), 0.25);
    // Unconnected (no panel shows the last MIDI curve): dropped on the editor's side, stored on
    // the DSP side.
    const int free_index = mppi::hp::NBR_HIDDEN - 1;
    r.dsp().use_hp_main_mgr().set_param(free_index, 0.75f);
    EXPECT_FALSE(mgr.use_hp_mcl()[free_index].is_connected());
    EXPECT_FLOAT_EQ(mgr.use_param_ref(free_index).get_val(), 0.75f);
    // The write to the free entry must not spill over to the connected one.
    EXPECT_DOUBLE_EQ(b.knob.get_val(), 0.25);
}

// Writes from another thread than the editor's are queued, and shown by the next drain.
TEST(ZDMalvarinGui, WritesOffTheEditorThreadWaitForTheDrain)
{
    EditorRig r;
    HPBinding b;
    r.gui().use_hp_gui_mgr().use_hp_mcl()[mppi::hp::MALV_MODE].connect(b.knob, b.listener);
    const double before = ctrl_of(r, 700).get_val();
    std::thread  audio(
        [&r]
        {
            r.gui().set_param(700, 0.125f, 180);
            r.dsp().use_hp_main_mgr().set_param(mppi::hp::MALV_MODE, 0.75f);
        });
    audio.join();
    // The writing thread has ended, so both records are surely queued by now, yet the controls
    // keep their old values: a write from another thread never touches them directly.
    EXPECT_DOUBLE_EQ(ctrl_of(r, 700).get_val(), before);
    EXPECT_DOUBLE_EQ(b.knob.get_val(), 0.0);
    r.gui().drain_gui_updates();
    EXPECT_DOUBLE_EQ(ctrl_of(r, 700).get_val(), 0.125);
    EXPECT_DOUBLE_EQ(b.knob.get_val(), 0.75);
}

TEST(ZDMalvarinGui, FullRingRefreshesEveryControlFromItsParameter)
{
    EditorRig r;
    HPBinding b;
    r.gui().use_hp_gui_mgr().use_hp_mcl()[mppi::hp::MALV_MODE].connect(b.knob, b.listener);
    // The parameter holds 0.5 while the records queued below all say 0.125. The value shown after
    // the drain therefore tells which of the two sources was used.
    r.dsp().get_param_ref(700).set_val(0.5f);
    std::thread audio(
        [&r]
        {
            for (int i = 0; i < ZDMalvarinDsp::GUI_UPDATE_SIZE + 10; ++i)
            {
                r.gui().set_param(700, 0.125f, 180);
            }
            // Comes when the ring is already full, so its record finds no room. The main manager
            // has stored 0.375 all the same, and the drain reads it from there.
            r.dsp().use_hp_main_mgr().set_param(mppi::hp::MALV_MODE, 0.375f);
        });
    audio.join();
    // No record names control 12. It is moved away from its parameter here to show that after an
    // overflow the drain refreshes the whole list, not just the controls that were written.
    ctrl_of(r, 12).set_val_auto(0.99, 1);
    r.gui().drain_gui_updates();
    // The controls show the parameters, not the dropped or stale records.
    EXPECT_DOUBLE_EQ(ctrl_of(r, 700).get_val(), 0.5);
    EXPECT_DOUBLE_EQ(ctrl_of(r, 12).get_val(), double(r.dsp().get_param_ref(12).get_val()));
    EXPECT_DOUBLE_EQ(b.knob.get_val(), 0.375);
    ZDMalvarinDsp::GuiUpdate u;
    // The ring must be left empty, or the next drain would put the old 0.125 back over the fresh
    // values.
    EXPECT_FALSE(r.dsp().pop_gui_update(u));
}

TEST(ZDMalvarinGui, FastTimerDrainsTheRing)
{
    EditorRig r;
    ASSERT_EQ(r.open(), 0);
    std::thread audio([&r] { r.gui().set_param(701, 0.5f, 125); });
    audio.join();
    // One fast period is enough: the fast timer's tick does the drain, with no explicit call from
    // the test.
    r.run(double(1.f / 30.f), 1);
    EXPECT_DOUBLE_EQ(ctrl_of(r, 701).get_val(), 0.5);
}

TEST(ZDMalvarinGui, NothingIsQueuedOnceRestored)
{
    EditorRig r;
    r.gui().restore();
    r._init_flag = false;
    // The ring belongs to the DSP part, which goes on living after the editor. A record queued now
    // would wait there for an editor that has already let go, so set_param() must drop it.
    std::thread audio([&r] { r.gui().set_param(701, 0.5f, 125); });
    audio.join();
    ZDMalvarinDsp::GuiUpdate u;
    EXPECT_FALSE(r.dsp().pop_gui_update(u));
}

}  // namespace
}  // namespace tvx::test
