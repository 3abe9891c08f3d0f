/*
 * Turns an ApicImage into the bytes of a resource and puts such bytes on disk or into C++ source
 * text. build_apic() checks the whole image before it writes the first byte, so a caller gets
 * either a complete resource or an exception. The file helpers report failure through their return
 * value instead. No state is shared between the functions.
 */
#include "apic/ApicWriter.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace apicgen
{

namespace
{

// Nine 4-byte words. build_apic() must write exactly that many, because both offsets are computed
// from this constant.
constexpr int32_t HEADER_SIZE = 36;

void put_word(std::vector<uint8_t>& out, uint32_t w)
{
    for (int i = 0; i < 4; ++i) { out.push_back(uint8_t(w >> (8 * i))); }
}

// Doubles as the list of supported formats: 0 means that the pair does not exist, for example a
// mask with depth 8.
int bytes_per_pixel(uint32_t type, int32_t depth)
{
    if (type == 0 && depth == 8) { return 1; }
    if (type == 1 && depth == 8) { return 2; }
    if ((type == 0 || type == 1) && depth == 24) { return 4; }
    if (type == 2 && depth == 0) { return 1; }
    return 0;
}

}  // namespace

std::vector<uint8_t> build_apic(const ApicImage& img)
{
    const int bpp = bytes_per_pixel(img.type, img.depth);
    if (bpp == 0) { throw std::invalid_argument("apic: no such type and depth"); }
    if (img.width < 0 || img.height < 0) { throw std::invalid_argument("apic: negative size"); }
    // With negative sizes ruled out, the largest product, (2^31 - 1)^2 * 4, stays below 2^64, so
    // it cannot wrap and match by accident.
    const uint64_t pix_bytes = uint64_t(img.width) * uint64_t(img.height) * uint64_t(bpp);
    if (img.pixels.size() != pix_bytes)
    {
        throw std::invalid_argument("apic: pixel bytes do not match the size");
    }
    const bool     pal_flag = (img.depth == 8);
    // At other depths a palette is ignored, not refused, and its count is written as 0.
    const uint64_t nbr_pal  = pal_flag ? img.palette.size() / 4 : 0;
    if (pal_flag && (img.palette.size() % 4 != 0 || nbr_pal > 256))
    {
        throw std::invalid_argument("apic: palette of more than 256 colours or of broken ones");
    }
    if (pal_flag)
    {
        for (size_t i = 0; i < img.pixels.size(); i += size_t(bpp))
        {
            // The index is the first byte of a pixel; the second byte of type 1 is stepped over.
            // With 3 colours, index 2 passes and index 3 is refused.
            if (img.pixels[i] >= nbr_pal)
            {
                throw std::invalid_argument("apic: pixel index without a palette colour");
            }
        }
    }
    const uint64_t total = HEADER_SIZE + nbr_pal * 4 + pix_bytes;
    if (total > uint64_t(INT32_MAX)) { throw std::invalid_argument("apic: picture too large"); }

    // The palette comes first: pixels of depth 24 stay 4-byte aligned.
    const uint32_t pal_index = HEADER_SIZE;
    // With 3 colours the pixels start at 36 + 12 = 48; without a palette both offsets are 36.
    const uint32_t pic_index = uint32_t(HEADER_SIZE + nbr_pal * 4);

    std::vector<uint8_t> out;
    out.reserve(size_t(total));
    put_word(out, PLATFORM_FLAG);
    put_word(out, HEADER_SIZE);
    put_word(out, img.type);
    put_word(out, uint32_t(img.depth));
    put_word(out, uint32_t(img.width));
    put_word(out, uint32_t(img.height));
    put_word(out, uint32_t(nbr_pal));
    put_word(out, pic_index);
    put_word(out, pal_index);
    if (pal_flag) { out.insert(out.end(), img.palette.begin(), img.palette.end()); }
    out.insert(out.end(), img.pixels.begin(), img.pixels.end());
    return out;
}

bool read_text_file(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) { return false; }
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file sets the fail bit of ss, not of in, so it counts as read and gives an empty
    // text.
    if (in.bad()) { return false; }
    text = ss.str();
    return true;
}

bool write_file_atomic(const std::string& path, const std::vector<uint8_t>& bytes, std::string& err)
{
    const std::string tmp_path = path + ".tmp";
    std::FILE*        f        = std::fopen(tmp_path.c_str(), "wb");
    if (f == nullptr)
    {
        err = "cannot create " + tmp_path;
        return false;
    }
    const bool written_flag =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closes the file even after a short write. The result matters because buffered bytes may be
    // written only now.
    const bool closed_flag = (std::fclose(f) == 0);
    if (!written_flag || !closed_flag)
    {
        std::remove(tmp_path.c_str());
        err = "cannot write " + tmp_path;
        return false;
    }
    if (std::rename(tmp_path.c_str(), path.c_str()) != 0)
    {
        std::remove(tmp_path.c_str());
        err = "cannot rename " + tmp_path + " to " + path;
        return false;
    }
    return true;
}

std::string make_cpp_source(const std::vector<uint8_t>& bytes, const std::string& ns,
                            const std::string& symbol, const std::string& origin)
{
    std::string src = "// Made by the build from " + origin + "; edit the source, not this file.\n";
    src += "#include <cstddef>\n\nnamespace " + ns + "\n{\n\n";
    // A const at namespace scope has internal linkage unless it is first declared extern; without
    // these two declarations other sources could not link to the data.
    src += "extern const unsigned char " + symbol + "_arr[];\n";
    src += "extern const long          " + symbol + "_size;\n\n";
    src += "alignas(4) const unsigned char " + symbol + "_arr[] = {";
    char num_0[8];
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        src += (i % 16 == 0) ? "\n    " : " ";
        std::snprintf(num_0, sizeof(num_0), "%u,", unsigned(bytes[i]));
        src += num_0;
    }
    // The size written below stays 0, so it does not count this filler.
    if (bytes.empty()) { src += "0"; }  // no zero-length arrays
    src += "\n};\nconst long " + symbol + "_size = " + std::to_string(bytes.size()) +
           ";\n\n}  // namespace " + ns + "\n";
    return src;
}

}  // namespace apicgen
