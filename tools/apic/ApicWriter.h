#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace apicgen
{

// Stored in the first header word; the reader of this build accepts any non-zero value.
constexpr uint32_t PLATFORM_FLAG = 1;

// One picture or font sheet before it is laid out as an "apic2" resource.
struct ApicImage
{
    uint32_t             type   = 0;  // 0 opaque, 1 alpha, 2 mask
    int32_t              depth  = 0;  // 0 (mask), 8 or 24
    int32_t              width  = 0;
    int32_t              height = 0;
    std::vector<uint8_t> pixels;   // rows top to bottom, no padding, bytes per pixel of the format
    std::vector<uint8_t> palette;  // depth 8: 4 bytes a colour (blue, green, red, fourth byte)
};

// The resource bytes: the 36-byte header of little-endian words, the palette (depth 8) and the
// pixels. Throws std::invalid_argument when the image does not describe a valid resource (format,
// sizes, palette of more than 256 colours, an index without a colour).
std::vector<uint8_t> build_apic(const ApicImage& img);

// Writes bytes to a temporary file beside path and renames it over path once complete, so a
// failed write leaves the old file as it was. Creates no folder.
bool write_file_atomic(const std::string& path, const std::vector<uint8_t>& bytes,
                       std::string& err);

// Reads a whole file (a resource tool's source text). False when it cannot be read.
bool read_text_file(const std::string& path, std::string& text);

// C++ source defining `const unsigned char <symbol>_arr[]` (4-byte aligned) and
// `const long <symbol>_size` in the namespace, so a resource can be built into a library.
std::string make_cpp_source(const std::vector<uint8_t>& bytes, const std::string& ns,
                            const std::string& symbol, const std::string& origin);

}  // namespace apicgen
