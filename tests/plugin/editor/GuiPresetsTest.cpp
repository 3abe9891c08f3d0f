#include "editor/presetpanel/PresetPanelRig.h"

#include "editor/ZdmGuiLayout.h"

#include "pengui/win/CtrlGroupItem.h"

#include "basic/SerializableInterface.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvx::test
{
namespace
{

struct Place
{
    int x;
    int y;
};

// One octave: the white keys below, the black ones above.
constexpr Place PB_PLACES[12] = {{8, 79},  {16, 65}, {24, 79}, {32, 65}, {40, 79}, {56, 79},
                                 {64, 65}, {72, 79}, {80, 65}, {88, 79}, {96, 65}, {104, 79}};

TEST(GuiPresets, PlacesTheButtonsAsOneOctaveAndTheOtherControlsAroundThem)
{
    PresetPanelRig r;
    GuiPresets&    sec = r.sec();
    ASSERT_EQ(sec.get_nbr_buttons(), 13);
    pengui::CtrlGroupItem& cgi       = r._editor.gui().use_gui_layout().use_cgi(3);
    auto                   expect_at = [&](pengui::ControlInterface& c, int x, int y)
    {
        EXPECT_EQ(c.get_rel_coord(), pengui::Coord2D(x, y));
        EXPECT_EQ(c.get_group(), &cgi);
    };
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        expect_at(sec.use_button(i), PB_PLACES[i].x, PB_PLACES[i].y);
        EXPECT_TRUE(sec.use_button(i).is_enable());
    }
    expect_at(sec.use_button(12), 54, 52);
    EXPECT_FALSE(sec.use_button(12).is_enable());
    expect_at(sec.use_mem_ff(), 63, 37);
    expect_at(sec.use_name_tb(), 11, 20);
    expect_at(sec.use_sel_pb(), 10, 30);
    // Connected, never shown.
    EXPECT_EQ(sec.use_scope_ff().get_group(), nullptr);
    EXPECT_EQ(sec.use_time_knob().get_group(), nullptr);
    EXPECT_EQ(sec.use_time_tb().get_group(), nullptr);
}

TEST(GuiPresets, StylesTheNameBox)
{
    PresetPanelRig   r;
    pengui::TextBox& tb = r.sec().use_name_tb();
    EXPECT_EQ(tb.use_font(), r._editor.gui().get_font(1));
    EXPECT_EQ(tb.get_frame_size(), pengui::Coord2D(112, 10));
    EXPECT_EQ(tb.get_box(), pengui::Rect(0, 0, 112, 10));
    EXPECT_EQ(tb.get_text_hot_point(), pengui::Coord2D(0, 0));
    EXPECT_TRUE(tb.is_editable());
    EXPECT_EQ(tb.get_justification(), pengui::TextFrame::Justification_CENTER);
    EXPECT_EQ(tb.get_font_color(), 0x101808);
    EXPECT_EQ(tb.get_legend(), "Preset Name :");
}

TEST(GuiPresets, MemorySwitchEnablesTheAllButtonWhileAtStore)
{
    PresetPanelRig r;
    r.set_store(true);
    EXPECT_TRUE(r.sec().use_button(12).is_enable());
    r.set_store(false);
    EXPECT_FALSE(r.sec().use_button(12).is_enable());
}

TEST(GuiPresets, TheBrowserShowsLoadedNamesInThePanelsNameBox)
{
    PresetPanelRig    r;
    BrowserPresetMgr& browser =
        dynamic_cast<BrowserPresetMgr&>(*r._editor.data()._preset_mgr.use_browser_mgr());
    // The browser's load writes the name of the preset it loads into its name display.
    browser.use_load_listener().set_toolkit(browser.use_toolkit());
    browser.use_load_listener().do_load_preset(make_zdm_bank(12, 30), 2, false);
    EXPECT_EQ(r.sec().use_name_tb().get_text(), "Prog 32");
}

// A fresh instance plays the first program the adapter gave it: the name box shows that program's
// name as soon as the editor opens, and shows it again once the host restored a state holding
// it, whatever a program button showed meanwhile.
TEST(GuiPresets, NameBoxShowsTheRunningProgramAtOpenAndAfterARestore)
{
    PresetPanelRig r(EditorRig::Stage_BUILT, false);
    r.dsp().set_program_name("Velvet Pad");
    ASSERT_EQ(r._editor.open(), 0);
    pengui::TextBox& tb = r.sec().use_name_tb();
    EXPECT_EQ(tb.get_text(), "Velvet Pad");

    // The state a host saves with its song.
    basic::SerializableInterface* ser_ptr = r.dsp().get_serializer();
    ASSERT_NE(ser_ptr, nullptr);
    std::vector<unsigned char> image(size_t(ser_ptr->get_object_size()));
    ASSERT_EQ(ser_ptr->write_to_memory(image.data()), 0);

    r.press(2);
    r.tick();
    EXPECT_EQ(tb.get_text(), "Prog 3");

    ASSERT_EQ(ser_ptr->read_from_memory(image.data(), long(image.size())), 0);
    r._editor.run(1.0 / 30, 2);
    EXPECT_EQ(tb.get_text(), "Velvet Pad");
}

}  // namespace
}  // namespace tvx::test
