/*
 * Checks how PicLayer draws stacked pictures, handles alpha values and reports mouse presses. The
 * fixture places a 10 x 10 layer in a window and listens to it with a recorder, so tests read
 * events and redraw requests from there. The opacity test builds the expected pixels by drawing
 * the same pictures directly and compares whole buffers.
 */
#include "ButtonWindow.h"

#include "pengui/pic/PicLayer.h"

#include <gtest/gtest.h>

#include <string>

namespace pengui::test
{
namespace pic_layer_test
{
namespace
{

const AlphaRGB GREY = bgra(128, 128, 128, 0);

class PicLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layer.set_listener(&rec);
        root.push_back(layer);
        window.set_ctrl_group_root(root);
        root.refresh_coord(Coord2D(0, 0));
        ASSERT_EQ(0, window.open(nullptr));
        // Zeroed last, so that requests made while the window opens do not count in the tests.
        rec.nbr_invalidate = 0;
    }

    int click(MouseMessage::MouseState state)
    {
        MouseClick m(Rect(5, 5, 6, 6), Coord2D(5, 5), state, MouseMessage::NO_KEY,
                     MouseMessage::RELEASED);
        return layer.send_message(m);
    }

    ButtonWindow  window;
    CtrlGroupItem root;
    PicLayer      layer{Coord2D(0, 0), nullptr, 0, Coord2D(10, 10)};
    EventRecorder rec;
    SolidPics     pics{3};
};

struct OpacityRow
{
    const char* name;
    float       alpha;
    int         kind;  // 0 skipped, 1 opaque, 2 blended
};

class PicLayerOpacity : public PicLayerTest, public ::testing::WithParamInterface<OpacityRow>
{
};

TEST_P(PicLayerOpacity, DrawsByOpacityRule)
{
    layer.add_pic(pics[0], 1.f);
    layer.add_pic(pics[1], GetParam().alpha);
    TestBuffer buf(Coord2D(10, 10), GREY);
    draw(layer, buf);
    TestBuffer expected(Coord2D(10, 10), GREY);
    const Rect r(0, 0, 10, 10);
    pics[0].blit(r, expected);
    // The first picture is already in both buffers, so kind 0 expects it to show unchanged.
    if (GetParam().kind == 1) { pics[1].blit(r, expected); }
    if (GetParam().kind == 2) { pics[1].blit_alpha(r, expected, GetParam().alpha); }
    EXPECT_EQ(expected.pixels(), buf.pixels());
}

// The limits are not exact: 0.003 is above 0 yet draws nothing, and 0.996 is below 1 yet draws as
// a plain blit.
INSTANTIATE_TEST_SUITE_P(Rows, PicLayerOpacity,
                         ::testing::Values(OpacityRow{"Skipped", 0.003f, 0},
                                           OpacityRow{"Opaque", 0.996f, 1},
                                           OpacityRow{"Blended", 0.5f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PicLayerTest, SinglePicShowsOneLayerWithOneRedraw)
{
    for (int i = 0; i < 3; ++i) { layer.add_pic(pics[i], 0.7f); }
    layer.set_single_pic(2);
    EXPECT_EQ(0.f, layer.get_alpha(0));
    EXPECT_EQ(0.f, layer.get_alpha(1));
    EXPECT_EQ(1.f, layer.get_alpha(2));
    // Three adds and three changed alphas lead to a single redraw request.
    EXPECT_EQ(1, rec.nbr_invalidate);
    // No layer has index 7, so nothing is selected and layer 2 is hidden as well.
    layer.set_single_pic(7);
    for (int i = 0; i < 3; ++i) { EXPECT_EQ(0.f, layer.get_alpha(i)) << i; }
}

TEST_F(PicLayerTest, AlphaAccessAndRemoveKeepLayers)
{
    layer.add_pic(pics[0], 0.25f);
    layer.set_alpha(0, 0.75f);
    // Index 5 does not exist; the call must neither add a layer nor disturb layer 0.
    layer.set_alpha(5, 0.5f);
    // Removing the picture leaves its slot and alpha in place, so later indices do not shift.
    layer.remove_pic(0);
    EXPECT_EQ(1, layer.get_nbr_pic());
    EXPECT_EQ(0.75f, layer.get_alpha(0));
    EXPECT_EQ(0.f, layer.get_alpha(-1));
    EXPECT_EQ(0, rec.nbr_invalidate);
}

TEST_F(PicLayerTest, OnlyEnabledPressSendsEvent)
{
    // The result is 0 for ignored and accepted clicks alike, so the recorder is what tells them
    // apart.
    EXPECT_EQ(0, click(MouseMessage::RELEASED));
    EXPECT_TRUE(rec.events.empty());
    layer.disable();
    EXPECT_EQ(0, click(MouseMessage::PRIMARY));
    EXPECT_TRUE(rec.events.empty());
    layer.enable();
    // Built here instead of through click(), because the event must carry the address of this very
    // message.
    MouseClick m(Rect(5, 5, 6, 6), Coord2D(5, 5), MouseMessage::PRIMARY, MouseMessage::NO_KEY,
                 MouseMessage::RELEASED);
    EXPECT_EQ(0, layer.send_message(m));
    ASSERT_EQ(1u, rec.events.size());
    EXPECT_EQ(PicLayer::Event_PRESSED, rec.events[0]);
    EXPECT_EQ(&m, rec.data[0]);
}

}  // namespace
}  // namespace pic_layer_test
}  // namespace pengui::test
