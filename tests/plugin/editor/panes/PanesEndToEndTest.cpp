// The oscillator pane and the effect pane together on one headless editor with the real DSP
// part, in the editor's own pane layout: selection, mirrored edits and unit changes across both,
// then each pane detached and destroyed by its owner while the editor goes on working.
#include "mix/MixPaneRig.h"

#include "editor/GuiEffect.h"
#include "editor/panes/fx/GuiPaneEffect.h"
#include "editor/panes/osc/GuiPaneOsc.h"

#include "mppi/core/iface/MasterMgr2.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/gui/listen/NumParamListenerBase.h"
#include "pengui/win/MouseMessage.h"
#include "pengui/win/TimerMultiClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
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

// --- Destruction without detach ------------------------------------------------------------

using PaneMaker = std::function<std::unique_ptr<GuiPart>(ZDMalvarinGui&, GuiPaneLayout&)>;

template <class P> std::unique_ptr<GuiPart> make_pane(ZDMalvarinGui& gui, GuiPaneLayout& layout)
{
    auto pane_uptr = std::make_unique<P>();
    pane_uptr->init(gui);
    pane_uptr->build(layout);
    return pane_uptr;
}

struct PaneCase
{
    const char* name_0;
    PaneMaker   make;
};

const PaneCase pane_case_arr[] = {
    {"osc", make_pane<GuiPaneOsc>},
    {"osc global", make_pane<GuiPaneOscGlobal>},
    {"osc item 1",
     [](ZDMalvarinGui& gui, GuiPaneLayout& layout) -> std::unique_ptr<GuiPart>
     {
         auto pane_uptr = std::make_unique<GuiPaneOscItem>();
         pane_uptr->init(gui, 1);
         pane_uptr->build(layout);
         return pane_uptr;
     }},
    {"mix noise", make_pane<GuiPaneMixNoise>},
    {"mix rm", make_pane<GuiPaneMixRm>},
    {"mix sub", make_pane<GuiPaneMixSub>},
    {"mix osc", make_pane<GuiPaneMixOsc>},
    {"effect", make_pane<GuiPaneEffect>},
    {"effect band 2",
     [](ZDMalvarinGui& gui, GuiPaneLayout& layout) -> std::unique_ptr<GuiPart>
     {
         auto pane_uptr = std::make_unique<GuiPaneEffectBand>();
         pane_uptr->init(gui, 2);
         pane_uptr->build(layout);
         return pane_uptr;
     }},
    {"effect global", make_pane<GuiPaneEffectGlob>},
    {"mix path", make_pane<GuiPaneMixPath>},
};

// A built pane destroyed by its owner without detach, while one of its managers is selected and
// the editor is open: nothing of the editor may keep one of its controls (the sanitizer builds
// see any tick, draw or parameter write that reaches freed memory).
TEST(PanesEndToEnd, PaneDestroyedWithoutDetachLeavesNothingBehind)
{
    for (const PaneCase& c : pane_case_arr)
    {
        SCOPED_TRACE(c.name_0);
        EditorRig r;
        r.gui().use_data()._mod.init(r.gui());
        ASSERT_EQ(0, r.open());
        GuiPaneLayout&            layout = r.data()._effect.use_pane().use_pane_layout();
        pengui::CtrlGroupItem&    group  = layout.use_cgi(GuiPaneLayout::CgiType_SPARE);
        pengui::CtrlGroupItem&    edit   = r.gui().use_gui_layout().use_cgi(5);
        mppi::MetaControlList&    mcl    = r.gui().use_mcl();
        pengui::TimerMultiClient& fast   = r.gui().use_timer_multi_client_fast();
        const std::vector<pengui::ControlInterface*> group_before = members(group);
        const std::vector<pengui::ControlInterface*> edit_before  = members(edit);
        const int                                    nbr_fast     = fast.get_nbr_clients();
        std::vector<pengui::ControlInterface*>       meta_before;
        for (long i = 0; i < long(mcl.size()); ++i)
        {
            meta_before.push_back(mcl[size_t(i)].use_control());
        }

        std::unique_ptr<GuiPart> pane_uptr = c.make(r.gui(), layout);
        // Select the manager of the pane's first control.
        mppi::NumParamListenerBase* first_ptr = nullptr;
        for (long i = 0; i < long(mcl.size()) && first_ptr == nullptr; ++i)
        {
            if (mcl[size_t(i)].use_control() != meta_before[size_t(i)])
            {
                first_ptr =
                    dynamic_cast<mppi::NumParamListenerBase*>(mcl[size_t(i)].use_listener());
            }
        }
        ASSERT_NE(nullptr, first_ptr);
        ASSERT_NE(nullptr, first_ptr->use_num_param_mgr());
        first_ptr->use_num_param_mgr()->select();
        ASSERT_NE(nullptr, r.gui().use_master_mgr().use_current_mgr_ptr());
        r.run(0.05, 2);

        pane_uptr.reset();
        EXPECT_EQ(group_before, members(group));
        EXPECT_EQ(edit_before, members(edit));
        EXPECT_EQ(nbr_fast, fast.get_nbr_clients());
        EXPECT_EQ(nullptr, r.gui().use_master_mgr().use_current_mgr_ptr());
        EXPECT_EQ(nullptr, r.data()._effect.use_pane().use_effect_pane());
        for (long i = 0; i < long(mcl.size()); ++i)
        {
            ASSERT_EQ(meta_before[size_t(i)], mcl[size_t(i)].use_control()) << i;
        }

        // The editor goes on: timer ticks, parameter writes and link notifications.
        r._clock.advance(1.0);
        r.run(0.05, 4);
        for (long i = 1; i < long(mcl.size()); ++i) { r.gui().set_param(int(i), 0.25f, 1); }
        r.gui().refresh_all_controls();
        r.run(0.05, 2);
        EXPECT_EQ(0, r.gui().close());
    }
}

// --- Link and routing notifications --------------------------------------------------------

struct FxRig
{
    EditorRig                      _r;
    std::unique_ptr<GuiPaneEffect> _fx_uptr = std::make_unique<GuiPaneEffect>();

    FxRig()
    {
        _r.gui().use_data()._mod.init(_r.gui());
        EXPECT_EQ(0, fx().init(_r.gui()));
        EXPECT_EQ(0, fx().build(_r.data()._effect.use_pane().use_pane_layout()));
    }
    GuiPaneEffect& fx() { return *_fx_uptr; }
    // A parameter write as the host adapter makes it: the DSP part, then the editor.
    void write(int index, float val)
    {
        _r.dsp().get_param_ref(index).set_val(val);
        _r.gui().set_param(index, val, 1);
    }
    float fader_transparency(int band)
    {
        return fx().use_band(band).use_delay().use_ctrl().get_transparency();
    }
};

TEST(PanesEndToEnd, EffectPaneFollowsTheLinkAndRoutingParameters)
{
    FxRig p;
    EXPECT_EQ(&p.fx(), p._r.data()._effect.use_pane().use_effect_pane());
    p.write(632, 0.f);
    for (int k = 0; k < 4; ++k) { EXPECT_EQ(1.0f, p.fader_transparency(k)) << k; }

    // The delay link dims the delay faders of bands 2 to 4 and lights every delay-link LED.
    p.write(632, 1.f);
    EXPECT_EQ(1.0f, p.fader_transparency(0));
    for (int k = 1; k < 4; ++k) { EXPECT_EQ(0.25f, p.fader_transparency(k)) << k; }
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(1.0, p.fx().use_band(k).use_delay_lnk().get_val()) << k;
        EXPECT_EQ(0.0, p.fx().use_band(k).use_cutoff_lnk().get_val()) << k;
    }
    EXPECT_EQ(1.0, p.fx().use_glob().use_delay_lnk_led().get_val());

    // Only "Band 1-2" serial: routing 3 of the eight pictures.
    p.write(649, 0.f);
    p.write(651, 0.f);
    p.write(650, 1.f);
    EXPECT_EQ(3, p.fx().use_path().get_shown_routing());
    EXPECT_NEAR(3.0 / 7, p.fx().use_path().use_path().get_val(), 1e-9);
    p.write(650, 0.f);
    EXPECT_EQ(7, p.fx().use_path().get_shown_routing());

    // A change made on the audio thread arrives with the queued updates.
    std::thread audio(
        [&p]
        {
            p._r.dsp().get_param_ref(633).set_val(1.f);
            p._r.gui().set_param(633, 1.f, 1);
        });
    audio.join();
    EXPECT_EQ(0.0, p.fx().use_glob().use_cutoff_lnk_led().get_val());
    p._r.gui().drain_gui_updates();
    EXPECT_EQ(1.0, p.fx().use_glob().use_cutoff_lnk_led().get_val());
    EXPECT_EQ(0.25f, p.fx().use_band(3).use_cutoff().use_ctrl().get_transparency());

    p.write(632, 0.f);
    for (int k = 0; k < 4; ++k) { EXPECT_EQ(1.0f, p.fader_transparency(k)) << k; }
    EXPECT_EQ(0.0, p.fx().use_glob().use_delay_lnk_led().get_val());
}

TEST(PanesEndToEnd, EffectPaneBuiltWhileLinkedShowsTheLinkAtOnce)
{
    EditorRig r;
    r.gui().use_data()._mod.init(r.gui());
    r.dsp().get_param_ref(632).set_val(1.f);
    GuiPaneEffect fx;  // destroyed before the editor
    ASSERT_EQ(0, fx.init(r.gui()));
    ASSERT_EQ(0, fx.build(r.data()._effect.use_pane().use_pane_layout()));
    EXPECT_EQ(0.25f, fx.use_band(1).use_delay().use_ctrl().get_transparency());
    EXPECT_EQ(1.0, fx.use_glob().use_delay_lnk_led().get_val());
    EXPECT_GE(fx.use_path().get_shown_routing(), 0);
}

// --- Arrangement ---------------------------------------------------------------------------

// The hit box of a control at its place; empty when it has none.
pengui::Rect hit_rect(const pengui::ControlInterface& c)
{
    if (c.get_box().x1 == INT_MIN) { return pengui::Rect(); }
    return c.get_box() + c.get_rel_coord();
}

// Every pair of controls of two different strips whose hit boxes overlap, as "strip a/strip b";
// and every control of the group that belongs to no strip or to several.
std::vector<std::string> clashes(const std::vector<pane_ctrl::CtrlList>& strip_list,
                                 const pengui::CtrlGroupItem&            g)
{
    std::vector<std::string> found;
    for (size_t a = 0; a < strip_list.size(); ++a)
    {
        for (size_t b = a + 1; b < strip_list.size(); ++b)
        {
            for (const pengui::ControlInterface* ca : strip_list[a])
            {
                for (const pengui::ControlInterface* cb : strip_list[b])
                {
                    const pengui::Rect p = hit_rect(*ca);
                    const pengui::Rect q = hit_rect(*cb);
                    if (!p.is_empty() && !q.is_empty() && p.x1 < q.x2 && q.x1 < p.x2 &&
                        p.y1 < q.y2 && q.y1 < p.y2)
                    {
                        found.push_back(std::to_string(a) + "/" + std::to_string(b));
                    }
                }
            }
        }
    }
    for (int i = 0; i < g.get_nbr_controls(); ++i)
    {
        long nbr = 0;
        for (const pane_ctrl::CtrlList& strip : strip_list)
        {
            nbr += std::count(strip.begin(), strip.end(), g.use_control(i));
        }
        if (nbr != 1) { found.push_back("group member " + std::to_string(i)); }
    }
    return found;
}

// Controls of one strip keep their designed places, whose hit boxes may touch (a fine knob in
// the corner of its coarse knob's box); no control may reach into another strip.
TEST(PanesEndToEnd, NoTwoStripsOfABuiltPaneOverlap)
{
    {
        PaneRig<GuiPaneOsc> rig;
        rig.pane().set_ui_level_expert(true);  // every strip shows all its controls
        EXPECT_GT(rig.cgi().get_nbr_controls(), 60);
        EXPECT_EQ(std::vector<std::string>{}, clashes(rig.pane().strips(), rig.cgi()));
        // Item 1 stands right of item 0, at the same height.
        const pengui::Coord2D d0 = rig.pane().get_strip_shift(GuiPaneOsc::Strip_OSC_0);
        const pengui::Coord2D d1 = rig.pane().get_strip_shift(GuiPaneOsc::Strip_OSC_1);
        EXPECT_GT(d1.x, d0.x);
        EXPECT_EQ(d0.y, d1.y);
        EXPECT_EQ(pengui::Coord2D(38, 52) + d1,
                  rig.pane().use_osc_pane(1).use_master_coarse()._ctrl.get_rel_coord());
    }
    {
        PaneRig<GuiPaneEffect> rig;
        EXPECT_GT(rig.cgi().get_nbr_controls(), 70);
        EXPECT_EQ(std::vector<std::string>{}, clashes(rig.pane().strips(), rig.cgi()));
        for (int k = 1; k < 4; ++k)
        {
            SCOPED_TRACE(k);
            const pengui::Coord2D d = rig.pane().get_strip_shift(GuiPaneEffect::Strip_BAND_0 + k);
            EXPECT_GT(d.x, rig.pane().get_strip_shift(GuiPaneEffect::Strip_BAND_0 + k - 1).x);
            zd_lib::FilterTypeCtrl& sel = rig.pane().use_band(k).use_type().use_ctrl();
            // The selector's switches that are not shown move with their strip too.
            EXPECT_EQ(pengui::Coord2D(7, 54) + d, sel.use_bq_sub_type_switch().get_rel_coord());
            EXPECT_EQ(pengui::Coord2D(7, 54) + d, sel.use_cb_sub_type_switch().get_rel_coord());
        }
    }
}

}  // namespace
}  // namespace tvx::test
