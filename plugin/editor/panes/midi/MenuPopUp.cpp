/*
 * Sends menu messages through a control; the result of send_message is dropped, so callers cannot
 * tell whether a menu opened.
 */
#include "editor/panes/midi/MenuPopUp.h"

#include "pengui/ctrl/ControlInterface.h"
#include "pengui/menu/MenuRequest.h"

void stop_menu(pengui::ControlInterface& ctrl)
{
    pengui::MenuStop stop;
    ctrl.send_message(stop);
}

void request_menu(pengui::ControlInterface& ctrl, pengui::MenuList& menu)
{
    pengui::MenuRequest request(menu, pengui::Coord2D(0, 0));
    ctrl.send_message(request);
}
