/*
 * Builds the installer window's controls from resource texts and redraws them as the mouse or the
 * program changes their state. A constructor of a drawn control fetches placement and picture
 * names from ResourceManager, then loads the pictures; a failed load throws, so the drawing code
 * dereferences the pictures without a null check. Handlers and setters store a value or a picture
 * index and call invalidate, and do_draw later paints from that state alone. Listeners hear of
 * user actions through notify; the setters here do not call it.
 */
#include "Questrel3/PictureControls.h"

#include "Questrel3/ResourceManager.h"
#include "Questrel3/WindowBase.h"

#include <algorithm>

namespace
{

// Placement and the three pictures of a button-like control.
void load_three(ControlBase& ctrl, const std::string& rsc_name, PicturePtr (&pic_arr)[3])
{
    int         x, y, w, h;
    std::string n0, n1, n2;
    // The order of the names in the resource text is the order of the indices later given to
    // set_index.
    ResourceManager::get_button_properties(x, y, w, h, n0, n1, n2, rsc_name);
    ctrl.set_layout(x, y, w, h);
    pic_arr[0] = ResourceManager::get_picture(n0);
    pic_arr[1] = ResourceManager::get_picture(n1);
    pic_arr[2] = ResourceManager::get_picture(n2);
}

}  // namespace

PushButton::PushButton(WindowBase& window, const std::string& rsc_name, const std::string& name,
                       ListenerBase* listener_ptr)
    : ControlTypeInterface<bool>(window, name, listener_ptr)
{
    load_three(*this, rsc_name, _pic_arr);
}

void PushButton::set_index(int index)
{
    _index = index;
    invalidate();
}

void PushButton::do_mouse_down(int, int) { set_index(2); }

// The release leaves the pointer over the button, so it goes back to picture 1, not 0. The
// listener is called last, when the button's own state is already settled.
void PushButton::do_mouse_up(int, int)
{
    set_index(1);
    notify();
}

void PushButton::do_mouse_enter(int, int) { set_index(1); }

void PushButton::do_mouse_leave(int, int) { set_index(0); }

void PushButton::do_draw(installer::platform::Canvas& canvas) { draw_image(canvas, *_pic_arr[_index]); }

FlipFlop::FlipFlop(WindowBase& window, const std::string& rsc_name, const std::string& name,
                   ListenerBase* listener_ptr)
    : ControlTypeInterface<bool>(window, name, listener_ptr)
{
    load_three(*this, rsc_name, _pic_arr);
}

// Chooses the picture only; _val is kept apart because an off toggle has two pictures, 0 and 1.
void FlipFlop::set_index(int index)
{
    _index = index;
    invalidate();
}

// Set from the program, an off toggle takes picture 0 even under the pointer; the next enter event
// brings picture 1.
void FlipFlop::do_set_val(bool val)
{
    _val = val;
    set_index(val ? 2 : 0);
}

// The value flips before the listener is called, so a listener that reads it gets the new one. Off
// under the pointer (picture 1) becomes on (picture 2), and the next release goes back to 1.
void FlipFlop::do_mouse_up(int, int)
{
    _val = !_val;
    set_index(_val ? 2 : 1);
    notify();
}

void FlipFlop::do_mouse_enter(int, int) { set_index(_val ? 2 : 1); }

void FlipFlop::do_mouse_leave(int, int) { set_index(_val ? 2 : 0); }

void FlipFlop::do_draw(installer::platform::Canvas& canvas) { draw_image(canvas, *_pic_arr[_index]); }

Slider::Slider(WindowBase& window, const std::string& rsc_name, const std::string& name,
               ListenerBase* listener_ptr)
    : ControlTypeInterface<float>(window, name, listener_ptr)
{
    int         x, y, w, h;
    std::string n0, n1;
    ResourceManager::get_button_properties(x, y, w, h, n0, n1, rsc_name);
    set_layout(x, y, w, h);
    _track = ResourceManager::get_picture(n0);
    _thumb = ResourceManager::get_picture(n1);
    need_capture();
}

void Slider::do_set_val(float val)
{
    _val = val;
    invalidate();
}

void Slider::do_mouse_down(int x, int y)
{
    // Only a press inside starts a drag; later moves are followed wherever the pointer goes, until
    // the release.
    if (!is_in(x, y)) { return; }
    _drag_flag = true;
    _last_y    = y;
}

void Slider::do_mouse_over(int, int y)
{
    if (!_drag_flag) { return; }
    // The drag is relative: with a height of 200, moving from y 50 to y 70 adds 0.1. Without the
    // zero check, 0 / 0 would give a NaN, which clamp lets through.
    if (get_h() != 0) { _val += float(y - _last_y) / float(get_h()); }
    else { _val = 0; }
    _val = std::clamp(_val, 0.0f, 1.0f);
    invalidate();
    // Taken even when the value was clamped, so the thumb answers at once when the pointer turns
    // back.
    _last_y = y;
    notify();
}

int Slider::get_thumb_y() const noexcept
{
    return get_y() + int(float(get_h() - _thumb->height) * _val);
}

void Slider::do_draw(installer::platform::Canvas& canvas)
{
    draw_image(canvas, *_track);
    // A thumb taller than the track would travel upwards: it stays at the top.
    const int y = std::max(get_y(), get_thumb_y());
    draw_image(canvas, *_thumb, get_x(), y);
}

StaticImage::StaticImage(WindowBase& window, const std::string& rsc_name, const std::string& name,
                         ListenerBase* listener_ptr)
    : PassiveControl<bool>(window, name, listener_ptr)
{
    int         x, y, w, h;
    std::string n0;
    ResourceManager::get_button_properties(x, y, w, h, n0, rsc_name);
    set_layout(x, y, w, h);
    _pic = ResourceManager::get_picture(n0);
}

void StaticImage::do_draw(installer::platform::Canvas& canvas) { draw_image(canvas, *_pic); }

ProgressBar::ProgressBar(WindowBase& window, const std::string& rsc_name)
    : PassiveControl<float>(window, std::string(), nullptr)
{
    int         x, y, w, h;
    std::string n0, n1;
    ResourceManager::get_button_properties(x, y, w, h, n0, n1, rsc_name);
    set_layout(x, y, w, h);
    _background = ResourceManager::get_picture(n0);
    _bar        = ResourceManager::get_picture(n1);
}

void ProgressBar::do_set_val(float val)
{
    _val = val;
    invalidate();
}

void ProgressBar::do_draw(installer::platform::Canvas& canvas)
{
    draw_image(canvas, *_background);
    // A negative value (a script before its first step) shows an empty bar.
    const int clip_w = std::max(0, int(float(get_w()) * _val));
    // The bar picture stays at the control's corner and only the clip widens, so it is uncovered,
    // not stretched: width 300 at 0.25 shows 75 pixels.
    draw_image(canvas, *_bar, get_x(), get_y(), get_x(), get_y(), clip_w, get_h());
}

ScrollImage::ScrollImage(WindowBase& window, const std::string& rsc_name)
    : PassiveControl<float>(window, std::string(), nullptr)
{
    int         x, y, w, h;
    std::string n0;
    ResourceManager::get_button_properties(x, y, w, h, n0, rsc_name);
    set_layout(x, y, w, h);
    _pic = ResourceManager::get_picture(n0);
}

void ScrollImage::do_set_val(float val)
{
    _val = val;
    invalidate();
}

// The picture moves up by the part that does not fit: at y 20, height 100, picture 400 and value
// 0.5 its top is 20 - 150 = -130.
int ScrollImage::get_picture_y() const noexcept
{
    return get_y() - int(float(_pic->height - get_h()) * _val);
}

void ScrollImage::do_draw(installer::platform::Canvas& canvas)
{
    // A picture shorter than the control stays at its top.
    const int y = std::min(get_y(), get_picture_y());
    draw_image(canvas, *_pic, get_x(), y, get_x(), get_y(), get_w(), get_h());
}

// Reads no resource and sets no layout, as there is nothing to draw.
Timer::Timer(WindowBase& window, const std::string& name, ListenerBase* listener_ptr)
    : PassiveControl<int>(window, name, listener_ptr)
{
}
