// The browser pane: its controls' places and looks, the order in which they enter the pane's
// control group, the expert-level Load button, the status lights and the display form of sample
// paths.
#include "editor/browser/GuiPaneBrowser.h"
#include "editor/EditorRig.h"
#include "editor/browser/BrowserPresetMgr.h"
#include "presets/samples/ZDMalvarinBkg.h"

#include "pengui/win/CtrlGroupItem.h"
#include "support/MsgBoxPictures.h"
#include "sys/FileOp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvx::test
{
namespace
{

using C = pengui::Coord2D;

struct PaneBrowserRig
{
    EditorRig       r;
    GuiPaneBrowser& pane = r.data()._effect.use_pane().use_pane_browser();

    int index_of(const pengui::ControlInterface& ctrl)
    {
        pengui::CtrlGroupItem& group = pane.use_group();
        for (int i = 0; i < group.get_nbr_controls(); ++i)
        {
            if (group.use_control(i) == &ctrl) { return i; }
        }
        return -1;
    }
    std::vector<float> alphas(int osc)
    {
        std::vector<float> res;
        for (int k = 0; k < 4; ++k)
        {
            res.push_back(pane.use_sample_ctrl(osc)._light.get_alpha(k));
        }
        return res;
    }
};

TEST(GuiPaneBrowser, IsPaneZeroAndFillsTheBrowserItem)
{
    PaneBrowserRig p;
    EXPECT_EQ(&p.pane.use_group(), &p.r.data()._effect.use_pane().use_pane_layout().use_cgi(
                                       GuiPaneLayout::CgiType_BROWSER));
    EXPECT_EQ(p.pane.use_browser_mgr(),
              dynamic_cast<BrowserPresetMgr*>(p.r.data()._preset_mgr.use_browser_mgr()));
    EXPECT_EQ(p.pane.use_sample_ctrl(0)._listener.get_osc(), 0);
    EXPECT_EQ(p.pane.use_sample_ctrl(1)._listener.get_osc(), 1);
    EXPECT_EQ(p.pane.use_sample_ctrl(1)._listener.get_event_id(), 0);
    EXPECT_EQ(&p.pane.use_sample_ctrl(1)._listener.use_ci(), &p.pane.use_sample_ctrl(1)._light);
}

TEST(GuiPaneBrowser, ControlsSitAtTheirPlaces)
{
    PaneBrowserRig                                             p;
    GuiPaneBrowser&                                            b         = p.pane;
    const std::vector<std::pair<pengui::ControlInterface*, C>> place_arr = {
        {&b.use_load_pb(), C(319, 9999)},
        {&b.use_save_pb(), C(319, 27)},
        {&b.use_save_as_pb(), C(319, 67)},
        {&b.use_autoscan_pb(), C(319, 121)},
        {&b.use_refresh_pb(), C(260, 17)},
        {&b.use_synth_ff(), C(342, 55)},
        {&b.use_sample_ff(), C(342, 72)},
        {&b.use_filter_ff(), C(342, 89)},
        {&b.use_midi_ff(), C(342, 106)},
        {&b.use_root_tb(), C(19, 12)},
        {&b.use_name_tb(), C(340, 109)},
        {&b.use_author_tb(), C(340, 133)},
        {&b.use_sample_ctrl(0)._light, C(403, 18)},
        {&b.use_sample_ctrl(1)._light, C(432, 18)},
    };
    for (const auto& [ctrl_ptr, pos] : place_arr) { EXPECT_EQ(ctrl_ptr->get_rel_coord(), pos); }
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(b.use_notes().use_line(i).get_rel_coord(), C(340, 159 + 10 * i)) << i;
        EXPECT_EQ(b.use_notes().use_line(i).get_frame_size(), C(120, 10));
    }
    for (pengui::TextBox* tb_ptr : {&b.use_root_tb(), &b.use_name_tb(), &b.use_author_tb()})
    {
        EXPECT_EQ(tb_ptr->get_legend(), "a browser pane tb :");
        EXPECT_FALSE(tb_ptr->is_editable());
        EXPECT_EQ(tb_ptr->get_font_color(), 0x101808);
        EXPECT_EQ(tb_ptr->use_font(), p.r.gui().get_font(1));
    }
    EXPECT_EQ(b.use_root_tb().get_box(), pengui::Rect(0, 0, 244, 10));
    EXPECT_EQ(b.use_author_tb().get_frame_size(), C(120, 10));
}

TEST(GuiPaneBrowser, TreeAndScrollBarSpanTheBrowseArea)
{
    PaneBrowserRig     p;
    pengui::TreeView&  tree = p.pane.use_tree();
    pengui::ScrollBar& sb   = tree.use_scrollbar();
    EXPECT_EQ(tree.use_line_area().get_rel_coord(), C(23, 31));
    EXPECT_EQ(tree.use_line_area().use_size(), C(279, 205));
    // (280, -5) from the tree: the bar covers the browse area's full height.
    EXPECT_EQ(sb.get_rel_coord(), C(303, 26));
    EXPECT_EQ(sb.get_box(), pengui::Rect(0, 0, 16, 210));
    EXPECT_EQ(sb.get_pix_len(), 192);
    EXPECT_EQ(tree.get_group(), &p.pane.use_group());
    // The arrows of the table, on copies with their own hot points.
    const ZDMalvarinGui& gui = p.r.gui();
    EXPECT_EQ(sb.get_arrow_dec_pic_down().get_hot(), C(-2, 0));
    EXPECT_EQ(sb.get_arrow_dec_pic_up().get_hot(), C(-2, -1));
    EXPECT_EQ(sb.get_arrow_inc_pic_down().get_hot(), C(-2, -200));
    EXPECT_EQ(sb.get_arrow_inc_pic_up().get_hot(), C(-2, -201));
    EXPECT_EQ(sb.get_arrow_inc_pic_down().get_data(), gui.get_pic("sb_01_dwn_0").get_data());
    EXPECT_EQ(sb.get_arrow_inc_pic_up().get_data(), gui.get_pic("sb_01_dwn_1").get_data());
    EXPECT_EQ(sb.get_arrow_dec_pic_down().get_data(), gui.get_pic("sb_01_up_0").get_data());
    EXPECT_EQ(sb.get_slider_pic().get_data(), gui.get_pic("sb_01_hnd_0").get_data());
    // The table's own pictures keep theirs.
    EXPECT_EQ(gui.get_pic("sb_01_dwn_0").get_hot(), C(-2, -381));
    EXPECT_EQ(gui.get_pic("sb_01_dwn_1").get_hot(), C(-2, -382));
}

TEST(GuiPaneBrowser, GroupOrderOfTheBuildAndLoadButtonOnlyWhenExpert)
{
    PaneBrowserRig                         p;
    GuiPaneBrowser&                        b     = p.pane;
    std::vector<pengui::ControlInterface*> order = {&b.use_tree().use_line_area(),
                                                    &b.use_tree().use_scrollbar(),
                                                    &b.use_autoscan_pb(),
                                                    &b.use_refresh_pb(),
                                                    &b.use_root_tb(),
                                                    &b.use_save_as_pb(),
                                                    &b.use_author_tb()};
    for (int i = 0; i < 8; ++i) { order.push_back(&b.use_notes().use_line(i)); }
    for (pengui::ControlInterface* c : std::vector<pengui::ControlInterface*>{
             &b.use_synth_ff(), &b.use_sample_ff(), &b.use_midi_ff(), &b.use_filter_ff(),
             &b.use_save_pb(), &b.use_sample_ctrl(0)._light, &b.use_sample_ctrl(1)._light})
    {
        order.push_back(c);
    }
    const int first = p.index_of(*order[0]);
    ASSERT_GE(first, 0);
    for (size_t i = 0; i < order.size(); ++i)
    {
        EXPECT_EQ(p.index_of(*order[i]), first + int(i)) << i;
    }
    EXPECT_EQ(p.pane.use_group().get_nbr_controls(), first + int(order.size()));
    EXPECT_FALSE(b.is_ui_level_expert());
    EXPECT_EQ(p.index_of(b.use_load_pb()), -1);
    EXPECT_EQ(b.use_name_tb().get_group(), nullptr);

    // Each open switches to the expert level: the Load button goes to the end, once.
    ASSERT_EQ(p.r.open(), 0);
    EXPECT_TRUE(b.is_ui_level_expert());
    EXPECT_EQ(p.index_of(b.use_load_pb()), first + int(order.size()));
    EXPECT_EQ(p.r.gui().close(), 0);
    ASSERT_EQ(p.r.open(), 0);
    EXPECT_EQ(p.pane.use_group().get_nbr_controls(), first + int(order.size()) + 1);
    // Below the 242-pixel pane: never drawn; the name box is never shown at all.
    EXPECT_GE(b.use_load_pb().get_rel_coord().y, 242);
    EXPECT_EQ(b.use_name_tb().get_group(), nullptr);
    EXPECT_TRUE(b.use_browser_mgr()->use_tree_listener().is_ui_level_expert());

    b.set_ui_level_expert(false);
    EXPECT_EQ(p.index_of(b.use_load_pb()), -1);
    EXPECT_FALSE(b.use_browser_mgr()->use_tree_listener().is_ui_level_expert());
}

struct StatusCase
{
    const char*        label;
    int                status;
    std::vector<float> alphas;
};

class GuiPaneBrowserStatus : public ::testing::TestWithParam<StatusCase>
{
};

TEST_P(GuiPaneBrowserStatus, OnlyTheLayerOfTheStatusIsOpaque)
{
    PaneBrowserRig p;
    EXPECT_EQ(p.alphas(1), (std::vector<float>{0, 0, 0, 0}));  // transparent until a refresh
    p.pane.set_osc_status(SplStatus_AVAILABLE, 1);
    p.pane.set_osc_status(SplStatus(GetParam().status), 1);
    EXPECT_EQ(p.alphas(1), GetParam().alphas);
    EXPECT_EQ(p.alphas(0), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(p.pane.use_sample_ctrl(1)._light.get_nbr_pic(), 4);
}

INSTANTIATE_TEST_SUITE_P(Editor, GuiPaneBrowserStatus,
                         ::testing::Values(StatusCase{"Missing", 0, {1, 0, 0, 0}},
                                           StatusCase{"Loading", 1, {0, 1, 0, 0}},
                                           StatusCase{"Available", 2, {0, 0, 1, 0}},
                                           StatusCase{"Failed", 3, {0, 0, 0, 1}},
                                           StatusCase{"Invalid", -1, {0, 0, 0, 0}},
                                           StatusCase{"OutOfRange", 4, {0, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.label); });

struct TweakCase
{
    const char* label;
    const char* dir_arr[3];  // lookup folders 0 to 2, system form
    const char* path;
    const char* display;
};

class GuiPaneBrowserTweak : public ::testing::TestWithParam<TweakCase>
{
};

TEST_P(GuiPaneBrowserTweak, KnownFolderBecomesItsTag)
{
    PaneBrowserRig      p;
    SplGuiBkgInterface& bkg = p.r._rig._bkg;
    for (int i = 0; i < 3; ++i)
    {
        bkg.set_preset_path(i, sys::FileOp::conv_path_sys_to_port(GetParam().dir_arr[i]).c_str());
    }
    std::string path = GetParam().path;
    p.pane.tweak_spl_path_for_display(path);
    EXPECT_EQ(path, GetParam().display);
}

INSTANTIATE_TEST_SUITE_P(Editor, GuiPaneBrowserTweak,
                         ::testing::Values(TweakCase{"User",
                                                     {"/Banks", "/Lib/samples", "/Samples/Drums"},
                                                     "/Samples/Drums/kick.wav",
                                                     "[USER_DEF]/kick.wav"},
                                           TweakCase{"Factory",
                                                     {"/Banks", "/Lib/samples", "/Samples/Drums"},
                                                     "/Lib/samples/kick.wav",
                                                     "kick.wav"},
                                           TweakCase{"PresetIgnoringCase",
                                                     {"/Banks/My", "/Lib/samples", "/Samples"},
                                                     "/banks/MY/kick.wav",
                                                     "[PRESET]/kick.wav"},
                                           TweakCase{
                                               "TrailingDelimiter",
                                               {"/Banks/", "/Lib/samples/", "/Samples/Drums/"},
                                               "/Samples/Drums/kick.wav",
                                               "[USER_DEF]/kick.wav"},
                                           TweakCase{"FirstMatchWins",
                                                     {"/Samples", "/Lib", "/Samples"},
                                                     "/Samples/kick.wav",
                                                     "[PRESET]/kick.wav"},
                                           TweakCase{"SubFolderIsNoMatch",
                                                     {"/Banks", "/Lib/samples", "/Samples"},
                                                     "/Samples/Drums/kick.wav",
                                                     "/Samples/Drums/kick.wav"},
                                           TweakCase{"NoMatch",
                                                     {"/Banks", "/Lib/samples", "/Samples/Drums"},
                                                     "/Other/kick.wav",
                                                     "/Other/kick.wav"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tvx::test
