/*
 * Draws pop-up menus into windows of their own and runs the modal loop that picks a line. The open
 * menus form a stack of panes, the root first and each later one opened from a line of the pane
 * before it; hover() is what grows and cuts that stack as the pointer moves. Sizing, drawing and
 * hit testing walk the lines with the same heights, so a change to one must be made in all three.
 * The pointer has to be grabbed after the root window is mapped and before the loop starts, and
 * the panes are closed before the grabs are released.
 */
#include "pengui/x11/X11MenuPresenter.h"

#include "pengui/text/DefaultFont.h"
#include "pengui/text/FontInterface.h"
#include "pengui/text/TextFrame.h"
#include "pengui/win/RenderingBufferMachO.h"
#include "pengui/x11/X11Backend.h"
#include "pengui/x11/X11Surface.h"
#include "sys/ModalIdle.h"
#include "zel/zdbg/LogCall.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace pengui
{

namespace
{

// Sub-menus are found by id and could name each other; no deeper than this.
constexpr int MAX_DEPTH = 16;

// Splits the colour from its low byte up: 0x2F5FB0 gives {0xB0, 0x5F, 0x2F, 0}.
AlphaRGB to_pix(uint32_t rgb) noexcept
{
    return AlphaRGB{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0};
}

// x2 and y2 are exclusive, so (0, 0, w, 1) is a line one pixel high. The rectangle is cut to the
// buffer, whose rows are size.x pixels apart.
void fill_rect(RenderingBufferMachO& buf, int x1, int y1, int x2, int y2, uint32_t rgb)
{
    const Coord2D& size = buf.get_size();
    x1                  = std::max(x1, 0);
    y1                  = std::max(y1, 0);
    x2                  = std::min(x2, size.x);
    y2                  = std::min(y2, size.y);
    AlphaRGB* data      = buf.get_data_ptr();
    for (int y = y1; y < y2; ++y)
    {
        std::fill(data + ptrdiff_t(y) * size.x + x1, data + ptrdiff_t(y) * size.x + x2,
                  to_pix(rgb));
    }
}

// Answers the text's width.
int draw_text(RenderingBufferMachO& buf, const std::string& text, int x, int top, uint32_t rgb)
{
    const FontInterface& font = DefaultFont::use_instance();
    TextFrame            frame;
    frame.set_justification(TextFrame::Justification_LEFT);
    frame.set_font_color(long(rgb));
    frame.set_text(text.c_str());
    // Measured on the mapped text rather than on the string passed in, as get_menu_width does, so
    // the column is sized for what is really drawn.
    const std::string& shown = frame.get_mapped_text();
    const long         width = font.compute_text_width(shown.data(), shown.size());
    const Coord2D&     size  = buf.get_size();
    if (width <= 0 || x >= size.x) { return 0; }
    frame.set_size(Coord2D(int(std::min<long>(width, size.x - x)), font.get_char_height()));
    // The rectangle is the buffer as seen from the text's own corner: text at (18, 9) puts the
    // buffer's origin at (-18, -9).
    font.print(Rect(-x, -top, size.x - x, size.y - top), buf, frame);
    // The full width, even where the frame was cut at the buffer's right edge.
    return int(width);
}

// One open menu. The menu itself is only pointed to and must outlive the pane, while the surface
// is owned, so removing a pane from the stack also destroys its surface. opener stays 0 for the
// root.
struct Pane
{
    const PopupMenu*            menu_ptr = nullptr;
    Rect                        rect;  // on the screen
    std::unique_ptr<X11Surface> surf_uptr;
    int                         hilite = 0;
    int                         opener = 0;  // the line of the pane before that opened this one
};

}  // namespace

std::unique_ptr<PopupMenu> X11MenuPresenter::do_new_menu(int id)
{
    return std::make_unique<PopupMenu>(id);
}

// Three items and a separator take 2 * 4 + 3 * 18 + 8 = 70 pixels.
int X11MenuPresenter::get_menu_height(const PopupMenu& menu) const
{
    int h = 2 * BORDER;
    for (int n = 1; n <= menu.get_nbr_lines(); ++n)
    {
        const bool sep = (menu.use_line(n)->type == PopupMenu::LineType::SEPARATOR);
        h += sep ? SEPARATOR_HEIGHT : LINE_HEIGHT;
    }
    return h;
}

// The widest text plus the two side columns: 100 pixels of text give 100 + 18 + 16 = 134, and 30
// give 64, which is raised to MIN_WIDTH.
int X11MenuPresenter::get_menu_width(const PopupMenu& menu) const
{
    const FontInterface& font  = DefaultFont::use_instance();
    long                 max_w = 0;
    for (int n = 1; n <= menu.get_nbr_lines(); ++n)
    {
        TextFrame frame;
        frame.set_text(menu.use_line(n)->text.c_str());
        const std::string& shown = frame.get_mapped_text();
        max_w = std::max(max_w, font.compute_text_width(shown.data(), shown.size()));
    }
    return std::max(int(max_w) + MARK_WIDTH + ARROW_WIDTH, MIN_WIDTH);
}

int X11MenuPresenter::find_line(const PopupMenu& menu, int y, int& top_ref) noexcept
{
    int top = BORDER;
    for (int n = 1; n <= menu.get_nbr_lines(); ++n)
    {
        const bool sep = (menu.use_line(n)->type == PopupMenu::LineType::SEPARATOR);
        const int  h   = sep ? SEPARATOR_HEIGHT : LINE_HEIGHT;
        if (y >= top && y < top + h)
        {
            top_ref = top;
            return n;
        }
        top += h;
    }
    return 0;
}

// Titles, separators, disabled lines and lines that lead to a sub-menu are refused, as is a number
// for which the menu has no line.
bool X11MenuPresenter::can_choose(const PopupMenu& menu, int line) const noexcept
{
    const PopupMenu::Line* l_ptr = menu.use_line(line);
    return l_ptr != nullptr && l_ptr->type == PopupMenu::LineType::ITEM && l_ptr->enabled &&
           menu.get_sub_menu_id(line) == 0;
}

void X11MenuPresenter::render(const PopupMenu& menu, int hilite_line,
                              RenderingBufferMachO& buf) const
{
    const Coord2D& size = buf.get_size();
    fill_rect(buf, 0, 0, size.x, size.y, BACK_RGB);
    fill_rect(buf, 0, 0, size.x, 1, FRAME_RGB);
    fill_rect(buf, 0, size.y - 1, size.x, size.y, FRAME_RGB);
    fill_rect(buf, 0, 0, 1, size.y, FRAME_RGB);
    fill_rect(buf, size.x - 1, 0, size.x, size.y, FRAME_RGB);

    int top = BORDER;
    for (int n = 1; n <= menu.get_nbr_lines(); ++n)
    {
        const PopupMenu::Line& l = *menu.use_line(n);
        if (l.type == PopupMenu::LineType::SEPARATOR)
        {
            // A rule one pixel high in the middle of the row, four pixels below its top.
            fill_rect(buf, 1, top + SEPARATOR_HEIGHT / 2, size.x - 1,
                      top + SEPARATOR_HEIGHT / 2 + 1, DISABLED_RGB);
            top += SEPARATOR_HEIGHT;
            continue;
        }
        // hover() stores whatever line is under the pointer, so the highlight has to be withheld
        // here from titles, separators and disabled lines.
        const bool hilite_flag =
            (n == hilite_line && l.enabled && l.type == PopupMenu::LineType::ITEM);
        uint32_t text_rgb = l.enabled ? TEXT_RGB : DISABLED_RGB;
        if (hilite_flag)
        {
            fill_rect(buf, 1, top, size.x - 1, top + LINE_HEIGHT, HILITE_RGB);
            text_rgb = HILITE_TEXT_RGB;
        }
        const int text_w = draw_text(buf, l.text, MARK_WIDTH, top + TEXT_TOP, text_rgb);
        if (l.type == PopupMenu::LineType::TITLE)
        {
            // A title is underlined just below its characters, as wide as its text.
            const int base = top + TEXT_TOP + DefaultFont::use_instance().get_char_height();
            fill_rect(buf, MARK_WIDTH, base, MARK_WIDTH + text_w, base + 1, text_rgb);
        }
        const int sub_id = menu.get_sub_menu_id(n);
        // The arrow takes precedence: a line with a sub-menu shows no tick even when it is marked.
        if (sub_id == 0 && l.mark == PopupMenu::MARK_CHECK)
        {
            // A tick: two strokes, two pixels thick.
            const int cx = 5;
            // The short stroke runs down from (5, top + 9) to (7, top + 11), the long one up from
            // (8, top + 10) to (13, top + 5), which keeps the tick inside the 18-pixel mark
            // column.
            const int cy = top + 9;
            for (int k = 0; k < 3; ++k)
            {
                fill_rect(buf, cx + k, cy + k, cx + k + 2, cy + k + 2, text_rgb);
            }
            for (int k = 0; k < 6; ++k)
            {
                fill_rect(buf, cx + 3 + k, cy + 1 - k, cx + 5 + k, cy + 3 - k, text_rgb);
            }
        }
        if (sub_id != 0)
        {
            // A small triangle pointing right.
            const int ax = size.x - ARROW_WIDTH + 4;
            const int ay = top + LINE_HEIGHT / 2;
            // Five columns, 9, 7, 5, 3 and 1 pixels high, all centred on ay.
            for (int k = 0; k < 5; ++k)
            {
                fill_rect(buf, ax + k, ay - 4 + k, ax + k + 1, ay + 5 - k, text_rgb);
            }
        }
        top += LINE_HEIGHT;
    }
}

// The answer packs the menu's id with the line, because the choice may come from a sub-menu; it is
// NO_CHOICE when the menu is dismissed or could not be shown. The panes keep a pointer to root,
// which must stay alive and unchanged for the whole call.
long X11MenuPresenter::pop_up_menu_select(const PopupMenu& root, const Coord2D& pos)
{
    if (_backend.is_lost() || !_backend.can_show()) { return PopupMenu::NO_CHOICE; }
    const X11ErrorTrap trap;
    Display*          dpy    = _backend.use_display();
    const Coord2D     screen = _backend.get_screen_size();
    std::vector<Pane> pane_arr;

    const auto show_pane = [&](Pane& p)
    {
        // The pane is drawn afresh into a buffer that lasts only for this call. Later Expose
        // events do not come back here; the surface repaints itself.
        const Coord2D        size(p.rect.x2 - p.rect.x1, p.rect.y2 - p.rect.y1);
        RenderingBufferMachO buf(size);
        render(*p.menu_ptr, p.hilite, buf);
        buf.set_context(p.surf_uptr.get());
        buf.blit(Coord2D(0, 0), size);
        buf.set_context(nullptr);
    };
    // Places a menu with its top-left corner near (x, y), inside the screen; left_x is where it
    // goes when there is no room on the right.
    const auto open_pane = [&](const PopupMenu& menu, int x, int y, int left_x, int opener) -> bool
    {
        const int w = get_menu_width(menu);
        const int h = get_menu_height(menu);
        // On a screen 1000 wide, a menu of 200 asked for at x 900 does not fit; with left_x 702 it
        // goes to 502.
        if (x + w > screen.x) { x = left_x - w; }
        // A menu larger than the screen would make the upper bound negative, which std::clamp does
        // not allow; the inner max puts such a menu at 0.
        x = std::clamp(x, 0, std::max(screen.x - w, 0));
        y = std::clamp(y, 0, std::max(screen.y - h, 0));
        Pane p;
        p.menu_ptr  = &menu;
        p.rect      = Rect(x, y, x + w, y + h);
        p.opener    = opener;
        p.surf_uptr = std::make_unique<X11Surface>(_backend, Coord2D(w, h));
        if (p.surf_uptr->open_popup(Coord2D(x, y)) != 0) { return false; }
        show_pane(p);
        // push_back may move every pane, so a Pane reference held by a caller is no longer valid
        // after this.
        pane_arr.push_back(std::move(p));
        return true;
    };

    // A menu opened by a press: the release of that same click, where it was pressed, is not
    // a choice. Moving away first, or a later click, chooses. The button is read before the
    // menu shows: a quick release while it maps still reaches the window that was pressed, not
    // the menu, and a release after the grab is known for the opening click's.
    bool    opening_click_flag = false;
    Coord2D press_pos;
    {
        ::Window     root_ret = 0, child_ret = 0;
        int          wx = 0, wy = 0;
        unsigned int mask = 0;
        // False means that the pointer is on another screen; the flag then stays false and the
        // first release can choose.
        if (XQueryPointer(dpy, _backend.get_root(), &root_ret, &child_ret, &press_pos.x,
                          &press_pos.y, &wx, &wy, &mask))
        {
            opening_click_flag = (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
        }
    }
    // left_x equals x for the root, so a menu without room on the right opens to the left of pos.
    if (!open_pane(root, pos.x, pos.y, pos.x, 0)) { return PopupMenu::NO_CHOICE; }
    const Window grab_win = pane_arr.front().surf_uptr->get_window();
    // Grabs need a viewable window.
    if (!pane_arr.front().surf_uptr->wait_mapped())
    {
        // Xlib only queues the requests that remove the window, and no loop will run to send them,
        // hence the flush.
        pane_arr.clear();
        _backend.flush();
        return PopupMenu::NO_CHOICE;
    }
    XEvent    xev;
    // With owner_events False, pointer events are reported against the root pane's window even
    // when the pointer is over a sub-menu. That is why the loop works from root coordinates and
    // find_pane instead of the event's window.
    const int ptr_ret =
        XGrabPointer(dpy, grab_win, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    const int key_ret =
        XGrabKeyboard(dpy, grab_win, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (ptr_ret != GrabSuccess || key_ret != GrabSuccess)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_WARNING,
                             "X11MenuPresenter: input grab refused (pointer %1%, keyboard %2%)",
                             ptr_ret, key_ret);
    }
    // A refused keyboard grab alone does not stop the menu: it can still be used and dismissed
    // with the pointer.
    if (ptr_ret != GrabSuccess)
    {
        // Clicks outside would go elsewhere and nothing could dismiss the menu.
        if (key_ret == GrabSuccess) { XUngrabKeyboard(dpy, CurrentTime); }
        pane_arr.clear();
        _backend.flush();
        return PopupMenu::NO_CHOICE;
    }
    XSync(dpy, False);
    const auto is_near_press = [&](int x, int y)
    { return std::abs(x - press_pos.x) <= CLICK_SLOP && std::abs(y - press_pos.y) <= CLICK_SLOP; };
    if (_shown_hook) { _shown_hook(pane_arr.front().rect); }

    // The deepest pane under a screen point, -1 for none.
    const auto find_pane = [&](int x, int y)
    {
        // Searched from the newest pane back, because a sub-menu overlaps its parent and lies on
        // top of it.
        for (int k = int(pane_arr.size()) - 1; k >= 0; --k)
        {
            const Rect& r = pane_arr[size_t(k)].rect;
            if (x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2) { return k; }
        }
        return -1;
    };
    const auto close_from = [&](size_t k)
    {
        while (pane_arr.size() > k) { pane_arr.pop_back(); }
    };
    // Brings the stack in line with the pointer. Outside every pane nothing changes, so open
    // sub-menus and the highlight survive while the pointer crosses a gap.
    const auto hover = [&](int x, int y)
    {
        const int k = find_pane(x, y);
        if (k < 0) { return; }
        Pane&     p    = pane_arr[size_t(k)];
        int       top  = 0;
        const int line = find_line(*p.menu_ptr, y - p.rect.y1, top);
        if (size_t(k) + 1 < pane_arr.size() && pane_arr[size_t(k) + 1].opener == line)
        {
            return;  // still on the line that opened the sub-menu
        }
        // Removing later panes leaves p valid, since it sits before them in the vector.
        close_from(size_t(k) + 1);
        if (line != p.hilite)
        {
            p.hilite = line;
            show_pane(p);
        }
        const PopupMenu::Line* l_ptr = p.menu_ptr->use_line(line);
        const int              sub_id =
            (l_ptr != nullptr && l_ptr->enabled) ? p.menu_ptr->get_sub_menu_id(line) : 0;
        const PopupMenu* sub_ptr = (sub_id != 0) ? get_menu_handle(sub_id) : nullptr;
        // The limit also ends a chain of menus that name each other, which would otherwise go on
        // growing.
        if (sub_ptr != nullptr && pane_arr.size() < size_t(MAX_DEPTH))
        {
            const Rect r = p.rect;
            // The sub-menu overlaps its parent by two pixels on either side, and its first line is
            // level with the opener: in a pane at y 100, a line at top 22 opens it at 118, whose
            // first line starts at 122. p must not be used after this call.
            open_pane(*sub_ptr, r.x2 - 2, r.y1 + top - BORDER, r.x1 + 2, line);
        }
    };

    const sys::ModalLoopScope modal;
    long                      choice   = PopupMenu::NO_CHOICE;
    bool                      end_flag = false;
    while (!end_flag && !_backend.is_lost())
    {
        _backend.flush();
        // XNextEvent would block on an empty queue and hold up the idle work. XPending also counts
        // events that Xlib has already read, which a wait on the connection would not notice.
        if (XPending(dpy) == 0)
        {
            // The editor's timers and the host's idle go on while the menu waits.
            sys::run_modal_idle();
            _backend.wait_connection(sys::MODAL_IDLE_PERIOD_S);
            continue;
        }
        XNextEvent(dpy, &xev);
        switch (xev.type)
        {
        case Expose:
            for (Pane& p : pane_arr)
            {
                if (p.surf_uptr->get_window() == xev.xexpose.window) { p.surf_uptr->repaint(); }
            }
            // Another window's drawing waits for its own loop.
            _backend.translate(xev);
            break;
        case MotionNotify:
            // Once cleared the flag stays cleared, even if the pointer comes back. With a press at
            // (100, 100), a move to (104, 97) is still near and one to (105, 100) is not.
            if (!is_near_press(xev.xmotion.x_root, xev.xmotion.y_root))
            {
                opening_click_flag = false;
            }
            hover(xev.xmotion.x_root, xev.xmotion.y_root);
            break;
        case ButtonPress:
            // A new press means that the next release belongs to a new click and may choose.
            opening_click_flag = false;
            if (find_pane(xev.xbutton.x_root, xev.xbutton.y_root) < 0) { end_flag = true; }
            else { hover(xev.xbutton.x_root, xev.xbutton.y_root); }
            break;
        case ButtonRelease:
        {
            if (opening_click_flag)
            {
                opening_click_flag = false;
                if (is_near_press(xev.xbutton.x_root, xev.xbutton.y_root))
                {
                    // The menu stays open, with the line under the pointer highlighted, and waits
                    // for the next click.
                    hover(xev.xbutton.x_root, xev.xbutton.y_root);
                    break;
                }
            }
            const int k = find_pane(xev.xbutton.x_root, xev.xbutton.y_root);
            if (k < 0) { break; }  // the release of the click that opened the menu
            // hover() can open a sub-menu and so move the panes; the reference is therefore taken
            // afterwards. The index k still holds, because only panes beyond it are closed.
            hover(xev.xbutton.x_root, xev.xbutton.y_root);
            const Pane& p    = pane_arr[size_t(k)];
            int         top  = 0;
            const int   line = find_line(*p.menu_ptr, xev.xbutton.y_root - p.rect.y1, top);
            // A release on any other line leaves the menu open.
            if (can_choose(*p.menu_ptr, line))
            {
                choice   = PopupMenu::make_choice(p.menu_ptr->get_id(), line);
                end_flag = true;
            }
            break;
        }
        case KeyPress:
        {
            // Index 0 is the key's unshifted symbol, so held modifiers make no difference.
            const KeySym sym = XLookupKeysym(&xev.xkey, 0);
            if (sym == XK_Escape) { end_flag = true; }
            else if (sym == XK_Return || sym == XK_KP_Enter)
            {
                // Enter acts on the deepest pane and closes the menu in either case; if the
                // highlighted line there cannot be chosen, the answer remains NO_CHOICE.
                const Pane& p = pane_arr.back();
                if (can_choose(*p.menu_ptr, p.hilite))
                {
                    choice = PopupMenu::make_choice(p.menu_ptr->get_id(), p.hilite);
                }
                end_flag = true;
            }
            break;
        }
        default: _backend.translate(xev); break;
        }
    }
    // The windows go first, so that the XSync below covers their removal as well as the end of the
    // grabs.
    pane_arr.clear();
    if (!_backend.is_lost())
    {
        XUngrabKeyboard(dpy, CurrentTime);
        XUngrabPointer(dpy, CurrentTime);
        // Processed before we answer: input is free for every client once the menu is gone.
        XSync(dpy, False);
    }
    _backend.flush();
    return choice;
}

}  // namespace pengui
