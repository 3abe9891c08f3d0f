#include "editorpics/EditorArt.h"

#include "editorpics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace editorart
{

namespace
{

constexpr int MAX_SIZE = 1024;

std::string at_line(int line, const std::string& msg)
{
    return "line " + std::to_string(line) + ": " + msg;
}

bool parse_int(const std::string& s, int32_t& v)
{
    if (s.empty() || s.size() > 6) { return false; }
    size_t i = (s[0] == '-') ? 1 : 0;
    if (i == s.size()) { return false; }
    int64_t r = 0;
    for (; i < s.size(); ++i)
    {
        if (s[i] < '0' || s[i] > '9') { return false; }
        r = r * 10 + (s[i] - '0');
    }
    v = int32_t(s[0] == '-' ? -r : r);
    return true;
}

bool valid_name(const std::string& s)
{
    if (s.empty() || s.size() > 63) { return false; }
    return std::all_of(s.begin(), s.end(), [](char c)
                       { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

}  // namespace

bool read_pic_table(const std::string& text, std::vector<PicRow>& rows, std::string& err)
{
    rows.clear();
    std::vector<PicRow>   out;  // handed over only when every line reads
    std::set<std::string> seen;
    std::istringstream    in(text);
    std::string           line;
    int                   line_nbr = 0;
    while (std::getline(in, line))
    {
        ++line_nbr;
        std::istringstream       ls(line);
        std::vector<std::string> tok;
        std::string              t;
        while (ls >> t) { tok.push_back(t); }
        if (tok.empty() || tok[0][0] == '#') { continue; }
        if (tok.size() < 6)
        {
            err = at_line(line_nbr, "expected name, hot point, size and recipe");
            return false;
        }
        PicRow row;
        row.name = tok[0];
        if (!valid_name(row.name))
        {
            err = at_line(line_nbr, "bad picture name");
            return false;
        }
        if (!seen.insert(row.name).second)
        {
            err = at_line(line_nbr, "picture " + row.name + " given twice");
            return false;
        }
        if (!parse_int(tok[1], row.hot_x) || !parse_int(tok[2], row.hot_y) ||
            !parse_int(tok[3], row.width) || !parse_int(tok[4], row.height))
        {
            err = at_line(line_nbr, "hot point and size must be integers");
            return false;
        }
        if (row.width < 1 || row.height < 1 || row.width > MAX_SIZE || row.height > MAX_SIZE)
        {
            err = at_line(line_nbr, "size out of 1 to 1024");
            return false;
        }
        row.recipe = tok[5];
        row.args.assign(tok.begin() + 6, tok.end());
        out.push_back(std::move(row));
    }
    if (out.empty())
    {
        err = "no picture given";
        return false;
    }
    rows = std::move(out);
    return true;
}

bool GlyphSet::load(const std::string& glyph_text, std::string& err)
{
    if (!fontgen::read_font_source(glyph_text, _sheet, err)) { return false; }
    _height = _sheet.height - 1;
    _x0.clear();
    _w.clear();
    const uint8_t* marker = &_sheet.mask[size_t(_height) * size_t(_sheet.width)];
    int            start  = 0;
    for (int x = 1; x <= _sheet.width; ++x)
    {
        if (x == _sheet.width || marker[x] != marker[x - 1])
        {
            _x0.push_back(start);
            _w.push_back(x - start);
            start = x;
        }
    }
    return true;
}

int GlyphSet::glyph_width(unsigned char c) const
{
    return (c < _w.size()) ? _w[c] : 0;
}

int GlyphSet::text_width(const std::string& s) const
{
    int w = 0;
    for (char c : s) { w += glyph_width((unsigned char)c); }
    return w;
}

int GlyphSet::get_ink(unsigned char c, int x, int y) const
{
    if (c >= _w.size() || x < 0 || x >= _w[c] || y < 0 || y >= _height) { return 0; }
    return _sheet.mask[size_t(y) * size_t(_sheet.width) + size_t(_x0[c] + x)];
}

void draw_text(Canvas& cv, const GlyphSet& font, int x, int y, const std::string& s, const Col& col,
               int scale)
{
    font.each_ink(s, [&](int gx, int gy, int ink)
                  {
                      for (int sy = 0; sy < scale; ++sy)
                      {
                          for (int sx = 0; sx < scale; ++sx)
                          {
                              cv.over(x + gx * scale + sx, y + gy * scale + sy,
                                      with_alpha(col, col.a * float(ink) / 255.f));
                          }
                      }
                  });
}

apicgen::ApicImage to_apic(const PicRow& row, const Rgba8Image& img)
{
    apicgen::ApicImage out;
    out.type   = (row.name == "os_03") ? 0 : 1;
    out.depth  = 24;
    out.width  = img.width;
    out.height = img.height;
    out.pixels.resize(img.rgba.size());
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4)
    {
        out.pixels[i + 0] = img.rgba[i + 2];
        out.pixels[i + 1] = img.rgba[i + 1];
        out.pixels[i + 2] = img.rgba[i + 0];
        out.pixels[i + 3] = (out.type == 0) ? 255 : img.rgba[i + 3];
    }
    return out;
}

std::string make_pic_ref_rows(const std::vector<PicRow>& rows, const std::string& origin)
{
    std::string s = "// Generated from " + origin + " by tvx-editorpics; do not edit.\n";
    for (const PicRow& r : rows)
    {
        s += "{\"" + r.name + "\", " + std::to_string(r.hot_x) + ", " + std::to_string(r.hot_y) +
             "},\n";
    }
    return s;
}

const std::vector<Placement>& live_placements()
{
    // Group origins: tempo (0, 0), master (415, 0), pane (0, 61), keyboard (0, 303),
    // configuration (467, 61), Malvarin and presets (467, 132).
    static const std::vector<Placement> arr = {
        {"pb_108_0", 275, 19},     // setup
        {"sp_07_hnd_0", 403, 25},  // tempo spin
        {"sp_07_up_0", 403, 25},
        {"sp_07_dwn_0", 403, 25},
        {"kn_37_p", 436, 26},  // master volume
        {"kn_37_000", 436, 26},
        {"vn_15_p", 491, 75},
        {"vn_15", 491, 75, 0.3175f},  // the needles at rest, value 0
        {"vn_15_o", 491, 75},
        {"vn_16_p", 571, 75},
        {"vn_16", 571, 75, 0.3175f},
        {"vn_16_o", 571, 75},
        {"ff_18_0", 531, 40},  // clip
        {"sp_07_hnd_0", 528, 113},
        {"sp_07_up_0", 528, 113},
        {"sp_07_dwn_0", 528, 113},
        {"sp_07_hnd_0", 528, 85},
        {"sp_07_up_0", 528, 85},
        {"sp_07_dwn_0", 528, 85},
        {"pb_157_p", 552, 92},  // panic
        {"pb_157_0", 552, 92},
        {"pb_147_0", 319, 88},  // browser: save, save as, autoscan, refresh
        {"pb_146_0", 319, 128},
        {"pb_158_0", 319, 182},
        {"pb_144_0", 260, 78},
        {"ff_04_0", 342, 116},
        {"ff_04_0", 342, 133},
        {"ff_04_0", 342, 150},
        {"ff_04_0", 342, 167},
        {"pl_02_2", 403, 79},
        {"pl_02_0", 432, 79},
        {"sb_01_up_0", 303, 87},
        {"sb_01_hnd_0", 303, 97},
        {"sb_01_dwn_0", 303, -94},
        {"fc_01_p", 8, 322},  // keyboard: wheels, hold, range, keys
        {"fc_01_0", 8, 322},
        {"fc_01_o", 8, 376},
        {"fc_01_p", 26, 322},
        {"fc_01_2", 26, 322},
        {"fc_01_o", 26, 349},
        {"ff_48_0", 43, 318},
        {"sw_39_p", 43, 353},
        {"sw_39_0", 43, 353},
        {"pb_131_0", 521, 184},  // presets
        {"ff_47_0", 530, 169},
        {"pb_106_0", 477, 162},
        {"kn_01f_p", 536, 281},  // Malvarin
        {"kn_01f_0", 536, 281},
        {"kn_01f_spn", 536, 281, 0.625f},
        {"kn_47", 499, 368},
        {"kn_47_sps", 499 - 2.12f, 368 + 2.12f + 1, 0.625f},  // the spot at value 0, radius 3
        {"kn_47_spn", 499 - 2.12f, 368 + 2.12f, 0.625f},
        {"kn_47", 564, 368},
        {"kn_47_sps", 564 - 2.12f, 368 + 2.12f + 1, 0.625f},
        {"kn_47_spn", 564 - 2.12f, 368 + 2.12f, 0.625f},
    };
    return arr;
}

}  // namespace editorart
