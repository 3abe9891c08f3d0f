// The band-effect pane on a built editor and the real DSP part: bindings, link, output and
// routing notifications, unit changes.
#include "../../EditorRig.h"

#include "editor/panes/fx/GuiPaneEffect.h"

#include "mppi/gui/panel/AdsrParamMgr.h"
#include "mppi/gui/panel/LfoParamMgr.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/units/FreqUnit.h"
#include "mppi/units/TimeUnit.h"
#include "zd_lib/param/ParamVoiceDlyTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tvx::test
{
namespace
{

// The pane outlives the editor, so the editor's meta-controls never point at a freed control.
struct EffectRig
{
    // Members are destroyed in reverse order of declaration, so the editor goes first and the pane
    // after it. Swapping these two lines would break that, as no test here detaches the pane.
    std::unique_ptr<GuiPaneEffect> _pane_uptr = std::make_unique<GuiPaneEffect>();
    EditorRig                      _r;

    explicit EffectRig(bool init_flag = true)
    {
        _r.gui().use_data()._mod.init(_r.gui());
        if (init_flag) { EXPECT_EQ(0, pane().init(_r.gui())); }
    }
    GuiPaneEffect&     pane() { return *_pane_uptr; }
    GuiPaneEffectBand& band(int k) { return pane().use_band(k); }
    // Writes the DSP parameter directly and tells the pane nothing. A test has to send the
    // matching notification afterwards to see an effect.
    void set_param(int index, float val) { _r.dsp().get_param_ref(index).set_val(val); }
};

// No editor exists in this test, so everything the pane reports must come from its constructor.
TEST(GuiPaneEffect, ConstructedUnbound)
{
    GuiPaneEffect pane;
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(-1, pane.use_band(k).get_band_index());
        // The unset base is far below zero, so that adding any band offset, at most 140, still
        // gives a negative index and cannot hit a real parameter.
        EXPECT_EQ(-999999, pane.use_band(k).get_param_base());
        EXPECT_EQ(-1, pane.use_band(k).use_delay().get_index());
    }
    EXPECT_EQ(-1, pane.use_path().get_shown_routing());
    EXPECT_EQ(nullptr, pane.use_glob().use_delay_link_mgr().use_gui());
    EXPECT_EQ(nullptr, pane.use_path().use_path_mgr(2).use_gui());
    // Before init nothing is read and nothing dims.
    pane.notify_band_path_changed();
    // On a bound pane this call would dim the delay faders of bands 2 to 4. Band 3 is looked at
    // below and must stay lit.
    pane.notify_delay_link(true);
    EXPECT_EQ(-1, pane.use_path().get_shown_routing());
    EXPECT_EQ(1.0f, pane.use_band(2).use_delay().use_ctrl().get_transparency());
    EXPECT_EQ(1.0, pane.use_band(2).use_delay_lnk().get_val());
}

// Whether a manager has the LFO and envelope panels of a modulatable parameter: the 13 indices
// after its own, each once, each with its control.
bool has_mod_panels(ZdmMainParamMgr& mgr)
{
    // Indices are gathered from the LFO slots and the envelope slots into one list, because the 13
    // parameters are shared out between the two kinds of panel.
    std::vector<int> index_arr;
    for (int slot = 0; slot < mppi::LfoParamMgr::NBR_SLOTS; ++slot)
    {
        // A slot without a control is not in use for this parameter, so its index is left out.
        if (mgr.use_lfo_mgr().use_sub_mgr(slot).use_ctrl() != nullptr)
        {
            index_arr.push_back(mgr.use_lfo_mgr().get_index(slot));
        }
    }
    for (int slot = 0; slot < mppi::AdsrParamMgr::NBR_SLOTS; ++slot)
    {
        if (mgr.use_adsr_mgr().use_sub_mgr(slot).use_ctrl() != nullptr)
        {
            index_arr.push_back(mgr.use_adsr_mgr().get_index(slot));
        }
    }
    // No panel at all is a valid answer, the one for a plain parameter, and raises no failure. A
    // partial set does fail the comparison below, although the function still returns true.
    if (index_arr.empty()) { return false; }
    // Slot order need not follow parameter order, so the list is sorted before it is compared.
    std::sort(index_arr.begin(), index_arr.end());
    std::vector<int> want;
    // For band 1's cutoff, index 667, the expected list is 668 to 680. Comparing whole lists
    // reveals a missing, a repeated and a foreign index alike.
    for (int i = 1; i <= 13; ++i) { want.push_back(mgr.get_index() + i); }
    EXPECT_EQ(want, index_arr) << mgr.get_index();
    return true;
}

TEST(GuiPaneEffect, InitBindsEveryBandFromItsBase)
{
    EffectRig p;
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        GuiPaneEffectBand& b    = p.band(k);
        // The same base formula as the pane must use: 652 for band 1 and 652 + 3 * 141 = 1075 for
        // band 4.
        const int          base = 652 + 141 * k;
        EXPECT_EQ(k, b.get_band_index());
        EXPECT_EQ(base, b.get_param_base());
        // Ties together the objects that serve one parameter, so that one loop can check that
        // manager, listener and control agree on it.
        struct Row
        {
            ZdmMainParamMgr&             mgr;
            mppi::MainParamCtrlListener& listener;
            pengui::ControlInterface&    ctrl;
            int                          offset;
        };
        // The offsets fill the band without gaps. Each modulatable parameter takes its own index
        // plus 13 more, the filter type takes one: delay 0 to 13, type 14, cutoff 15 to 28, and so
        // on up to the pan at 127 to 140. Ten times 14 plus 1 gives the 141 between bands.
        const Row rows[] = {
            {b.use_delay().use_mgr(), b.use_delay().use_listener(), b.use_delay().use_ctrl(), 0},
            {b.use_cutoff().use_mgr(), b.use_cutoff().use_listener(), b.use_cutoff().use_ctrl(),
             15},
            {b.use_fatness().use_mgr(), b.use_fatness().use_listener(), b.use_fatness().use_ctrl(),
             29},
            {b.use_res().use_mgr(), b.use_res().use_listener(), b.use_res().use_ctrl(), 43},
            {b.use_type().use_mgr(), b.use_type().use_listener(), b.use_type().use_ctrl(), 14},
            {b.use_dist_gain().use_mgr(), b.use_dist_gain().use_listener(),
             b.use_dist_gain().use_ctrl(), 71},
            {b.use_dist_type().use_mgr(), b.use_dist_type().use_listener(),
             b.use_dist_type().use_ctrl(), 57},
            {b.use_dist_dens().use_mgr(), b.use_dist_dens().use_listener(),
             b.use_dist_dens().use_ctrl(), 85},
            {b.use_band_gain().use_mgr(), b.use_band_gain().use_listener(),
             b.use_band_gain().use_ctrl(), 113},
            {b.use_band_pan().use_mgr(), b.use_band_pan().use_listener(),
             b.use_band_pan().use_ctrl(), 127},
            {b.use_wetdry().use_mgr(), b.use_wetdry().use_listener(), b.use_wetdry().use_ctrl(),
             99},
        };
        for (const Row& r : rows)
        {
            SCOPED_TRACE(r.offset);
            EXPECT_EQ(base + r.offset, r.mgr.get_index());
            // Addresses are compared, so the listener must use the very parameter object of the
            // DSP part and not a copy with equal contents.
            EXPECT_EQ(&p._r.dsp().get_param_ref(base + r.offset), r.listener.use_param());
            EXPECT_EQ(static_cast<pengui::EventListenerInterface*>(&r.listener),
                      r.ctrl.get_listener());
            EXPECT_EQ(r.offset != 14, has_mod_panels(r.mgr)) << "only the filter type is plain";
        }
    }
    // Band 4's last main parameters, in the host's layout.
    char name[64] = {};
    // The name comes from the parameter the listener is bound to, which cross-checks the index
    // arithmetic against the parameter list: 1075 + 99 = 1174 has to be band 4's dry/wet.
    p.band(3).use_wetdry().use_listener().use_param()->get_name(name, sizeof(name));
    EXPECT_EQ(1174, p.band(3).use_wetdry().get_index());
    EXPECT_EQ(std::string("B4 Dry/Wet"), name);
    EXPECT_EQ(1202, p.band(3).use_band_pan().get_index());

    GuiPaneEffectGlob& g = p.pane().use_glob();
    // Four consecutive indices. The last one can be modulated, so its panels take 636 to 648, and
    // the serial flags follow at 649.
    EXPECT_EQ(632, g.use_delay_lnk().get_index());
    EXPECT_EQ(633, g.use_cutoff_lnk().get_index());
    EXPECT_EQ(634, g.use_cutoff_lnk_mode().get_index());
    EXPECT_EQ(635, g.use_cutoff_lnk_val().get_index());
    EXPECT_FALSE(has_mod_panels(g.use_delay_lnk().use_mgr()));
    EXPECT_FALSE(has_mod_panels(g.use_cutoff_lnk_mode().use_mgr()));
    EXPECT_TRUE(has_mod_panels(g.use_cutoff_lnk_val().use_mgr()));
    // The link managers held a null editor before init(), as the first test shows; init() has to
    // supply it.
    EXPECT_EQ(&p._r.gui(), g.use_delay_link_mgr().use_gui());
    EXPECT_EQ(&p._r.gui(), g.use_freq_link_mgr().use_gui());
}

TEST(GuiPaneMixPath, InitBindsTheThreeSerialFlagsPlain)
{
    EffectRig       p;
    GuiPaneMixPath& path       = p.pane().use_path();
    // The order is that of the parameters: the flag between the two pairs of bands comes first, at
    // 649, and the flags inside each pair follow.
    const char*     name_arr[] = {"Band 12-34", "Band 1-2", "Band 3-4"};
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        PaneParamCtrl<pengui::FlipFlop>& ser = path.use_ser(k);
        EXPECT_EQ(649 + k, ser.get_index());
        EXPECT_EQ(649 + k, ser.use_mgr().get_index());
        EXPECT_EQ(&p._r.dsp().get_param_ref(649 + k), ser.use_listener().use_param());
        EXPECT_EQ(static_cast<pengui::EventListenerInterface*>(&ser.use_listener()),
                  ser.use_ctrl().get_listener());
        // The manager has to lead back to the listener too, so both directions of the link are
        // checked.
        EXPECT_EQ(&ser.use_listener(), ser.use_mgr().use_ctrl_listener_ptr());
        // The flags are consecutive indices, so there is no room for modulation parameters behind
        // any of them.
        EXPECT_FALSE(has_mod_panels(ser.use_mgr()));
        EXPECT_EQ(&p._r.gui(), path.use_path_mgr(k).use_gui());
        char name[64] = {};
        ser.use_listener().use_param()->get_name(name, sizeof(name));
        EXPECT_EQ(std::string(name_arr[k]), name);
    }
}

// Collects the four faders into one vector, so that one comparison checks the whole pattern and a
// failure prints all the values.
std::vector<float> delay_transparencies(EffectRig& p)
{
    std::vector<float> v;
    for (int k = 0; k < 4; ++k)
    {
        v.push_back(p.band(k).use_delay().use_ctrl().get_transparency());
    }
    return v;
}

TEST(GuiPaneEffect, DelayLinkDimsTheOtherBandsFadersAndLightsEveryLed)
{
    EffectRig p;
    p.pane().notify_delay_link(true);
    // Band 1 keeps its fader lit and the others are dimmed to 0.25. The extra parentheses are
    // needed because the macro would otherwise split its arguments at the commas inside the
    // braces.
    EXPECT_EQ((std::vector<float>{1.0f, 0.25f, 0.25f, 0.25f}), delay_transparencies(p));
    for (int k = 0; k < 4; ++k) { EXPECT_EQ(1.0, p.band(k).use_delay_lnk().get_val()) << k; }
    EXPECT_EQ(1.0, p.pane().use_glob().use_delay_lnk_led().get_val());
    // The two links are independent: turning on the delay link must not light the cutoff lamp.
    EXPECT_EQ(0.0, p.pane().use_glob().use_cutoff_lnk_led().get_val());

    // Band 3 is inactive meanwhile: switching the link off leaves its fader dimmed.
    p.band(2).use_ctrl_mgr().set_activity(false);
    p.pane().notify_delay_link(false);
    // Band 3's fader had two reasons to be dimmed, the link and the inactive band. Removing the
    // first must not undo the second.
    EXPECT_EQ((std::vector<float>{1.0f, 1.0f, 0.25f, 1.0f}), delay_transparencies(p));
    // The lamps follow the link alone, so the one of the inactive band goes out with the others.
    for (int k = 0; k < 4; ++k) { EXPECT_EQ(0.0, p.band(k).use_delay_lnk().get_val()) << k; }
    EXPECT_EQ(0.0, p.pane().use_glob().use_delay_lnk_led().get_val());
}

TEST(GuiPaneEffect, FreqLinkDimsTheOtherBandsCutoffKnobs)
{
    EffectRig p;
    p.pane().notify_freq_link(true);
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(k == 0 ? 1.0f : 0.25f, p.band(k).use_cutoff().use_ctrl().get_transparency());
        // The delay faders stay lit, which shows that this notification acts on the cutoff knobs
        // only.
        EXPECT_EQ(1.0f, p.band(k).use_delay().use_ctrl().get_transparency());
        EXPECT_EQ(1.0, p.band(k).use_cutoff_lnk().get_val());
    }
    EXPECT_EQ(1.0, p.pane().use_glob().use_cutoff_lnk_led().get_val());
    p.pane().notify_freq_link(false);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(1.0f, p.band(k).use_cutoff().use_ctrl().get_transparency()) << k;
        EXPECT_EQ(0.0, p.band(k).use_cutoff_lnk().get_val()) << k;
    }
}

TEST(GuiPaneEffect, MonoOutputDimsThePanKnobs)
{
    EffectRig p;
    // The return type is spelled out because a deduced one would drop the reference and return the
    // knob by value.
    auto    pan = [&p](int k) -> pengui::Knob& { return p.band(k).use_band_pan().use_ctrl(); };
    // The second argument is the number of outputs; it is the one that the mono and stereo cases
    // change.
    p._r.host().set_nbr_chn(2, 1);
    p.pane().notify_band_path_changed();  // the first notification always applies
    for (int k = 0; k < 4; ++k) { EXPECT_EQ(0.25f, pan(k).get_transparency()) << k; }

    // The same state again redraws nothing: a mark left on a knob stays.
    pan(1).set_transparency(0.5f);
    p.pane().notify_band_path_changed();
    // The mark of 0.5 is neither the lit value nor the dimmed one, so any redraw would overwrite
    // it and be noticed.
    EXPECT_EQ(0.5f, pan(1).get_transparency());

    p._r.host().set_nbr_chn(2, 2);
    p.pane().notify_band_path_changed();
    for (int k = 0; k < 4; ++k) { EXPECT_EQ(1.0f, pan(k).get_transparency()) << k; }
    // The same check in the stereo state, since a repeated notification must be ignored there as
    // well.
    pan(3).set_transparency(0.5f);
    p.pane().notify_band_path_changed();
    EXPECT_EQ(0.5f, pan(3).get_transparency());
}

TEST(GuiPaneEffect, StereoAtTheFirstNotificationLeavesThePansLit)
{
    // The first notification applies even without an earlier state to compare with, so a stereo
    // start is checked separately from the return from mono.
    EffectRig p;
    p._r.host().set_nbr_chn(2, 2);
    p.pane().notify_band_path_changed();
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(1.0f, p.band(k).use_band_pan().use_ctrl().get_transparency()) << k;
    }
}

TEST(GuiPaneMixPath, RoutingFollowsTheSerialFlags)
{
    struct Row
    {
        float ser_global, ser_12, ser_34;
        int   routing;
    };
    // In these rows each serial flag takes a fixed amount off 7: the global one 2, "Band 1-2" 4
    // and "Band 3-4" 1. Neighbouring rows have different routings, so each step needs a redraw.
    const Row rows[] = {
        {0, 0, 0, 7},  // all parallel
        {1, 1, 1, 0},  // all serial
        {0, 1, 0, 3},  // only "Band 1-2"
        {1, 0, 0, 5}, {0, 0, 1, 6},
    };
    EffectRig       p;
    GuiPaneMixPath& path = p.pane().use_path();
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.routing);
        // The pure computation is checked first, so a failure here is told apart from one in
        // reading the parameters or drawing the picture.
        EXPECT_EQ(r.routing, GuiPaneMixPath::compute_routing(r.ser_global, r.ser_12, r.ser_34));
        p.set_param(649, r.ser_global);
        p.set_param(650, r.ser_12);
        p.set_param(651, r.ser_34);
        p.pane().notify_band_path_changed();
        EXPECT_EQ(r.routing, path.get_shown_routing());
        // The routings 0 to 7 are spread evenly over the switch's range from 0 to 1; routing 3
        // gives 3 / 7, about 0.429.
        EXPECT_DOUBLE_EQ(r.routing / 7.0, path.use_path().get_val());
    }
}

TEST(GuiPaneMixPath, FirstCallAlwaysDrawsThenOnlyChanges)
{
    EffectRig       p;
    GuiPaneMixPath& path = p.pane().use_path();
    for (int i : {649, 650, 651}) { p.set_param(i, 1); }  // routing 0, the switch's own value
    // Moves the switch away from 0. Without this, a first call that drew nothing would go
    // unnoticed, because routing 0 is also value 0.
    path.use_path().set_val_auto(0.5, 100);
    path.notify_band_path_changed();
    // The shown routing starts at -1, which is no routing, so even routing 0 counts as a change on
    // the first call.
    EXPECT_EQ(0, path.get_shown_routing());
    EXPECT_EQ(0.0, path.use_path().get_val());
    path.use_path().set_val_auto(0.5, 100);  // a mark: the same routing must not redraw
    path.notify_band_path_changed();
    // The comparison is made with the remembered routing and not with the switch's value, so the
    // mark survives.
    EXPECT_EQ(0.5, path.use_path().get_val());
}

// Text of the unit box of the LFO period panel of a manager.
std::string lfo_period_unit(ZdmMainParamMgr& mgr)
{
    pengui::TextBox* tb_ptr =
        mgr.use_lfo_mgr().use_sub_mgr(mppi::LfoParamMgr::PER).use_tb_unit_ptr();
    return (tb_ptr != nullptr) ? tb_ptr->get_text() : "<none>";
}

TEST(GuiPaneEffect, TimeUnitReachesTheNineManagersAndTheDelayNotches)
{
    EffectRig      p;
    mppi::TimeUnit ms;
    ms.set_unit(mppi::TimeUnit::UnitType_MS);
    // Starts from milliseconds, so that the later switch to beats is a real change for every text
    // checked.
    p.pane().change_time_unit(ms);
    GuiPaneEffectBand& b          = p.band(1);
    const std::string  wet_before = lfo_period_unit(b.use_wetdry().use_mgr());

    mppi::TimeUnit beats;
    beats.set_unit(mppi::TimeUnit::UnitType_BEATS);
    p.pane().change_time_unit(beats);
    // The dry/wet manager and the filter type are left out of this list and checked on their own
    // below.
    for (ZdmMainParamMgr* m :
         {&b.use_delay().use_mgr(), &b.use_cutoff().use_mgr(), &b.use_fatness().use_mgr(),
          &b.use_res().use_mgr(), &b.use_dist_gain().use_mgr(), &b.use_dist_type().use_mgr(),
          &b.use_dist_dens().use_mgr(), &b.use_band_gain().use_mgr(), &b.use_band_pan().use_mgr()})
    {
        EXPECT_EQ("beat", lfo_period_unit(*m)) << m->get_index();
    }
    // Guards the next check: if the dry/wet text had been "beat" from the start, finding it
    // unchanged would prove nothing.
    EXPECT_NE("beat", wet_before);
    EXPECT_EQ(wet_before, lfo_period_unit(b.use_wetdry().use_mgr())) << "dry/wet keeps its text";
    EXPECT_EQ("<none>", lfo_period_unit(b.use_type().use_mgr())) << "the filter type has no panel";
    EXPECT_EQ("beat", lfo_period_unit(p.pane().use_glob().use_cutoff_lnk_val().use_mgr()));

    // The delay fader snaps to the 21 beat values.
    for (int k = 0; k < 4; ++k)
    {
        const std::vector<double>* n_ptr =
            p.band(k).use_delay().use_ctrl().get_behaviour().get_notch_list();
        // Both assertions must stop the test on failure, since the loop dereferences the list and
        // indexes it up to 20.
        ASSERT_NE(nullptr, n_ptr) << k;
        ASSERT_EQ(21u, n_ptr->size());
        for (size_t i = 0; i < 21; ++i)
        {
            const double beats_i = GuiPaneEffectBand::_delay_time_notch_list[i];
            // The table holds beats while the fader works on normalised values, so each entry goes
            // through the delay parameter's own conversion before it is compared.
            EXPECT_NEAR(double(zd_lib::ParamVoiceDlyTime::conv_d_to_n(beats_i)), (*n_ptr)[i], 1e-7)
                << i;
        }
    }
    p.pane().change_time_unit(ms);
    // In milliseconds the fader must have no notch list at all, hence a null pointer and not an
    // empty list.
    EXPECT_EQ(nullptr, p.band(0).use_delay().use_ctrl().get_behaviour().get_notch_list());
}

TEST(GuiPaneEffect, NoteUnitGivesEveryCutoffKnobSemitoneNotches)
{
    EffectRig p;
    // The listeners build their semitone lists first, because the knobs are expected to receive
    // exactly those lists when the unit changes.
    for (int k = 0; k < 4; ++k) { p.band(k).use_cutoff().use_listener().build_notch_list(); }
    mppi::FreqUnit notes;
    notes.set_unit(mppi::FreqUnit::Unit_NOTE);
    p.pane().change_freq_unit(notes);
    for (int k = 0; k < 4; ++k)
    {
        const std::vector<double>* n_ptr =
            p.band(k).use_cutoff().use_ctrl().get_behaviour().get_notch_list();
        ASSERT_NE(nullptr, n_ptr) << k;
        // The contents are compared, not the addresses. The size check after it rules out two
        // lists that match only because both are empty.
        EXPECT_EQ(p.band(k).use_cutoff().use_listener().get_notch_list(), *n_ptr);
        EXPECT_GT(n_ptr->size(), 100u);
    }
    // A default unit is not the note unit, so the change has to take the notches away again.
    p.pane().change_freq_unit(mppi::FreqUnit{});
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(nullptr, p.band(k).use_cutoff().use_ctrl().get_behaviour().get_notch_list()) << k;
    }
}

TEST(GuiPaneEffectBand, FatnessLabelStyle)
{
    EffectRig       p;
    // A free-standing text box is enough, as the setup method styles whatever box it is given.
    pengui::TextBox tb;
    p.band(0).setup_fatness_tb(tb);
    EXPECT_EQ(p._r.gui().get_font(1), tb.use_font());
    EXPECT_EQ(pengui::Coord2D(0, 0), tb.get_text_hot_point());
    EXPECT_FALSE(tb.is_editable());
    EXPECT_EQ(pengui::Coord2D(35, 11), tb.get_frame_size());
    EXPECT_EQ(pengui::TextFrame::Justification_CENTER, tb.get_justification());
    // The colour is packed as three bytes, 25, 22 and 16: 1638400 + 5632 + 16 = 1644048. The next
    // line spells out the same sum.
    EXPECT_EQ(1644048, tb.get_font_color());
    EXPECT_EQ(25 * 65536 + 22 * 256 + 16, tb.get_font_color());
    EXPECT_EQ("1234567", tb.get_text());
    EXPECT_EQ(pengui::Rect(0, 0, 35, 11), tb.get_box());
    // This is the place within the strip, without any shift. In a built pane the label ends up at
    // this point plus the shift of its band's strip.
    EXPECT_EQ(pengui::Coord2D(79, 77), tb.get_rel_coord());
}

}  // namespace
}  // namespace tvx::test
