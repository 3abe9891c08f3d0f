/*
 * Checks that font source text turns into a sheet mask whose glyphs the pengui font code can find
 * again. Good input goes through read_font_source into a FontSheet, then make_mask_image and
 * build_apic turn that into bytes, which FontFactory reads back as a font with a width and start
 * column per code. Bad input must fail with an exact error text. A small inline font pins the
 * layout value by value, while the project font is checked by general rules.
 */
#include "fonts/FontSource.h"

#include "pengui/pic/ApicFile.h"
#include "pengui/text/FontFactory.h"
#include "pengui/text/FontInterface.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using fontgen::FontSheet;
using fontgen::read_font_source;

// Codes 0 and 1 blank, then two drawn glyphs of 2 and 1 columns, spacing 1.
const char* const SMALL = "# a comment\n"
                          "height 2\n"
                          "spacing 1\n"
                          "blank 0 1\n"
                          "\n"
                          "char 2 x\n"
                          "#.\n"
                          ".#\n"
                          "char 3\r\n"
                          "#\r\n"
                          "#\r\n";

// The last glyph in SMALL has CRLF line ends, so this also requires that a carriage return neither
// counts as a column nor gets the row refused.
TEST(FontSource, SheetHoldsGlyphsSpacingAndMarkerRow)
{
    FontSheet   sheet;
    std::string err;
    ASSERT_TRUE(read_font_source(SMALL, sheet, err)) << err;
    EXPECT_EQ(sheet.width, 1 + 1 + 3 + 2);
    EXPECT_EQ(sheet.height, 3);
    // Rows lie one after another, 7 values each. Code 2 takes columns 2 to 4: two drawn and one of
    // spacing. The blank codes get no spacing, so they stay 1 column wide. Spacing belongs to its
    // glyph's marker run, which is why code 3 ends in 255, 255.
    const std::vector<uint8_t> expected = {
        0, 0,   255, 0,   0, 255, 0,    // row 0
        0, 0,   0,   255, 0, 255, 0,    // row 1
        0, 255, 0,   0,   0, 255, 255,  // marker: one run per code, values alternating
    };
    EXPECT_EQ(sheet.mask, expected);
}

TEST(FontSource, ReaderOfTheToolkitFindsTheSameGlyphs)
{
    FontSheet   sheet;
    std::string err;
    ASSERT_TRUE(read_font_source(SMALL, sheet, err)) << err;
    const std::vector<uint8_t> bytes = apicgen::build_apic(fontgen::make_mask_image(sheet));
    // bytes is declared before the file and the font, so it is destroyed after both.
    const pengui::ApicFile     file("small", bytes.data(), long(bytes.size()));
    std::unique_ptr<pengui::FontInterface> font_uptr(
        pengui::FontFactory::create_from(file, "small"));
    const auto& list = font_uptr->use_char_list();
    ASSERT_EQ(list.size(), 4u);
    // Each pair is width, then start column. A start is the sum of the widths before it: code 3
    // starts at 1 + 1 + 3 = 5.
    const int expected[4][2] = {{1, 0}, {1, 1}, {3, 2}, {2, 5}};
    for (size_t g = 0; g < 4; ++g)
    {
        EXPECT_EQ(list[g].width, expected[g][0]) << g;
        EXPECT_EQ(list[g].start, expected[g][1]) << g;
    }
}

struct BadSource
{
    const char* name;
    const char* text;
    // Compared in full, so rewording a message in the reader means changing it here too.
    const char* error;
};

class FontSourceRefuses : public ::testing::TestWithParam<BadSource>
{
};

TEST_P(FontSourceRefuses, NamesTheLine)
{
    FontSheet   sheet;
    std::string err;
    EXPECT_FALSE(read_font_source(GetParam().text, sheet, err));
    EXPECT_EQ(err, GetParam().error);
}

// Errors about the whole text carry no line number. MissingRows expects the line of the char
// entry, not the end of the text. An empty line is accepted between entries, as in SMALL, but
// counts as a bad row inside a glyph. The names become part of the test names, so they must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Tools, FontSourceRefuses,
    ::testing::Values(
        BadSource{"NoHeight", "blank 0 3\n", "no height given"},
        BadSource{"NoGlyph", "height 2\n", "no glyph given"},
        BadSource{"HeightTwice", "height 2\nheight 3\n", "line 2: height is given once, 1 to 1024"},
        BadSource{"HeightZero", "height 0\n", "line 1: height is given once, 1 to 1024"},
        BadSource{"CharBeforeHeight", "char 0\n#\n", "line 1: height comes before the first glyph"},
        BadSource{"CodeTooLarge", "height 1\nchar 256\n#\n", "line 2: a code is 0 to 255"},
        BadSource{"CodeGivenTwice", "height 1\nblank 0 2\nchar 1\n#\n",
                  "line 3: code 1 given twice"},
        BadSource{"Gap", "height 1\nblank 0 1\nblank 3 4\n", "line 3: code 2 has no glyph"},
        BadSource{"NoCodeZero", "height 1\nchar 1\n#\n", "line 2: code 0 has no glyph"},
        BadSource{"RowWidths", "height 2\nchar 0\n##\n#\n",
                  "line 4: rows of a glyph differ in width"},
        BadSource{"RowCharacters", "height 1\nchar 0\n#x\n",
                  "line 3: a glyph row holds only '.' and '#'"},
        BadSource{"EmptyRow", "height 2\nchar 0\n#\n\n",
                  "line 4: a glyph row holds only '.' and '#'"},
        BadSource{"MissingRows", "height 3\nchar 0\n#\n#\n",
                  "line 2: glyph has fewer rows than the height"},
        BadSource{"UnknownWord", "height 1\nwidth 3\n", "line 2: unknown word 'width'"},
        BadSource{"BlankBackwards", "height 1\nblank 3 1\n",
                  "line 2: blank takes the first and last code"}),
    [](const auto& info) { return std::string(info.param.name); });

// The project's own font: every printable ASCII code drawn, codes 0 to 31 one blank column each.
TEST(FontSource, ProjectFontReads)
{
    std::ifstream in(std::string(TVX_FONT_SOURCE_DIR) + "/font_ui.txt");
    ASSERT_TRUE(in.good());
    std::stringstream ss;
    ss << in.rdbuf();
    FontSheet   sheet;
    std::string err;
    ASSERT_TRUE(read_font_source(ss.str(), sheet, err)) << err;
    // Ten glyph rows plus the marker row.
    EXPECT_EQ(sheet.height, 11);
    const std::vector<uint8_t> bytes = apicgen::build_apic(fontgen::make_mask_image(sheet));
    const pengui::ApicFile     file("font_ui", bytes.data(), long(bytes.size()));
    std::unique_ptr<pengui::FontInterface> font_uptr(
        pengui::FontFactory::create_from(file, "font_ui"));
    const auto& list = font_uptr->use_char_list();
    // Codes 0 to 126; the assert also keeps the indexing below in range.
    ASSERT_EQ(list.size(), 127u);
    for (size_t code = 0; code < 32; ++code) { EXPECT_EQ(list[code].width, 1) << code; }
    for (size_t code = 32; code < 127; ++code)
    {
        EXPECT_GE(list[code].width, 2) << code;  // at least one column and the spacing
        // Every printable glyph but the space has ink.
        int ink = 0;
        // Stops before the marker row, whose 255 runs would make every odd code look inked.
        for (int y = 0; y < 10; ++y)
        {
            for (int x = 0; x < list[code].width; ++x)
            {
                // The start column read back from the font indexes the original mask directly,
                // since the image was made from this same sheet.
                ink += sheet.mask[size_t(y * sheet.width + list[code].start + x)] != 0;
            }
        }
        EXPECT_EQ(ink == 0, code == ' ') << code;
    }
}

}  // namespace
