// The oscillator pane and the effect pane together on one headless editor with the real DSP
// part, in the editor's own pane layout: selection, mirrored edits and unit changes across both,
// then each pane detached and destroyed by its owner while the editor goes on working.
#include "mix/MixPaneRig.h"

#include "editor/GuiEffect.h"
#include "editor/panes/fx/GuiPaneEffect.h"
#include "editor/panes/osc/GuiPaneOsc.h"

#include "mppi/core/iface/MasterMgr2.h"
#include "mppi/core/iface/MetaControl.h"
#include "pengui/win/MouseMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tvx::test
{
namespace
{

std::vector<pengui::ControlInterface*> members(const pengui::CtrlGroupItem& g)
{
    std::vector<pengui::ControlInterface*> v;
    for (int i = 0; i < g.get_nbr_controls(); ++i) { v.push_back(g.use_control(i)); }
    return v;
}

bool in(const pengui::CtrlGroupItem& g, const pengui::ControlInterface* c)
{
    const std::vector<pengui::ControlInterface*> v = members(g);
    return c != nullptr && std::find(v.begin(), v.end(), c) != v.end();
}

struct BothPanes
{
    EditorRig                              _r;
    std::unique_ptr<GuiPaneOsc>            _osc_uptr = std::make_unique<GuiPaneOsc>();
    std::unique_ptr<GuiPaneEffect>         _fx_uptr  = std::make_unique<GuiPaneEffect>();
    std::vector<pengui::ControlInterface*> _group_before;  // the spare group before the panes
    std::vector<pengui::ControlInterface*> _meta_before;   // each meta-control's control

    BothPanes()
    {
        _r.gui().use_data()._mod.init(_r.gui());
        _group_before              = members(group());
        mppi::MetaControlList& mcl = _r.gui().use_mcl();
        for (long i = 0; i < long(mcl.size()); ++i)
        {
            _meta_before.push_back(mcl[size_t(i)].use_control());
        }
        EXPECT_EQ(0, osc().init(_r.gui()));
        EXPECT_EQ(0, fx().init(_r.gui()));
        EXPECT_EQ(0, osc().build(layout()));
        EXPECT_EQ(0, fx().build(layout()));
    }
    // The owner's teardown for whatever a test left.
    ~BothPanes()
    {
        if (_osc_uptr) { _osc_uptr->detach(); }
        if (_fx_uptr) { _fx_uptr->detach(); }
        _osc_uptr.reset();
        _fx_uptr.reset();
    }
    BothPanes(const BothPanes&)            = delete;
    BothPanes& operator=(const BothPanes&) = delete;

    GuiPaneOsc&            osc() { return *_osc_uptr; }
    GuiPaneEffect&         fx() { return *_fx_uptr; }
    GuiPaneLayout&         layout() { return _r.data()._effect.use_pane().use_pane_layout(); }
    pengui::CtrlGroupItem& group() { return layout().use_cgi(GuiPaneLayout::CgiType_SPARE); }
    pengui::CtrlGroupItem& edit_group() { return _r.gui().use_gui_layout().use_cgi(5); }
    const mppi::NumParamMgrInterface2* current()
    {
        return _r.gui().use_master_mgr().use_current_mgr_ptr();
    }
    // The manager's LFO depth and envelope velocity knobs show in the edit group.
    bool panels_shown(ZdmMainParamMgr& mgr)
    {
        return in(edit_group(), mgr.use_lfo_mgr().use_sub_mgr(1).use_ctrl()) &&
               in(edit_group(), mgr.use_adsr_mgr().use_sub_mgr(0).use_ctrl());
    }
    float param(int index) { return _r.dsp().get_param_ref(index).get_val(); }
};

pengui::MouseClick click(pengui::MouseMessage::MouseState state)
{
    return pengui::MouseClick(pengui::Rect(0, 0, 1, 1), pengui::Coord2D(0, 0), state,
                              pengui::MouseMessage::NO_KEY, pengui::MouseMessage::RELEASED);
}

// Whether the manager's LFO period knob snaps to beat notches.
bool in_beats(ZdmMainParamMgr& mgr)
{
    return nbr_in_beats({BoundCtrl{nullptr, nullptr, &mgr, mgr.get_index(), 0, 0, true}}) == 1;
}

TEST(PanesEndToEnd, BothPanesOnOneEditorThenTeardownLeavesTheEditorWorking)
{
    BothPanes          p;
    pengui::MouseClick primary   = click(pengui::MouseMessage::PRIMARY);
    pengui::MouseClick secondary = click(pengui::MouseMessage::SECONDARY);
    pengui::MouseClick up        = click(pengui::MouseMessage::RELEASED);

    // A click on a knob selects its manager, whose panels join the edit group; a click on a
    // knob of the other pane takes the selection and the panels over.
    KnobBundle& vca = p.osc().use_global_pane().use_vca();
    vca._ctrl.send_message(primary);
    vca._ctrl.send_message(up);
    EXPECT_EQ(p.current(), &vca._mgr);
    EXPECT_TRUE(p.panels_shown(vca._mgr));
    PaneParamCtrl<pengui::Knob>& res = p.fx().use_band(1).use_res();
    res.use_ctrl().send_message(primary);
    res.use_ctrl().send_message(up);
    EXPECT_EQ(p.current(), &res.use_mgr());
    EXPECT_TRUE(p.panels_shown(res.use_mgr()));
    EXPECT_FALSE(in(p.edit_group(), vca._mgr.use_lfo_mgr().use_sub_mgr(1).use_ctrl()));

    // A drag after a secondary-button click moves the same knob, and parameter, of the other
    // bands; the same on an oscillator knob reaches the other oscillator.
    res.use_ctrl().send_message(secondary);
    res.use_ctrl().set_val_user(0.75, 200);
    res.use_ctrl().send_message(up);
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_NEAR(0.75, p.fx().use_band(k).use_res().use_ctrl().get_val(), 1e-6);
        EXPECT_NEAR(0.75, p.param(652 + 141 * k + 43), 1e-6);
    }
    pengui::Knob& fine0 = p.osc().use_osc_pane(0).use_master_fine()._ctrl;
    fine0.send_message(secondary);
    fine0.set_val_user(0.25, 200);
    fine0.send_message(up);
    EXPECT_NEAR(0.25, p.osc().use_osc_pane(1).use_master_fine()._ctrl.get_val(), 1e-6);
    EXPECT_NEAR(0.25, p.param(1 + 116 + 14), 1e-6);

    // The editor's time unit, passed on by the owner, reaches both panes.
    ZdmMainParamMgr& osc_mgr = p.osc().use_osc_pane(1).use_sync_speed()._mgr;
    ZdmMainParamMgr& fx_mgr  = p.fx().use_band(3).use_dist_dens().use_mgr();
    ASSERT_FALSE(in_beats(osc_mgr));
    ASSERT_FALSE(in_beats(fx_mgr));
    p._r.gui().change_time_unit(time_unit(mppi::TimeUnit::UnitType_BEATS));
    p.osc().change_time_unit(p._r.gui().get_time_unit());
    p.fx().change_time_unit(p._r.gui().get_time_unit());
    EXPECT_TRUE(in_beats(osc_mgr));
    EXPECT_TRUE(in_beats(fx_mgr));
    EXPECT_TRUE(in_beats(vca._mgr));
    EXPECT_NE(nullptr, p.fx().use_band(2).use_delay().use_ctrl().get_behaviour().get_notch_list());

    // The oscillator pane goes first, while one of its managers is selected: the selection,
    // its panels and its controls go with it; the effect pane keeps working.
    vca._ctrl.send_message(primary);
    vca._ctrl.send_message(up);
    ASSERT_EQ(p.current(), &vca._mgr);
    pengui::ControlInterface* osc_panel = vca._mgr.use_lfo_mgr().use_sub_mgr(1).use_ctrl();
    p.osc().detach();
    EXPECT_EQ(nullptr, p.current());
    EXPECT_FALSE(in(p.edit_group(), osc_panel));
    EXPECT_FALSE(in(p.group(), &vca._ctrl));
    EXPECT_FALSE(in(p.group(), &fine0));
    EXPECT_TRUE(in(p.group(), &res.use_ctrl()));
    p._osc_uptr.reset();
    for (int i : {1, 15, 117, 233, 234, 390, 406, 476, 574})
    {
        EXPECT_EQ(p._meta_before[size_t(i)], p._r.gui().use_mcl()[size_t(i)].use_control()) << i;
    }
    res.use_ctrl().send_message(primary);
    res.use_ctrl().send_message(up);
    EXPECT_EQ(p.current(), &res.use_mgr());
    EXPECT_TRUE(p.panels_shown(res.use_mgr()));

    // Then the effect pane, again while selected.
    pengui::ControlInterface* fx_panel = res.use_mgr().use_lfo_mgr().use_sub_mgr(1).use_ctrl();
    p.fx().detach();
    EXPECT_EQ(nullptr, p.current());
    EXPECT_FALSE(in(p.edit_group(), fx_panel));
    EXPECT_EQ(p._group_before, members(p.group()));
    p._fx_uptr.reset();
    mppi::MetaControlList& mcl = p._r.gui().use_mcl();
    for (long i = 0; i < long(mcl.size()); ++i)
    {
        EXPECT_EQ(p._meta_before[size_t(i)], mcl[size_t(i)].use_control()) << i;
    }

    // The editor goes on: parameter writes move the controls its meta-controls hold (once the
    // drags' write claims have expired), timers run, the window opens, redraws and closes.
    p._r._clock.advance(1.0);
    ZDMalvarinGuiData& data = p._r.data();
    for (int i : {1, 131, 390, 476, 652 + 43, 1174, 1202})
    {
        p._r.gui().set_param(i, 0.5f, 1);
        EXPECT_NEAR(0.5, data._spare_knob_arr[size_t(i)].get_val(), 1e-6) << i;
    }
    p._r.gui().refresh_all_controls();
    p._r.run(0.05, 4);
    EXPECT_EQ(0, p._r.open());
    p._r.run(0.05, 4);
    EXPECT_EQ(0, p._r.gui().close());
    p._r.run(0.05, 2);
}

}  // namespace
}  // namespace tvx::test
