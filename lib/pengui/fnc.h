#pragma once

#include "pengui/AlphaRGB.h"
#include "pengui/RenderingBufferInterface.h"

namespace pengui
{

// Writes the colour, all four bytes, into every pixel of the buffer.
void pengui_fnc_fill_buffer(RenderingBufferInterface& buf, const AlphaRGB& color);

}  // namespace pengui
