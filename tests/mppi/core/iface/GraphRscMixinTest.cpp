/*
 * Checks how tables of pictures and fonts are loaded by name through process-wide factories, and
 * which lookups work afterwards. The fixture installs fake factories before each test and removes
 * them after it; a load asks the installed factory for the names in table order and stops at the
 * first null answer. Name lookups go through a map shared by all instances, while the pictures
 * belong to one instance. The last test runs outside the fixture, so it meets the built-in
 * factories, which throw instead of returning null.
 */
#include "mppi/core/iface/GraphRscMixin.h"

#include "pengui/text/FontFactory.h"
#include "pengui/pic/PicData24.h"
#include "pengui/pic/PicDataFactory.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Makes 10 x 20 picture data for every name it knows; records every request.
class FakePicFactory : public pengui::PicDataFactory
{
public:
    // The request is logged before the lookup, so the log includes the name that failed, and a
    // name absent from it was never asked for. No pointer to the new object is kept here: it is
    // the caller's to own.
    pengui::PicDataInterface* create(const char* name_0) override
    {
        _asked.push_back(name_0);
        if (_known.count(name_0) == 0) { return nullptr; }
        return new pengui::PicData24(pengui::Coord2D(10, 20), _pixels.data());
    }
    std::set<std::string>         _known;
    std::vector<std::string>      _asked;
    // 200 pixels, matching the 10 x 20 size that create() announces; change the two together.
    std::vector<pengui::AlphaRGB> _pixels = std::vector<pengui::AlphaRGB>(10 * 20);
};

class FakeFont : public pengui::FontInterface
{
public:
    FakeFont() : FontInterface(pengui::Coord2D(1, 1)) {}
    void blit_char(const pengui::Rect&, const pengui::Coord2D&, pengui::RenderingBufferInterface&,
                   long) const override
    {
    }
};

class FakeFontFactory : public pengui::FontFactory
{
public:
    pengui::FontInterface* create(const char* name_0) override
    {
        return (_known.count(name_0) != 0) ? new FakeFont : nullptr;
    }
    std::set<std::string> _known;
};

// Names are unique to each test: the name map is shared by the whole process.
class GraphRscMixinFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pengui::PicDataFactory::install(&_pics);
        pengui::FontFactory::install(&_fonts);
    }
    // The fakes are members of the fixture and die with it, so the process-wide pointers are reset
    // while the fakes still exist. The built-in factory test below also depends on this.
    void TearDown() override
    {
        pengui::PicDataFactory::install(nullptr);
        pengui::FontFactory::install(nullptr);
    }

    FakePicFactory      _pics;
    FakeFontFactory     _fonts;
    mppi::GraphRscMixin _rsc;
};

TEST_F(GraphRscMixinFixture, LoadsATableInOrderWithHotPoints)
{
    _pics._known                            = {"ok_knob", "ok_fader"};
    const mppi::GraphRscMixinPicRef table[] = {{"ok_knob", 3, 4}, {"ok_fader", 0, 0}};
    ASSERT_EQ(_rsc.graph_rsc_load_pic(table, 2), 0);
    ASSERT_EQ(_rsc.get_nbr_pic(), 2);
    // The L suffix matters: get_pic() also takes a name, and a plain 0 converts to a null pointer
    // as readily as to a long, which makes the call ambiguous.
    EXPECT_EQ(_rsc.get_pic(0L).get_hot(), pengui::Coord2D(3, 4));
    EXPECT_EQ(_rsc.get_pic(0L).get_data()->get_size(), pengui::Coord2D(10, 20));
    EXPECT_EQ(_rsc.get_pic_index("ok_knob"), 0);
    EXPECT_EQ(_rsc.get_pic_index("ok_fader"), 1);
    EXPECT_EQ(&_rsc.get_pic("ok_fader"), &_rsc.get_pic(1L));
    EXPECT_EQ(_rsc.get_pic_index("ok_never_loaded"), -1);
}

TEST_F(GraphRscMixinFixture, MissingThirdPictureStopsTheLoad)
{
    _pics._known                            = {"miss_a", "miss_b", "miss_d"};
    const mppi::GraphRscMixinPicRef table[] = {
        {"miss_a", 0, 0}, {"miss_b", 1, 1}, {"miss_c", 2, 2}, {"miss_d", 3, 3}};
    // The load stops at index 2, yet the table already has its four entries, so indexes 2 and 3
    // exist without data. The factory knows "miss_d", so its absence from the request log proves
    // the stop.
    EXPECT_EQ(_rsc.graph_rsc_load_pic(table, 4), -1);
    EXPECT_EQ(_pics._asked, (std::vector<std::string>{"miss_a", "miss_b", "miss_c"}));
    ASSERT_EQ(_rsc.get_nbr_pic(), 4);
    EXPECT_TRUE(_rsc.get_pic(0L).has_data());
    EXPECT_TRUE(_rsc.get_pic(1L).has_data());
    EXPECT_FALSE(_rsc.get_pic(2L).has_data());
    EXPECT_FALSE(_rsc.get_pic(3L).has_data());
    EXPECT_EQ(_rsc.get_pic_index("miss_a"), 0);
    EXPECT_EQ(_rsc.get_pic_index("miss_b"), 1);
    EXPECT_EQ(_rsc.get_pic_index("miss_c"), -1);
    EXPECT_EQ(_rsc.get_pic_index("miss_d"), -1);
}

TEST_F(GraphRscMixinFixture, NameTwiceMapsToTheLaterIndex)
{
    _pics._known                            = {"twice_a", "twice_b"};
    const mppi::GraphRscMixinPicRef table[] = {
        {"twice_a", 0, 0}, {"twice_b", 0, 0}, {"twice_a", 0, 0}};
    ASSERT_EQ(_rsc.graph_rsc_load_pic(table, 3), 0);
    // The third row overwrites the map entry made by the first, so the name gives 2 and no longer
    // 0.
    EXPECT_EQ(_rsc.get_pic_index("twice_a"), 2);
}

TEST_F(GraphRscMixinFixture, TwoEditorsShareTheNameMap)
{
    _pics._known                            = {"shared_a", "shared_b"};
    const mppi::GraphRscMixinPicRef table[] = {{"shared_a", 0, 0}, {"shared_b", 5, 5}};
    mppi::GraphRscMixin             other;
    ASSERT_EQ(_rsc.graph_rsc_load_pic(table, 2), 0);
    // An index found by name therefore does not prove that this instance holds the picture.
    EXPECT_EQ(other.get_pic_index("shared_b"), 1);  // before the other one loads anything
    ASSERT_EQ(other.graph_rsc_load_pic(table, 2), 0);
    EXPECT_EQ(other.get_pic_index("shared_b"), _rsc.get_pic_index("shared_b"));
    // Each keeps its own pictures.
    EXPECT_NE(other.get_pic(1L).get_data(), _rsc.get_pic(1L).get_data());
}

TEST_F(GraphRscMixinFixture, ReloadReplacesTheTable)
{
    _pics._known                             = {"re_a", "re_b", "re_c"};
    const mppi::GraphRscMixinPicRef first[]  = {{"re_a", 0, 0}, {"re_b", 0, 0}, {"re_c", 0, 0}};
    const mppi::GraphRscMixinPicRef second[] = {{"re_b", 0, 0}, {"re_missing", 0, 0}};
    ASSERT_EQ(_rsc.graph_rsc_load_pic(first, 3), 0);
    EXPECT_EQ(_rsc.graph_rsc_load_pic(second, 2), -1);
    ASSERT_EQ(_rsc.get_nbr_pic(), 2);
    EXPECT_TRUE(_rsc.get_pic(0L).has_data());
    EXPECT_FALSE(_rsc.get_pic(1L).has_data());  // nothing left over from the first table
    // The reload rewrites the shared map too: "re_b" moves from index 1 to index 0.
    EXPECT_EQ(_rsc.get_pic_index("re_b"), 0);
}

TEST_F(GraphRscMixinFixture, FontsLoadUntilTheFirstMissingOne)
{
    _fonts._known    = {"font_small", "font_big"};
    const char* ok[] = {"font_small", "font_big"};
    ASSERT_EQ(_rsc.graph_rsc_load_font(ok, 2), 0);
    EXPECT_NE(_rsc.get_font(0), nullptr);
    EXPECT_NE(_rsc.get_font(1), nullptr);

    // Slot 1 held a font after the first load and must end up null. "font_small" is known, but it
    // comes after the missing name, so slot 2 stays null as well.
    const char* broken[] = {"font_big", "font_missing", "font_small"};
    EXPECT_EQ(_rsc.graph_rsc_load_font(broken, 3), -1);
    EXPECT_NE(_rsc.get_font(0), nullptr);
    EXPECT_EQ(_rsc.get_font(1), nullptr);
    EXPECT_EQ(_rsc.get_font(2), nullptr);
}

// The built-in factories read the bundle; a missing picture stops the table with the resource
// manager's exception.
TEST(PicDataFactory, BuiltInFactoryPassesAMissingResourceOn)
{
    mppi::GraphRscMixin             rsc;
    const mppi::GraphRscMixinPicRef table[] = {{"builtin_missing_a", 0, 0}};
    EXPECT_THROW(rsc.graph_rsc_load_pic(table, 1), std::runtime_error);
    const char* fonts[] = {"builtin_missing_font"};
    EXPECT_THROW(rsc.graph_rsc_load_font(fonts, 1), std::runtime_error);
}

}  // namespace
