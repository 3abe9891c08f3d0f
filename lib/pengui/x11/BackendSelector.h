#pragma once

#include "pengui/BackendInterface.h"

#include <memory>

namespace pengui
{

// Chooses the back end at run time: X11 when the display opens, headless otherwise. Tests that
// are not about X11 build the headless back end themselves, whatever DISPLAY says.
class BackendSelector
{
public:
    // Null or empty display_name: $DISPLAY. Never null. The choice is logged.
    static std::unique_ptr<BackendInterface> create(const char* display_name = nullptr);
};

}  // namespace pengui
