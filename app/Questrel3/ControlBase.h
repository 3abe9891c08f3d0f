#pragma once

#include "Questrel3/Platform.h"

#include <string>

class WindowBase;

// Told by a control that something happened, by the control's name. The window phases are
// listeners.
class ListenerBase
{
public:
    virtual ~ListenerBase() = default;
    void notify(const std::string& name) { do_notify(name); }

protected:
    virtual void do_notify(const std::string& name) = 0;
};

// What every control of the installer window shares: placement, visibility, mouse capture,
// mouse routing and picture drawing. Positions are window pixels from the top-left corner.
class ControlBase
{
public:
    ControlBase(WindowBase& window, std::string name, ListenerBase* listener_ptr);
    virtual ~ControlBase() = default;
    ControlBase(const ControlBase&)            = delete;
    ControlBase& operator=(const ControlBase&) = delete;

    void set_layout(int x, int y, int w, int h) noexcept;
    int  get_x() const noexcept { return _x; }
    int  get_y() const noexcept { return _y; }
    int  get_w() const noexcept { return _w; }
    int  get_h() const noexcept { return _h; }
    bool is_in(int x, int y) const noexcept;

    void show();
    void hide();
    void invalidate();
    void need_capture() noexcept { _captured_flag = true; }
    void ok_button() noexcept { _ok_flag = true; }
    void cancel_button() noexcept { _cancel_flag = true; }
    void notify();

    void tick();
    void draw(installer::platform::Canvas& canvas);
    void mouse_down(int x, int y);
    bool mouse_up(int x, int y);
    bool mouse_move(int x, int y);

    bool               is_visible() const noexcept { return _visible_flag; }
    bool               is_captured() const noexcept { return _captured_flag; }
    bool               is_mouse_inside() const noexcept { return _mouse_inside_flag; }
    const std::string& get_name() const noexcept { return _name; }
    WindowBase&        use_window() const noexcept { return _window; }

protected:
    virtual void do_mouse_down(int x, int y)                      = 0;
    virtual void do_mouse_up(int x, int y)                        = 0;
    virtual void do_mouse_enter(int x, int y)                     = 0;
    virtual void do_mouse_over(int x, int y)                      = 0;
    virtual void do_mouse_leave(int x, int y)                     = 0;
    virtual void do_tick() {}
    virtual void do_draw(installer::platform::Canvas& canvas)     = 0;
    virtual bool do_need_propagation() { return true; }

    // The picture at its pixel size, its top-left corner at window position (x, y) (the
    // control's own position without one), optionally clipped to a window rectangle.
    void draw_image(installer::platform::Canvas& canvas, const installer::platform::Image& img);
    void draw_image(installer::platform::Canvas& canvas, const installer::platform::Image& img,
                    int x, int y);
    void draw_image(installer::platform::Canvas& canvas, const installer::platform::Image& img,
                    int x, int y, int clip_x, int clip_y, int clip_w, int clip_h);

private:
    WindowBase&   _window;
    int           _x                 = 0;
    int           _y                 = 0;
    int           _w                 = 0;
    int           _h                 = 0;
    bool          _mouse_inside_flag = false;
    bool          _visible_flag      = false;
    bool          _captured_flag     = false;
    bool          _ok_flag           = false;
    bool          _cancel_flag       = false;
    ListenerBase* _listener_ptr      = nullptr;  // not owned
    std::string   _name;
};

// A control with a typed value, read and written directly by the window phases.
template <class T> class ControlTypeInterface : public ControlBase
{
public:
    using ControlBase::ControlBase;
    virtual void do_get_val(T& val) = 0;
    virtual void do_set_val(T val)  = 0;
};
