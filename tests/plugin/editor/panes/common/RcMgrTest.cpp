/*
 * Checks that an edit on one band's control reaches the same parameter offset in the other groups,
 * and how the held keys alter it. Two table tests ask the manager only for the mirror indices. The
 * fixtures wire listeners and controls into a meta-control list, attach a manager to one band,
 * then drive it by a press, user writes and a release. The press picks the mode and may already
 * write to the other bands; the user writes that follow are mirrored until the release. Mirrored
 * writes pass through the target bands' own listeners, which record them or refuse them.
 */
#include "editor/panes/fx/FilterRcMgr.h"
#include "editor/panes/common/RcMgr.h"

#include "mppi/core/iface/MetaControl.h"
#include "mppi/gui/listen/ListenerBase.h"
#include "mppi/gui/PanelFakes.h"
#include "pengui/WindowMachOFixture.h"
#include "pengui/win/CtrlGroupItem.h"
#include "pengui/win/MouseMessage.h"
#include "support/AllocGuard.h"
#include "zd_lib/gui/FilterTypeCtrl.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using BandRcMgr = RcMgr<652, 141, 4>;
using OscRcMgr  = RcMgr<1, 116, 2>;

// A parameter listener that notes the writes it lets through and can veto them.
class BandListener : public mppi::ListenerBase
{
public:
    // The flag is tested first, so a veto refuses the write whatever its priority; with the flag
    // down the base class still decides.
    bool can_num_val_be_changed(int priority) override
    {
        return !_veto_flag && mppi::ListenerBase::can_num_val_be_changed(priority);
    }
    // Recorded before the base class handles the write, so the entry holds the value as requested,
    // whatever the base class returns.
    double change_num_val_user(double val, int priority) override
    {
        _write_arr.emplace_back(val, priority);
        return mppi::ListenerBase::change_num_val_user(val, priority);
    }
    bool                                  _veto_flag = false;
    // Value and priority of the writes received since set_vals last cleared the list.
    std::vector<std::pair<double, int>>   _write_arr;
};

// The same parameter offset in the four bands, bound through a meta-control list.
struct Band
{
    tvx::test::TextParam _param{"p"};
    tvx::test::PanelCtrl _ctrl;
    BandListener         _lst;
};

// Four bands sharing one meta-control list, with the manager attached to band 2 alone: band 2 is
// the origin of the mirroring and bands 0, 1 and 3 are its targets.
class BandMirror : public ::testing::Test
{
protected:
    static constexpr int OFFSET = 14;

    BandMirror()
    {
        // Four groups of 141 parameters starting at 652 end at 652 + 4 * 141 = 1216, so the last
        // valid index is 1215.
        _mcl.resize(1216);
        for (int b = 0; b < 4; ++b)
        {
            Band&     band = _band[size_t(b)];
            // With OFFSET 14 the bands get indices 666, 807, 948 and 1089.
            const int idx  = 652 + 141 * b + OFFSET;
            band._lst.set_meta_list(_mcl);
            band._lst.associate_param(idx, band._param);
            _mcl[idx].connect(band._ctrl, band._lst);
        }
        _band[2]._lst.set_misc_mgr(_mgr);
        set_vals({0.25, 0.5, 0.75, 0.9375});
    }

    // Restores the start values by automatic writes. The records are emptied in a second loop,
    // once all four bands are set, so that a write caused by setting a later band is dropped as
    // well and tests count only their own writes.
    void set_vals(const std::array<double, 4>& v)
    {
        for (int b = 0; b < 4; ++b) { _band[size_t(b)]._ctrl.set_val_auto(v[size_t(b)], 1); }
        for (Band& band : _band) { band._lst._write_arr.clear(); }
    }
    std::array<double, 4> vals() const
    {
        std::array<double, 4> v{};
        for (int b = 0; b < 4; ++b) { v[size_t(b)] = _band[size_t(b)]._ctrl.get_val(); }
        return v;
    }
    // A click on band 2's control: state 1 primary, 2 secondary (or Command), 0 release; keys
    // 1 Control, 2 Shift, 4 Option.
    void click(int state, int keys, int dbl = 0)
    {
        pengui::MouseClick msg(pengui::Rect(5, 5, 5, 5), {5, 5}, pengui::MouseMessage::MouseState(state),
                               pengui::MouseMessage::AltKeys(keys),
                               pengui::MouseMessage::MouseState(dbl));
        _band[2]._ctrl.send_message(msg);
    }
    // Priority 200 differs from the 1 used by the press, so a recorded write shows which of the
    // two it came from.
    void drag(double v) { _band[2]._ctrl.set_val_user(v, 200); }

    mppi::MetaControlList _mcl;
    std::array<Band, 4>   _band;
    BandRcMgr             _mgr;
};

TEST(RcMgrList, MirrorsAreTheSameOffsetInTheOtherGroups)
{
    struct Row
    {
        int              first, stride, groups, param;
        std::vector<int> want;
    };
    // The mirrors come in rising order without the parameter itself. For 948: 948 - 652 = 296 = 2
    // * 141 + 14, so it is offset 14 of group 2 and its mirrors are 666, 807 and 1089. Index 1215
    // is the last offset, 140, of the last group.
    const Row rows[] = {
        {1, 116, 2, 30, {146}},
        {1, 116, 2, 146, {30}},
        {652, 141, 4, 948, {666, 807, 1089}},
        {652, 141, 4, 666, {807, 948, 1089}},
        {652, 141, 4, 1215, {792, 933, 1074}},
    };
    for (const Row& r : rows)
    {
        mppi::ListenerBase      lst;
        tvx::test::TextParam    param("p");
        lst.associate_param(r.param, param);
        std::vector<int> got;
        // Template arguments are fixed at compile time, so the group count selects one of the two
        // manager types. The result array has one slot fewer than there are groups.
        if (r.groups == 2)
        {
            OscRcMgr mgr;
            lst.set_misc_mgr(mgr);
            int arr[1];
            ASSERT_TRUE(mgr.find_ind_mirror_arr(arr));
            got.assign(arr, arr + 1);
        }
        else
        {
            BandRcMgr mgr;
            lst.set_misc_mgr(mgr);
            int arr[3];
            ASSERT_TRUE(mgr.find_ind_mirror_arr(arr));
            got.assign(arr, arr + 3);
        }
        EXPECT_EQ(r.want, got) << r.param;
    }
}

TEST(RcMgrList, ParameterOutsideTheRangeIsIgnored)
{
    // 651 and 1216 lie just outside the range 652 to 1215 on either side; 0 and -1 are far below
    // it.
    for (int p : {651, 1216, 0, -1})
    {
        mppi::ListenerBase   lst;
        tvx::test::TextParam param("p");
        lst.associate_param(p, param);
        BandRcMgr mgr;
        lst.set_misc_mgr(mgr);
        // Filled with 7 so that a write to the first slot by the failing call would show.
        int arr[3] = {7, 7, 7};
        EXPECT_FALSE(mgr.find_ind_mirror_arr(arr)) << p;
        EXPECT_EQ(7, arr[0]);
    }
}

TEST_F(BandMirror, PrimaryClickChangesOnlyItsBand)
{
    click(1, 0);
    drag(0.5);
    EXPECT_EQ((std::array<double, 4>{0.25, 0.5, 0.5, 0.9375}), vals());
}

TEST_F(BandMirror, Propagation)
{
    struct Row
    {
        const char*                           name;
        int                                   keys;
        std::array<double, 4>                 at_press;
        std::vector<std::pair<double, std::array<double, 4>>> drags;
    };
    // Plain copies the value: 0.75, then 0.5. Control writes the complement: 1 - 0.75 = 0.25 at
    // the press, 1 - 0.625 = 0.375 on the drag. Shift leaves the others alone at the press and
    // then adds the movement: 0.875 - 0.75 = 0.125 takes 0.25 to 0.375, while 0.9375 would reach
    // 1.0625 and is held at 1.0. These are exact binary fractions, so the doubles can be compared
    // for equality.
    const Row rows[] = {
        {"plain", 0, {0.75, 0.75, 0.75, 0.75}, {{0.5, {0.5, 0.5, 0.5, 0.5}}}},
        {"control", 1, {0.25, 0.25, 0.75, 0.25}, {{0.625, {0.375, 0.375, 0.625, 0.375}}}},
        {"shift", 2, {0.25, 0.5, 0.75, 0.9375}, {{0.875, {0.375, 0.625, 0.875, 1.0}}}},
        // Option is not used.
        {"option", 4, {0.75, 0.75, 0.75, 0.75}, {}},
    };
    for (const Row& r : rows)
    {
        set_vals({0.25, 0.5, 0.75, 0.9375});
        click(2, r.keys);
        EXPECT_EQ(r.at_press, vals()) << r.name;
        for (const auto& [v, want] : r.drags)
        {
            drag(v);
            EXPECT_EQ(want, vals()) << r.name << " at " << v;
        }
        // Ends this row's mirroring before the next row restores the start values.
        click(0, 0);
    }
}

TEST_F(BandMirror, PressWritesWithFlagsOneInBandOrder)
{
    // The press writes once to each target with priority 1, while a drag hands on the priority of
    // the user write itself, here 200.
    click(2, 0);
    for (int b : {0, 1, 3})
    {
        ASSERT_EQ(1u, _band[size_t(b)]._lst._write_arr.size()) << b;
        EXPECT_EQ(std::make_pair(0.75, 1), _band[size_t(b)]._lst._write_arr[0]);
    }
    drag(0.625);
    EXPECT_EQ(std::make_pair(0.625, 200), _band[0]._lst._write_arr.back());
}

TEST_F(BandMirror, RelativeMirrorsArePinnedThenFollowTheIncrements)
{
    set_vals({0.25, 0.25, 0.5, 0.25});
    click(2, 2);  // link 0.25
    // A movement of -0.375 would take band 0 from 0.25 to -0.125, so it stops at 0.
    drag(0.125);
    EXPECT_EQ(0.0, vals()[0]);
    // The step from 0.125 to 0.375 adds 0.25 to the pinned 0. Measured from the click at 0.5, the
    // result would be 0.25 - 0.125 = 0.125 instead.
    drag(0.375);
    EXPECT_EQ(0.25, vals()[0]) << "the increment, not the click's offset";
}

TEST_F(BandMirror, ShiftWithControlMovesOpposite)
{
    set_vals({0.25, 0.25, 0.5, 0.25});
    click(2, 3);  // link 0.75
    // Up by 0.125 takes band 0 down from 0.25 to 0.125; the next equal step brings it to 0, where
    // the third one leaves it.
    drag(0.625);
    EXPECT_EQ(0.125, vals()[0]);
    drag(0.75);
    EXPECT_EQ(0.0, vals()[0]);
    drag(0.875);
    EXPECT_EQ(0.0, vals()[0]);
}

TEST_F(BandMirror, ResetToNeutralIsMirrored)
{
    click(2, 0, 1);  // double click
    // The reset moves band 2 to 0.5 and is mirrored like a drag in the mode chosen by the press,
    // here a plain copy.
    _band[2]._ctrl.reset_to_neutral(200);
    EXPECT_EQ((std::array<double, 4>{0.5, 0.5, 0.5, 0.5}), vals());
    click(0, 0);

    set_vals({0.25, 0.5, 0.75, 0.875});
    // With Shift the reset counts as a movement of 0.5 - 0.75 = -0.25, so 0.875 becomes 0.625 and
    // 0.25 becomes 0.
    click(2, 2, 1);
    _band[2]._ctrl.reset_to_neutral(200);  // 0.75 -> 0.5
    EXPECT_EQ((std::array<double, 4>{0.0, 0.25, 0.5, 0.625}), vals());
}

TEST_F(BandMirror, ReleaseEndsMirroringOtherMessagesChangeNothing)
{
    click(2, 0);
    pengui::MouseMove move(pengui::Rect(5, 5, 5, 5), {5, 5});
    _band[2]._ctrl.send_message(move);
    drag(0.5);
    EXPECT_EQ(0.5, vals()[0]) << "a move keeps mirroring on";
    click(0, 0);
    // After the release a change of band 2 stays in band 2; the others keep the 0.5 from the last
    // mirrored drag.
    _band[2]._ctrl.set_val_auto(0.125, 1);
    EXPECT_EQ((std::array<double, 4>{0.5, 0.5, 0.125, 0.5}), vals());
}

TEST_F(BandMirror, VetoedMirrorIsSkippedOthersWritten)
{
    // Band 1 keeps its 0.5, and band 3, which comes after it, still gets 0.75: one refusal does
    // not end the pass over the targets.
    _band[1]._lst._veto_flag = true;
    click(2, 0);
    EXPECT_EQ((std::array<double, 4>{0.75, 0.5, 0.75, 0.75}), vals());
}

// Band 0 mirrors back to band 2 through a manager of its own: the loop stops at the origin.
TEST_F(BandMirror, ReentryIsNotPropagatedAgain)
{
    BandRcMgr back;
    _band[0]._lst.set_misc_mgr(back);
    pengui::MouseClick msg(pengui::Rect(5, 5, 5, 5), {5, 5}, pengui::MouseMessage::MouseState(2),
                           pengui::MouseMessage::AltKeys(0), pengui::MouseMessage::MouseState(0));
    _band[0]._ctrl.send_message(msg);  // band 0 mirrors too
    // The press on band 0 has already copied its value to the others, so the start values are put
    // back while its mirroring stays on.
    set_vals({0.25, 0.5, 0.75, 0.9375});
    click(2, 0);
    EXPECT_EQ((std::array<double, 4>{0.75, 0.75, 0.75, 0.75}), vals());
    // Taken after the press on band 2, so the difference below counts the writes of the drag
    // alone.
    const size_t n = _band[2]._lst._write_arr.size();
    drag(0.5);
    EXPECT_EQ((std::array<double, 4>{0.5, 0.5, 0.5, 0.5}), vals());
    // Band 2 took its own drag and one echo from band 0, which was not sent on again.
    EXPECT_EQ(n + 2, _band[2]._lst._write_arr.size());
}

TEST_F(BandMirror, PropagationAllocatesNothing)
{
    for (Band& band : _band) { band._lst._write_arr.reserve(16); }  // the test's own record
    // This press comes before the guard, which therefore covers a relative drag, a release and a
    // new plain press with its writes.
    click(2, 2);
    tvx::test::AllocGuard guard;
    drag(0.8);
    click(0, 0);
    click(2, 0);
    EXPECT_EQ(0u, guard.get_count());
}

// Band filter-type selectors, their listeners bound to the bands' filter-type parameters.
class FilterMirror : public ::testing::Test
{
protected:
    static constexpr int TYPE_OFFSET = 2;

    struct Sel
    {
        pengui::CtrlGroupItem  _group;
        zd_lib::FilterTypeCtrl _sel;
        tvx::test::TextParam   _param{"type"};
        BandListener           _lst;
    };

    FilterMirror()
    {
        _mcl.resize(1216);
        for (int b = 0; b < 4; ++b)
        {
            // The type parameters sit at 654, 795, 936 and 1077, and the bands start on types 4,
            // 5, 6 and 7.
            Sel&      s   = _sel[size_t(b)];
            const int idx = 652 + 141 * b + TYPE_OFFSET;
            s._group.refresh_coord({0, 0});  // placed, as in a window
            s._sel.init(s._group);
            s._sel.build();
            s._lst.set_meta_list(_mcl);
            s._lst.associate_param(idx, s._param);
            _mcl[idx].connect(s._sel, s._lst);
            // The division is done in float and then widened. The tests build their expected
            // values in the same way, because 4.0 / 29.0 in double differs by more than
            // EXPECT_DOUBLE_EQ tolerates.
            s._sel.set_val_auto(double(float(4 + b) / 29.0f), 1);
            s._sel.set_val(float(4 + b) / 29.0f);
        }
        // The manager hangs on the listener of the main-type switch, but the parameter to mirror
        // belongs to the selector's listener, so it is given that one explicitly. The pointer owns
        // nothing; _mgr is declared after _sel and is thus destroyed first.
        _mgr._param_list_ptr = &_sel[1]._lst;
        _sel[1]._sel.use_switch_listener(zd_lib::FilterTypeCtrl::SubCtrl_MAIN_TYPE)
            ->set_misc_mgr(_mgr);
    }
    // Press and release on band 1's main-type switch, choosing button k.
    void click_main_type(int state, int keys, int k)
    {
        // Buttons 0 to 7 spread evenly over 0 to 1, so button 2 is 2 / 7. The button is chosen
        // before the message is sent, so a press starts mirroring with the new type already in
        // place.
        pengui::Switch&    sw = _sel[1]._sel.use_type_switch();
        pengui::MouseClick press(pengui::Rect(5, 5, 5, 5), {5, 5},
                                 pengui::MouseMessage::MouseState(state),
                                 pengui::MouseMessage::AltKeys(keys),
                                 pengui::MouseMessage::MouseState(0));
        // The switch handles the click by choosing its button; the latch follows.
        sw.set_val_user(k / 7.0, pengui::Switch::PRIORITY);
        sw.send_message(press);
    }
    std::array<double, 4> vals() const
    {
        std::array<double, 4> v{};
        for (int b = 0; b < 4; ++b) { v[size_t(b)] = _sel[size_t(b)]._sel.get_val(); }
        return v;
    }

    mppi::MetaControlList          _mcl;
    std::array<Sel, 4>             _sel;
    FilterRcMgr<652, 141>          _mgr;
};

TEST_F(FilterMirror, MainTypeSwitch)
{
    const double bp = double(14.0f / 29.0f);  // band 1 from "LP STD 24dB" to "BP SVF 6dB"
    const double b0 = double(4.0f / 29.0f), b2 = double(6.0f / 29.0f), b3 = double(7.0f / 29.0f);
    struct Row
    {
        int                   keys;
        std::array<double, 4> want;
    };
    // Plain copies type 14 to the other bands, Control gives them 1 - 14 / 29, which is type 15,
    // and Shift leaves them on their own types because a relative press writes nothing.
    const Row rows[] = {
        {0, {bp, bp, bp, bp}},
        {1, {1 - bp, bp, 1 - bp, 1 - bp}},
        {2, {b0, bp, b2, b3}},
    };
    for (const Row& r : rows)
    {
        FilterMirror::SetUp();
        // One fixture object serves all rows, so the values changed by the previous row are put
        // back by hand.
        for (int b = 0; b < 4; ++b)
        {
            _sel[size_t(b)]._sel.set_val_auto(double(float(4 + b) / 29.0f), 1);
            _sel[size_t(b)]._sel.set_val(float(4 + b) / 29.0f);
        }
        _sel[1]._sel.set_main_type(0);  // back to low-pass for each row
        click_main_type(2, r.keys, 2);
        EXPECT_EQ(14, _sel[1]._sel.compute_index()) << r.keys;
        for (int b = 0; b < 4; ++b)
        {
            EXPECT_DOUBLE_EQ(r.want[size_t(b)], vals()[size_t(b)]) << "keys " << r.keys << " band " << b;
        }
        click_main_type(0, 0, 2);  // release
    }
}

}  // namespace

namespace
{

// The window turns a primary click with Command into the secondary state: it mirrors.
TEST_F(BandMirror, CommandClickThroughTheHeadlessWindowMirrors)
{
    using pengui::PlatformEvent;
    pengui::HeadlessBackend  backend;
    pengui::HostWindow host{pengui::Rect(100, 50, 400, 250)};
    pengui::WindowMachO      win{{300, 200}, backend};
    pengui::CtrlGroupItem    group;
    // The host's origin is (100, 50), so an event at (115, 65) falls at (15, 15) in the window,
    // inside the control, which spans 10 to 40 both ways.
    _band[2]._ctrl.set_box(pengui::Rect(0, 0, 30, 30));
    _band[2]._ctrl.set_rel_coord({10, 10});
    group.push_back(_band[2]._ctrl);
    win.set_ctrl_group_root(group);
    ASSERT_EQ(0, win.open(&host));
    win.idle();
    win.handle_event(pengui::test::mouse_event(PlatformEvent::MOUSE_DOWN, 115.f, 65.f, 1,
                                               PlatformEvent::MOD_COMMAND));
    EXPECT_EQ((std::array<double, 4>{0.75, 0.75, 0.75, 0.75}), vals());
    win.handle_event(pengui::test::mouse_event(PlatformEvent::MOUSE_UP, 115.f, 65.f));
    // No modifier this time, so the press stays primary and the drag moves band 2 alone, away from
    // the 0.75 left by the first click.
    win.handle_event(pengui::test::mouse_event(PlatformEvent::MOUSE_DOWN, 115.f, 65.f));
    drag(0.25);
    EXPECT_EQ((std::array<double, 4>{0.75, 0.75, 0.25, 0.75}), vals()) << "a plain click does not";
    win.handle_event(pengui::test::mouse_event(PlatformEvent::MOUSE_UP, 115.f, 65.f));
    // The control belongs to the fixture and outlives the local group, so the window is closed
    // first and the control is then taken out of the group.
    win.close();
    group.erase(_band[2]._ctrl);
}

}  // namespace
