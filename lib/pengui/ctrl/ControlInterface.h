#pragma once

#include "pengui/ctrl/BoundingBoxDefaultChecker.h"
#include "pengui/win/GraphicMessage.h"
#include "pengui/win/KeyboardMessage.h"
#include "pengui/win/MessageHandlerInterface.h"
#include "pengui/win/MouseMessage.h"
#include "pengui/pic/Picture.h"
#include "pengui/win/ShowObject.h"
#include "pengui/win/TimerMessage.h"

#include <vector>

namespace pengui
{

class CtrlGroupItem;
class EventListenerInterface;

// Highlight kinds 0 to 3 that the parameter managers set.
struct HighlightInfo
{
    static constexpr int NBR_FLAGS = 4;
    bool                 flag_arr[NBR_FLAGS]{false, false, false, false};
};

// Base of every control: a hit box relative to the control's position, a normalised value with a
// neutral value, states, top-layer pictures and one send_message that dispatches each message
// class to its own handler. Value changes and messages pass the listener chain in order.
// GUI thread only. While a value operation or a message runs, the listener list must not change.
class ControlInterface : public BoundingBoxDefaultChecker, public MessageHandlerInterface
{
public:
    ControlInterface() = default;
    ControlInterface(const Coord2D& rel_coord, EventListenerInterface* listener_ptr, double val,
                     const Coord2D& size);
    ControlInterface(const ControlInterface&)            = delete;
    ControlInterface& operator=(const ControlInterface&) = delete;
    ~ControlInterface() override                         = default;

    // p in window coordinates.
    bool         check_point(const Coord2D& p) const override;
    virtual void refresh_display();
    virtual void stop_user_action() {}
    int          send_message(MessageInterface& msg) override;
    virtual void do_activate(bool) {}
    virtual void do_enable(bool) {}
    virtual void do_highlight(int, bool) {}
    virtual int  invalidate(Invalidate& msg) { return forward_up(msg); }
    virtual int  redraw_begin(RedrawBegin&) { return 0; }
    virtual int  redraw(Redraw&) { return 0; }
    virtual int  redraw_end(RedrawEnd&) { return 0; }
    virtual int  mouse_capture(MouseCapture& msg) { return forward_up(msg); }
    virtual int  mouse_release(MouseRelease& msg) { return forward_up(msg); }
    virtual int  mouse_capture_lost(MouseCaptureLost&) { return 0; }
    virtual int  mouse_move(MouseMove&) { return 0; }
    virtual int  mouse_click(MouseClick&) { return 0; }
    virtual int  set_timer(SetTimer& msg) { return forward_up(msg); }
    virtual int  clear_timer(ClearTimer& msg) { return forward_up(msg); }
    virtual int  notify(Notify&) { return 0; }
    virtual int  key_pressed(KeyPressed&) { return 0; }
    virtual int  text_input_finished(TextInputFinished&) { return 0; }
    virtual int  show_object(ShowObject&) { return 0; }
    virtual int  disconnecting(Disconnecting&) { return 0; }
    virtual int  mouse_direct_capture(MouseDirectCapture& msg) { return forward_up(msg); }
    virtual int  mouse_direct_release(MouseDirectRelease& msg) { return forward_up(msg); }
    virtual int  mouse_direct_move(MouseDirectMove&) { return 0; }
    virtual int  mouse_wheel_move(MouseWheelMove&) { return 0; }
    // Invalidates the whole box in window coordinates; nothing while hidden.
    virtual int invalidate_all();

    // Value
    double get_val() const noexcept { return _val; }
    bool   set_val_user(double val, int priority);
    bool   set_val_auto(double val, int priority);
    bool   reset_to_neutral(int priority) { return set_val_user(_neutral_val, priority); }
    void   set_neutral_val(double val) noexcept { _neutral_val = val; }
    double get_neutral_val() const noexcept { return _neutral_val; }
    bool   reserve_val(int priority);
    void   release_val(int priority);
    void   send_custom_event(long event, void* data_ptr);
    void   activate();
    void   deactivate();

    // Listeners; the list cannot change while the control is dispatching (std::runtime_error).
    void                    set_listener(EventListenerInterface* listener_ptr);
    void                    push_back_listener(EventListenerInterface* listener_ptr);
    void                    push_back_listener_unique(EventListenerInterface* listener_ptr);
    void                    remove_listener(EventListenerInterface* listener_ptr);
    EventListenerInterface* get_listener() const noexcept;
    EventListenerInterface* get_listener(int index) const noexcept;
    int                     get_nbr_listeners() const noexcept { return int(_listener_arr.size()); }

    // States
    void enable();
    void disable();
    bool is_enable() const noexcept { return _enabled_flag; }
    bool is_activated() const noexcept { return _activated_flag; }
    bool is_shown() const noexcept { return _shown_flag; }
    void highlight(int index, bool flag);
    bool is_highlighted(int index) const noexcept { return _highlight.flag_arr[index]; }
    void need_auto_update(bool flag) noexcept { _auto_update_flag = flag; }

    // Position and group
    void           set_rel_coord(const Coord2D& rel_coord);
    void           refresh_coord(const Coord2D& coord) noexcept { _coord = coord; }
    const Coord2D& get_coord() const noexcept { return _coord; }
    const Coord2D& get_rel_coord() const noexcept { return _rel_coord; }
    using BoundingBoxDefaultChecker::set_custom_checker;
    void set_custom_checker(BoundingBoxCustomChecker& checker) noexcept
    {
        BoundingBoxDefaultChecker::set_custom_checker(&checker);
    }
    void           set_group(CtrlGroupItem* group_ptr) noexcept { _group_ptr = group_ptr; }
    void           remove_from_group() noexcept { _group_ptr = nullptr; }
    CtrlGroupItem* get_group() const noexcept { return _group_ptr; }

    // Top layer: pictures drawn over the control (a lock, a modulation sign).
    void set_top_layer_nbr_pic(int nbr);
    void set_top_layer_pic(int index, const Picture& pic);
    int  get_top_layer_nbr_pic() const noexcept { return int(_top_layer_arr.size()); }
    void set_cur_top_layer_pic(int index);
    int  get_cur_top_layer_pic() const noexcept { return _cur_top_layer; }
    void enable_top_layer(bool flag) noexcept { _top_layer_enabled_flag = flag; }
    bool is_top_layer_enabled() const noexcept { return _top_layer_enabled_flag; }
    void set_top_layer_offset(int x, int y) noexcept
    {
        _top_layer_ofs_x = x;
        _top_layer_ofs_y = y;
    }
    int redraw_top_layer(Redraw& redraw, int dx, int dy);

    // Outline of the hit box, alternately green and red.
    void draw_bounding_rect(Redraw& redraw);

protected:
    // Upward message: to the group, which sends it on to the window; -1 without a group.
    int forward_up(MessageInterface& msg);

private:
    struct TopLayerEntry
    {
        Picture pic;
        bool    unset_flag = true;
    };

    // Saves the recursion guard, sets it, and restores the saved state on exit, so that the
    // guarded operations may nest.
    class DispatchGuard
    {
    public:
        explicit DispatchGuard(bool& flag) noexcept : _flag(flag), _old(flag) { flag = true; }
        ~DispatchGuard() { _flag = _old; }
        DispatchGuard(const DispatchGuard&)            = delete;
        DispatchGuard& operator=(const DispatchGuard&) = delete;

    private:
        bool& _flag;
        bool  _old;
    };

    int                     dispatch(MessageInterface& msg);
    bool                    can_change(int priority);
    template <class F> bool set_val(double val, int priority, F&& filter, bool always_refresh);
    void                    check_not_dispatching(const char* txt_ptr) const;

    double                               _val         = 0;
    double                               _neutral_val = 0.5;
    Coord2D                              _coord;
    Coord2D                              _rel_coord;
    bool                                 _enabled_flag   = true;
    bool                                 _activated_flag = false;
    HighlightInfo                        _highlight;
    CtrlGroupItem*                       _group_ptr = nullptr;  // not owned
    std::vector<EventListenerInterface*> _listener_arr;         // not owned
    bool                                 _shown_flag             = false;
    bool                                 _auto_update_flag       = true;
    bool                                 _dispatching_flag       = false;
    bool                                 _top_layer_enabled_flag = false;
    std::vector<TopLayerEntry>           _top_layer_arr;
    int                                  _cur_top_layer      = -1;
    int                                  _top_layer_ofs_x    = 0;
    int                                  _top_layer_ofs_y    = 0;
    bool                                 _outline_green_flag = true;
};

}  // namespace pengui
