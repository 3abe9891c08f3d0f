// The picture table's reader and the drawing that the build runs.
#include "apic/ApicWriter.h"
#include "editor/ZDMalvarinGui.h"
#include "editorpics/EditorArt.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// A file that can't be read is recorded as a non-fatal failure naming the path, and the caller
// goes on with whatever text holds. ASSERT_TRUE can't be used here because it needs a function
// returning void.
std::string read(const std::string& path)
{
    std::string text;
    EXPECT_TRUE(apicgen::read_text_file(path, text)) << path;
    return text;
}

struct BadTable
{
    // Becomes the suffix of the generated test's name, so it must be unique among the rows and
    // hold only letters, digits or underscores.
    const char* label;
    const char* text;
    const char* message;  // part of the error
};

class EditorTableReader : public ::testing::TestWithParam<BadTable>
{
};

TEST_P(EditorTableReader, RejectsWithTheLine)
{
    // Starts with one row so that the final emptiness check proves a failed read clears what the
    // caller passed in.
    std::vector<editorart::PicRow> rows(1);
    std::string                    err;
    EXPECT_FALSE(editorart::read_pic_table(GetParam().text, rows, err));
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
    EXPECT_TRUE(rows.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Errors, EditorTableReader,
    ::testing::Values(BadTable{"Empty", "# nothing\n\n", "no picture"},
                      BadTable{"ShortRow", "a_1 0 0 4 4\n", "line 1"},
                      BadTable{"BadName", "# c\nA-1 0 0 4 4 seg\n", "line 2: bad picture name"},
                      BadTable{"Twice", "a 0 0 4 4 seg\na 1 1 4 4 seg\n", "line 2: picture a given twice"},
                      BadTable{"NotANumber", "a 0 x 4 4 seg\n", "integers"},
                      BadTable{"HugeNumber", "a 0 0 99999999 4 seg\n", "integers"},
                      BadTable{"ZeroSize", "a 0 0 0 4 seg\n", "size"},
                      BadTable{"TooWide", "a 0 0 1025 4 seg\n", "size"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(EditorTable, ReadsNameHotPointSizeRecipeAndArguments)
{
    std::vector<editorart::PicRow> rows;
    std::string                    err;
    // The doubled spaces, the comment and the blank line must all be skipped, leaving two rows.
    // The second row ends at its recipe, so its argument list is empty.
    ASSERT_TRUE(editorart::read_pic_table("# c\nkn_x -2 7  31 30  knob37 5\n\nsw_y 0 0 3 4 seg\n", rows, err))
        << err;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "kn_x");
    EXPECT_EQ(rows[0].hot_x, -2);
    EXPECT_EQ(rows[0].hot_y, 7);
    EXPECT_EQ(rows[0].width, 31);
    EXPECT_EQ(rows[0].height, 30);
    EXPECT_EQ(rows[0].recipe, "knob37");
    EXPECT_EQ(rows[0].args, std::vector<std::string>{"5"});
    EXPECT_TRUE(rows[1].args.empty());
}

class EditorTableSource : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests below can rely on a
    // parsed table and a loaded font.
    void SetUp() override
    {
        std::string err;
        ASSERT_TRUE(editorart::read_pic_table(read(std::string(TVX_SOURCE_RESOURCES) +
                                                   "/editor/pictures.txt"),
                                              rows, err))
            << err;
        ASSERT_TRUE(font.load(read(std::string(TVX_SOURCE_RESOURCES) + "/fonts/font_ui.txt"), err))
            << err;
    }

    std::vector<editorart::PicRow> rows;
    editorart::GlyphSet            font;
};

TEST_F(EditorTableSource, GeneratedArrayFollowsTheTable)
{
    // Both counts are asserted before the loop because it indexes the generated array by the
    // table's size. Adding or removing a picture means changing both numbers here.
    ASSERT_EQ(rows.size(), 405u);
    ASSERT_EQ(ZDMalvarinGui::NBR_PIC, 405);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ(rows[i].name, ZDMalvarinGui::_pic_ref_arr[i].name) << i;
        // Rows are paired by index, so a reordered table fails even when its contents are the
        // same.
        EXPECT_EQ(rows[i].hot_x, ZDMalvarinGui::_pic_ref_arr[i].hot_x) << rows[i].name;
        EXPECT_EQ(rows[i].hot_y, ZDMalvarinGui::_pic_ref_arr[i].hot_y) << rows[i].name;
    }
}

// Same sources, same bytes: the bundle's files are what drawing the table now gives.
TEST_F(EditorTableSource, DrawingIsDeterministicAndMatchesTheBundle)
{
    for (const char* name : {"kn_37_017", "bkg_57", "os_03", "pb_143_1", "sw_42_p"})
    {
        const editorart::PicRow* row = nullptr;
        // The reader rejects a name given twice, so at most one row can match.
        for (const editorart::PicRow& r : rows)
        {
            if (r.name == name) { row = &r; }
        }
        ASSERT_NE(row, nullptr) << name;
        // Two separate drawings from the same row and font would differ if a drawing depended on
        // state left by the one before.
        const std::vector<uint8_t> a = apicgen::build_apic(editorart::to_apic(*row, editorart::draw_picture(*row, font)));
        const std::vector<uint8_t> b = apicgen::build_apic(editorart::to_apic(*row, editorart::draw_picture(*row, font)));
        EXPECT_EQ(a, b) << name;
        const std::string file = read(std::string(TVX_BUNDLE_DIR) + "/Contents/Resources/apic2/" + name + ".apic");
        EXPECT_EQ(std::string(a.begin(), a.end()), file) << name;
    }
}

TEST_F(EditorTableSource, UnknownRecipeOrBadArgumentThrows)
{
    // A copy, so the changes below leave the fixture's table alone.
    editorart::PicRow row = rows.front();
    row.recipe            = "no_such_recipe";
    EXPECT_THROW(editorart::draw_picture(row, font), std::invalid_argument);
    row.recipe = "knob37";
    row.args   = {"x"};
    EXPECT_THROW(editorart::draw_picture(row, font), std::invalid_argument);
    row.args.clear();
    EXPECT_THROW(editorart::draw_picture(row, font), std::invalid_argument);
}

}  // namespace
