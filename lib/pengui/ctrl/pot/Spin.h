/*
 * Holds the settings and the press, timer, capture and drag state of a value control that is
 * painted from up to eight pictures. Setting a picture copies it into its slot and raises the
 * slot's bit, and removing it only drops the bit, so the bits in one flag word decide which slots
 * count. The message handlers share the button bits, the repeat stage, the timer id and the
 * capture flag, which other code can read through getters. Setting pictures, speeds or notches
 * requests no redraw; only a change of activation or highlight does so here.
 */
#pragma once

#include "pengui/ctrl/ControlInterface.h"
#include "pengui/ctrl/HighlightMixin.h"

#include <vector>

namespace pengui
{

// Three buttons: up and down step the value once per click and then repeat faster and faster
// while held; the centre handle changes it by vertical dragging. With a notch list the steps go
// from notch to notch. Runs its own repeat timer and capture. GUI thread only.
class Spin : public ControlInterface,
             public virtual HighlightInterface,
             public virtual HighlightMixin
{
public:
    // One bit per picture slot, so that a single has_pics call can ask for several: released up
    // and released down together are 4 + 16 = 20.
    enum PicFlags : int
    {
        PicFlags_GRADUATION    = 1 << 0,
        PicFlags_SELECTION     = 1 << 1,
        PicFlags_UP_RELEASED   = 1 << 2,
        PicFlags_UP_PRESSED    = 1 << 3,
        PicFlags_DOWN_RELEASED = 1 << 4,
        PicFlags_DOWN_PRESSED  = 1 << 5,
        PicFlags_CENTER_UP     = 1 << 6,
        PicFlags_CENTER_DOWN   = 1 << 7
    };
    // Combinable bits kept in _button_state; 0 means that no button is held.
    enum ButtonState : int
    {
        ButtonState_UP     = 1 << 0,
        ButtonState_DOWN   = 1 << 1,
        ButtonState_CENTER = 1 << 2
    };
    static constexpr int EDIT_PRIORITY = 200;

    Spin() = default;
    ~Spin() override;

    void set_graduation_pic(const Picture& pic) { set_pic(_graduation, pic, PicFlags_GRADUATION); }
    void set_selection_pic(const Picture& pic) { set_pic(_selection, pic, PicFlags_SELECTION); }
    void set_button_up_pic_up(const Picture& pic) { set_pic(_up_up, pic, PicFlags_UP_RELEASED); }
    void set_button_up_pic_down(const Picture& pic) { set_pic(_up_down, pic, PicFlags_UP_PRESSED); }
    void set_button_down_pic_up(const Picture& pic)
    {
        set_pic(_down_up, pic, PicFlags_DOWN_RELEASED);
    }
    void set_button_down_pic_down(const Picture& pic)
    {
        set_pic(_down_down, pic, PicFlags_DOWN_PRESSED);
    }
    void set_button_center_pic_up(const Picture& pic)
    {
        set_pic(_center_up, pic, PicFlags_CENTER_UP);
    }
    void set_button_center_pic_down(const Picture& pic)
    {
        set_pic(_center_down, pic, PicFlags_CENTER_DOWN);
    }
    // The slot keeps its old picture. Only another set call makes it count again, and that call
    // also replaces the picture.
    void remove_graduation_pic() noexcept { _pic_flags &= ~PicFlags_GRADUATION; }
    void remove_selection_pic() noexcept { _pic_flags &= ~PicFlags_SELECTION; }
    void remove_button_up_pic_up() noexcept { _pic_flags &= ~PicFlags_UP_RELEASED; }
    void remove_button_up_pic_down() noexcept { _pic_flags &= ~PicFlags_UP_PRESSED; }
    void remove_button_down_pic_up() noexcept { _pic_flags &= ~PicFlags_DOWN_RELEASED; }
    void remove_button_down_pic_down() noexcept { _pic_flags &= ~PicFlags_DOWN_PRESSED; }
    void remove_button_center_pic_up() noexcept { _pic_flags &= ~PicFlags_CENTER_UP; }
    void remove_button_center_pic_down() noexcept { _pic_flags &= ~PicFlags_CENTER_DOWN; }

    void set_handle_on_top(bool flag) noexcept { _handle_on_top_flag = flag; }
    // These six values are stored as given, with no check of range or of their order to each
    // other.
    void set_be_in_quick_mode_time(double t) noexcept { _quick_mode_time = t; }
    void set_be_in_very_quick_mode_time(double t) noexcept { _very_quick_mode_time = t; }
    void set_quick_rep_time(float t) noexcept { _quick_rep_time = t; }
    void set_very_quick_rep_time(float t) noexcept { _very_quick_rep_time = t; }
    void set_quick_step(double step) noexcept { _quick_step = step; }
    void set_very_quick_step(double step) noexcept { _very_quick_step = step; }
    void set_mouse_step(double step) noexcept { _mouse_step = step; }

    // The list belongs to the caller, ascending, and must outlive its use.
    void set_notch_list(const std::vector<double>& notch_list) noexcept
    {
        // Only the address is kept. Later changes to the caller's vector therefore show without
        // another call, while a temporary vector would be accepted here and be gone once the call
        // ends.
        _notch_list_ptr = &notch_list;
    }
    void remove_notch_list() noexcept { _notch_list_ptr = nullptr; }

    // Clears the button bits and nothing else: the timer, the capture and the repeat stage stay as
    // they are, and no redraw is requested.
    void   butts_up() noexcept { _button_state = 0; }
    int    notch_nbr(double val) const noexcept;
    double step_val(double val, double step) const noexcept;
    void   draw_handle(const Rect& r, RenderingBufferInterface& buf) const;

    int  get_button_state() const noexcept { return _button_state; }
    int  get_repeat_stage() const noexcept { return _repeat_stage; }
    int  get_timer_id() const noexcept { return _timer_id; }
    bool is_captured() const noexcept { return _captured_flag; }

    void stop_user_action() override;
    // The new state is not stored here; the redraw has to pick it up.
    void do_activate(bool) override { invalidate_all(); }
    void do_highlight(int, bool) override { invalidate_all(); }
    int  redraw(Redraw& msg) override;
    int  mouse_capture_lost(MouseCaptureLost&) override;
    int  mouse_move(MouseMove& msg) override;
    int  mouse_click(MouseClick& msg) override;
    int  notify(Notify& msg) override;

private:
    // The bit is raised after the copy, so if the copy throws, an empty slot is not marked as
    // filled.
    void set_pic(Picture& dst, const Picture& pic, int flag)
    {
        dst = pic;
        _pic_flags |= flag;
    }
    // True only if every bit asked for is set. With 4 present, asking for 4 + 8 = 12 gives 4,
    // which differs from 12, so the answer is false. A mask of 0 is always true.
    bool has_pics(int flags) const noexcept { return (_pic_flags & flags) == flags; }
    void capture(MouseCapture::TrackingType type);
    int  start_timer(float period);
    void apply_step(double step);

    int                        _pic_flags    = 0;
    int                        _button_state = 0;
    int                        _repeat_stage = 0;
    Picture                    _graduation;
    Picture                    _selection;
    Picture                    _up_up;
    Picture                    _up_down;
    Picture                    _down_up;
    Picture                    _down_down;
    Picture                    _center_up;
    Picture                    _center_down;
    bool                       _handle_on_top_flag   = true;
    double                     _quick_mode_time      = 0.5;  // s from the press
    double                     _very_quick_mode_time = 2.0;  // s from the press
    float                      _quick_rep_time       = 0.1f;
    float                      _very_quick_rep_time  = 0.03f;
    // At the default, 90 pixels are worth 90 / 180 = 0.5.
    double                     _mouse_step           = 1.0 / 180;  // per pixel
    // One step per period makes 0.001 / 0.1 = 0.01 per unit of time at the quick defaults and
    // 0.005 / 0.03, about 0.17, at the very quick ones.
    double                     _quick_step           = 0.001;
    double                     _very_quick_step      = 0.005;
    double                     _press_time           = 0;
    // Starts at -1, for no timer.
    int                        _timer_id             = -1;
    bool                       _captured_flag        = false;
    // Null while there is no notch list.
    const std::vector<double>* _notch_list_ptr       = nullptr;  // not owned
    bool                       _first_move_flag      = false;
    int                        _last_y               = 0;
};

}  // namespace pengui
