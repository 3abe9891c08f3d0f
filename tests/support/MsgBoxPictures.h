/*
 * Builds tiny PNG files in memory and lays them out in a bundle folder for message box tests.
 * make_flat_png() wraps raw pixel rows in an uncompressed zlib stream and packs the parts into
 * chunks; write_msg_box_pictures() calls it for each picture name with another shade.
 */
#pragma once

#include "basic/Crc32.h"

#include "support/TempDir.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace tvx::test
{

// A 4 x 2 RGBA picture of one shade as PNG: one stored deflate block, so no compressor is needed.
inline std::string make_flat_png(uint8_t shade)
{
    auto be32 = [](std::string& out, uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8) { out += char((v >> s) & 0xFF); }
    };
    // The length counts the data alone, while the CRC covers type and data. type_0 must have at
    // least four characters.
    auto chunk = [&](std::string& out, const char* type_0, const std::string& data)
    {
        be32(out, uint32_t(data.size()));
        const std::string body = std::string(type_0, 4) + data;
        out += body;
        be32(out, ~basic::Crc32::update(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(body.data()),
                                        body.size()));
    };
    std::string raw;
    // Each row is a filter byte 0 and 4 pixels of 4 bytes, so raw ends up with 2 x 17 = 34 bytes.
    for (int y = 0; y < 2; ++y)
    {
        // Appended apart: gcc 12 sees a false overflow in char + std::string&&.
        raw += char(0);
        raw.append(16, char(shade));
    }
    uint32_t a = 1, b = 0;
    // Adler-32 of the uncompressed bytes, which closes the zlib stream with b in the upper half.
    for (const char c : raw) { a = (a + uint8_t(c)) % 65521, b = (b + a) % 65521; }
    std::string z = "\x78\x01\x01";
    // The block length goes low byte first, then its complement: 34 gives 22 00 DD FF in hex.
    z += char(raw.size() & 0xFF), z += char(raw.size() >> 8);
    z += char(~raw.size() & 0xFF), z += char((~raw.size() >> 8) & 0xFF);
    z += raw;
    be32(z, (b << 16) | a);
    std::string ihdr;
    be32(ihdr, 4), be32(ihdr, 2);
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1A\n";
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    return png;
}

// Creates bundle/Contents/Resources/png with every picture the message box draws.
inline void write_msg_box_pictures(const std::string& bundle)
{
    std::string cur = bundle;
    ::mkdir(cur.c_str(), 0700);
    // mkdir() makes one level at a time, so the path grows part by part, and the parent of bundle
    // must exist already.
    for (const char* part_0 : {"/Contents", "/Resources", "/png"})
    {
        cur += part_0;
        ::mkdir(cur.c_str(), 0700);
    }
    // Shades run from 10 for the background to 130 for No_on, so each picture can be told from the
    // others.
    uint8_t shade = 10;
    for (const char* name_0 :
         {"background", "OK_off", "OK_over", "OK_on", "Cancel_off", "Cancel_over", "Cancel_on",
          "Yes_off", "Yes_over", "Yes_on", "No_off", "No_over", "No_on"})
    {
        write_file(cur + "/" + name_0 + ".png", make_flat_png(shade));
        shade += 10;
    }
}

}  // namespace tvx::test
