#pragma once

namespace pengui
{

// Platform services of the toolkit that need no window.
class SystemFnc
{
public:
    // The code a character is drawn with. Font sheets here are laid out in the codes of the text
    // itself, so the mapping is the identity.
    static int map_char_for_disp(int c) noexcept { return c; }
};

}  // namespace pengui
