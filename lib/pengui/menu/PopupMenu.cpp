/*
 * Stores the lines of one menu. Callers number lines from 1 while the vector counts from 0;
 * use_line and use_line_rw do the conversion and the range check, and the other methods that take
 * a line number go through them.
 */
#include "pengui/menu/PopupMenu.h"

namespace pengui
{

int PopupMenu::append(LineType type, const std::string& text)
{
    Line line;
    line.type = type;
    line.text = text.substr(0, MAX_TEXT_LEN);
    // Separators and titles start disabled, whether or not the caller disables them.
    if (type != LineType::ITEM) { line.enabled = false; }
    _line_arr.push_back(std::move(line));
    return get_nbr_lines();
}

const PopupMenu::Line* PopupMenu::use_line(int line) const noexcept
{
    if (line < 1 || line > get_nbr_lines()) { return nullptr; }
    return &_line_arr[size_t(line - 1)];
}

PopupMenu::Line* PopupMenu::use_line_rw(int line) noexcept
{
    if (line < 1 || line > get_nbr_lines()) { return nullptr; }
    return &_line_arr[size_t(line - 1)];
}

void PopupMenu::disable_item(int line) noexcept
{
    if (Line* l = use_line_rw(line)) { l->enabled = false; }
}

void PopupMenu::set_item_mark(int line, int mark) noexcept
{
    if (Line* l = use_line_rw(line)) { l->mark = mark; }
}

void PopupMenu::set_item_cmd(int line, int cmd) noexcept
{
    if (Line* l = use_line_rw(line)) { l->cmd = cmd; }
}

int PopupMenu::get_sub_menu_id(int line) const noexcept
{
    const Line* l = use_line(line);
    // The mark is an id only together with this command. Without the test, a checked item, whose
    // mark is 0x12, would seem to open menu 18.
    return (l != nullptr && l->cmd == CMD_HIERARCHICAL) ? l->mark : 0;
}

}  // namespace pengui
