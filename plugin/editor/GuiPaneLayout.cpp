/*
 * Gives each of two control-group splits one item of its own, the browser's being 467 pixels long.
 */
#include "editor/GuiPaneLayout.h"

int GuiPaneLayout::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    return 0;
}

int GuiPaneLayout::build()
{
    _cgs_arr[0].set_type(pengui::SPTreeSplit::HORIZONTAL);
    _cgs_arr[0].push_back(_cgi_arr[CgiType_BROWSER], W_PANE);
    _cgs_arr[1].set_type(pengui::SPTreeSplit::VERTICAL);
    _cgs_arr[1].push_back(_cgi_arr[CgiType_SPARE], 1);
    return 0;
}
