/*
 * Drives two sub-parameter panels that share one hub, one control group and one counting parent,
 * and checks which panel is current, what its boxes print and which changes get through. The
 * fixture sets up the meta-control list and the main parameter first, then wires both panels and
 * gives them values. Tests call a manager directly or act on its fake control and value box, whose
 * listeners must already know their manager. Both panels write to one log, so a test clears it
 * just before the step it measures.
 */
#include "mppi/gui/panel/ModParamMgr.h"

#include "gui/PanelFakes.h"
#include "mppi/core/iface/MasterMgr2.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/core/iface/WritePriority.h"
#include "mppi/gui/listen/MainParamCtrlListener.h"
#include "mppi/support/RecordingControl.h"
#include "pengui/win/CtrlGroupItem.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using tvx::test::LogTextBox;
using tvx::test::PanelCtrl;
using tvx::test::SpyListener;
using tvx::test::TextParam;

// Counts what a modulation manager passes on.
class CountingMgr : public mppi::MainParamMgrInterface
{
public:
    void select() override { ++_nbr_select; }
    void deselect() override { ++_nbr_deselect; }
    void check_param_highlight() override { ++_nbr_check; }
    int  _nbr_select   = 0;
    int  _nbr_deselect = 0;
    int  _nbr_check    = 0;
};

// One sub-parameter's panel on main parameter 2 ("Cutoff"), whose meta-control gives its name.
struct SubPanel
{
    SubPanel(std::vector<std::string>& log, const std::string& suffix)
        : _param("Cutoff" + suffix, "ms"), _ctrl(new PanelCtrl),
          _name_tb(new LogTextBox(log, suffix + " name")),
          _val_tb(new LogTextBox(log, suffix + " value")),
          _unit_tb(new LogTextBox(log, suffix + " unit"))
    {
    }

    void wire(mppi::MasterMgr2& hub, pengui::CtrlGroupItem* cgi_ptr, CountingMgr& parent)
    {
        _mgr.set_master_mgr_ptr(&hub);
        _mgr.set_main_index(2);
        _mgr.set_index(5);
        _mgr.set_parent_mgr(&parent);
        _mgr.set_ctrl(_ctrl);
        _mgr.set_tb_name(_name_tb);
        _mgr.set_tb_val(_val_tb);
        _mgr.set_tb_unit(_unit_tb);
        _mgr.set_ctrl_listener(_listener);
        _mgr.set_tb_val_listener(_tb_listener);
        // All four places use the same group, so one member count covers the whole panel.
        _mgr.set_ctrl_cgi_ptr(cgi_ptr);
        _mgr.set_tb_name_cgi_ptr(cgi_ptr);
        _mgr.set_tb_val_cgi_ptr(cgi_ptr);
        _mgr.set_tb_unit_cgi_ptr(cgi_ptr);
        // What the panel manager does in its associate_param.
        _listener->set_num_param_mgr(&_mgr);
        _listener->associate_param(5, _param);
        _ctrl->push_back_listener(_listener.get());
        _tb_listener->set_num_param_mgr(&_mgr);
        _val_tb->push_back_listener_unique(_tb_listener.get());
    }

    TextParam                                    _param;
    basic::SharedPtr<PanelCtrl>                  _ctrl;
    basic::SharedPtr<LogTextBox>                 _name_tb;
    basic::SharedPtr<LogTextBox>                 _val_tb;
    basic::SharedPtr<LogTextBox>                 _unit_tb;
    basic::SharedPtr<mppi::NumParamListenerBase> _listener{new mppi::ModParamCtrlListener};
    basic::SharedPtr<mppi::NumParamListenerBase> _tb_listener{new mppi::ModParamTbListener};
    // Declared last and so destroyed first, while the controls, listeners and parameter it was
    // wired to still exist.
    mppi::ModParamMgr                            _mgr;
};

class ModPanelFixture : public ::testing::Test
{
protected:
    ModPanelFixture()
    {
        _mcl.resize(8);
        _hub.set_mcl_ptr(&_mcl);
        _main_listener.associate_param(2, _main_param);
        _mcl[2].connect(_main_ctrl, _main_listener);
        _atk.wire(_hub, &_cgi, _parent);
        _per.wire(_hub, &_cgi, _parent);
        _atk._param.set_val(0.25f);
        _per._param.set_val(0.5f);
    }

    // The panels' initializers take the log by reference, and wire() hands out the addresses of
    // the hub, group and parent, so these stay declared ahead of _atk and _per.
    std::vector<std::string>    _log;
    mppi::MetaControlList       _mcl;
    mppi::MasterMgr2            _hub;
    pengui::CtrlGroupItem       _cgi;
    TextParam                   _main_param{"Cutoff"};
    PanelCtrl                   _main_ctrl;
    mppi::MainParamCtrlListener _main_listener;
    CountingMgr                 _parent;
    SubPanel                    _atk{_log, " ADSR Atk-T"};
    SubPanel                    _per{_log, " LFO Per"};
};

TEST_F(ModPanelFixture, SelectShowsTheSubParametersOwnNameAndSwitchesManagers)
{
    _atk._mgr.select();
    EXPECT_EQ(_hub.use_current_mgr_ptr(), &_atk._mgr);
    EXPECT_EQ(_atk._name_tb->get_text(), "Atk-T");
    EXPECT_EQ(_atk._val_tb->get_text(), "25.0");
    EXPECT_EQ(_atk._unit_tb->get_text(), "ms");
    EXPECT_EQ(_log, (std::vector<std::string>{" ADSR Atk-T name", " ADSR Atk-T value",
                                              " ADSR Atk-T unit"}));
    // Makes the first control active, so that finding it inactive later shows that the switch
    // turned it off.
    _atk._ctrl->activate();
    _log.clear();

    _per._ctrl->activate();  // a click selects through the control listener
    EXPECT_EQ(_hub.use_current_mgr_ptr(), &_per._mgr);
    EXPECT_EQ(_per._name_tb->get_text(), "Per");
    EXPECT_FALSE(_atk._ctrl->is_activated());
    EXPECT_EQ(_atk._name_tb->get_group(), nullptr);
    EXPECT_EQ(_atk._val_tb->get_group(), nullptr);
    EXPECT_EQ(_atk._unit_tb->get_group(), nullptr);
    // Three, not six: the first panel's boxes left the shared group when the second panel's came
    // in.
    EXPECT_EQ(_cgi.get_nbr_controls(), 3);
    EXPECT_EQ(_log, (std::vector<std::string>{" LFO Per name", " LFO Per value", " LFO Per unit"}));
}

struct NameCase
{
    const char* name;
    const char* sub_0;
    const char* shown_0;
};

class ModSubName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(ModSubName, ShowsThePartAfterTheWord)
{
    EXPECT_STREQ(mppi::ModParamMgr::find_sub_name(GetParam().sub_0, "Cutoff"), GetParam().shown_0);
}

// The text after "LFO" or "ADSR" and its space is shown. LFO takes precedence, so "Cutoff ADSR x
// LFO Per" gives "Per" and not "x LFO Per". With neither word only the six letters of "Cutoff" are
// dropped, which keeps the space in " Mod". A word at the very end gives an empty string, and a
// name shorter than the main one comes back whole.
INSTANTIATE_TEST_SUITE_P(Panels, ModSubName,
                         ::testing::Values(NameCase{"AdsrTime", "Cutoff ADSR Atk-T", "Atk-T"},
                                           NameCase{"LfoPeriod", "Cutoff LFO Per", "Per"},
                                           NameCase{"LfoAmount", "Cutoff LFO Amt", "Amt"},
                                           NameCase{"AdsrLevel", "Cutoff ADSR Sus-L", "Sus-L"},
                                           NameCase{"NeitherWord", "Cutoff Mod", " Mod"},
                                           NameCase{"LowerCase", "Cutoff lfo Per", "Per"},
                                           NameCase{"LfoWinsOverAdsr", "Cutoff ADSR x LFO Per",
                                                    "Per"},
                                           NameCase{"WordAtTheEnd", "Cutoff LFO", ""},
                                           NameCase{"ShorterThanMain", "Cut", "Cut"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModPanelFixture, ReselectReprintsAndStillSelectsTheOptionalManager)
{
    basic::SharedPtr<CountingMgr> opt(new CountingMgr);
    _atk._mgr.set_optional_mgr(opt);
    EXPECT_EQ(_atk._mgr.get_optional_mgr(), opt.get());
    _atk._mgr.select();
    _atk._param.set_val(0.75f);
    _log.clear();
    _atk._mgr.select();
    EXPECT_EQ(_atk._val_tb->get_text(), "75.0");
    // The value was reprinted, yet nothing was logged and the group still has three members:
    // selecting the current manager again does not add its boxes twice.
    EXPECT_TRUE(_log.empty());
    EXPECT_EQ(_cgi.get_nbr_controls(), 3);
    // The optional manager sees both selects, the repeated one too, but no deselect until another
    // panel takes over.
    EXPECT_EQ(opt->_nbr_select, 2);
    EXPECT_EQ(opt->_nbr_deselect, 0);
    _per._mgr.select();
    EXPECT_EQ(opt->_nbr_deselect, 1);
}

TEST_F(ModPanelFixture, DeselectLeavesTheControlActiveWithoutControlGroup)
{
    // Without a group for the control, deselect() takes the boxes away but leaves the control as
    // it is.
    _atk._mgr.set_ctrl_cgi_ptr(nullptr);
    _atk._mgr.select();
    _atk._ctrl->activate();
    _atk._mgr.deselect();
    EXPECT_TRUE(_atk._ctrl->is_activated());
    EXPECT_EQ(_cgi.get_nbr_controls(), 0);
}

TEST_F(ModPanelFixture, ValueChangeReprintsAndReachesTheMainHighlight)
{
    // The panel was never selected: a value change prints into its box all the same.
    _atk._ctrl->set_val_auto(0.125, mppi::prio::HOST_AUTOMATION);
    EXPECT_EQ(_atk._val_tb->get_text(), "12.5");
    EXPECT_EQ(_parent._nbr_check, 1);
    // With an empty listener pointer the box keeps its old 12.5 while the control moves to 0.5.
    // The parent is still told, so its count goes from 1 to 2.
    _atk._mgr.set_tb_val_listener(basic::SharedPtr<mppi::NumParamListenerBase>());
    _atk._ctrl->set_val_user(0.5, mppi::prio::USER_EDIT);
    EXPECT_EQ(_atk._val_tb->get_text(), "12.5");  // nothing to print into
    EXPECT_EQ(_parent._nbr_check, 2);
}

TEST_F(ModPanelFixture, TypedTextMovesTheControlOrStaysInTheBox)
{
    struct Row
    {
        const char* _txt_0;
        bool        _accepted_flag;
        const char* _shown_0;
    };
    // Typed numbers are in display units: "50" is half the range and "500" is held at the top,
    // 100.0. "nan" is refused like a word, though C's own number parsing accepts it.
    for (const Row& row : {Row{"50", true, "50.0"}, Row{"500", true, "100.0"},
                           Row{"soon", false, "soon"}, Row{"nan", false, "nan"}})
    {
        // A new spy for each row starts its count at zero. It must be taken off the control before
        // it goes out of scope, as the control was given its plain address.
        SpyListener spy;
        _atk._ctrl->push_back_listener(&spy);
        _atk._val_tb->set_text(row._txt_0);
        _atk._val_tb->send_custom_event(pengui::TextBox::Event_VALIDATED, nullptr);
        EXPECT_EQ(spy._change_arr.size(), row._accepted_flag ? 1u : 0u) << row._txt_0;
        EXPECT_EQ(_atk._val_tb->get_text(), row._shown_0);
        _atk._ctrl->remove_listener(&spy);
    }
}

// CountingMgr is a valid MainParamMgrInterface but no ModParamMgr, so the listeners accept it and
// the mismatch shows up only when an event arrives. A failed dynamic_cast to a reference throws
// std::bad_cast, where a pointer cast would give null.
TEST(ModParamListeners, WiredToAnotherKindOfManagerRaiseBadCast)
{
    CountingMgr                other;
    PanelCtrl                  ctrl;
    TextParam                  param("P");
    mppi::ModParamCtrlListener listener;
    listener.associate_param(0, param);
    listener.set_num_param_mgr(&other);
    ctrl.set_listener(&listener);
    EXPECT_THROW(ctrl.set_val_auto(0.5, 1), std::bad_cast);

    mppi::ModParamTbListener tb_listener;
    pengui::TextBox          box;
    box.set_listener(&tb_listener);
    tb_listener.set_num_param_mgr(&other);
    EXPECT_THROW(box.send_custom_event(pengui::TextBox::Event_VALIDATED, nullptr), std::bad_cast);
}

}  // namespace
