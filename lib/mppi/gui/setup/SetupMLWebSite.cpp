#include "mppi/gui/setup/SetupMLWebSite.h"

#include "mppi/gui/setup/SetupMgr.h"
#include "sys/SimpleMessageBox.h"
#include "sys/fnc.h"

#include <cerrno>

namespace mppi
{

const char SetupMLWebSite::NO_OPENER_TITLE_0[] = "Web site";
const char SetupMLWebSite::NO_OPENER_TEXT_0[] =
    "Web pages need the program \"xdg-open\".\nPlease install xdg-utils.";

int SetupMLWebSite::do_act()
{
    // Without a word the entry would seem to do nothing at all.
    if (sys::open_url(use_setup_mgr().use_jump().get_url(_type)) == ENOENT)
    {
        sys::SimpleMessageBox box;
        box.ask(NO_OPENER_TITLE_0, NO_OPENER_TEXT_0, sys::SimpleMessageBox::Type_OK, 0);
    }
    return 0;
}

}  // namespace mppi
