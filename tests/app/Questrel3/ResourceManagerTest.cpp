/*
 * Checks how the installer reads its resources: window sizes, button properties, plain text,
 * pictures and numbers. The fixture writes resource files through the rig and reopens the log, so
 * that a failure can be checked both by the FatalException raised and by the exact line logged.
 * Property texts are cut at single blanks, field after field, and the last picture name takes all
 * that is left; several odd-looking results below follow from that rule.
 */
#include "Questrel3/FatalException.h"
#include "Questrel3/LogManager.h"
#include "Questrel3/ResourceManager.h"

#include "InstallerRig.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

using tvx::test::InstallerRig;
using tvx::test::read_file;

// Runs f and answers the log line of the fatal error it raised ("" when none).
class ResourceFixture : public ::testing::Test
{
protected:
    ResourceFixture()
    {
        _rig.resource("log_name.txt", "r.log");
        _rig.reopen_log();
    }
    std::string log_text() { return read_file(_rig.logs() + "/r.log"); }
    // The tab before and the line break after make this match a message to its end, so one that
    // merely starts with line does not count.
    bool        logged(const std::string& line) { return log_text().find("\t" + line + "\n") != std::string::npos; }
    // True when f raised the installer's fatal exception after logging line.
    bool fatal_with(const std::function<void()>& f, const std::string& line)
    {
        // False comes back both when f returns normally and when the line is not in the log; an
        // exception of another type passes through and fails the test.
        try
        {
            f();
        }
        catch (const FatalException&)
        {
            return logged(line);
        }
        return false;
    }

    InstallerRig _rig;
};

TEST_F(ResourceFixture, WindowSize)
{
    struct Row
    {
        const char* txt_0;
        int         w, h;
    };
    // The first blank ends w. "640x480 12" gives w the text "640x480", which reads as 640, and h
    // 12; the leading blank of " 7 -3" leaves w empty, so 0, and h stops at 7.
    const Row rows[] = {{"640 480", 640, 480}, {"640x480 12", 640, 12}, {" 7 -3", 0, 7}};
    for (const Row& r : rows)
    {
        _rig.resource("window.txt", r.txt_0);
        int w = -1, h = -1;
        ResourceManager::get_window_size(w, h);
        EXPECT_EQ(r.w, w) << r.txt_0;
        EXPECT_EQ(r.h, h) << r.txt_0;
    }
    EXPECT_TRUE(logged("ResourceManager::get_window_size : window size w=640 h=480"));
    _rig.resource("window.txt", "640");
    int w = 0, h = 0;
    EXPECT_TRUE(fatal_with([&] { ResourceManager::get_window_size(w, h); },
                           "ResourceManager::get_window_size : '640' ill formed while fetching w"));
}

TEST_F(ResourceFixture, ButtonProperties)
{
    _rig.resource("b.txt", "10 20 100 30 a.png b.png c.png");
    int         x = 0, y = 0, w = 0, h = 0;
    std::string i0, i1, i2;
    ResourceManager::get_button_properties(x, y, w, h, i0, i1, i2, "b.txt");
    EXPECT_EQ((std::vector<int>{10, 20, 100, 30}), (std::vector<int>{x, y, w, h}));
    EXPECT_EQ((std::vector<std::string>{"a.png", "b.png", "c.png"}),
              (std::vector<std::string>{i0, i1, i2}));
    EXPECT_TRUE(logged("ResourceManager::get_button_properties : 'b.txt' properties x=10 y=20 "
                       "w=100 h=30 image_0=a.png image_1=b.png image_2=c.png"));

    // The same text read for one picture fewer: image_0 still ends at its blank, and image_1 takes
    // the rest, blank included.
    ResourceManager::get_button_properties(x, y, w, h, i0, i1, "b.txt");
    EXPECT_EQ("a.png", i0);
    EXPECT_EQ("b.png c.png", i1);
    EXPECT_TRUE(logged("ResourceManager::get_button_properties : 'b.txt' properties x=10 y=20 "
                       "w=100 h=30 image_0=a.png image_1=b.png c.png"));

    ResourceManager::get_button_properties(x, y, w, h, i0, "b.txt");
    EXPECT_EQ("a.png b.png c.png", i0);
    EXPECT_TRUE(logged("ResourceManager::get_button_properties : 'b.txt' properties x=10 y=20 "
                       "w=100 h=30 image_0=a.png b.png c.png"));

    // Two blanks in a row make an empty field.
    _rig.resource("two.txt", "10  20 100 30 a.png");
    // The fields are "10", "", "20", "100" and the rest: y reads the empty one as 0 and the later
    // values move one place on.
    ResourceManager::get_button_properties(x, y, w, h, i0, "two.txt");
    EXPECT_EQ((std::vector<int>{10, 0, 20, 100}), (std::vector<int>{x, y, w, h}));
    EXPECT_EQ("30 a.png", i0);

    // A line break at the end stays in the last name.
    _rig.resource("nl.txt", "1 2 3 4 a.png\n");
    ResourceManager::get_button_properties(x, y, w, h, i0, "nl.txt");
    EXPECT_EQ("a.png\n", i0);
}

TEST_F(ResourceFixture, MissingBlanksNameTheirField)
{
    struct Row
    {
        const char* txt_0;
        int         nbr_pic;
        const char* field_0;
    };
    // Every field but the last must be closed by a blank, and the error names the first one that
    // is not. "10 20 30 40 a" therefore fails for two pictures, as image_0 is left open, though it
    // would do for one.
    const Row rows[] = {
        {"10", 1, "x"},           {"10 20", 1, "y"},          {"10 20 30", 3, "w"},
        {"10 20 30 40", 1, "h"},  {"10 20 30 40", 2, "h"},    {"10 20 30 40 a", 2, "image_0"},
        {"10 20 30 40 a", 3, "image_0"}, {"10 20 30 40 a b", 3, "image_1"},
    };
    for (const Row& r : rows)
    {
        _rig.resource("c.txt", r.txt_0);
        int         x, y, w, h;
        std::string i0, i1, i2;
        const std::string line = std::string("ResourceManager::get_button_properties : '") +
                                 r.txt_0 + "' ill formed while fetching " + r.field_0;
        EXPECT_TRUE(fatal_with(
            [&]
            {
                if (r.nbr_pic == 1) { ResourceManager::get_button_properties(x, y, w, h, i0, "c.txt"); }
                else if (r.nbr_pic == 2)
                {
                    ResourceManager::get_button_properties(x, y, w, h, i0, i1, "c.txt");
                }
                else { ResourceManager::get_button_properties(x, y, w, h, i0, i1, i2, "c.txt"); }
            },
            line))
            << line;
    }
}

TEST_F(ResourceFixture, TextFailures)
{
    std::filesystem::create_directories(_rig.resources() + "/folder.txt");
    _rig.resource("empty.txt", "");
    struct Row
    {
        std::string name;
        std::string line;
    };
    // An empty file is an error, not an empty text. Names that climb out, are empty or are too
    // long are reported as not found, with the name logged in full; the one holding a zero byte
    // has its own message. Its length is passed because a plain literal would end at the zero.
    const std::vector<Row> rows = {
        {"empty.txt", "ResourceManager::get_text : ftell failed"},
        {"missing.txt", "ResourceManager::get_text : CFBundleCopyResourceURL for missing.txt failed"},
        {"folder.txt", "ResourceManager::get_text : CFURLGetFSRef failed"},
        // Names cannot leave the resource folder.
        {"../Resources/log_name.txt",
         "ResourceManager::get_text : CFBundleCopyResourceURL for ../Resources/log_name.txt failed"},
        {"..", "ResourceManager::get_text : CFBundleCopyResourceURL for .. failed"},
        {"", "ResourceManager::get_text : CFBundleCopyResourceURL for  failed"},
        {std::string("a\0b", 3), "ResourceManager::get_text : CFStringCreateWithCString failed"},
        {std::string(1100, 'n'), "ResourceManager::get_text : CFBundleCopyResourceURL for " +
                                     std::string(1100, 'n') + " failed"},
    };
    for (const Row& r : rows)
    {
        EXPECT_TRUE(fatal_with([&] { ResourceManager::get_text(r.name); }, r.line)) << r.line;
    }
    _rig.resource("t.txt", std::string("a\0b\n", 4));
    EXPECT_EQ(std::string("a\0b\n", 4), ResourceManager::get_text("t.txt"));
}

TEST_F(ResourceFixture, ResourcePathHasNoTrailingSlash)
{
    EXPECT_EQ(_rig.resources(), ResourceManager::get_resource_path());
    // The bundle path is shared by the whole process, so the rig's own is put back below.
    installer::platform::set_bundle_path(_rig.bundle() + "/none.app");
    EXPECT_TRUE(fatal_with([] { ResourceManager::get_resource_path(); },
                           "ResourceManager::get_resource_path : CFBundleCopyResourceURL failed"));
    installer::platform::set_bundle_path(_rig.bundle());
}

TEST_F(ResourceFixture, PicturesDecodeToTheirSizeAndPixels)
{
    // Three by two pixels of four bytes: red, green, blue, alpha. The third has alpha 0 yet must
    // keep its blue of 255, so decoding may not multiply colours by alpha.
    const std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                                     1,   2, 3, 4,   5, 6,   7, 8,   9, 10, 11, 12};
    _rig.resource("p.png", InstallerRig::make_png(3, 2, px));
    auto img = ResourceManager::get_picture("p.png");
    ASSERT_NE(nullptr, img);
    EXPECT_EQ(3, img->width);
    EXPECT_EQ(2, img->height);
    EXPECT_EQ(px, img->rgba);

    std::string bad = InstallerRig::make_png(3, 2, px);
    // Half of the data keeps the PNG signature but loses the end, so the decoding itself has to
    // fail; the next case has no signature at all.
    bad.resize(bad.size() / 2);
    _rig.resource("bad.png", bad);
    EXPECT_TRUE(fatal_with([] { ResourceManager::get_picture("bad.png"); },
                           "ResourceManager::get_picture : CGImageCreateWithPNGDataProvider failed"));
    _rig.resource("text.png", "not a picture");
    EXPECT_TRUE(fatal_with([] { ResourceManager::get_picture("text.png"); },
                           "ResourceManager::get_picture : CGImageCreateWithPNGDataProvider failed"));
    EXPECT_TRUE(fatal_with([] { ResourceManager::get_picture("none.png"); },
                           "ResourceManager::get_picture : CFBundleCopyResourceURL failed"));
    EXPECT_TRUE(fatal_with([] { ResourceManager::get_picture("../x.png"); },
                           "ResourceManager::get_picture : CFBundleCopyResourceURL failed"));
}

TEST(InstallerNumbers, ReadLikeAtoiWithoutOverflow)
{
    struct Row
    {
        const char* txt_0;
        int         v;
    };
    // Leading white space is skipped and reading stops at the first character that is no digit, so
    // "  -7x" gives -7 and "x1" gives 0. Values out of range stop at the limits: 2147483648, one
    // above INT_MAX, gives INT_MAX.
    const Row rows[] = {{"42", 42},     {"  -7x", -7},         {"+3", 3},
                        {"x1", 0},      {"", 0},               {"\t\n 12", 12},
                        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"2147483648", INT_MAX}};
    for (const Row& r : rows) { EXPECT_EQ(r.v, ResourceManager::read_int(r.txt_0)) << r.txt_0; }
}

}  // namespace
