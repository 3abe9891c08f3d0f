#pragma once

#include "pengui/menu/MenuPresenterInterface.h"

#include <deque>
#include <string>
#include <vector>

namespace pengui
{

// Menus for tests: each pop-up takes the next scripted answer, a path of labels or of line
// numbers through the sub-menus, and records what was shown. With no answer left, or one that
// leads to a line that cannot be chosen, the menu is dismissed at once: it never waits.
class HeadlessMenuPresenter : public MenuPresenterInterface
{
public:
    static constexpr int LINE_HEIGHT      = 18;
    static constexpr int SEPARATOR_HEIGHT = 8;
    static constexpr int BORDER           = 4;  // above and below the lines

    // One pop-up as it was shown: where, and its lines, sub-menus indented by two blanks under
    // the line that opens them. A line reads "[x] " when checked, then its text, then " (off)"
    // when it cannot be chosen and " >" when it opens a sub-menu; a separator reads "----" and
    // a title line "== text ==".
    struct Shown
    {
        Coord2D                  pos;
        std::vector<std::string> line_arr;
    };

    void choose_path(std::vector<std::string> label_arr);
    void choose_lines(std::vector<int> line_arr);
    void dismiss_next();
    int  get_nbr_answers_left() const noexcept { return int(_answer_queue.size()); }

    // How many more menus can be made before the presenter refuses, as a platform may; -1 (the
    // default) for no limit.
    void set_menu_limit(int nbr) noexcept { _menu_limit = nbr; }

    const std::vector<Shown>& get_shown() const noexcept { return _shown_arr; }
    void                      clear_shown() noexcept { _shown_arr.clear(); }

    int  get_menu_height(const PopupMenu& menu) const override;
    long pop_up_menu_select(const PopupMenu& root, const Coord2D& pos) override;

protected:
    std::unique_ptr<PopupMenu> do_new_menu(int id) override;

private:
    struct Answer
    {
        std::vector<std::string> label_arr;  // used when not empty
        std::vector<int>         line_arr;
    };

    void dump(const PopupMenu& menu, const std::string& indent, std::vector<std::string>& line_arr,
              int depth) const;
    long resolve(const PopupMenu& root, const Answer& answer) const;

    std::deque<Answer> _answer_queue;
    std::vector<Shown> _shown_arr;
    int                _menu_limit = -1;
};

}  // namespace pengui
