// The scope manager inside the editor: styling and placement, its timer on the manual clock,
// the display switch in the preferences and the probes on a real synthesis parameter.
#include "ScopeRig.h"

#include "editor/ZdmGuiLayout.h"
#include "mppi/mod/ModProbeInterface.h"
#include "pengui/ctrl/BoundingBoxNullChecker.h"
#include "support/AllocGuard.h"
#include "sys/RegistryKeyManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

namespace tvx::test
{
namespace
{

using S = GuiOscilloMgr;

// Widened from the float on purpose: 1.f / 30.f is slightly longer than the double 1.0 / 30.0, and
// start_drawing() is given the float. Stepping the clock by the double quotient would fall a
// little short of a timer period.
const double TICK = double(1.f / 30.f);

// One scope and the position, relative to its group, where the build must have put it.
struct PlaceCase
{
    S::ScopeIndex k;
    int           x;
    int           y;
};

TEST(GuiOscilloMgr, StylesAndPlacesTheThreeScopesOutOfTheWindow)
{
    ScopeRig               s;
    pengui::CtrlGroupItem& group = s._r.gui().use_gui_layout().use_cgi(S::SCOPE_GROUP);
    // The group has no father at this stage, which is why the invalidation sent further down comes
    // back with -1.
    EXPECT_EQ(group.get_father(), nullptr);
    for (const PlaceCase& c : {PlaceCase{S::Scope_PARAM, 16, 14}, PlaceCase{S::Scope_LFO, 15, 14},
                               PlaceCase{S::Scope_ADSR, 17, 15}})
    {
        S::Scope&           scope = s.scope(c.k);
        S::Scope::Renderer& rend  = scope.use_renderer();
        EXPECT_EQ(rend.get_amp(), 48.f) << c.k;
        EXPECT_EQ(rend.get_offset(), 1.f) << c.k;
        EXPECT_EQ(rend.get_brightness(), 15.f) << c.k;
        EXPECT_EQ(rend.get_scrolling_speed(), 30.f) << c.k;
        EXPECT_EQ(rend.get_thickness(), 1.5f) << c.k;
        EXPECT_EQ(rend.get_drawing_color(), (pengui::AlphaRGB{109, 255, 128, 255})) << c.k;
        EXPECT_TRUE(s.is_blank(c.k)) << c.k;  // cleared to the fill colour
        EXPECT_TRUE(scope.use_disp_tpl().is_prefilling()) << c.k;
        EXPECT_EQ(scope.use_disp_tpl().get_size(), pengui::Coord2D(118, 50)) << c.k;

        EXPECT_EQ(scope.get_box(), pengui::Rect(0, 0, 118, 50)) << c.k;
        EXPECT_EQ(scope.get_rel_coord(), pengui::Coord2D(c.x, c.y)) << c.k;
        EXPECT_TRUE(scope.has_screen_pic()) << c.k;
        EXPECT_FALSE(scope.has_graduation_pic()) << c.k;
        // The cast also gives a null pointer when no checker is set, so this line catches both a
        // missing checker and one of another type.
        EXPECT_NE(dynamic_cast<pengui::BoundingBoxNullChecker*>(scope.get_custom_checker()),
                  nullptr)
            << c.k;
        // The point (5, 5) lies well inside the 118 x 50 box, so the refusal comes from the
        // checker and not from the bounds.
        EXPECT_FALSE(scope.check_point(scope.get_coord() + pengui::Coord2D(5, 5))) << c.k;
        EXPECT_EQ(scope.get_group(), &group) << c.k;
        // Built, not shown: nothing reaches the window from there.
        EXPECT_FALSE(scope.is_shown()) << c.k;
        pengui::Invalidate inv(scope.get_box());
        EXPECT_EQ(group.send_message(inv), -1) << c.k;
    }
    EXPECT_EQ(s.mgr().get_shown_probe(S::Scope_PARAM), &s.mgr().use_idle_onepole_probe());
    EXPECT_EQ(s.mgr().get_shown_probe(S::Scope_LFO), &s.mgr().use_idle_bipole_probe());
    EXPECT_EQ(s.mgr().get_shown_probe(S::Scope_ADSR), &s.mgr().use_idle_bipole_probe());
    EXPECT_EQ(s.mgr().get_pref_path(), "Vantrel/Tessaron VX");

    // In the order LFO, ADSR, parameter: the first one leaves first.
    ASSERT_EQ(group.get_nbr_controls(), 3);
    for (S::ScopeIndex k : {S::Scope_LFO, S::Scope_ADSR, S::Scope_PARAM})
    {
        // Erasing index 0 moves the remaining controls down, so the passes take the controls out
        // in the order they were added. The scope that has just left is recognised by its null
        // group.
        group.erase(0);
        EXPECT_EQ(s.scope(k).get_group(), nullptr) << k;
    }
}

TEST(GuiOscilloMgr, IdleScopesDrawABottomLineAndTwoMiddleLines)
{
    ScopeRig s;
    ASSERT_EQ(s._r.open(), 0);
    s._r.run(TICK, 9);
    // The column the next tick draws.
    pengui::Coord2D ofs;
    s.scope(S::Scope_PARAM).use_display().get_drawing_offset(ofs);
    s._r.run(TICK, 1);
    // Gives the first and last visible rows of the column at ofs.x whose pixel differs from the
    // fill colour, or {-1, -1} when the column is blank. The offset was read before the last tick,
    // as drawing moves it on.
    auto lit_rows = [&](S::ScopeIndex k)
    {
        pengui::RenderingBufferInterface& back = s.scope(k).use_display().use_back_buffer();
        // Must stay equal to the OSCILLO_FILL_COLOR constants, in the same blue, green, red order
        // as in is_blank(). With another colour here all rows would count as lit and first would
        // be 0.
        const pengui::AlphaRGB            fill{18, 50, 18, 0};
        std::pair<int, int>               rows{-1, -1};
        for (int y = 0; y < 50; ++y)
        {
            // The back buffer starts 10 rows above the visible area, so visible row 0 is buffer
            // row 10. ScopeRig::is_blank() takes the same shift from the margin of the display.
            if (!(back.get_data_ptr()[(y + 10) * back.get_size().x + ofs.x] == fill))
            {
                if (rows.first < 0) { rows.first = y; }
                rows.second = y;
            }
        }
        return rows;
    };
    const auto param = lit_rows(S::Scope_PARAM);
    // Of the 50 rows, 47 to 49 are the bottom three. A blank column fails here too, since its
    // first row is -1.
    EXPECT_GE(param.first, 47);
    for (S::ScopeIndex k : {S::Scope_LFO, S::Scope_ADSR})
    {
        const auto r = lit_rows(k);
        // Half the height is row 25, and the trace may spread two rows to either side of it. The
        // lower bound also rejects the -1 of a blank column.
        EXPECT_GE(r.first, 23) << k;
        EXPECT_LE(r.second, 27) << k;
    }
    EXPECT_EQ(s._r.gui().close(), 0);
}

TEST(GuiOscilloMgr, OpenRunsOneTimerAtThirtyColumnsPerSecondCloseStopsAndBlanks)
{
    ScopeRig s;
    EXPECT_EQ(s.mgr().get_timer_id(), -1);
    // Counted before opening, so the test depends on how many timers the editor adds and not on
    // how many the window had.
    const int base = s._r.window().get_nbr_timer_records();
    // The second round shows that closing leaves nothing behind that would hinder another opening
    // or leave an extra timer.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_EQ(s._r.open(), 0);
        EXPECT_TRUE(s.mgr().is_drawing());
        EXPECT_FLOAT_EQ(s.mgr().get_drawing_period(), 1.f / 30.f);
        const int id = s.mgr().get_timer_id();
        EXPECT_GE(id, 0);
        // slow, fast, the master strip's clip LED, scopes
        EXPECT_EQ(s._r.window().get_nbr_timer_records(), base + 4);

        // A second start clears the first timer: still one of them.
        s.mgr().start_drawing(1.f / 30.f);
        EXPECT_NE(s.mgr().get_timer_id(), id);
        EXPECT_EQ(s._r.window().get_nbr_timer_records(), base + 4);

        const int col = s.scope(S::Scope_PARAM).use_disp_tpl().get_cur_col();
        s._r.run(TICK, 30);
        const int period = s.scope(S::Scope_PARAM).use_disp_tpl().get_period();
        // The column wraps at the period, so the plain difference can be negative. If the period
        // were 118, going from column 100 to 12 would give (12 - 100 + 118) % 118 = 30. At 30
        // columns per second, 30 ticks of 1/30 s move the trace by 30 columns, give or take one
        // for rounding.
        const int moved =
            (s.scope(S::Scope_PARAM).use_disp_tpl().get_cur_col() - col + period) % period;
        EXPECT_NEAR(moved, 30, 1);
        EXPECT_FALSE(s.is_blank(S::Scope_PARAM));

        EXPECT_EQ(s._r.gui().close(), 0);
        EXPECT_EQ(s.mgr().get_timer_id(), -1);
        EXPECT_FALSE(s.mgr().is_drawing());
        // Back to the count from before the opening: close() removed all four timers, not just the
        // one of the scopes.
        EXPECT_EQ(s._r.window().get_nbr_timer_records(), base);
        for (S::ScopeIndex k : {S::Scope_PARAM, S::Scope_LFO, S::Scope_ADSR})
        {
            EXPECT_TRUE(s.is_blank(k)) << k;
        }
        // Closed: nothing scrolls.
        const int still = s.scope(S::Scope_PARAM).use_disp_tpl().get_cur_col();
        s._r.run(TICK, 10);
        EXPECT_EQ(s.scope(S::Scope_PARAM).use_disp_tpl().get_cur_col(), still);
    }
    // Stopping with no timer only clears the flag.
    s.mgr().stop_drawing();
    EXPECT_EQ(s.mgr().get_timer_id(), -1);
}

// A period that is zero, negative, NaN or infinite gives no timer, but the call still counts as a
// request to draw. A valid period afterwards works again.
TEST(GuiOscilloMgr, RefusedTimerLeavesTheIdAtMinusOne)
{
    ScopeRig s;
    ASSERT_EQ(s._r.open(), 0);
    // Taken while the editor is open, so this count includes the running timer of the scopes.
    const int base = s._r.window().get_nbr_timer_records();
    for (float period : {0.f, -1.f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()})
    {
        s.mgr().start_drawing(period);
        EXPECT_EQ(s.mgr().get_timer_id(), -1) << period;
        EXPECT_TRUE(s.mgr().is_drawing()) << period;
        // start_drawing() drops the running timer before it asks for the new one, so the refusal
        // leaves one timer fewer. Later passes have none to drop and stay at base - 1.
        EXPECT_EQ(s._r.window().get_nbr_timer_records(), base - 1) << period;
    }
    s.mgr().start_drawing(1.f / 30.f);
    EXPECT_GE(s.mgr().get_timer_id(), 0);
    EXPECT_EQ(s._r.gui().close(), 0);
}

TEST(GuiOscilloMgr, TimerBeforeTheBuildIsRefused)
{
    ScopeRig      s(EditorRig::Stage_INIT);
    // A second manager beside the editor's own. It is declared after the rig, so it is destroyed
    // first, while the editor it was initialised with still exists.
    GuiOscilloMgr lone;
    lone.init(s._r.gui());
    lone.start_drawing(1.f / 30.f);  // the layout is not in the window yet
    EXPECT_EQ(lone.get_timer_id(), -1);
    // The flag records that drawing was asked for; whether a timer really runs is told by the id
    // alone.
    EXPECT_TRUE(lone.is_drawing());
}

TEST(GuiOscilloMgr, DestroyedWithARunningTimerClearsItFirst)
{
    ScopeRig s;
    ASSERT_EQ(s._r.open(), 0);
    const int base = s._r.window().get_nbr_timer_records();
    // Held by pointer so that it can be destroyed in the middle of the test, with the window still
    // open and the clock still usable.
    auto      lone = std::make_unique<GuiOscilloMgr>();
    lone->init(s._r.gui());
    lone->start_drawing(1.f / 30.f);
    EXPECT_GE(lone->get_timer_id(), 0);
    // One more than before: the editor's own manager keeps its timer, and the two do not replace
    // each other.
    EXPECT_EQ(s._r.window().get_nbr_timer_records(), base + 1);
    lone.reset();
    EXPECT_EQ(s._r.window().get_nbr_timer_records(), base);
    s._r.run(TICK, 5);  // no tick reaches the destroyed manager
    EXPECT_EQ(s._r.gui().close(), 0);
}

struct StoredCase
{
    const char* txt;  // nullptr: no key
    bool        on;
};

// The text counts as its leading integer, and zero switches the display off. " -0" gives 0, "0x1"
// stops at the x and gives 0 as well, while "  7 apples" gives 7 and stays on. Text without a
// number, a missing key and a number too large for an integer leave the display on.
TEST(GuiOscilloMgr, StoredSwitchDecidesWhetherOpenStartsTheTimer)
{
    for (const StoredCase& c :
         {StoredCase{"0", false}, StoredCase{"1", true}, StoredCase{nullptr, true},
          StoredCase{"abc", true}, StoredCase{"", true}, StoredCase{" -0", false},
          StoredCase{"  7 apples", true}, StoredCase{"0x1", false}, StoredCase{"-3", true},
          StoredCase{"99999999999999999999", true}})
    {
        // The rig stops before init() so that the key is already stored when the editor is
        // initialised and given its default state. The default stage would be too late for this.
        ScopeRig s(EditorRig::Stage_LINKED);
        if (c.txt != nullptr) { s.set_key(c.txt); }
        ASSERT_EQ(s._r.init(), 0);
        s._r.gui().set_default_state();
        // Serves as the message and as the expected result of get_key() at the end, which is why
        // the missing key uses the same "<missing>" text.
        const std::string label = (c.txt != nullptr) ? c.txt : "<missing>";
        EXPECT_EQ(s.mgr().is_display_enabled(), c.on) << label;
        ASSERT_EQ(s._r.open(), 0);
        EXPECT_EQ(s.mgr().get_timer_id() >= 0, c.on) << label;
        // True even with the display switched off: the open editor wants to draw, and the switch
        // merely withholds the timer.
        EXPECT_TRUE(s.mgr().is_drawing()) << label;
        EXPECT_EQ(s._r.gui().close(), 0);
        // Reading never writes.
        EXPECT_EQ(s.get_key(), label);
    }
}

TEST(GuiOscilloMgr, DamagedKeyFileKeepsTheDisplayOn)
{
    ScopeRig s(EditorRig::Stage_LINKED);
    // Stores "off" first, so the node exists and an intact file would switch the display off.
    // Finding it on later proves that the damaged content was not used.
    s.set_key("0");
    // The node file claims one key whose name is longer than the file.
    const std::string node = std::string(std::getenv("XDG_CONFIG_HOME")) + "/" + s.pref_path() +
                             "/" + sys::RegistryKeyManager::_registry_key_file_name_0;
    {
        // Truncation removes the valid content, and the enclosing block closes the stream so that
        // the bytes are written out before init() reads them.
        std::ofstream f(node, std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(f.good());
        const int32_t nbr = 1;
        // The length field promises 5000 characters of name, but 5 follow. The whole file is 4 + 4
        // + 5 = 13 bytes.
        const int32_t len = 5000;
        f.write(reinterpret_cast<const char*>(&nbr), sizeof(nbr));
        f.write(reinterpret_cast<const char*>(&len), sizeof(len));
        f.write("scope", 5);
    }
    ASSERT_EQ(s._r.init(), 0);
    s._r.gui().set_default_state();
    EXPECT_TRUE(s.mgr().is_display_enabled());
}

// The switch is saved at once, whether the editor is open or closed. It touches the timer just
// while the editor is open.
TEST(GuiOscilloMgr, SwitchStartsAndStopsWhileOpenAndIsSaved)
{
    ScopeRig s;
    s.mgr().enable_display(false);
    EXPECT_EQ(s.get_key(), "0");
    ASSERT_EQ(s._r.open(), 0);
    EXPECT_EQ(s.mgr().get_timer_id(), -1);
    s.mgr().enable_display(true);
    EXPECT_EQ(s.get_key(), "1");
    EXPECT_GE(s.mgr().get_timer_id(), 0);
    s.mgr().enable_display(false);
    EXPECT_EQ(s.mgr().get_timer_id(), -1);
    // Switching off removes the timer but keeps the flag, so the open state is remembered and
    // switching on again can start a timer. After close() the flag is false, and the same call
    // merely saves.
    EXPECT_TRUE(s.mgr().is_drawing());
    EXPECT_EQ(s._r.gui().close(), 0);
    // Closed: switching on saves the choice but starts nothing.
    s.mgr().enable_display(true);
    EXPECT_EQ(s.mgr().get_timer_id(), -1);
    EXPECT_EQ(s.get_key(), "1");
}

// Counts its ticks.
class CountingProbe : public mppi::ModProbeInterface
{
public:
    void tick(int, float, float) override { ++_nbr; }
    int  _nbr = 0;
};

// Marks the manager's three probes with values no parameter tick gives them here.
void mark_probes(GuiOscilloMgr& m)
{
    m.use_param_probe().tick(0, 0.123f, 1.f);  // last 0.877
    // A bipolar probe stores -0.5 x value x sign of the amount, so a full-scale 1 with a positive
    // amount ends at -0.5, the top of the trace.
    m.use_lfo_probe().tick(0, 1.f, 1.f);       // last -0.5
    m.use_adsr_probe().tick(0, 1.f, 1.f);
}
// True when all three marks are still there, that is, when no probe took another value since
// mark_probes(). False says no more than that at least one of them was ticked. The comparison is
// exact because both sides come from the same float arithmetic.
bool probes_marked(GuiOscilloMgr& m)
{
    return m.use_param_probe().get_last() == 1.f - 0.123f &&
           m.use_lfo_probe().get_last() == -0.5f && m.use_adsr_probe().get_last() == -0.5f;
}

TEST(GuiOscilloMgr, SelectedParameterFeedsTheScopesUnselectDetachesEveryProbe)
{
    ScopeRig          s;
    FullZdmParamBase& full = s.full();
    s._r.dsp().get_param_ref(ScopeRig::PARAM).set_val(0.75f);
    CountingProbe midi;
    // Attached directly to the parameter and not through the manager, to show that unselect()
    // takes this probe off as well.
    full.set_midi_probe(midi);

    s.mgr().select(&full);
    EXPECT_EQ(s.mgr().get_shown_probe(S::Scope_PARAM), &s.mgr().use_param_probe());
    EXPECT_EQ(s.mgr().get_shown_probe(S::Scope_LFO), &s.mgr().use_lfo_probe());
    EXPECT_EQ(s.mgr().get_shown_probe(S::Scope_ADSR), &s.mgr().use_adsr_probe());
    // Set after the selection, so a mark that has gone after rendering was overwritten by the
    // parameter.
    mark_probes(s.mgr());
    s.render(4);
    EXPECT_FALSE(s.mgr().use_param_probe().get_last() == 1.f - 0.123f);
    EXPECT_FLOAT_EQ(s.mgr().use_param_probe().get_last(), 1.f - full.get_mod_val_norm());
    EXPECT_NE(s.mgr().use_lfo_probe().get_last(), -0.5f);
    EXPECT_NE(s.mgr().use_adsr_probe().get_last(), -0.5f);

    // The parameter scope draws the value: 0.75 lies a quarter down the trace.
    ASSERT_EQ(s._r.open(), 0);
    // Renders before each tick so that each draw finds new samples in the probes.
    for (int i = 0; i < 5; ++i)
    {
        s.render(2);
        s._r.run(TICK, 1);
    }
    float upper = -1;
    float lower = -1;
    s.mgr().use_param_probe().get_min_max(upper, lower);  // reset by the last draw
    EXPECT_FLOAT_EQ(upper, 1.f - full.get_mod_val_norm());
    // The value does not move, so the highest and lowest points of the trace coincide.
    EXPECT_FLOAT_EQ(lower, upper);
    EXPECT_FALSE(s.is_blank(S::Scope_PARAM));

    const int nbr_midi = midi._nbr;
    EXPECT_GT(nbr_midi, 0);
    s.mgr().unselect(&full);
    EXPECT_EQ(s.mgr().get_shown_probe(S::Scope_PARAM), &s.mgr().use_idle_onepole_probe());
    EXPECT_EQ(s.mgr().get_shown_probe(S::Scope_LFO), &s.mgr().use_idle_bipole_probe());
    EXPECT_EQ(s.mgr().get_shown_probe(S::Scope_ADSR), &s.mgr().use_idle_bipole_probe());
    mark_probes(s.mgr());
    // A new value makes a probe that is still attached visible: it would replace the mark of 0.877
    // with about 0.75.
    s._r.dsp().get_param_ref(ScopeRig::PARAM).set_val(0.25f);
    s.render(4);
    EXPECT_TRUE(probes_marked(s.mgr()));
    EXPECT_EQ(midi._nbr, nbr_midi);
    EXPECT_EQ(s._r.gui().close(), 0);
}

TEST(GuiOscilloMgr, NullSelectionOnlySwitchesTheScopes)
{
    ScopeRig          s;
    FullZdmParamBase& full = s.full();
    // Without a parameter the scopes still change over to the live probes, but there is nothing to
    // attach these to.
    s.mgr().select(nullptr);
    EXPECT_EQ(s.mgr().get_shown_probe(S::Scope_PARAM), &s.mgr().use_param_probe());
    EXPECT_EQ(s.mgr().get_shown_probe(S::Scope_LFO), &s.mgr().use_lfo_probe());
    mark_probes(s.mgr());
    s.render(2);
    EXPECT_TRUE(probes_marked(s.mgr()));  // nothing attached

    s.mgr().select(&full);
    // With no parameter given there is nothing to detach from, so the scopes go idle while the
    // probes stay attached to the earlier selection.
    s.mgr().unselect(nullptr);
    EXPECT_EQ(s.mgr().get_shown_probe(S::Scope_PARAM), &s.mgr().use_idle_onepole_probe());
    EXPECT_EQ(s.mgr().get_shown_probe(S::Scope_ADSR), &s.mgr().use_idle_bipole_probe());
    // The parameter still feeds the probes.
    mark_probes(s.mgr());
    s.render(2);
    EXPECT_FALSE(probes_marked(s.mgr()));
    // Naming the parameter takes the probes off it before the rig is destroyed.
    s.mgr().unselect(&full);
}

// The probe splits the signed amount: the magnitude goes to get_amount() and the sign turns the
// trace over. With a raw value of 0.6 and an amount of -0.5, the amount reads 0.5 and the last
// point is -0.5 x 0.6 x -1 = 0.3.
TEST(GuiOscilloMgr, LfoAmountSetsTheSizeAndDirectionOfTheTrace)
{
    ScopeRig          s;
    FullZdmParamBase& full = s.full();
    s.mgr().select(&full);
    mppi::NormalizedParamInterface& amount = s._r.dsp().get_param_ref(ScopeRig::PARAM + 2);
    amount.set_val(1.f);
    s.render(4);
    const float amt = full.use_lfo().get_amount();
    // A zero amount would have no direction, and the sign taken below would mean nothing.
    EXPECT_NE(amt, 0.f);
    EXPECT_FLOAT_EQ(s.mgr().use_lfo_probe().get_amount(), std::fabs(amt));
    const float raw = full.use_lfo().get_raw_val();
    EXPECT_FLOAT_EQ(s.mgr().use_lfo_probe().get_last(), -0.5f * raw * (amt > 0 ? 1.f : -1.f));
    s.mgr().unselect(&full);
}

TEST(GuiOscilloMgr, ProbeTicksAllocateNothing)
{
    ScopeRig       s;
    GuiOscilloMgr& m = s.mgr();
    // Created after the rig, so that the allocations made while building the editor are not
    // counted.
    AllocGuard     guard;
    for (int i = 0; i < 100; ++i)
    {
        m.use_param_probe().tick(64, float(i) / 100.f, 1.f);
        // Runs from -1 to 0.98 with a negative amount, so both halves of the wave and the inverted
        // direction are covered.
        m.use_lfo_probe().tick(64, float(i) / 50.f - 1.f, -0.5f);
    }
    EXPECT_EQ(guard.get_count(), 0u);
}

}  // namespace
}  // namespace tvx::test
