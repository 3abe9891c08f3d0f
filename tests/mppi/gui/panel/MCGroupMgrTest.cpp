/*
 * Checks how a modulation group ties its source, sensitivity and curve slots to hidden parameters,
 * controls, text boxes and listeners. The fixture wires two groups to one hub and one group item;
 * a test then calls associate_param() to bind the slots and send their stored values, and select()
 * to swap which group's widgets sit in the shared item. Typed text runs the other way, from a
 * box's listener to the control and on to the command log. The last tests do without the fixture
 * and put a counting subclass in the group's place, to see which calls the MIDI command panels
 * pass on.
 */
#include "mppi/gui/panel/MCGroupMgr.h"

#include "FakeDsp.h"
#include "gui/PanelFakes.h"
#include "mppi/gui/listen/MCParamTbListener.h"
#include "mppi/gui/listen/MCSelMenuListener.h"
#include "mppi/gui/learn/ParamMidiCmdMain.h"
#include "mppi/gui/learn/ParamMidiCmdMod.h"
#include "mppi/hp/HPMasterMgr.h"
#include "mppi/hp/HPMetaControl.h"
#include "mppi/mpc/MPCSelMode.h"
#include "mppi/support/RecordingControl.h"
#include "pengui/win/CtrlGroupItem.h"
#include "pengui/menu/TextBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace mc_group_mgr_test
{
namespace
{

using Type = mppi::MCGroupMgr::ParamType;
using tvx::test::PanelCtrl;
using tvx::test::SpyListener;

// Position ties everything together: entry k goes with hidden parameter 3p + 8 + k and with
// element k of each GroupParts array. Reordering the entries would shift the indices and values
// the tests expect.
constexpr Type TYPE_ARR[] = {mppi::MCGroupMgr::SRC, mppi::MCGroupMgr::SENS,
                             mppi::MCGroupMgr::CURVE};

// The controls and listeners of one group, as the MIDI pane builds them: a control and a text
// box per slot, the curve's display without listener.
struct GroupParts
{
    basic::SharedPtr<PanelCtrl>       _ctrl_arr[3]{basic::SharedPtr<PanelCtrl>(new PanelCtrl),
                                                   basic::SharedPtr<PanelCtrl>(new PanelCtrl),
                                                   basic::SharedPtr<PanelCtrl>(new PanelCtrl)};
    basic::SharedPtr<pengui::TextBox> _disp_arr[3]{
        basic::SharedPtr<pengui::TextBox>(new pengui::TextBox),
        basic::SharedPtr<pengui::TextBox>(new pengui::TextBox),
        basic::SharedPtr<pengui::TextBox>(new pengui::TextBox)};
    // Plain base listeners are enough here, because the tests look at the links and indices a
    // listener is given and not at any reaction of its own.
    basic::SharedPtr<mppi::MCListenerBase> _listener_arr[3]{
        basic::SharedPtr<mppi::MCListenerBase>(new mppi::MCListenerBase),
        basic::SharedPtr<mppi::MCListenerBase>(new mppi::MCListenerBase),
        basic::SharedPtr<mppi::MCListenerBase>(new mppi::MCListenerBase)};
    // Two elements for three slots: the curve at k = 2 has no display listener, which is why
    // wire() guards that call with k < 2.
    basic::SharedPtr<mppi::MCListenerBase> _disp_listener_arr[2]{
        basic::SharedPtr<mppi::MCListenerBase>(new mppi::MCParamTbListener),
        basic::SharedPtr<mppi::MCListenerBase>(new mppi::MCParamTbListener)};
    basic::SharedPtr<pengui::TextBox> _name_tb{new pengui::TextBox};
};

// Two main parameters (0 and 1) of a DSP part with their groups on hidden parameters 3p + 8 to
// 3p + 10, sharing one group item and one hub.
class MCGroupFixture : public ::testing::Test
{
protected:
    MCGroupFixture()
    {
        // Fourteen entries, indices 0 to 13, cover both groups: 8 to 10 for main parameter 0 and
        // 11 to 13 for main parameter 1. A third group would need this list, the GUI manager and
        // the loop below enlarged together.
        _mcl.resize(14);
        _hub.set_cmd_ptr(&_cmd);
        _hub.set_mcl_ptr(&_mcl);
        _hub.set_mgr_ptr(&_hp_mgr);
        _hub.set_dsp_ptr(&_dsp);
        // Sixteenths are exact in binary floating point, so the tests can compare with EXPECT_EQ.
        // Parameter 8 holds 0.5, parameter 9 holds 0.5625 and parameter 13 holds 0.8125.
        for (int i = 0; i < 14; ++i) { _hp_mgr._param_arr[size_t(i)]->set_val(float(i) / 16); }
    }

    // Hands the pieces over without calling associate_param(), so a test can still alter a slot
    // first, as the unbound-slot test does by setting an index to -1. With p = 1 the slots get the
    // indices 11, 12 and 13.
    void wire(mppi::MCGroupMgr& group, GroupParts& parts, int p)
    {
        group.set_master_mgr_ptr(_hub);
        group.set_main_index(p);
        for (int k = 0; k < 3; ++k)
        {
            group.set_index(TYPE_ARR[k], 3 * p + 8 + k);
            group.set_ctrl(TYPE_ARR[k], parts._ctrl_arr[k]);
            group.set_disp_ctrl(TYPE_ARR[k], parts._disp_arr[k]);
            group.set_ctrl_listener(TYPE_ARR[k], parts._listener_arr[k]);
            if (k < 2) { group.set_disp_listener(TYPE_ARR[k], parts._disp_listener_arr[k]); }
        }
        group.set_cgi_ptr(&_cgi);
        group.set_main_param_name_tb(parts._name_tb);
    }

    // Declaration order matters because members are destroyed in reverse: the groups go first,
    // then the parts, the item and the hub, and last the objects whose addresses the hub was
    // given.
    tvx::test::FakeDsp      _dsp{2};
    tvx::test::FakeHPGuiMgr _hp_mgr{14};
    tvx::test::CmdLog       _cmd;
    mppi::HPMetaControlList _mcl;
    mppi::HPMasterMgr       _hub;
    pengui::CtrlGroupItem   _cgi;
    GroupParts              _parts_a;
    GroupParts              _parts_b;
    mppi::MCGroupMgr        _group_a;
    mppi::MCGroupMgr        _group_b;
};

// Uses main parameter 1 so that the main index and the hidden indices 11 to 13 cannot be mistaken
// for one another or for the slot numbers 0 to 2.
TEST_F(MCGroupFixture, AssociateBindsEachSlotAndSendsItsStoredValue)
{
    SpyListener other, disp_other;
    // A foreign listener already sits on the sensitivity control; the check for exactly one
    // listener per control below requires that binding displaces it.
    _parts_b._ctrl_arr[1]->set_listener(&other);
    // The slot's display listener already sits in front of another one.
    _parts_b._disp_arr[1]->set_listener(_parts_b._disp_listener_arr[1].get());
    // The box starts with the slot's listener first and disp_other second. After binding the order
    // has to be reversed, which shows that the slot's listener was moved and not added twice.
    _parts_b._disp_arr[1]->push_back_listener(&disp_other);
    wire(_group_b, _parts_b, 1);
    _group_b.associate_param();

    // One write per slot, in slot order, each carrying the stored value: 0.6875, 0.75 and 0.8125.
    const std::vector<std::pair<int, float>> sent{
        {11, 11.f / 16}, {12, 12.f / 16}, {13, 13.f / 16}};
    EXPECT_EQ(_cmd._write_arr, sent);
    for (int k = 0; k < 3; ++k)
    {
        mppi::MCListenerBase& listener = *_parts_b._listener_arr[k];
        EXPECT_EQ(listener.get_param_index(), 11 + k);
        EXPECT_EQ(listener.use_param(), &_hp_mgr.use_param_ref(11 + k));
        EXPECT_EQ(listener.get_cmd(), &_cmd);
        EXPECT_EQ(listener.use_meta_list(), &_mcl);
        // These links lead from a listener to its slot manager and from there to the group; the
        // menu test further down walks the same way to find a group from a parameter index.
        EXPECT_EQ(listener.use_slot_mgr(), &_group_b.use_slot_mgr(TYPE_ARR[k]));
        EXPECT_EQ(listener.use_slot_mgr()->use_parent_mgr(), &_group_b);
        // The meta-control leaves the slot's listener the control's only one.
        EXPECT_EQ(_parts_b._ctrl_arr[k]->get_nbr_listeners(), 1);
        EXPECT_EQ(_parts_b._ctrl_arr[k]->get_listener(), &listener);
        // The meta-control list is indexed by the hidden parameter, not by the slot, so slot k of
        // this group is found at 11 + k.
        EXPECT_EQ(_mcl[11 + k].use_control(), _parts_b._ctrl_arr[k].get());
    }
    // The display keeps its own listener and holds the slot's once, at the end.
    pengui::TextBox& disp = *_parts_b._disp_arr[1];
    // Fatal on purpose: the next lines read listeners 0 and 1, which exist only if the count is
    // right.
    ASSERT_EQ(disp.get_nbr_listeners(), 2);
    EXPECT_EQ(disp.get_listener(0), &disp_other);
    EXPECT_EQ(disp.get_listener(1), _parts_b._disp_listener_arr[1].get());
    EXPECT_EQ(_parts_b._disp_listener_arr[1]->use_slot_mgr(), &_group_b.use_slot_mgr(Type::SENS));
    // The name box shows the main parameter, index 1, and not one of the hidden parameters behind
    // the slots.
    EXPECT_EQ(_parts_b._name_tb->get_text(), "Param 1");
    EXPECT_TRUE(_group_b.has_mod());
}

TEST_F(MCGroupFixture, UnboundSlotGetsOnlyItsOwnerLink)
{
    wire(_group_a, _parts_a, 0);
    // An index of -1 marks the slot as unbound, although its control, box and listeners have all
    // been handed over.
    _group_a.set_index(Type::SENS, -1);
    _group_a.associate_param();
    mppi::MCListenerBase& sens = *_parts_a._listener_arr[1];
    EXPECT_EQ(sens.use_slot_mgr(), &_group_a.use_slot_mgr(Type::SENS));
    EXPECT_EQ(sens.get_param_index(), -1);
    EXPECT_EQ(sens.get_cmd(), nullptr);
    EXPECT_EQ(_parts_a._ctrl_arr[1]->get_nbr_listeners(), 0);
    // Unlike the control's listener, the display's listener gets its slot manager only when the
    // slot is bound.
    EXPECT_EQ(_parts_a._disp_listener_arr[1]->use_slot_mgr(), nullptr);
    EXPECT_FALSE(_mcl[9].is_connected());
    // Parameter 9 is missing from the writes, while its neighbours 8 and 10 are still sent with
    // 0.5 and 0.625: an unbound slot does not stop the ones after it.
    EXPECT_EQ(_cmd._write_arr, (std::vector<std::pair<int, float>>{{8, 0.5f}, {10, 10.f / 16}}));
}

TEST_F(MCGroupFixture, HasModFollowsTheSourceSlotOnly)
{
    EXPECT_FALSE(_group_a.has_mod());
    _group_a.set_index(Type::SENS, 9);
    _group_a.set_index(Type::CURVE, 10);
    EXPECT_FALSE(_group_a.has_mod());
    // Index 0 counts as bound, so the test for an unset slot has to treat only negative values as
    // unset; a check for a non-zero index would fail here.
    _group_a.set_index(Type::SRC, 0);
    EXPECT_TRUE(_group_a.has_mod());
}

TEST_F(MCGroupFixture, SelectShowsOneGroupAtATime)
{
    wire(_group_a, _parts_a, 0);
    wire(_group_b, _parts_b, 1);
    _group_a.associate_param();
    _group_b.associate_param();

    _group_a.select();
    EXPECT_EQ(_hub.use_current_mgr_ptr(), &_group_a);
    // Seven widgets make up one group: three controls, three displays and the name box.
    EXPECT_EQ(_cgi.get_nbr_controls(), 7);
    // Of the two controls checked, only the source's is activated by the selection.
    EXPECT_TRUE(_parts_a._ctrl_arr[0]->is_activated());
    EXPECT_FALSE(_parts_a._ctrl_arr[1]->is_activated());
    EXPECT_EQ(_parts_a._ctrl_arr[2]->_nbr_refresh, 1);
    EXPECT_EQ(_parts_a._name_tb->get_group(), &_cgi);

    _group_a.select();  // already current: nothing at all
    EXPECT_EQ(_cgi.get_nbr_controls(), 7);
    EXPECT_EQ(_parts_a._ctrl_arr[2]->_nbr_refresh, 1);

    _group_b.select();
    EXPECT_EQ(_hub.use_current_mgr_ptr(), &_group_b);
    // Still seven and not fourteen: the hub's current group is taken out of the item when the new
    // one goes in.
    EXPECT_EQ(_cgi.get_nbr_controls(), 7);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(_parts_a._ctrl_arr[k]->get_group(), nullptr);
        EXPECT_EQ(_parts_a._disp_arr[k]->get_group(), nullptr);
        EXPECT_EQ(_parts_b._ctrl_arr[k]->get_group(), &_cgi);
    }
    EXPECT_FALSE(_parts_a._ctrl_arr[0]->is_activated());
    EXPECT_EQ(_parts_a._name_tb->get_group(), nullptr);
    EXPECT_TRUE(_parts_b._ctrl_arr[0]->is_activated());
}

TEST_F(MCGroupFixture, GroupWithoutItemIgnoresSelection)
{
    wire(_group_a, _parts_a, 0);
    // Without an item there is nowhere to put the widgets, so select() must leave before it
    // registers the group as the hub's current one, and deselect() must cope with the missing item
    // too.
    _group_a.set_cgi_ptr(nullptr);
    _group_a.select();
    EXPECT_EQ(_hub.use_current_mgr_ptr(), nullptr);
    _group_a.deselect();
    EXPECT_EQ(_cgi.get_nbr_controls(), 0);
}

TEST_F(MCGroupFixture, MenuEntrySelectsItsGroupInPlaceOfTheShownOne)
{
    wire(_group_a, _parts_a, 0);
    wire(_group_b, _parts_b, 1);
    _group_a.associate_param();
    _group_b.associate_param();
    _group_a.select();

    // The editor finds the group of parameter 1 through the source listener of 3 * 1 + 8.
    mppi::MCGroupMgr* group_ptr = static_cast<mppi::MCListenerBase*>(_mcl[11].use_listener())
                                      ->use_slot_mgr()
                                      ->use_parent_mgr();
    // The static_cast above is unchecked and relies on wire() having put MCListenerBase objects on
    // the slots. The test stops here if the chain ends elsewhere, because the menu entry uses this
    // group next.
    ASSERT_EQ(group_ptr, &_group_b);
    mppi::MCSelMenuListener entry;
    entry.init(*group_ptr);
    // The entry goes through the group's own selection, so group a leaves the shared item just as
    // with a direct select() on group b.
    EXPECT_EQ(entry.act(), 0);
    EXPECT_EQ(_hub.use_current_mgr_ptr(), &_group_b);
    EXPECT_EQ(_parts_a._ctrl_arr[0]->get_group(), nullptr);
    EXPECT_EQ(_parts_b._ctrl_arr[0]->get_group(), &_cgi);
}

TEST_F(MCGroupFixture, HighlightChecksReachTheParentWhenThereIsOne)
{
    _group_a.check_param_highlight();  // no parent: nothing happens
    _group_a.use_slot_mgr(Type::CURVE).check_param_highlight();
    tvx::test::ParentMgr parent;
    _group_a.set_parent_mgr(&parent);
    _group_a.check_param_highlight();
    _group_a.use_slot_mgr(Type::SENS).check_param_highlight();
    // One check comes from the group itself and one from a slot that passes it on through the
    // group. The two calls made before the parent was set are not made up for later.
    EXPECT_EQ(parent._nbr_check, 2);
}

// One row of typed input and its outcome. In refused rows val is not read; the control is compared
// with its value from before the typing.
struct TypedCase
{
    const char* name;
    const char* txt_0;
    bool        accepted_flag;
    float       val;  // the control's value afterwards
};

class MCTypedValue : public MCGroupFixture, public ::testing::WithParamInterface<TypedCase>
{
};

TEST_P(MCTypedValue, TypedTextMovesTheControlOrIsRestored)
{
    const TypedCase& row = GetParam();
    wire(_group_a, _parts_a, 0);
    _group_a.associate_param();
    // Drops the three writes made by the binding, so that the log holds nothing but what the typed
    // text causes.
    _cmd._write_arr.clear();
    PanelCtrl&       sens = *_parts_a._ctrl_arr[1];
    pengui::TextBox& box  = *_parts_a._disp_arr[1];
    const double     old  = sens.get_val();

    box.set_text(row.txt_0);
    box.send_custom_event(pengui::TextBox::Event_VALIDATED, nullptr);
    if (row.accepted_flag)
    {
        EXPECT_EQ(sens._nbr_stop, 1);
        // The text is a percentage and the control runs from 0 to 1: "25" gives 0.25, while "150"
        // and "-3" are clamped to 1 and 0. These floats convert to double exactly, so equality
        // holds.
        EXPECT_EQ(sens.get_val(), double(row.val));
        EXPECT_EQ(_cmd._write_arr, (std::vector<std::pair<int, float>>{{9, row.val}}));
    }
    else
    {
        EXPECT_EQ(sens.get_val(), old);
        EXPECT_TRUE(_cmd._write_arr.empty());
        EXPECT_EQ(box.get_text(), "56.2");  // the sensitivity's own printing of 9/16
    }
}

// Out-of-range numbers are clamped, but "nan" and "inf" are refused. They need rows of their own
// because standard number parsers such as strtod accept both, so a parse check alone would let
// them through.
INSTANTIATE_TEST_SUITE_P(Panels, MCTypedValue,
                         ::testing::Values(TypedCase{"InRange", "25", true, 0.25f},
                                           TypedCase{"AboveRange", "150", true, 1.f},
                                           TypedCase{"BelowRange", "-3", true, 0.f},
                                           TypedCase{"Unparsable", "abc", false, 0.f},
                                           TypedCase{"NotANumber", "nan", false, 0.f},
                                           TypedCase{"Infinite", "inf", false, 0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

// This listener has no slot manager, hence no parameter whose printing could replace the text.
// "abc" therefore stays, whereas a bound slot would restore its old value.
TEST_F(MCGroupFixture, TypedTextOfAnUnboundSlotIsIgnored)
{
    mppi::MCParamTbListener listener;
    pengui::TextBox         box;
    box.set_listener(&listener);
    box.set_text("abc");
    box.send_custom_event(pengui::TextBox::Event_VALIDATED, nullptr);
    EXPECT_EQ(box.get_text(), "abc");
}

// Counts what reaches the group through the MIDI command panels.
class CountingGroup : public mppi::MCGroupMgr
{
public:
    // Neither override calls the base class, so the panels can be tested without a hub, an item or
    // any controls.
    void select() override { ++_nbr_select; }
    void deselect() override { ++_nbr_deselect; }
    int  _nbr_select   = 0;
    int  _nbr_deselect = 0;
};

TEST(ParamMidiCmd, ModulationPanelSelectsTheGroupOnlyInModeOne)
{
    struct Row
    {
        int _mode;
        int _nbr_select;
    };
    for (const Row row : {Row{0, 0}, Row{1, 1}, Row{2, 0}, Row{-1, 0}})
    {
        // A fresh group for each row keeps the counts from adding up across modes.
        CountingGroup         group;
        mppi::MPCSelMode      mode;
        mppi::ParamMidiCmdMod panel;
        mode._mode = row._mode;
        panel.init(group, mode);
        EXPECT_EQ(panel.use_group_mgr(), &group);
        panel.select();
        panel.deselect();
        EXPECT_EQ(group._nbr_select, row._nbr_select) << row._mode;
        // Deselecting the panel does not reach the group in any of the four modes, not even in
        // mode 1, where selecting does.
        EXPECT_EQ(group._nbr_deselect, 0) << row._mode;
    }
}

TEST(ParamMidiCmd, MainPanelSelectsTheGroupAndNeverDeselectsIt)
{
    CountingGroup          group;
    mppi::ParamMidiCmdMain panel;
    panel.select();  // before init: nothing to select
    panel.init(group);
    EXPECT_EQ(panel.use_group_mgr(), &group);
    panel.select();
    // The group stays shown when the panel is deselected; it is the next group's select() that
    // takes it out, as SelectShowsOneGroupAtATime checks.
    panel.deselect();
    panel.deselect();
    EXPECT_EQ(group._nbr_select, 1);
    EXPECT_EQ(group._nbr_deselect, 0);
}

}  // namespace
}  // namespace mc_group_mgr_test
