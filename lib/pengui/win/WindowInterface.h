#pragma once

#include "pengui/geom/Coord2D.h"
#include "pengui/win/MessageHandlerInterface.h"
#include "pengui/win/MouseMessage.h"
#include "pengui/geom/Rect.h"

#include <map>
#include <vector>

namespace pengui
{

class BackgroundNodeInterface;
class ControlInterface;
class CtrlGroupNodeInterface;
class Menu;
class RectCatManager;
class RenderingBufferInterface;
class TextLineEditorInterface;

// The platform-free half of a window: sizes, the two layout-tree roots, the rendering buffer,
// running timers, mouse capture, the controls that follow the mouse directly, opening, closing
// and the tile-by-tile redraw. A platform window derives from it and answers upward messages.
// GUI thread only.
class WindowInterface : public MessageHandlerInterface
{
public:
    using TimerList = std::map<int, MessageHandlerInterface*>;

    explicit WindowInterface(const Coord2D& size) noexcept : _size(size), _max_size(size) {}
    WindowInterface(const WindowInterface&)            = delete;
    WindowInterface& operator=(const WindowInterface&) = delete;
    ~WindowInterface() override                        = default;

    // The platform window's answer to upward messages.
    int send_message(MessageInterface& msg) override = 0;

    // Answers do_open's failure code unchanged and shows nothing then; otherwise shows the
    // background root, then the control root, and answers 0.
    int open(void* parent_ptr);
    // Disconnects and hides the control root, then the background root; answers do_close.
    int close();

    void           set_resize_flag(bool flag) noexcept { _resize_flag = flag; }
    bool           can_resize() const noexcept { return _resize_flag; }
    const Coord2D& get_size() const noexcept { return _size; }
    void           set_size(const Coord2D& size);
    const Coord2D& get_max_size() const noexcept { return _max_size; }
    void           set_max_size(const Coord2D& size) noexcept { _max_size = size; }

    RenderingBufferInterface* get_rd_buf() const noexcept { return _rd_buf_ptr; }
    void set_rd_buf(RenderingBufferInterface* buf_ptr) noexcept { _rd_buf_ptr = buf_ptr; }

    BackgroundNodeInterface* get_background_root() const noexcept { return _bkg_root_ptr; }
    CtrlGroupNodeInterface*  get_ctrl_group_root() const noexcept { return _ctrl_root_ptr; }
    // Both also make this window the root's father.
    void set_background_root(BackgroundNodeInterface& root) noexcept;
    void set_ctrl_group_root(CtrlGroupNodeInterface& root) noexcept;

    // Enters or replaces id -> target.
    void set_timer(int id, MessageHandlerInterface& target);
    // 0, or -1 when the id is not listed.
    int                      clear_timer(int id);
    MessageHandlerInterface* get_component_with_timer_id(int id) const noexcept;
    const TimerList&         get_timer_list() const noexcept { return _timer_list; }

    // A capture by the current capturer changes nothing, not even the type. Otherwise the
    // former capturer is released first; a relative capture (type 2) keeps *pos_ptr as origin.
    void capture_mouse(MessageHandlerInterface& target, MouseCapture::TrackingType type,
                       const Coord2D* pos_ptr);
    // Sends the former capturer MouseCaptureLost; type and origin stay as they were.
    void                       release_mouse();
    MessageHandlerInterface*   get_mouse_capturer() const noexcept { return _capturer_ptr; }
    MouseCapture::TrackingType get_capture_type() const noexcept { return _capture_type; }
    const Coord2D&             get_org_mouse_pos() const noexcept { return _org_mouse_pos; }

    // A control is held at most once; they are visited in the order they came.
    void capture_direct_mouse(ControlInterface& ctrl);
    void release_direct_mouse(ControlInterface& ctrl);
    // Each control of the set gets MouseDirectMove at pos relative to its own coordinate.
    void mouse_direct_move(const Coord2D& pos);
    int  get_nbr_direct_ctrl() const noexcept { return int(_direct_arr.size()); }

    void set_text_line_editor(TextLineEditorInterface* editor_ptr) noexcept
    {
        _editor_ptr = editor_ptr;
    }
    TextLineEditorInterface* use_text_line_editor() const noexcept { return _editor_ptr; }
    void                     set_menu(Menu* menu_ptr) noexcept { _menu_ptr = menu_ptr; }
    Menu*                    use_menu() const noexcept { return _menu_ptr; }

    // Called by the line editor when an edit ends: the edit's target gets TextInputFinished.
    void text_line_editor_finished();

    // Draws one dirty rectangle tile by tile through the rendering buffer, each tile composed
    // completely (background, then controls) before it is shown. Allocates nothing.
    void split_redraw(const Rect& r);
    // One redraw pass: every rectangle the manager collected, clipped to the maximum size.
    void draw_dirty_rects(RectCatManager& mgr);

protected:
    virtual int  do_open(void* parent_ptr) = 0;  // 0 on success
    virtual int  do_close()                = 0;
    virtual void resize() {}  // after set_size

private:
    bool                           _resize_flag = false;
    Coord2D                        _size;
    Coord2D                        _max_size;                 // dirty rectangles are clipped to it
    RenderingBufferInterface*      _rd_buf_ptr    = nullptr;  // owned by the platform window
    BackgroundNodeInterface*       _bkg_root_ptr  = nullptr;  // not owned
    CtrlGroupNodeInterface*        _ctrl_root_ptr = nullptr;  // not owned
    TimerList                      _timer_list;               // targets not owned
    MessageHandlerInterface*       _capturer_ptr = nullptr;   // not owned
    MouseCapture::TrackingType     _capture_type = MouseCapture::ABSOLUTE;
    Coord2D                        _org_mouse_pos;         // where a relative capture began
    TextLineEditorInterface*       _editor_ptr = nullptr;  // owned by the platform window
    Menu*                          _menu_ptr   = nullptr;  // owned by the platform window
    std::vector<ControlInterface*> _direct_arr;            // not owned
};

}  // namespace pengui
