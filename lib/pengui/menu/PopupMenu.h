#pragma once

#include <string>
#include <vector>

namespace pengui
{

// One built pop-up menu as a back end shows it: numbered lines (from 1) with their text, state,
// mark and command. A line whose command is CMD_HIERARCHICAL opens the menu whose id is its mark.
class PopupMenu
{
public:
    static constexpr int  MARK_CHECK       = 0x12;
    static constexpr int  CMD_HIERARCHICAL = 0x1B;
    static constexpr int  MAX_TEXT_LEN     = 255;  // longer texts are cut
    static constexpr long NO_CHOICE        = 0;

    enum class LineType
    {
        ITEM,       // can be chosen while enabled, or opens a sub-menu
        SEPARATOR,  // a rule, never chosen
        TITLE       // an underlined caption, never chosen
    };

    struct Line
    {
        LineType    type = LineType::ITEM;
        std::string text;
        bool        enabled = true;
        int         mark    = 0;
        int         cmd     = 0;
    };

    explicit PopupMenu(int id) noexcept : _id(id) {}

    int get_id() const noexcept { return _id; }
    // Answers the new line's number.
    int append(LineType type, const std::string& text);
    int get_nbr_lines() const noexcept { return int(_line_arr.size()); }
    // Null outside 1 to the number of lines.
    const Line* use_line(int line) const noexcept;
    // Calls on a line that does not exist change nothing.
    void disable_item(int line) noexcept;
    void set_item_mark(int line, int mark) noexcept;
    void set_item_cmd(int line, int cmd) noexcept;
    // The id of the menu the line opens, 0 when it opens none.
    int get_sub_menu_id(int line) const noexcept;

    // The value a chooser answers for a line of a menu.
    static long make_choice(int menu_id, int line) noexcept { return (long(menu_id) << 16) | line; }

private:
    Line* use_line_rw(int line) noexcept;

    int               _id;
    std::vector<Line> _line_arr;
};

}  // namespace pengui
