#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace msgboxart
{

// One picture of the simple message box: opaque 8-bit RGB, rows top to bottom.
struct MsgBoxPicture
{
    std::string          name;  // resource name, without ".png"
    int                  width  = 0;
    int                  height = 0;
    std::vector<uint8_t> rgb;

    uint32_t get_rgb(int x, int y) const;  // 0x00RRGGBB
};

// Where the box puts things, window-local, right and bottom exclusive.
struct BoxRect
{
    int x1;
    int y1;
    int x2;
    int y2;
};
inline constexpr BoxRect TEXT_RECT{134, 24, 433, 185};  // black text lies here
inline constexpr BoxRect WINDOW_RECT{0, 0, 450, 240};

// The 13 pictures: "background", then "OK", "Cancel", "Yes", "No", each "_off", "_over", "_on".
std::vector<MsgBoxPicture> draw_msgbox_pictures();

// Writes every picture as <folder>/<name>.png. False with a reason when one cannot be written.
bool write_msgbox_pictures(const std::string& folder, std::string& err);

}  // namespace msgboxart
