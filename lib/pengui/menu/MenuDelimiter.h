#pragma once

#include "pengui/menu/MenuNodeInterface.h"

namespace pengui
{

// A line that cannot be chosen: a separator without a label, a disabled title line with one.
class MenuDelimiter : public MenuNodeInterface
{
public:
    MenuDelimiter() = default;
    explicit MenuDelimiter(const char* label_0) { set_label(label_0); }
};

}  // namespace pengui
