/*
 * Parses a glyph text line by line into a table indexed by character code, then lays the glyphs
 * out from left to right in one byte-per-pixel sheet. The reader has two states: outside a glyph a
 * line is a keyword, a comment or empty, and after "char" the next lines are pixel rows until the
 * height is reached. Layout starts only once the whole text has passed its checks, so a failed
 * read leaves the caller's sheet untouched. The finished sheet is then wrapped as an image for the
 * resource writer.
 */
#include "fonts/FontSource.h"

#include <sstream>

namespace fontgen
{

namespace
{

constexpr int MAX_CODE   = 255;
constexpr int MAX_HEIGHT = 1024;
constexpr int MAX_WIDTH  = 1024;  // of one glyph; the sheet stays far below 2^31 pixels

struct Glyph
{
    // Line of the keyword that declared the code, kept for errors that are found only at the end
    // of the text.
    int                      line  = 0;
    int                      width = 0;  // drawn columns, spacing excluded
    // A blank glyph has no rows and takes one empty column, without spacing.
    bool                     blank = false;
    std::vector<std::string> rows;
};

// Reads into a long and checks the range before narrowing, so a number too large for int is
// refused and not cut. On failure val keeps its old value.
bool parse_int(std::istringstream& in, int lo, int hi, int& val)
{
    long v = 0;
    if (!(in >> v) || v < lo || v > hi) { return false; }
    val = int(v);
    return true;
}

std::string at_line(int line, const std::string& txt)
{
    return "line " + std::to_string(line) + ": " + txt;
}

}  // namespace

bool read_font_source(const std::string& text, FontSheet& sheet, std::string& err)
{
    int                height  = 0;
    // Minus one means not given yet, because 0 is a legal spacing. The height can use 0 for that,
    // as its range starts at 1.
    int                spacing = -1;
    std::vector<Glyph> glyph_arr(MAX_CODE + 1);
    std::vector<bool>  set_arr(MAX_CODE + 1, false);

    std::istringstream in(text);
    std::string        line_txt;
    int                line    = 0;
    // Points into glyph_arr, which must not be resized while a glyph is open.
    Glyph*             cur_ptr = nullptr;  // glyph whose rows are being read
    while (std::getline(in, line_txt))
    {
        ++line;
        if (!line_txt.empty() && line_txt.back() == '\r') { line_txt.pop_back(); }
        if (cur_ptr != nullptr)
        {
            // Inside a glyph a line starting with '#' is pixels, not a comment, and an empty line
            // is an error.
            if (line_txt.empty() || line_txt.find_first_not_of(".#") != std::string::npos)
            {
                err = at_line(line, "a glyph row holds only '.' and '#'");
                return false;
            }
            if (!cur_ptr->rows.empty() && line_txt.size() != cur_ptr->rows.front().size())
            {
                err = at_line(line, "rows of a glyph differ in width");
                return false;
            }
            if (line_txt.size() > size_t(MAX_WIDTH))
            {
                err = at_line(line, "glyph too wide");
                return false;
            }
            cur_ptr->rows.push_back(line_txt);
            // The last row closes the glyph and the next line is read as a keyword again. The
            // height cannot be 0 or change here, since "char" demands it first and it is accepted
            // only once.
            if (int(cur_ptr->rows.size()) == height)
            {
                cur_ptr->width = int(line_txt.size());
                cur_ptr        = nullptr;
            }
            continue;
        }
        const size_t first = line_txt.find_first_not_of(" \t");
        if (first == std::string::npos || line_txt[first] == '#') { continue; }

        std::istringstream words(line_txt);
        std::string        key;
        words >> key;
        if (key == "height")
        {
            if (height != 0 || !parse_int(words, 1, MAX_HEIGHT, height))
            {
                err = at_line(line, "height is given once, 1 to 1024");
                return false;
            }
        }
        else if (key == "spacing")
        {
            if (spacing >= 0 || !parse_int(words, 0, 16, spacing))
            {
                err = at_line(line, "spacing is given once, 0 to 16");
                return false;
            }
        }
        else if (key == "blank" || key == "char")
        {
            int lo = 0;
            if (!parse_int(words, 0, MAX_CODE, lo))
            {
                err = at_line(line, "a code is 0 to 255");
                return false;
            }
            int hi = lo;
            // "blank 0 31" declares 32 codes at once, both ends included. The last code may equal
            // the first but not lie below it. "char" keeps hi equal to lo.
            if (key == "blank" && !parse_int(words, lo, MAX_CODE, hi))
            {
                err = at_line(line, "blank takes the first and last code");
                return false;
            }
            if (key == "char" && height == 0)
            {
                err = at_line(line, "height comes before the first glyph");
                return false;
            }
            for (int code = lo; code <= hi; ++code)
            {
                if (set_arr[size_t(code)])
                {
                    err = at_line(line, "code " + std::to_string(code) + " given twice");
                    return false;
                }
                set_arr[size_t(code)]         = true;
                glyph_arr[size_t(code)].line  = line;
                glyph_arr[size_t(code)].blank = (key == "blank");
                // For "char" this is replaced by the drawn width when the last row arrives.
                glyph_arr[size_t(code)].width = 1;
            }
            if (key == "char") { cur_ptr = &glyph_arr[size_t(lo)]; }
        }
        else
        {
            err = at_line(line, "unknown word '" + key + "'");
            return false;
        }
    }
    if (cur_ptr != nullptr)
    {
        err = at_line(cur_ptr->line, "glyph has fewer rows than the height");
        return false;
    }
    if (height == 0)
    {
        err = "no height given";
        return false;
    }
    if (spacing < 0) { spacing = 0; }

    int nbr_code = 0;
    // Counts the codes set without a break from 0. With 0 to 31 and 33 given it stops at 32, and
    // the loop below then finds 33 and reports code 32 as lacking a glyph.
    while (nbr_code <= MAX_CODE && set_arr[size_t(nbr_code)]) { ++nbr_code; }
    for (int code = nbr_code; code <= MAX_CODE; ++code)
    {
        if (set_arr[size_t(code)])
        {
            err = at_line(glyph_arr[size_t(code)].line,
                          "code " + std::to_string(nbr_code) + " has no glyph");
            return false;
        }
    }
    if (nbr_code == 0)
    {
        err = "no glyph given";
        return false;
    }

    // At most 256 glyphs of 1024 + 16 columns, which is 266240, so the cast to int32_t below loses
    // nothing.
    int64_t total_w = 0;
    for (int code = 0; code < nbr_code; ++code)
    {
        const Glyph& g = glyph_arr[size_t(code)];
        total_w += g.blank ? 1 : g.width + spacing;
    }
    sheet.width  = int32_t(total_w);
    sheet.height = height + 1;
    sheet.mask.assign(size_t(total_w) * size_t(sheet.height), 0);

    const size_t marker_ofs = size_t(height) * size_t(total_w);
    size_t       x0         = 0;
    for (int code = 0; code < nbr_code; ++code)
    {
        const Glyph& g   = glyph_arr[size_t(code)];
        // Spacing belongs to the run of the glyph on its left: 5 drawn columns and a spacing of 1
        // give a run of 6. This must match the sum that gave total_w, or the writes would leave
        // the sheet.
        const size_t g_w = size_t(g.blank ? 1 : g.width + spacing);
        if (!g.blank)
        {
            for (size_t y = 0; y < size_t(height); ++y)
            {
                for (size_t x = 0; x < size_t(g.width); ++x)
                {
                    if (g.rows[y][x] == '#') { sheet.mask[y * size_t(total_w) + x0 + x] = 255; }
                }
            }
        }
        // Neighbouring glyphs are told apart by a change of marker value.
        const uint8_t marker = (code % 2 == 0) ? 0 : 255;
        // The marker covers the spacing columns too, so a run's length is the full advance of the
        // glyph.
        for (size_t x = 0; x < g_w; ++x) { sheet.mask[marker_ofs + x0 + x] = marker; }
        x0 += g_w;
    }
    return true;
}

apicgen::ApicImage make_mask_image(const FontSheet& sheet)
{
    apicgen::ApicImage img;
    img.type   = 2;
    img.depth  = 0;
    img.width  = sheet.width;
    img.height = sheet.height;
    img.pixels = sheet.mask;
    return img;
}

}  // namespace fontgen
