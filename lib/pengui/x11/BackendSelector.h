#pragma once

#include "pengui/win/BackendInterface.h"

#include <memory>

namespace pengui
{

// Chooses the back end at run time: X11 when the display opens, headless otherwise. Tests that
// are not about X11 build the headless back end themselves, whatever DISPLAY says.
class BackendSelector
{
public:
    // Null or empty display_name: $DISPLAY. Never null. The choice is logged. The back end's
    // message box is installed: boxes open on the same display as the editor while it lives.
    static std::unique_ptr<BackendInterface> create(const char* display_name = nullptr);
};

}  // namespace pengui
