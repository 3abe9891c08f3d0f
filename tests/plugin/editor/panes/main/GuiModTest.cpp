// The modulation part: how the LFO and ADSR panels style the text boxes and knobs the editor's
// per-parameter set-up gives them.
#include "editor/EditorRig.h"

#include "editor/ZdmGuiCtrlSetup.h"
#include "editor/panes/main/GuiMod.h"

#include "pengui/ctrl/pot/Knob.h"
#include "pengui/ctrl/button/Switch.h"
#include "pengui/menu/TextBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvx::test
{
namespace
{

using Just  = pengui::TextFrame::Justification;
using Lines = std::vector<std::string>;

// Pairs one text box operation with everything the box must show after it: x and y are the
// relative position, w and h the frame size. The operation takes the whole GuiMod, so LFO and ADSR
// rows fit in one array and one loop.
struct TbRow
{
    const char*                                    name_0;
    std::function<void(GuiMod&, pengui::TextBox&)> op;
    int                                            x;
    int                                            y;
    int                                            w;
    int                                            h;
    Just                                           just;
    const char*                                    legend_0;
    bool                                           editable_flag;
};

// Legends are compared as exact strings, and the two panels differ in the space before the colon.
// The ADSR name box ends where its value box starts (17 + 48 = 65), while the LFO name box spans
// 16 to 53 and its value box starts at 38.
const TbRow tb_row_arr[] = {
    {"lfo_name", [](GuiMod& m, pengui::TextBox& t) { m.use_gui_lfo().setup_name_tb(t); }, 16, 53,
     37, 12, Just::Justification_LEFT, "LFO param name :", false},
    {"lfo_val", [](GuiMod& m, pengui::TextBox& t) { m.use_gui_lfo().setup_val_tb(t); }, 38, 53, 65,
     12, Just::Justification_RIGHT, "LFO param val :", true},
    {"lfo_unit", [](GuiMod& m, pengui::TextBox& t) { m.use_gui_lfo().setup_unit_tb(t); }, 107, 53,
     27, 12, Just::Justification_RIGHT, "LFO param unit :", false},
    {"adsr_name", [](GuiMod& m, pengui::TextBox& t) { m.use_gui_adsr().setup_adsr_name_tb(t); }, 17,
     53, 48, 12, Just::Justification_LEFT, "ADSR parameter name:", false},
    {"adsr_val", [](GuiMod& m, pengui::TextBox& t) { m.use_gui_adsr().setup_adsr_val_tb(t); }, 65,
     53, 39, 12, Just::Justification_RIGHT, "ADSR parameter value:", true},
    {"adsr_unit", [](GuiMod& m, pengui::TextBox& t) { m.use_gui_adsr().setup_adsr_unit_tb(t); },
     108, 53, 26, 12, Just::Justification_RIGHT, "ADSR parameter unit:", false},
};

// Holds only a position, because the knob's style is checked against a recorded reference instead
// of listed values.
struct KnobRow
{
    const char*                                 name_0;
    std::function<void(GuiMod&, pengui::Knob&)> op;
    int                                         x;
    int                                         y;
};

// The LFO's type control is absent here: its operation takes a Switch, not a Knob, so it has a
// test of its own.
const KnobRow knob_row_arr[] = {
    {"lfo_per", [](GuiMod& m, pengui::Knob& k) { m.use_gui_lfo().setup_per_ctrl(k); }, 27, 77},
    {"lfo_sh", [](GuiMod& m, pengui::Knob& k) { m.use_gui_lfo().setup_sh_ctrl(k); }, 75, 77},
    {"lfo_smooth", [](GuiMod& m, pengui::Knob& k) { m.use_gui_lfo().setup_smooth_ctrl(k); }, 99,
     77},
    {"lfo_resync", [](GuiMod& m, pengui::Knob& k) { m.use_gui_lfo().setup_resync_ctrl(k); }, 51,
     77},
    {"lfo_amp", [](GuiMod& m, pengui::Knob& k) { m.use_gui_lfo().setup_amp_ctrl(k); }, 14, 103},
    {"adsr_amt", [](GuiMod& m, pengui::Knob& k) { m.use_gui_adsr().setup_adsr_amt_ctrl(k); }, 17,
     103},
    {"adsr_atk", [](GuiMod& m, pengui::Knob& k) { m.use_gui_adsr().setup_adsr_atk_ctrl(k); }, 30,
     77},
    {"adsr_dcy", [](GuiMod& m, pengui::Knob& k) { m.use_gui_adsr().setup_adsr_dcy_ctrl(k); }, 53,
     77},
    {"adsr_sus_time",
     [](GuiMod& m, pengui::Knob& k) { m.use_gui_adsr().setup_adsr_sus_time_ctrl(k); }, 99, 77},
    {"adsr_sus_lvl",
     [](GuiMod& m, pengui::Knob& k) { m.use_gui_adsr().setup_adsr_sus_lvl_ctrl(k); }, 76, 77},
    {"adsr_rls", [](GuiMod& m, pengui::Knob& k) { m.use_gui_adsr().setup_adsr_rls_ctrl(k); }, 122,
     77},
    {"adsr_velo", [](GuiMod& m, pengui::Knob& k) { m.use_gui_adsr().setup_adsr_velo_ctrl(k); }, 89,
     103},
};

// A built editor (fonts and control styles loaded) and a modulation part given to it, as an
// edition with editing panes would; the control styling's setter calls are recorded.
struct GuiModTest : ::testing::Test
{
    // Declared before mod, which receives this editor in init(), so that mod is destroyed while
    // the editor still exists.
    EditorRig r;
    GuiMod    mod;
    Lines     trace;

    GuiModTest()
    {
        // ASSERT macros return from the function and can't be used in a constructor, so a failed
        // init is recorded and the set-up goes on.
        EXPECT_EQ(mod.init(r.gui()), 0);
        // Installed once the editor is built, so the styling done while building it never enters
        // the trace.
        r.gui().use_ctrl_setup().set_trace([this](const std::string& s) { trace.push_back(s); });
    }

    // Swapping leaves the member empty, so each call returns only what was recorded since the
    // previous one. The knob loop depends on this to compare one row at a time.
    Lines take_trace()
    {
        Lines t;
        t.swap(trace);
        return t;
    }
};

TEST_F(GuiModTest, EveryTextBoxOperationAppliesItsRow)
{
    const pengui::FontInterface* font_ptr = r.gui().get_font(1);
    // A null font here would let the font comparison in the loop accept a box that has no font.
    ASSERT_NE(font_ptr, nullptr);
    for (const TbRow& row : tb_row_arr)
    {
        SCOPED_TRACE(row.name_0);
        pengui::TextBox tb;
        // Starts from a non-zero hot point, so the (0, 0) expected below must have been written by
        // the operation.
        tb.set_text_hot_point(pengui::Coord2D(5, 5));
        row.op(mod, tb);
        EXPECT_EQ(tb.get_rel_coord(), pengui::Coord2D(row.x, row.y));
        EXPECT_EQ(tb.get_frame_size(), pengui::Coord2D(row.w, row.h));
        // The box starts at (0, 0) whatever the position: lfo_val sits at (38, 53), yet its box is
        // (0, 0, 65, 12).
        EXPECT_EQ(tb.get_box(), pengui::Rect(0, 0, row.w, row.h));
        EXPECT_EQ(tb.get_justification(), row.just);
        EXPECT_EQ(tb.get_legend(), row.legend_0);
        EXPECT_EQ(tb.is_editable(), row.editable_flag);
        EXPECT_EQ(tb.use_font(), font_ptr);
        EXPECT_EQ(tb.get_font_color(), 16768056);
        EXPECT_EQ(tb.get_text_hot_point(), pengui::Coord2D(0, 0));
        EXPECT_EQ(tb.get_text(), "1234567");
    }
    // Nothing empties the trace inside the loop, so one check at the end covers all the rows.
    EXPECT_TRUE(trace.empty());  // text boxes take no control style
}

// Compare with the table: lfo_name ends up not editable although the LFO's common set-up turns
// editing on, and adsr_val ends up editable although the ADSR's leaves it off. An operation that
// builds on setup_tb must therefore set the flag itself in those cases.
TEST_F(GuiModTest, CommonSetUpMakesOnlyTheLfoBoxEditable)
{
    pengui::TextBox lfo_tb;
    pengui::TextBox adsr_tb;
    mod.use_gui_lfo().setup_tb(lfo_tb);
    mod.use_gui_adsr().setup_tb(adsr_tb);
    EXPECT_TRUE(lfo_tb.is_editable());
    EXPECT_FALSE(adsr_tb.is_editable());
    for (const pengui::TextBox* tb : {&lfo_tb, &adsr_tb})
    {
        EXPECT_EQ(tb->get_text(), "1234567");
        EXPECT_EQ(tb->use_font(), r.gui().get_font(1));
    }
}

TEST_F(GuiModTest, EveryKnobTakesTheKn49StyleThenItsPosition)
{
    pengui::Knob reference;
    // Records the style on a knob of its own, so the test needs no copy of the style's values and
    // stays valid when they change.
    r.gui().use_ctrl_setup().setup_kn_49(reference);
    const Lines kn_49 = take_trace();
    // With an empty reference the comparisons below would pass even if nothing were being
    // recorded.
    ASSERT_FALSE(kn_49.empty());
    for (const KnobRow& row : knob_row_arr)
    {
        SCOPED_TRACE(row.name_0);
        pengui::Knob knob;
        row.op(mod, knob);
        // Full equality also rules out extra styling calls: an operation may add nothing to the
        // recorded style, and its position is checked apart.
        EXPECT_EQ(take_trace(), kn_49);
        EXPECT_EQ(knob.get_rel_coord(), pengui::Coord2D(row.x, row.y));
    }
}

TEST_F(GuiModTest, ShapeSwitchTakesTheSw42StyleThenItsPosition)
{
    pengui::Switch reference;
    r.gui().use_ctrl_setup().setup_sw_42(reference);
    // Taking the trace here also empties it, so the next take holds only what setup_type_ctrl
    // recorded.
    const Lines sw_42 = take_trace();
    ASSERT_FALSE(sw_42.empty());
    pengui::Switch sw;
    mod.use_gui_lfo().setup_type_ctrl(sw);
    EXPECT_EQ(take_trace(), sw_42);
    EXPECT_EQ(sw.get_rel_coord(), pengui::Coord2D(110, 70));
}

TEST(GuiMod, WithoutInitItHoldsNoEditorAndItsOperationsThrow)
{
    auto mod_uptr = std::make_unique<GuiMod>();
    EXPECT_EQ(mod_uptr->use_gui_lfo().use_gui(), nullptr);
    EXPECT_EQ(mod_uptr->use_gui_adsr().use_gui(), nullptr);
    // build() reports success and restore() may be called even though neither panel has an editor;
    // only the styling operations need one.
    EXPECT_EQ(mod_uptr->build(), 0);
    mod_uptr->restore();
    pengui::TextBox tb;
    pengui::Knob    knob;
    pengui::Switch  sw;
    EXPECT_THROW(mod_uptr->use_gui_lfo().setup_name_tb(tb), std::runtime_error);
    EXPECT_THROW(mod_uptr->use_gui_adsr().setup_adsr_atk_ctrl(knob), std::runtime_error);
    EXPECT_THROW(mod_uptr->use_gui_lfo().setup_type_ctrl(sw), std::runtime_error);
    // The exception must come before the first change to the box, otherwise the placeholder text
    // would already be there.
    EXPECT_EQ(tb.get_text(), "");  // nothing half styled
    // Destroys the part explicitly, so its destructor is also run without an editor.
    mod_uptr.reset();
}

TEST(GuiMod, InitGivesBothPanelsTheEditor)
{
    EditorRig r{EditorRig::Stage_LINKED};
    GuiMod    mod;
    EXPECT_EQ(mod.init(r.gui()), 0);
    // Compares addresses: each panel must refer to this very editor.
    EXPECT_EQ(mod.use_gui_lfo().use_gui(), &r.gui());
    EXPECT_EQ(mod.use_gui_adsr().use_gui(), &r.gui());
    const GuiMod& cmod = mod;
    // The const and non-const accessors must give the same panel object.
    EXPECT_EQ(&cmod.use_gui_lfo(), &mod.use_gui_lfo());
    EXPECT_EQ(&cmod.use_gui_adsr(), &mod.use_gui_adsr());
}

// The editor of this edition builds, opens and closes without ever giving its modulation part
// an editor.
TEST(GuiMod, TheEditorsOwnPartStaysUninitialised)
{
    EditorRig r;
    ASSERT_EQ(r.open(), 0);
    r.run(0.1, 3);
    // The links are read after closing, so the checks cover building, opening, running and closing
    // together.
    EXPECT_EQ(r.gui().close(), 0);
    EXPECT_EQ(r.data()._mod.use_gui_lfo().use_gui(), nullptr);
    EXPECT_EQ(r.data()._mod.use_gui_adsr().use_gui(), nullptr);
}

}  // namespace
}  // namespace tvx::test
