#pragma once

class ZDMalvarinGui;
namespace mppi
{
class HPListenerBase;
}
namespace pengui
{
class ControlInterface;
class CtrlGroupItem;
class TextBox;
}  // namespace pengui

// Helpers the editor's sections share. Editor thread only.

// The control at (x, y) of the group, on top of its members.
void place_ctrl(pengui::CtrlGroupItem& cgi, pengui::ControlInterface& ctrl, int x, int y);

// The editor's common value box: default font and colour, centred, editable, a w x h frame and
// hit box, empty. The legend names the box for the line editor.
void init_section_tb(ZDMalvarinGui& gui, pengui::TextBox& tb, int w, int h, const char* legend_0);

// The listener gets the editor's hidden meta-control list, its command sink and hidden
// parameter index.
void bind_hp_listener(ZDMalvarinGui& gui, int index, mppi::HPListenerBase& listener);
