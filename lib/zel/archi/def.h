#pragma once

#include <cstdint>

namespace zel::archi
{

using UByte = uint8_t;

}  // namespace zel::archi
