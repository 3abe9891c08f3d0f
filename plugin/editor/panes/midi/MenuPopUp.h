#pragma once

namespace pengui
{
class ControlInterface;
class MenuList;
}  // namespace pengui

// How the pane's buttons open their menus: first close a menu still open, then ask the window,
// through the button, for the menu at the pointer.
void stop_menu(pengui::ControlInterface& ctrl);
void request_menu(pengui::ControlInterface& ctrl, pengui::MenuList& menu);
