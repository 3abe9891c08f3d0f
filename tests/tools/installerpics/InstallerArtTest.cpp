/*
 * Small scene descriptions go through make_resources, and the tests check the control texts, the
 * pictures and the error messages that come out. make() supplies a page reader that works from
 * memory and one shared font, then puts the results into maps by name so that a test can look up a
 * single file. Wrong descriptions must fail with an exact message that begins with the line
 * number. The last test calls wrap_text directly with the same font.
 */
#include "installerpics/InstallerArt.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{

using installerart::Picture;
using installerart::Resources;

// The glyphs are read once, at the first call, and the tests that follow share them. EXPECT_TRUE
// is used because a fatal assertion cannot stand in a function that returns a value; a failed load
// is reported and the set is returned as it is.
const editorart::GlyphSet& font()
{
    static editorart::GlyphSet f = []
    {
        editorart::GlyphSet g;
        std::string         err;
        EXPECT_TRUE(g.load(tvx::test::read_file(TVX_GLYPH_TEXT), err)) << err;
        return g;
    }();
    return f;
}

// Takes the place of the disk: page.txt is the one name it knows, so a scroll line that asks for
// another file takes the "cannot read" path.
bool read_page(const std::string& name, std::string& text)
{
    if (name != "page.txt") { return false; }
    text.clear();
    // Each of the 40 lines is followed by a blank one. The blank after the last line does not
    // count, which leaves 40 + 39 = 79 lines for the height check of the scroll picture.
    for (int k = 0; k < 40; ++k) { text += "Line of the page " + std::to_string(k) + ".\n\n"; }
    return true;
}

struct Made
{
    bool                               ok = false;
    std::string                        err;
    std::map<std::string, std::string> texts;
    std::map<std::string, Picture>     pics;
};

// Results are copied whether or not the call succeeded, so a test has to look at ok first. Two
// pictures with one name would collapse into one map entry and show up as a wrong count.
Made make(const std::string& desc)
{
    Made      m;
    Resources r;
    m.ok = installerart::make_resources(desc, read_page, font(), r, m.err);
    for (auto& [name, content] : r.texts) { m.texts[name] = content; }
    for (auto& p : r.pictures) { m.pics[p.name] = p; }
    return m;
}

const std::string HEAD = "text window.txt 200 100\nscene s Title\n";

TEST(InstallerArt, ControlTextsNameThePicturesDrawnForThem)
{
    // The note has no file name: it adds neither a text nor a picture of its own. The two tip
    // lines share the prefix t and are numbered 0 and 1 in order, while the wait line asks for its
    // 3 pictures with a count.
    const Made m = make(HEAD + "text log_name.txt A  log.txt\n"
                               "note s 10 60 A note\n"
                               "back s.back.txt s 0 0 200 100\n"
                               "button s.next.txt s 100 70 90 20 Next\n"
                               "toggle s.on.txt s 10 40 120 20 Option\n"
                               "slider s.slider.txt s 180 10 12 60 15\n"
                               "scroll s.scroll.txt s 10 10 160 50 page.txt\n"
                               "progress s.pb.txt s 10 85 100 8\n"
                               "wait w s 3 150 40 20 20\n"
                               "tip t s 10 10 100 30 First tip\n"
                               "tip t s 10 10 100 30 Second tip\n");
    ASSERT_TRUE(m.ok) << m.err;
    // The whole map is compared, so an extra text fails as well as a missing one. The two spaces
    // in "A  log.txt" must survive. The slider's thumb height and the scroll's page name steer the
    // drawing and do not reach the control texts.
    const std::map<std::string, std::string> want = {
        {"window.txt", "200 100"},
        {"log_name.txt", "A  log.txt"},
        {"s.back.txt", "0 0 200 100 s_back.png"},
        {"s.next.txt", "100 70 90 20 s_next_off.png s_next_over.png s_next_on.png"},
        {"s.on.txt", "10 40 120 20 s_on_off.png s_on_over.png s_on_on.png"},
        {"s.slider.txt", "180 10 12 60 s_slider_track.png s_slider_thumb.png"},
        {"s.scroll.txt", "10 10 160 50 s_scroll.png"},
        {"s.pb.txt", "10 85 100 8 s_pb_empty.png s_pb_full.png"},
        {"w.wait_0.txt", "150 40 20 20 w_wait_0.png"},
        {"w.wait_1.txt", "150 40 20 20 w_wait_1.png"},
        {"w.wait_2.txt", "150 40 20 20 w_wait_2.png"},
        {"w.nbr_waits.txt", "3"},
        {"t.tip_0.txt", "10 10 100 30 t_tip_0.png"},
        {"t.tip_1.txt", "10 10 100 30 t_tip_1.png"},
        {"t.nbr_tips.txt", "2"},
    };
    EXPECT_EQ(want, m.texts);
    // One for back, three each for button and toggle, two for the slider, one for the scroll, two
    // for progress, three waits and two tips make 17.
    EXPECT_EQ(17u, m.pics.size());
    auto size = [&](const std::string& n)
    { return std::to_string(m.pics.at(n).width) + "x" + std::to_string(m.pics.at(n).height); };
    EXPECT_EQ("200x100", size("s_back.png"));
    EXPECT_EQ("90x20", size("s_next_over.png"));
    EXPECT_EQ("12x60", size("s_slider_track.png"));
    // The thumb takes its width from the slider's rectangle and its height from the last field,
    // 15.
    EXPECT_EQ("12x15", size("s_slider_thumb.png"));
    EXPECT_EQ("100x8", size("s_pb_full.png"));
    // The page is as wide as its frame and as tall as its 79 lines.
    EXPECT_EQ(160, m.pics.at("s_scroll.png").width);
    // 28 fixed rows and 13 for each line give 1055, far more than the 50 rows of the frame.
    EXPECT_EQ(2 * 14 + 79 * 13, m.pics.at("s_scroll.png").height);
    for (const auto& [name, p] : m.pics)
    {
        // Three bytes a pixel with no padding at the row ends; the offsets computed further down
        // depend on it.
        EXPECT_EQ(size_t(p.width) * size_t(p.height) * 3, p.rgb.size()) << name;
    }
    // Each state looks different; a control picture is cut from its scene.
    EXPECT_NE(m.pics.at("s_next_off.png").rgb, m.pics.at("s_next_over.png").rgb);
    EXPECT_NE(m.pics.at("s_next_over.png").rgb, m.pics.at("s_next_on.png").rgb);
    EXPECT_NE(m.pics.at("s_on_off.png").rgb, m.pics.at("s_on_on.png").rgb);
    EXPECT_NE(m.pics.at("w_wait_0.png").rgb, m.pics.at("w_wait_1.png").rgb);
    EXPECT_NE(m.pics.at("s_pb_empty.png").rgb, m.pics.at("s_pb_full.png").rgb);
    const Picture& back = m.pics.at("s_back.png");
    const Picture& pb   = m.pics.at("s_pb_empty.png");
    // The bar starts at x 10, y 85 and the back picture covers the whole window, so both show the
    // same scene pixel there. In the back picture it begins at byte (85 * 200 + 10) * 3 = 51030.
    EXPECT_EQ(std::vector<uint8_t>(back.rgb.begin() + (85 * 200 + 10) * 3,
                                   back.rgb.begin() + (85 * 200 + 11) * 3),
              std::vector<uint8_t>(pb.rgb.begin(), pb.rgb.begin() + 3));
}

TEST(InstallerArt, AWrongDescriptionNamesItsLine)
{
    struct Case
    {
        std::string desc;
        const char* err_0;
    };
    // Neighbouring rows separate checks that are easy to confuse. A width of 201 is a valid number
    // but passes the window's 200, and 0 is a valid number but an empty rectangle, whereas -1
    // already fails as a number. The accented letter is two bytes, and the message gives the
    // first, 0xC3, as 195.
    const Case cases[] = {
        {"scene s T\nback a.txt s 0 0 1 1\n", "line 2: window.txt must come before the pictures"},
        {"text window.txt 200\n", "line 1: window.txt must hold a width and a height"},
        {HEAD + "back a.txt s 0 0 201 100\n", "line 3: the rectangle must lie inside the window"},
        {HEAD + "back a.txt s 0 0 0 10\n", "line 3: the rectangle must lie inside the window"},
        {HEAD + "back a.txt s 0 0 -1 10\n", "line 3: x y w h must be numbers from 0 to 4096"},
        {HEAD + "back a.txt t 0 0 10 10\n", "line 3: unknown scene 't'"},
        {HEAD + "back A.txt s 0 0 10 10\n", "line 3: bad file name 'A.txt'"},
        {HEAD + "back a/b.txt s 0 0 10 10\n", "line 3: bad file name 'a/b.txt'"},
        {HEAD + "back a.txt s 0 0 10 10\nback a.txt s 0 0 10 10\n", "line 4: 'a.txt' given twice"},
        {HEAD + "back a.txt s 0 0 10 10 extra\n", "line 3: unexpected text after the rectangle"},
        {HEAD + "button a.txt s 0 0 10 10\n", "line 3: button needs its last field"},
        {HEAD + "button a.txt s 0 0 10 10 caf\xc3\xa9\n",
         "line 3: no glyph for the character code 195"},
        {HEAD + "slider a.txt s 0 0 10 10 11\n", "line 3: thumb height from 4 to h"},
        {HEAD + "scroll a.txt s 0 0 10 10 missing.txt\n", "line 3: cannot read 'missing.txt'"},
        {HEAD + "wait w s 0 0 0 10 10\n",
         "line 3: expected wait <prefix> <scene> <count 1 to 64> x y w h"},
        {HEAD + "frame a.txt s 0 0 10 10\n", "line 3: unknown line kind 'frame'"},
        {HEAD + "scene s Again\n", "line 3: scene given twice"},
        {"# nothing\n", "line 1: no window.txt"},
    };
    for (const Case& c : cases)
    {
        const Made m = make(c.desc);
        EXPECT_FALSE(m.ok) << c.desc;
        EXPECT_EQ(c.err_0, m.err) << c.desc;
    }
}

TEST(InstallerArt, WrappedLinesKeepToTheWidth)
{
    const std::string text  = "one two three four five six seven eight nine ten\n"
                              "eleven twelve\n"
                              "\n"
                              "\n"
                              "Averyveryverylongwordthatcannotbreak end";
    const auto        lines = installerart::wrap_text(text, font(), 60);
    // Also keeps the size() - 2 index below in range.
    ASSERT_GE(lines.size(), 5u);
    for (const std::string& l : lines)
    {
        // A word wider than the limit is not split, so its line is the one exception to the width.
        if (l.find("Avery") == std::string::npos) { EXPECT_LE(font().text_width(l), 60) << l; }
    }
    // One empty line between the paragraphs, whatever the blank lines; the long word alone.
    const auto empty = std::count(lines.begin(), lines.end(), std::string());
    EXPECT_EQ(1, empty);
    EXPECT_EQ("Averyveryverylongwordthatcannotbreak", lines[lines.size() - 2]);
    EXPECT_EQ("end", lines.back());
    std::string joined;
    // Joining the lines again makes the check independent of where the breaks fall: the first
    // three words must open the result in their order.
    for (const std::string& l : lines) { joined += l.empty() ? "|" : l + " "; }
    EXPECT_EQ(0u, joined.find("one two three"));
}

}  // namespace
