// The tempo panel on the real editor and DSP part: the spin shown or taken out after the host's
// "can_tempo", typed tempi at the user's priority, the printed tempo and the time-unit broadcast.
#include "EditorRig.h"

#include "editor/sections/GuiMalvarin.h"
#include "editor/sections/GuiTempo.h"

#include "mppi/core/iface/PropertyName.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/units/FreqUnit.h"
#include "mppi/units/TimeUnit.h"
#include "pengui/ctrl/button/FlipFlop.h"
#include "pengui/headless/HeadlessSurface.h"
#include "pengui/menu/TextBox.h"
#include "pengui/win/CtrlGroupItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace tvx::test::gui_tempo_test
{
namespace
{

GuiTempo& tempo(EditorRig& r) { return r.data()._tempo; }

pengui::CtrlGroupItem& tempo_group(EditorRig& r)
{
    return r.data()._layout.use_cgi(GuiTempo::CGI_TEMPO);
}

double bpm(EditorRig& r) { return r.dsp().get_param_ref(0).get_val_nat(); }

void type_into(pengui::TextBox& tb, const char* txt_0)
{
    tb.set_text(txt_0);
    tb.send_custom_event(pengui::TextBox::Event_VALIDATED, nullptr);
}

// Counts the invalidations it is asked for while shown.
class InvalSpy : public pengui::ControlInterface
{
public:
    int invalidate(pengui::Invalidate&) override
    {
        ++_nbr;
        return 0;
    }
    int _nbr = 0;
};

// An editor whose host answers "can_tempo" with val from the start.
struct TempoRig : EditorRig
{
    explicit TempoRig(double val) : EditorRig(Stage_LINKED)
    {
        host().set_property(mppi::prop::CAN_TEMPO, val);
        // As the adapter's idle timer passes the host's tempo on: the DSP part asks again.
        dsp().set_tempo(120.f);
        init();
        gui().set_default_state();
    }
};

struct HostRow
{
    double _can_tempo;
    bool   _spin_flag;
};

class GuiTempoHost : public ::testing::TestWithParam<HostRow>
{
};

TEST_P(GuiTempoHost, SpinAndBoxFollowTheHostFromTheBuild)
{
    TempoRig   r(GetParam()._can_tempo);
    GuiTempo&  t    = tempo(r);
    const bool spin = GetParam()._spin_flag;
    EXPECT_EQ(t.is_spin_shown(), spin);
    EXPECT_EQ(t.is_host_can_tempo(), !spin);
    EXPECT_EQ(t.use_spin().get_group(), spin ? &tempo_group(r) : nullptr);
    EXPECT_EQ(t.use_tb().is_editable(), spin);
    // Never shown, never disabled.
    EXPECT_TRUE(t.use_tb().is_enable());
    EXPECT_EQ(t.use_tb().get_group(), &tempo_group(r));
    if (spin)
    {
        EXPECT_EQ(t.use_spin().get_rel_coord(), pengui::Coord2D(403, 25));
        EXPECT_EQ(t.use_spin().get_coord(), pengui::Coord2D(403, 25));
    }
    ASSERT_EQ(r.open(), 0);
    EXPECT_EQ(t.is_spin_shown(), spin);
}

INSTANTIATE_TEST_SUITE_P(Values, GuiTempoHost,
                         ::testing::Values(HostRow{1.0, false}, HostRow{0.5, false},
                                           HostRow{0.0, true}, HostRow{-1.0, true},
                                           HostRow{std::numeric_limits<double>::quiet_NaN(),
                                                   true}));

TEST(GuiTempo, BoxStyleAndPlace)
{
    TempoRig         r(0);
    pengui::TextBox& tb = tempo(r).use_tb();
    EXPECT_EQ(tb.get_rel_coord(), pengui::Coord2D(322, 22));
    EXPECT_EQ(tb.get_frame_size(), pengui::Coord2D(50, 10));
    EXPECT_EQ(tb.get_box(), pengui::Rect(0, 0, 50, 10));
    EXPECT_EQ(tb.get_justification(), pengui::TextFrame::Justification_RIGHT);
    EXPECT_EQ(tb.get_font_color(), 1054728);
    EXPECT_EQ(tb.get_legend(), "Tempo :");
    EXPECT_EQ(tb.get_text(), "1234567");
    EXPECT_EQ(r.data()._mcl[0].use_control(), &tempo(r).use_spin());
    EXPECT_EQ(r.data()._mcl[0].use_listener(), &tempo(r).use_ctrl_listener());
    // The unit toggles stay out of the window.
    EXPECT_EQ(tempo(r).use_time_unit_ff().get_group(), nullptr);
    EXPECT_EQ(tempo(r).use_freq_unit_ff().get_group(), nullptr);
    // The first value change prints the tempo.
    ASSERT_EQ(r.open(), 0);
    EXPECT_EQ(tb.get_text(), "120.000");
}

TEST(GuiTempo, HostTakingAndGivingBackTheTempo)
{
    TempoRig  r(0);
    GuiTempo& t = tempo(r);
    ASSERT_EQ(r.open(), 0);
    const pengui::Coord2D origin = tempo_group(r).get_coord();

    r.host().set_property(mppi::prop::CAN_TEMPO, 1);
    r.gui().set_tempo(100);
    EXPECT_FALSE(t.is_spin_shown());
    EXPECT_EQ(t.use_spin().get_group(), nullptr);
    EXPECT_FALSE(t.use_tb().is_editable());
    EXPECT_FALSE(t.use_tb().is_enable());
    EXPECT_FALSE(t.use_spin().is_shown());

    r.host().set_property(mppi::prop::CAN_TEMPO, 0);
    EXPECT_EQ(r.gui().close(), 0);
    ASSERT_EQ(r.open(), 0);
    EXPECT_TRUE(t.is_spin_shown());
    EXPECT_EQ(t.use_spin().get_group(), &tempo_group(r));
    EXPECT_TRUE(t.use_tb().is_editable());
    EXPECT_TRUE(t.use_tb().is_enable());
    EXPECT_TRUE(t.use_spin().is_shown());
    EXPECT_EQ(t.use_spin().get_coord(), origin + pengui::Coord2D(403, 25));
}

// The host supplies the tempo. The adapter's idle pass hands a new tempo to the DSP part and tells
// the editor at once, but the audio thread takes it only at its next block: the box shows the
// tempo the DSP part then runs at, the host's first one and a change while the editor is open.
TEST(GuiTempo, BoxFollowsTheHostsTempoOnceTheAudioThreadTookIt)
{
    TempoRig r(1);
    ASSERT_EQ(r.open(), 0);
    EXPECT_EQ(tempo(r).use_tb().get_text(), "120.000");
    for (const float host_bpm : {100.f, 90.f})
    {
        SCOPED_TRACE(host_bpm);
        r.dsp().set_tempo(host_bpm);
        r.gui().set_tempo(host_bpm);
        r._rig.render(64);
        ASSERT_NEAR(bpm(r), host_bpm, 1e-3);
        r.run(1.0 / 30, 2);
        char want[16];
        std::snprintf(want, sizeof(want), "%.3f", double(host_bpm));
        EXPECT_EQ(tempo(r).use_tb().get_text(), want);
    }
}

// The window's pixels in box, once drawn.
std::vector<uint32_t> pixels(TempoRig& r, const pengui::Rect& box)
{
    r.pump();
    auto* surf_ptr = dynamic_cast<pengui::HeadlessSurface*>(r.window().use_surface());
    std::vector<uint32_t> px;
    if (surf_ptr == nullptr) { return px; }
    for (int y = box.y1; y < box.y2; ++y)
    {
        for (int x = box.x1; x < box.x2; ++x) { px.push_back(surf_ptr->get_rgb(x, y)); }
    }
    return px;
}

TEST(GuiTempo, SpinTakenOutByTheHostLeavesNoPixels)
{
    pengui::Rect          box;
    std::vector<uint32_t> shown, after;
    {
        TempoRig r(0);
        ASSERT_EQ(r.open(), 0);
        box   = tempo(r).use_spin().get_box() + tempo(r).use_spin().get_coord();
        shown = pixels(r, box);
        r.host().set_property(mppi::prop::CAN_TEMPO, 1);
        tempo(r).check_tempo_ctrl();
        after = pixels(r, box);
    }
    TempoRig never(1);  // the spin never shown
    ASSERT_EQ(never.open(), 0);
    const std::vector<uint32_t> bare = pixels(never, box);
    ASSERT_FALSE(bare.empty());
    ASSERT_NE(shown, bare);
    EXPECT_EQ(after, bare);
}

TEST(GuiTempo, SameAnswerChangesAndInvalidatesNothing)
{
    for (const double can_tempo : {0.0, 1.0})
    {
        SCOPED_TRACE(can_tempo);
        TempoRig r(can_tempo);
        InvalSpy spy;
        spy.set_box(pengui::Rect(0, 0, 5, 5));
        tempo_group(r).push_back(spy);
        ASSERT_EQ(r.open(), 0);
        const int  nbr_ctrls = tempo_group(r).get_nbr_controls();
        const bool editable  = tempo(r).use_tb().is_editable();
        spy._nbr             = 0;
        tempo(r).check_tempo_ctrl();
        tempo(r).check_tempo_ctrl();
        EXPECT_EQ(spy._nbr, 0);
        EXPECT_EQ(tempo_group(r).get_nbr_controls(), nbr_ctrls);
        EXPECT_EQ(tempo(r).use_tb().is_editable(), editable);
        // A changed answer invalidates the group.
        r.host().set_property(mppi::prop::CAN_TEMPO, 1 - can_tempo);
        tempo(r).check_tempo_ctrl();
        EXPECT_GT(spy._nbr, 0);
        tempo_group(r).erase(spy);
    }
}

struct TypedRow
{
    const char* _typed_0;
    double      _bpm;
    const char* _shown_0;
};

TEST(GuiTempo, TypedTempoAtTheUsersPriority)
{
    TempoRig r(0);
    ASSERT_EQ(r.open(), 0);
    const TypedRow row_arr[] = {
        {"90", 90, "90.000"},        {"300", 240, "240.000"}, {"fast", 240, "240.000"},
        {"59", 60, "60.000"},        {"nan", 60, "60.000"},   {"inf", 240, "240.000"},
        {"133.5", 133.5, "133.500"}, {"", 133.5, "133.500"},
    };
    for (const TypedRow& row : row_arr)
    {
        SCOPED_TRACE(row._typed_0);
        r.host()._pi_write_arr.clear();
        type_into(tempo(r).use_tb(), row._typed_0);
        EXPECT_NEAR(bpm(r), row._bpm, 1e-3);
        EXPECT_EQ(tempo(r).use_tb().get_text(), row._shown_0);
        ASSERT_FALSE(r.host()._pi_write_arr.empty());
        EXPECT_EQ(r.host()._pi_write_arr.back()._index, 0);
        EXPECT_EQ(r.host()._pi_write_arr.back()._priority, 200);
        EXPECT_NEAR(r.dsp().get_time_unit().get_tempo(), row._bpm, 1e-3);
    }
}

TEST(GuiTempo, TempoChangeReprintsTheMorphTime)
{
    TempoRig         r(0);
    pengui::TextBox& time_tb = r.data()._malvarin.use_time_tb();
    // In beats the morph time does not depend on the tempo; in milliseconds it does.
    mppi::TimeUnit ms(r.dsp().get_time_unit());
    ms.set_unit(mppi::TimeUnit::UnitType_MS);
    r.gui().change_time_unit(ms);
    const std::string at_120 = time_tb.get_text();
    time_tb.set_text("stale");
    type_into(tempo(r).use_tb(), "60");
    const std::string at_60 = time_tb.get_text();
    EXPECT_NE(at_60, "stale");
    EXPECT_NE(at_60, at_120);
    EXPECT_EQ(r.dsp().get_time_unit().get_unit(), mppi::TimeUnit::UnitType_MS);

    // From the host side too, as the adapter relays an automation once the user's write has
    // expired.
    r._clock.advance(60);
    time_tb.set_text("stale");
    const float norm = r.dsp().get_param_ref(0).normalize_val(120);
    r.dsp().get_param_ref(0).set_val(norm);
    r.gui().set_param(0, norm, 100);
    EXPECT_EQ(tempo(r).use_tb().get_text(), "120.000");
    EXPECT_EQ(time_tb.get_text(), at_120);
}

TEST(GuiTempo, UnitTogglesAsFramework)
{
    TempoRig          r(0);
    GuiTempo&         t    = tempo(r);
    pengui::FlipFlop& ff_t = t.use_time_unit_ff();
    pengui::FlipFlop& ff_f = t.use_freq_unit_ff();
    ff_t.set_listener(&t.use_time_unit_listener());
    ff_f.set_listener(&t.use_freq_unit_listener());

    ff_t.set_val_user(1.0, 200);
    EXPECT_EQ(r.dsp().get_time_unit().get_unit(), mppi::TimeUnit::UnitType_BEATS);
    ff_t.set_val_user(0.2, 200);
    EXPECT_EQ(r.dsp().get_time_unit().get_unit(), mppi::TimeUnit::UnitType_S);
    t.use_time_unit_listener().update_value();
    EXPECT_EQ(ff_t.get_val(), 0.0);
    r.dsp().get_time_unit().set_unit(mppi::TimeUnit::UnitType_MS);
    t.use_time_unit_listener().update_value();
    EXPECT_EQ(ff_t.get_val(), 1.0);

    ff_f.set_val_user(0.5, 200);
    EXPECT_EQ(r.dsp().get_freq_unit()->get_unit(), mppi::FreqUnit::Unit_NOTE);
    t.use_freq_unit_listener().update_value();
    EXPECT_EQ(ff_f.get_val(), 1.0);
    ff_f.set_val_user(0.4, 200);
    EXPECT_EQ(r.dsp().get_freq_unit()->get_unit(), mppi::FreqUnit::Unit_HZ);
}

}  // namespace
}  // namespace tvx::test::gui_tempo_test
