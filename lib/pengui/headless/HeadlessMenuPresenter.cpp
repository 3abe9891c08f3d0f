/*
 * Answers pop-up menus from a queue instead of a user. Each pop-up is first written out as text
 * lines, then takes the oldest queued answer and follows it from the root menu down to one line.
 * Sub-menus are looked up by id both when writing and when following, and both walks are bounded
 * in depth.
 */
#include "pengui/headless/HeadlessMenuPresenter.h"

#include "zel/zdbg/LogCall.h"

namespace pengui
{

namespace
{

// Sub-menus are found by id and could name each other; the walk stops at this depth.
constexpr int MAX_DEPTH = 32;

}  // namespace

void HeadlessMenuPresenter::choose_path(std::vector<std::string> label_arr)
{
    Answer a;
    a.label_arr = std::move(label_arr);
    _answer_queue.push_back(std::move(a));
}

void HeadlessMenuPresenter::choose_lines(std::vector<int> line_arr)
{
    Answer a;
    a.line_arr = std::move(line_arr);
    _answer_queue.push_back(std::move(a));
}

// An answer with neither labels nor lines has no steps, so it resolves to no choice, and the
// pop-up does not log it as a script that failed.
void HeadlessMenuPresenter::dismiss_next() { _answer_queue.push_back(Answer{}); }

std::unique_ptr<PopupMenu> HeadlessMenuPresenter::do_new_menu(int id)
{
    // A limit of 2 lets two menus through and then refuses with null; -1 passes both tests and is
    // not counted down.
    if (_menu_limit == 0) { return nullptr; }
    if (_menu_limit > 0) { --_menu_limit; }
    return std::make_unique<PopupMenu>(id);
}

int HeadlessMenuPresenter::get_menu_height(const PopupMenu& menu) const
{
    // Two items and one separator give 2 * 4 + 2 * 18 + 8 = 52.
    int h = 2 * BORDER;
    for (int n = 1; n <= menu.get_nbr_lines(); ++n)
    {
        const bool sep = (menu.use_line(n)->type == PopupMenu::LineType::SEPARATOR);
        h += sep ? SEPARATOR_HEIGHT : LINE_HEIGHT;
    }
    return h;
}

void HeadlessMenuPresenter::dump(const PopupMenu& menu, const std::string& indent,
                                 std::vector<std::string>& line_arr, int depth) const
{
    for (int n = 1; n <= menu.get_nbr_lines(); ++n)
    {
        const PopupMenu::Line& l = *menu.use_line(n);
        if (l.type == PopupMenu::LineType::SEPARATOR)
        {
            line_arr.push_back(indent + "----");
            continue;
        }
        if (l.type == PopupMenu::LineType::TITLE)
        {
            line_arr.push_back(indent + "== " + l.text + " ==");
            continue;
        }
        const int   sub_id = menu.get_sub_menu_id(n);
        std::string txt    = indent;
        // A line that opens a sub-menu is written without its check mark.
        if (sub_id == 0 && l.mark == PopupMenu::MARK_CHECK) { txt += "[x] "; }
        txt += l.text;
        if (!l.enabled) { txt += " (off)"; }
        if (sub_id != 0) { txt += " >"; }
        line_arr.push_back(txt);
        const PopupMenu* sub_ptr = (sub_id != 0) ? get_menu_handle(sub_id) : nullptr;
        if (sub_ptr != nullptr && depth < MAX_DEPTH)
        {
            dump(*sub_ptr, indent + "  ", line_arr, depth + 1);
        }
    }
}

// Follows one step per menu level and accepts only an enabled item without a sub-menu at the last
// step. Labels "File", "Open" find "File" in the root, go to its sub-menu, find "Open" there and
// answer with that sub-menu's id and line number.
long HeadlessMenuPresenter::resolve(const PopupMenu& root, const Answer& answer) const
{
    const bool by_label  = !answer.label_arr.empty();
    const int  nbr_steps = by_label ? int(answer.label_arr.size()) : int(answer.line_arr.size());
    if (nbr_steps == 0 || nbr_steps > MAX_DEPTH) { return PopupMenu::NO_CHOICE; }

    const PopupMenu* menu_ptr = &root;
    for (int step = 0; step < nbr_steps; ++step)
    {
        int line = 0;
        if (by_label)
        {
            // The first item with the label wins: if it is disabled, a later enabled one with the
            // same text is not tried.
            for (int n = 1; n <= menu_ptr->get_nbr_lines() && line == 0; ++n)
            {
                const PopupMenu::Line& l = *menu_ptr->use_line(n);
                if (l.type == PopupMenu::LineType::ITEM && l.text == answer.label_arr[size_t(step)])
                {
                    line = n;
                }
            }
        }
        else { line = answer.line_arr[size_t(step)]; }
        const PopupMenu::Line* l_ptr = menu_ptr->use_line(line);
        if (l_ptr == nullptr || !l_ptr->enabled) { return PopupMenu::NO_CHOICE; }
        const int sub_id = menu_ptr->get_sub_menu_id(line);
        if (step + 1 == nbr_steps)
        {
            if (l_ptr->type != PopupMenu::LineType::ITEM || sub_id != 0)
            {
                return PopupMenu::NO_CHOICE;
            }
            return PopupMenu::make_choice(menu_ptr->get_id(), line);
        }
        menu_ptr = (sub_id != 0) ? get_menu_handle(sub_id) : nullptr;
        if (menu_ptr == nullptr) { return PopupMenu::NO_CHOICE; }
    }
    return PopupMenu::NO_CHOICE;
}

long HeadlessMenuPresenter::pop_up_menu_select(const PopupMenu& root, const Coord2D& pos)
{
    Shown shown;
    shown.pos = pos;
    // Recorded before any answer is looked at, so dismissed pop-ups appear in the list too.
    dump(root, "", shown.line_arr, 0);
    _shown_arr.push_back(std::move(shown));

    if (_answer_queue.empty())
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                             "HeadlessMenuPresenter: no scripted answer, menu dismissed");
        return PopupMenu::NO_CHOICE;
    }
    // Taken off the queue before it is resolved, so an answer that leads nowhere is still used up
    // and the next pop-up gets the one after it.
    const Answer answer = std::move(_answer_queue.front());
    _answer_queue.pop_front();
    const long choice = resolve(root, answer);
    if (choice == PopupMenu::NO_CHOICE && (!answer.label_arr.empty() || !answer.line_arr.empty()))
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                             "HeadlessMenuPresenter: scripted answer names no line that can be "
                             "chosen, menu dismissed");
    }
    return choice;
}

}  // namespace pengui
