/*
 * Chooses the back end at run time: X11 when the display opens and can show windows, otherwise a
 * headless one, so create() does not return null for want of a display.
 */
#include "pengui/x11/BackendSelector.h"

#include "pengui/headless/HeadlessBackend.h"
#include "pengui/x11/X11Backend.h"
#include "zel/zdbg/LogCall.h"

namespace pengui
{

std::unique_ptr<BackendInterface> BackendSelector::create(const char* display_name)
{
    std::unique_ptr<X11Backend> x11_uptr = X11Backend::open(display_name);
    if (x11_uptr != nullptr && x11_uptr->can_show())
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO, "BackendSelector: using X11");
        // Installed only once the back end is chosen, so a rejected X11 one leaves none behind.
        x11_uptr->install_msg_box();
        return x11_uptr;
    }
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                         "BackendSelector: no usable X11 display, using the headless back end");
    auto headless_uptr = std::make_unique<HeadlessBackend>();
    headless_uptr->install_msg_box();
    return headless_uptr;
}

}  // namespace pengui
