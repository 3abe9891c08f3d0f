#pragma once

#include "pengui/pic/AlphaRGB.h"
#include "pengui/win/RenderingBufferInterface.h"

namespace pengui
{

// Writes the colour, all four bytes, into every pixel of the buffer.
void pengui_fnc_fill_buffer(RenderingBufferInterface& buf, const AlphaRGB& color);

}  // namespace pengui
