#pragma once

#include "Questrel3/ControlBase.h"

#include <memory>
#include <string>

// The installer window's seven control kinds, drawn from PNG pictures placed by a control
// resource text: push button, on/off toggle, vertical slider, static picture, progress bar,
// vertically scrolled picture and an invisible timer.

using PicturePtr = std::unique_ptr<installer::platform::Image>;

// A control that ignores the mouse unless it says otherwise.
template <class T> class PassiveControl : public ControlTypeInterface<T>
{
public:
    using ControlTypeInterface<T>::ControlTypeInterface;

protected:
    void do_mouse_down(int, int) override {}
    void do_mouse_up(int, int) override {}
    void do_mouse_enter(int, int) override {}
    void do_mouse_over(int, int) override {}
    void do_mouse_leave(int, int) override {}
};

// Pictures: normal, pointer over, pressed. Notifies on each mouse up over it.
class PushButton : public ControlTypeInterface<bool>
{
public:
    PushButton(WindowBase& window, const std::string& rsc_name, const std::string& name,
               ListenerBase* listener_ptr);
    void do_get_val(bool&) override {}
    void do_set_val(bool) override {}
    int  get_index() const noexcept { return _index; }

protected:
    void do_mouse_down(int x, int y) override;
    void do_mouse_up(int x, int y) override;
    void do_mouse_enter(int x, int y) override;
    void do_mouse_over(int, int) override {}
    void do_mouse_leave(int x, int y) override;
    void do_draw(installer::platform::Canvas& canvas) override;

private:
    void set_index(int index);

    int        _index = 0;
    PicturePtr _pic_arr[3];
};

// Pictures: off, off with pointer over, on. Toggles and notifies on each mouse up over it.
class FlipFlop : public ControlTypeInterface<bool>
{
public:
    FlipFlop(WindowBase& window, const std::string& rsc_name, const std::string& name,
             ListenerBase* listener_ptr);
    void do_get_val(bool& val) override { val = _val; }
    void do_set_val(bool val) override;
    int  get_index() const noexcept { return _index; }

protected:
    void do_mouse_down(int, int) override {}
    void do_mouse_up(int x, int y) override;
    void do_mouse_enter(int x, int y) override;
    void do_mouse_over(int, int) override {}
    void do_mouse_leave(int x, int y) override;
    void do_draw(installer::platform::Canvas& canvas) override;

private:
    void set_index(int index);

    int        _index = 0;
    bool       _val   = false;
    PicturePtr _pic_arr[3];
};

// Pictures: track, thumb. Value 0 to 1 from top to bottom; captured, dragged by a press inside.
class Slider : public ControlTypeInterface<float>
{
public:
    Slider(WindowBase& window, const std::string& rsc_name, const std::string& name,
           ListenerBase* listener_ptr);
    void do_get_val(float& val) override { val = _val; }
    void do_set_val(float val) override;
    bool is_dragging() const noexcept { return _drag_flag; }
    // Top of the thumb in window pixels.
    int get_thumb_y() const noexcept;

protected:
    void do_mouse_down(int x, int y) override;
    void do_mouse_up(int, int) override { _drag_flag = false; }
    void do_mouse_enter(int, int) override {}
    void do_mouse_over(int x, int y) override;
    void do_mouse_leave(int, int) override {}
    void do_draw(installer::platform::Canvas& canvas) override;
    bool do_need_propagation() override { return !_drag_flag; }

private:
    float      _val    = 0;
    int        _last_y = 0;
    PicturePtr _track;
    PicturePtr _thumb;
    bool       _drag_flag = false;
};

// One picture. Notifies on each pointer move over it.
class StaticImage : public PassiveControl<bool>
{
public:
    StaticImage(WindowBase& window, const std::string& rsc_name, const std::string& name,
                ListenerBase* listener_ptr);
    void do_get_val(bool&) override {}
    void do_set_val(bool) override {}

protected:
    void do_mouse_over(int, int) override { this->notify(); }
    void do_draw(installer::platform::Canvas& canvas) override;

private:
    PicturePtr _pic;
};

// Pictures: background, full bar; the bar shows from the left up to the value.
class ProgressBar : public PassiveControl<float>
{
public:
    ProgressBar(WindowBase& window, const std::string& rsc_name);
    void do_get_val(float& val) override { val = _val; }
    void do_set_val(float val) override;

protected:
    void do_draw(installer::platform::Canvas& canvas) override;

private:
    float      _val = 0;
    PicturePtr _background;
    PicturePtr _bar;
};

// One picture taller than the control, scrolled from its top (0) to its bottom (1).
class ScrollImage : public PassiveControl<float>
{
public:
    ScrollImage(WindowBase& window, const std::string& rsc_name);
    void do_get_val(float& val) override { val = _val; }
    void do_set_val(float val) override;
    // Top of the picture in window pixels.
    int get_picture_y() const noexcept;

protected:
    void do_draw(installer::platform::Canvas& canvas) override;

private:
    float      _val = 0;
    PicturePtr _pic;
};

// No picture: notifies on every window tick, shown or not.
class Timer : public PassiveControl<int>
{
public:
    Timer(WindowBase& window, const std::string& name, ListenerBase* listener_ptr);
    void do_get_val(int& val) override { val = 0; }
    void do_set_val(int) override {}

protected:
    void do_tick() override { this->notify(); }
    void do_draw(installer::platform::Canvas&) override {}
};
