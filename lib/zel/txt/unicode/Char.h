#pragma once

#include <cstdint>

namespace zel::txt::unicode
{

// A code point. Valid ones run from 0 to U+10FFFF; signed so that out-of-range values (negative
// ones included) can be passed around and refused.
using Char = int32_t;

inline constexpr Char CHAR_MAX_VALID = 0x10FFFF;

}  // namespace zel::txt::unicode
