#pragma once

#include "apic/ApicWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fontgen
{

// A mask font sheet: glyphs side by side, then the marker row, one coverage byte per pixel.
struct FontSheet
{
    int32_t              width  = 0;
    int32_t              height = 0;  // glyph rows + the marker row
    std::vector<uint8_t> mask;
};

// Reads the glyph text (format in resources/fonts/font_ui.txt) into a sheet. Codes must run from
// 0 without a gap, each given once, up to 255; every glyph is at least one column wide, so each
// code owns a run of the marker row. False with a message naming the line otherwise.
bool read_font_source(const std::string& text, FontSheet& sheet, std::string& err);

// The sheet as an "apic2" mask resource (type 2, depth 0).
apicgen::ApicImage make_mask_image(const FontSheet& sheet);

}  // namespace fontgen
