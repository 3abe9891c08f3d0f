// The effect pane built into the editor's pane layout: placing, meta-control connections, side
// managers, mirrored edits, and its teardown while the editor lives on.
#include "../../EditorRig.h"

#include "editor/GuiEffect.h"
#include "editor/panes/fx/GuiPaneEffect.h"

#include "mppi/core/iface/MasterMgr2.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/units/TimeUnit.h"
#include "pengui/win/MouseMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tvx::test
{
namespace
{

// An editor whose DSP part can be hidden from the panes.
class DspHidingGui : public ZDMalvarinGui
{
public:
    // The flag is read at each call, so hiding and showing the DSP part takes effect at once on an
    // editor that is already built. With the flag down the call goes on to the real editor.
    mppi::DspInterface* get_dsp() const override
    {
        return _hide_flag ? nullptr : ZDMalvarinGui::get_dsp();
    }
    bool _hide_flag = false;
};

// Holds an editor and a pane that has been initialised and built into the editor's layout. The
// pane is a separate owned pointer so that a test can detach and destroy it early, while the
// editor goes on.
struct BuiltPane
{
    // The rig must be given a DspHidingGui here: hide_dsp() casts the editor to that type without
    // a check.
    EditorRig                      _r{EditorRig::Stage_BUILT, std::make_unique<DspHidingGui>()};
    std::unique_ptr<GuiPaneEffect> _pane_uptr = std::make_unique<GuiPaneEffect>();

    // The pane's init() runs with the DSP part visible whatever the argument; only build() sees it
    // hidden. The flag is then lowered again, so each test starts with a visible DSP part.
    explicit BuiltPane(bool hide_dsp_flag = false)
    {
        _r.gui().use_data()._mod.init(_r.gui());
        EXPECT_EQ(0, pane().init(_r.gui()));
        hide_dsp() = hide_dsp_flag;
        EXPECT_EQ(0, pane().build(layout()));
        hide_dsp() = false;
    }
    // The owner's teardown: detached first, then destroyed before the editor.
    ~BuiltPane()
    {
        // The pointer is null when a test has already torn the pane down itself, and then nothing
        // is left to do here.
        if (_pane_uptr)
        {
            _pane_uptr->detach();
            _pane_uptr.reset();
        }
    }
    bool&                  hide_dsp() { return static_cast<DspHidingGui&>(_r.gui())._hide_flag; }
    // There is no null check, so neither this nor band() may be called once the pane has been
    // destroyed.
    GuiPaneEffect&         pane() { return *_pane_uptr; }
    GuiPaneEffectBand&     band(int k) { return pane().use_band(k); }
    // The layout is reached through the editor's data and not through the pane, which is why
    // group() can still be queried after the pane has been detached.
    GuiPaneLayout&         layout() { return _r.data()._effect.use_pane().use_pane_layout(); }
    pengui::CtrlGroupItem& group() { return layout().use_cgi(GuiPaneLayout::CgiType_SPARE); }
    pengui::CtrlGroupItem& edit_group() { return _r.gui().use_gui_layout().use_cgi(5); }
    // The index is that of the parameter in the whole plug-in, not an offset within a band: band
    // 2's resonance is 652 + 141 + 43 = 836.
    mppi::MetaControl&     meta(int index) { return _r.gui().use_mcl()[size_t(index)]; }
    // Copies the member pointers in index order, so the result stays a fixed snapshot even if the
    // group changes later.
    std::vector<pengui::ControlInterface*> members(pengui::CtrlGroupItem& g)
    {
        std::vector<pengui::ControlInterface*> v;
        for (int i = 0; i < g.get_nbr_controls(); ++i) { v.push_back(g.use_control(i)); }
        return v;
    }
    // Membership is decided by address, so another control with the same look or value does not
    // count.
    bool in(pengui::CtrlGroupItem& g, const pengui::ControlInterface& c)
    {
        for (pengui::ControlInterface* m : members(g))
        {
            if (m == &c) { return true; }
        }
        return false;
    }
};

TEST(GuiPaneEffectBuild, BandControlsArePlacedConnectedAndMirrored)
{
    BuiltPane p;
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        GuiPaneEffectBand&    b    = p.band(k);
        // Bands are 141 parameters apart, which puts their bases at 652, 793, 934 and 1075. The
        // cutoff of band 3 (k = 2) is then 934 + 15 = 949.
        const int             base = 652 + 141 * k;
        // The rows below give places within one strip. Adding the strip's shift lets the same
        // table serve the four bands, and relies on the band strips being numbered consecutively
        // from Strip_BAND_0.
        const pengui::Coord2D d    = p.pane().get_strip_shift(GuiPaneEffect::Strip_BAND_0 + k);
        // The row refers to the pane's own objects, so the table is made afresh for each band and
        // must not outlive the pane.
        struct Row
        {
            pengui::ControlInterface&    ctrl;
            mppi::MainParamCtrlListener& listener;
            int                          offset;
            pengui::Coord2D              pos;
        };
        const Row rows[] = {
            {b.use_delay().use_ctrl(), b.use_delay().use_listener(), 0, {50, 21}},
            {b.use_cutoff().use_ctrl(), b.use_cutoff().use_listener(), 15, {19, 101}},
            {b.use_fatness().use_ctrl(), b.use_fatness().use_listener(), 29, {94, 101}},
            {b.use_res().use_ctrl(), b.use_res().use_listener(), 43, {57, 101}},
            {b.use_type().use_ctrl(), b.use_type().use_listener(), 14, {2, 2}},
            {b.use_dist_gain().use_ctrl(), b.use_dist_gain().use_listener(), 71, {19, 152}},
            {b.use_dist_type().use_ctrl(), b.use_dist_type().use_listener(), 57, {57, 152}},
            {b.use_dist_dens().use_ctrl(), b.use_dist_dens().use_listener(), 85, {94, 152}},
            {b.use_band_gain().use_ctrl(), b.use_band_gain().use_listener(), 113, {94, 203}},
            {b.use_band_pan().use_ctrl(), b.use_band_pan().use_listener(), 127, {57, 203}},
            {b.use_wetdry().use_ctrl(), b.use_wetdry().use_listener(), 99, {19, 203}},
        };
        for (const Row& r : rows)
        {
            SCOPED_TRACE(r.offset);
            EXPECT_EQ(r.pos + d, r.ctrl.get_rel_coord());
            EXPECT_TRUE(p.in(p.group(), r.ctrl));
            // The meta-control of a parameter has to lead to both the control and its listener.
            // Checking the pair at the same index catches two parameters whose bindings were
            // swapped.
            EXPECT_EQ(&r.ctrl, p.meta(base + r.offset).use_control());
            EXPECT_EQ(static_cast<mppi::ListenerBase*>(&r.listener),
                      p.meta(base + r.offset).use_listener());
            // The manager is looked up by the offset within the band, not by the absolute index,
            // so each band has its own manager for the same offset.
            EXPECT_EQ(&b.use_rc_mgr(r.offset), r.listener.get_misc_mgr());
        }
        // The selector's own box is tiny; the switches and the label that make it up have places
        // of their own, checked further down.
        EXPECT_EQ(pengui::Rect(-1, -1, 1, 1), b.use_type().use_ctrl().get_box());

        // Each switch listener of the selector mirrors through the manager of its switch.
        for (int s = 0; s < 7; ++s)
        {
            pengui::DefaultEventListener* l = b.use_type().use_ctrl().use_switch_listener(s);
            // An assertion rather than an expectation, because the pointer is dereferenced on the
            // next line.
            ASSERT_NE(nullptr, l);
            EXPECT_EQ(&b.use_filter_rc_mgr(s), l->get_misc_mgr()) << s;
            // The seven managers share one listener, since the switches together choose a single
            // parameter value, the filter type.
            EXPECT_EQ(&b.use_type().use_listener(), b.use_filter_rc_mgr(s)._param_list_ptr);
        }
        zd_lib::FilterTypeCtrl& sel = b.use_type().use_ctrl();
        // The parts are placed in the same coordinates as the selector, not relative to it: the
        // selector is at (2, 2) + d and its type switch at (7, 39) + d.
        EXPECT_EQ(pengui::Coord2D(7, 39) + d, sel.use_type_switch().get_rel_coord());
        EXPECT_EQ(pengui::Coord2D(7, 54) + d, sel.use_cb_sub_type_switch().get_rel_coord());
        EXPECT_EQ(pengui::Coord2D(60, 54) + d, sel.use_slope_61218_switch().get_rel_coord());
        EXPECT_EQ(pengui::Coord2D(79, 77) + d, sel.use_label_tb().get_rel_coord());
        EXPECT_TRUE(p.in(p.group(), sel.use_type_switch()));
        EXPECT_TRUE(p.in(p.group(), sel.use_label_tb()));
        // Of the sub-type switches sharing a place only the shown one is in the group.
        EXPECT_NE(p.in(p.group(), sel.use_bq_sub_type_switch()),
                  p.in(p.group(), sel.use_cb_sub_type_switch()));

        EXPECT_EQ(pengui::Coord2D(100, 24) + d, b.use_delay_lnk().get_rel_coord());
        EXPECT_EQ(pengui::Coord2D(9, 82) + d, b.use_cutoff_lnk().get_rel_coord());
        EXPECT_TRUE(p.in(p.group(), b.use_delay_lnk()));
        EXPECT_EQ(pengui::Coord2D(52, 228) + d, b.use_vu_out().get_rel_coord());
        EXPECT_TRUE(p.in(p.group(), b.use_vu_out()));
        EXPECT_EQ(static_cast<pengui::EventListenerInterface*>(&b.use_vu_listener()),
                  b.use_vu_out().get_listener());

        // The dry/wet knob is not dimmed with the band's other pots.
        b.use_ctrl_mgr().set_activity(false);
        // The dimmed value 0.25 and the lit value 1 are exact in a float, so plain equality is
        // enough.
        EXPECT_EQ(0.25f, b.use_res().use_ctrl().get_transparency());
        EXPECT_EQ(1.0f, b.use_wetdry().use_ctrl().get_transparency());
        // Makes the band active again, so the rest of the test does not run with a dimmed band.
        b.use_ctrl_mgr().set_activity(true);
    }
}

TEST(GuiPaneEffectBuild, GlobalAndRoutingSections)
{
    BuiltPane             p;
    GuiPaneEffectGlob&    g  = p.pane().use_glob();
    const pengui::Coord2D dg = p.pane().get_strip_shift(GuiPaneEffect::Strip_GLOB);
    EXPECT_EQ(pengui::Coord2D(38, 13) + dg, g.use_delay_lnk().use_ctrl().get_rel_coord());
    EXPECT_EQ(pengui::Coord2D(12, 55) + dg, g.use_cutoff_lnk().use_ctrl().get_rel_coord());
    EXPECT_EQ(pengui::Coord2D(12, 74) + dg, g.use_cutoff_lnk_mode().use_ctrl().get_rel_coord());
    EXPECT_EQ(pengui::Coord2D(72, 69) + dg, g.use_cutoff_lnk_val().use_ctrl().get_rel_coord());
    EXPECT_EQ(pengui::Coord2D(12, 14) + dg, g.use_delay_lnk_led().get_rel_coord());
    EXPECT_EQ(pengui::Coord2D(12, 34) + dg, g.use_cutoff_lnk_led().get_rel_coord());
    EXPECT_EQ(&g.use_cutoff_lnk_val().use_ctrl(), p.meta(635).use_control());
    EXPECT_EQ(&g.use_delay_link_mgr(), g.use_delay_lnk().use_listener().get_misc_mgr());
    EXPECT_EQ(&g.use_freq_link_mgr(), g.use_cutoff_lnk().use_listener().get_misc_mgr());
    // Only the two link switches have a side manager. The link mode and the link value must be
    // left with none.
    EXPECT_EQ(nullptr, g.use_cutoff_lnk_mode().use_listener().get_misc_mgr());
    EXPECT_EQ(nullptr, g.use_cutoff_lnk_val().use_listener().get_misc_mgr());
    EXPECT_TRUE(p.in(p.group(), g.use_cutoff_lnk_led()));

    GuiPaneMixPath&       path   = p.pane().use_path();
    const pengui::Coord2D dp     = p.pane().get_strip_shift(GuiPaneEffect::Strip_PATH);
    // The places follow the parameter order, not the order on screen: the first flag, at x = 48,
    // stands between the other two, at 20 and 77.
    const pengui::Coord2D pos[3] = {{48, 112}, {20, 112}, {77, 112}};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(pos[k] + dp, path.use_ser(k).use_ctrl().get_rel_coord()) << k;
        EXPECT_EQ(&path.use_ser(k).use_ctrl(), p.meta(649 + k).use_control());
        EXPECT_EQ(&path.use_path_mgr(k), path.use_ser(k).use_listener().get_misc_mgr());
    }
    // The routing picture is a display: disabled, listened to by nothing, bound to nothing.
    pengui::Switch& sw = path.use_path();
    EXPECT_EQ(pengui::Coord2D(3, 136) + dp, sw.get_rel_coord());
    EXPECT_FALSE(sw.is_enable());
    EXPECT_EQ(0, sw.get_nbr_listeners());
    EXPECT_TRUE(p.in(p.group(), sw));
    // Nothing tells which parameter a wrong binding would use, so all the meta-controls are
    // searched for the picture.
    for (long i = 0; i < long(p._r.gui().use_mcl().size()); ++i)
    {
        ASSERT_NE(&sw, p._r.gui().use_mcl()[i].use_control()) << i;
    }
    // Once built, a routing change invalidates the pane group.
    for (int i : {649, 650, 651}) { p._r.dsp().get_param_ref(i).set_val(0.f); }
    p.pane().notify_band_path_changed();
    // The three flags were set to 0, meaning all bands in parallel, which is routing 7.
    EXPECT_EQ(7, path.get_shown_routing());
}

TEST(GuiPaneEffectBuild, WithoutDspPartTheMetersStayBlank)
{
    BuiltPane p(true);
    for (int k = 0; k < 4; ++k)
    {
        VuMeterBandListener& vu     = p.band(k).use_vu_listener();
        // The value is read first instead of being assumed, so the check holds whatever the meter
        // shows at the start.
        const double         before = p.band(k).use_vu_out().get_val();
        vu.send_custom_event(0, nullptr);  // a tick
        // The DSP part is visible again by now. Its absence during build() alone must keep the
        // tick from moving the meter.
        EXPECT_EQ(before, p.band(k).use_vu_out().get_val()) << k;
    }
    // Nor is the output read without it.
    p.hide_dsp() = true;
    // One output channel would normally dim the pan knobs to 0.25. With the DSP part hidden they
    // stay at 1 and the shown routing stays at -1, so the whole notification has been skipped.
    p._r.host().set_nbr_chn(2, 1);
    p.pane().notify_band_path_changed();
    EXPECT_EQ(1.0f, p.band(0).use_band_pan().use_ctrl().get_transparency());
    EXPECT_EQ(-1, p.pane().use_path().get_shown_routing());
    // Lowered before the fixture is destroyed, so that the pane is detached with the DSP part
    // visible.
    p.hide_dsp() = false;
}

// Makes a click at (0, 0) whose state is cast straight to the mouse state. The test below passes 1
// for a press, 0 for a release and 2 for the secondary button.
pengui::MouseClick click_msg(int state)
{
    return pengui::MouseClick(
        pengui::Rect(0, 0, 1, 1), {0, 0}, pengui::MouseMessage::MouseState(state),
        pengui::MouseMessage::AltKeys(0), pengui::MouseMessage::MouseState(0));
}

// The steps build on each other: the selection made first supplies the panel control and the
// current manager whose removal is checked after the teardown.
TEST(GuiPaneEffectBuild, EditorUseThenTeardownLeavesTheEditorWorking)
{
    BuiltPane p;
    // A click on band 2's resonance knob selects its panel: its LFO and envelope knobs show in
    // the edit group.
    GuiPaneEffectBand& b2   = p.band(1);
    pengui::Knob&      res  = b2.use_res().use_ctrl();
    pengui::MouseClick down = click_msg(1);
    res.send_message(down);
    pengui::MouseClick up = click_msg(0);
    res.send_message(up);
    EXPECT_EQ(static_cast<mppi::NumParamMgrInterface2*>(&b2.use_res().use_mgr()),
              p._r.gui().use_master_mgr().use_current_mgr_ptr());
    // This pointer is kept beyond the life of the pane. After the teardown it may only be
    // compared, never dereferenced.
    pengui::ControlInterface* lfo_amp =
        b2.use_res().use_mgr().use_lfo_mgr().use_sub_mgr(1).use_ctrl();
    ASSERT_NE(nullptr, lfo_amp);
    EXPECT_TRUE(p.in(p.edit_group(), *lfo_amp));

    // A drag after a secondary-button click moves the same knob of the other bands.
    pengui::MouseClick sec = click_msg(2);
    res.send_message(sec);
    // The drag is imitated by a user write between the secondary-button press and the release; the
    // release below ends it.
    res.set_val_user(0.75, 200);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(0.75, p.band(k).use_res().use_ctrl().get_val(), 1e-6) << k;
        // Both the knob and the DSP parameter are checked, since a mirrored edit that moved just
        // the picture would leave the sound unchanged. For band 4 the index is 652 + 423 + 43 =
        // 1118.
        EXPECT_NEAR(0.75, p._r.dsp().get_param_ref(652 + 141 * k + 43).get_val(), 1e-6) << k;
    }
    res.send_message(up);

    // So does a secondary-button click on a switch of band 1's filter-type selector, once the
    // switch has chosen its button; the mirrors are written at the lowest priority, granted
    // once the last writes are older than the claim time.
    p._r._clock.advance(1.0);
    pengui::Switch& type_sw = p.band(0).use_type().use_ctrl().use_type_switch();
    type_sw.set_val_user(2 / 7.0, pengui::Switch::PRIORITY);
    pengui::MouseClick sw_click = click_msg(2);
    type_sw.send_message(sw_click);
    type_sw.send_message(up);
    EXPECT_EQ(14, p.band(0).use_type().use_ctrl().compute_index());
    // Band 1's own value is the reference, so the test needs no knowledge of how a filter type is
    // turned into a parameter value. The loop therefore starts at the second band.
    const float type_0 = p._r.dsp().get_param_ref(652 + 14).get_val();
    for (int k = 1; k < 4; ++k)
    {
        EXPECT_EQ(type_0, p._r.dsp().get_param_ref(652 + 141 * k + 14).get_val()) << k;
    }

    // A time-unit change of the editor, passed on by the owner.
    mppi::TimeUnit beats;
    beats.set_unit(mppi::TimeUnit::UnitType_BEATS);
    p._r.gui().change_time_unit(beats);
    // The pane is told explicitly, after the editor, because the unit it receives is read back
    // from the editor.
    p.pane().change_time_unit(p._r.gui().get_time_unit());
    EXPECT_NE(nullptr, p.band(3).use_delay().use_ctrl().get_behaviour().get_notch_list());

    // Teardown while the editor lives on.
    p._pane_uptr->detach();
    // The resonance manager selected above belongs to the pane. If detach() left it current, the
    // editor would hold a dangling pointer once the pane is destroyed.
    EXPECT_EQ(nullptr, p._r.gui().use_master_mgr().use_current_mgr_ptr());
    EXPECT_EQ(0, p.group().get_nbr_controls());
    // From here on the references b2 and res are dead as well. The fixture's destructor finds a
    // null pointer and skips its own teardown.
    p._pane_uptr.reset();
    // The edit group belongs to the editor and may hold other controls, so the check looks for the
    // pane's knob and does not expect an empty group.
    for (pengui::ControlInterface* c : p.members(p.edit_group()))
    {
        EXPECT_NE(lfo_amp, c) << "no panel control of the pane is left";
    }
    // The sample covers band 1's delay, band 2's resonance (836), band 4's pan (1202) and the
    // first of its modulation parameters (1203), the global link value and the first serial flag.
    for (int i : {652, 652 + 43 + 141, 1202, 1203, 635, 649})
    {
        // Each meta-control must go back to the spare control of its own index, so that no
        // parameter still points to a control of the destroyed pane.
        EXPECT_EQ(&p._r.data()._spare_knob_arr[size_t(i)], p.meta(i).use_control()) << i;
    }

    // The editor goes on: parameter writes reach the spare controls, the window redraws.
    p._r.gui().set_param(652 + 43, 0.25f, 140);
    p._r.gui().refresh_all_controls();
    // Opening, running and closing the window after the pane is gone would touch any pane control
    // still registered with the editor.
    EXPECT_EQ(0, p._r.open());
    p._r.run(0.05, 4);
    EXPECT_EQ(0, p._r.gui().close());
}

}  // namespace
}  // namespace tvx::test
