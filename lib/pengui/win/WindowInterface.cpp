/*
 * Ties a platform window to two layout trees, background and controls, which receive the same
 * opening, closing and redraw messages. A redraw runs from draw_dirty_rects through split_redraw
 * to the rendering buffer's blit, one tile at a time. Timers, mouse capture and direct mouse moves
 * are kept as plain pointers to their receivers, so a receiver has to be taken out before it is
 * destroyed.
 */
#include "pengui/win/WindowInterface.h"

#include "pengui/win/BackgroundNodeInterface.h"
#include "pengui/ctrl/ControlInterface.h"
#include "pengui/win/CtrlGroupNodeInterface.h"
#include "pengui/win/GraphicMessage.h"
#include "pengui/win/KeyboardMessage.h"
#include "pengui/geom/RectCatManager.h"
#include "pengui/win/RenderingBufferInterface.h"
#include "pengui/win/ShowObject.h"
#include "pengui/menu/TextLineEditorInterface.h"

#include <algorithm>

namespace pengui
{

int WindowInterface::open(void* parent_ptr)
{
    const int ret_val = do_open(parent_ptr);
    if (ret_val != 0) { return ret_val; }
    // Sent only after do_open has succeeded, so what the nodes do on being shown finds the
    // platform window open.
    ShowObject show(MessageDown::BROADCAST, true);
    if (_bkg_root_ptr != nullptr) { _bkg_root_ptr->send_message(show); }
    if (_ctrl_root_ptr != nullptr) { _ctrl_root_ptr->send_message(show); }
    return 0;
}

int WindowInterface::close()
{
    Disconnecting disc;
    if (_ctrl_root_ptr != nullptr) { _ctrl_root_ptr->send_message(disc); }
    if (_bkg_root_ptr != nullptr) { _bkg_root_ptr->send_message(disc); }
    ShowObject hide(MessageDown::BROADCAST, false);
    if (_ctrl_root_ptr != nullptr) { _ctrl_root_ptr->send_message(hide); }
    if (_bkg_root_ptr != nullptr) { _bkg_root_ptr->send_message(hide); }
    // Comes last, so that messages the trees send up while they disconnect and hide reach a window
    // not yet closed by do_close.
    return do_close();
}

void WindowInterface::set_size(const Coord2D& size)
{
    // Stored before resize() so that an override reads the new size through get_size. The maximum
    // size, which limits redraws, does not follow.
    _size = size;
    resize();
}

void WindowInterface::set_background_root(BackgroundNodeInterface& root) noexcept
{
    _bkg_root_ptr = &root;
    root.set_father(this);
}

void WindowInterface::set_ctrl_group_root(CtrlGroupNodeInterface& root) noexcept
{
    _ctrl_root_ptr = &root;
    root.set_father(this);
}

void WindowInterface::set_timer(int id, MessageHandlerInterface& target)
{
    _timer_list[id] = &target;
}

int WindowInterface::clear_timer(int id) { return (_timer_list.erase(id) != 0) ? 0 : -1; }

MessageHandlerInterface* WindowInterface::get_component_with_timer_id(int id) const noexcept
{
    const auto it = _timer_list.find(id);
    return (it != _timer_list.end()) ? it->second : nullptr;
}

void WindowInterface::capture_mouse(MessageHandlerInterface&   target,
                                    MouseCapture::TrackingType type, const Coord2D* pos_ptr)
{
    if (_capturer_ptr == &target) { return; }
    release_mouse();
    _capturer_ptr = &target;
    _capture_type = type;
    // An absolute capture, or a relative one without a position, gets the origin (0, 0).
    _org_mouse_pos =
        (type == MouseCapture::RELATIVE && pos_ptr != nullptr) ? *pos_ptr : Coord2D(0, 0);
}

void WindowInterface::release_mouse()
{
    if (_capturer_ptr == nullptr) { return; }
    // Cleared first: the former capturer may capture again while it handles the loss.
    MessageHandlerInterface* former_ptr = _capturer_ptr;
    _capturer_ptr                       = nullptr;
    MouseCaptureLost lost(Rect(0, 0, 0, 0));
    former_ptr->send_message(lost);
}

void WindowInterface::capture_direct_mouse(ControlInterface& ctrl)
{
    if (std::find(_direct_arr.begin(), _direct_arr.end(), &ctrl) == _direct_arr.end())
    {
        _direct_arr.push_back(&ctrl);
    }
}

void WindowInterface::release_direct_mouse(ControlInterface& ctrl)
{
    _direct_arr.erase(std::remove(_direct_arr.begin(), _direct_arr.end(), &ctrl),
                      _direct_arr.end());
}

void WindowInterface::mouse_direct_move(const Coord2D& pos)
{
    // By index: a control may leave the set while it handles the move.
    for (size_t i = 0; i < _direct_arr.size(); ++i)
    {
        ControlInterface& ctrl = *_direct_arr[i];
        // For a control at (100, 40), a mouse at (130, 45) becomes (30, 5). Both corners of the
        // destination rectangle are that same relative point.
        const Coord2D     rel  = pos - ctrl.get_coord();
        MouseDirectMove   move(Rect(rel, rel), rel);
        ctrl.send_message(move);
    }
}

void WindowInterface::text_line_editor_finished()
{
    if (_ctrl_root_ptr == nullptr || _editor_ptr == nullptr) { return; }
    MessageHandlerInterface* target_ptr = _editor_ptr->get_target();
    if (target_ptr == nullptr) { return; }
    // Sent straight to the edit's target, not through the control tree. The validated flag goes
    // along with the text, so the target can tell an accepted edit from an abandoned one.
    TextInputFinished msg(_editor_ptr->get_text(), _editor_ptr->is_validated());
    target_ptr->send_message(msg);
}

void WindowInterface::split_redraw(const Rect& r)
{
    // The begin and end messages carry the whole rectangle and frame all its tiles. They are sent
    // even when no tile can be drawn, so a receiver can rely on the pair.
    RedrawBegin begin(r);
    if (_bkg_root_ptr != nullptr) { _bkg_root_ptr->send_message(begin); }
    if (_ctrl_root_ptr != nullptr) { _ctrl_root_ptr->send_message(begin); }

    // Without a buffer of positive size there is nothing to draw into, and the steps below
    // would not advance.
    const Coord2D tile = (_rd_buf_ptr != nullptr) ? _rd_buf_ptr->get_size() : Coord2D(0, 0);
    if (tile.x > 0 && tile.y > 0)
    {
        // Columns outside, rows inside; 64-bit steps so that a rectangle near INT_MAX ends.
        for (int64_t x = r.x1; x < r.x2; x += tile.x)
        {
            // With r from x 10 to 150 and tiles 64 wide, the columns are 10 to 74, 74 to 138 and
            // 138 to 150: the last one is cut at r.x2.
            const int x_end = int(std::min<int64_t>(r.x2, x + tile.x));
            for (int64_t y = r.y1; y < r.y2; y += tile.y)
            {
                const int  y_end = int(std::min<int64_t>(r.y2, y + tile.y));
                const Rect t(int(x), int(y), x_end, y_end);
                Redraw     redraw(*_rd_buf_ptr, t);
                if (_bkg_root_ptr != nullptr) { _bkg_root_ptr->send_message(redraw); }
                if (_ctrl_root_ptr != nullptr) { _ctrl_root_ptr->send_message(redraw); }
                // Must happen before the next tile, which draws into the same buffer. The tile
                // sits at the buffer's top-left corner whatever its window position, and a cut
                // tile passes its smaller size.
                _rd_buf_ptr->blit(Coord2D(int(x), int(y)), Coord2D(x_end - int(x), y_end - int(y)));
            }
        }
    }

    RedrawEnd end(r);
    if (_bkg_root_ptr != nullptr) { _bkg_root_ptr->send_message(end); }
    if (_ctrl_root_ptr != nullptr) { _ctrl_root_ptr->send_message(end); }
}

void WindowInterface::draw_dirty_rects(RectCatManager& mgr)
{
    const Rect clip(0, 0, _max_size.x, _max_size.y);
    // Read once, so the pass makes at most this many redraws even if drawing adds rectangles to
    // the manager.
    const int  nbr = mgr.get_nbr_rect();
    for (int i = 0; i < nbr; ++i)
    {
        // Clipping can leave nothing of a rectangle; skipping it then spares both trees a begin
        // and end pair without tiles.
        const Rect r = RectCat::intersect_rect(mgr.get_rect(i), clip);
        if (!r.is_empty()) { split_redraw(r); }
    }
}

}  // namespace pengui
