#pragma once

#include "pengui/ctrl/button/ButtonFrame.h"
#include "pengui/ctrl/ControlInterface.h"

namespace pengui
{

// Indicator light: fades between off (frame 0) and on (the last frame) with its own attack and
// release times after start_anim, and raises custom event 2 on every tick of its refresh timer,
// which runs while it is shown; the listeners poll their source then. GUI thread only.
class Diode : public ControlInterface
{
public:
    using ButtonFrame = pengui::ButtonFrame;

    enum PicFlags : int
    {
        PicFlags_GRADUATION = 1 << 0,
        PicFlags_SELECTION  = 1 << 1
    };
    enum Event : long
    {
        Event_TICK = 2  // no data
    };

    Diode() = default;
    using ControlInterface::ControlInterface;
    ~Diode() override;

    void set_graduation_pic(const Picture& pic);
    void set_selection_pic(const Picture& pic);
    void remove_graduation_pic() noexcept { _pic_flags &= ~PicFlags_GRADUATION; }
    void remove_selection_pic() noexcept { _pic_flags &= ~PicFlags_SELECTION; }
    // Set the count before the pictures: a new count discards them.
    void set_nbr_button_frames(int nbr);
    void set_button_pic(int index, const Picture& pic);
    void remove_button_pic(int index);
    // A running timer keeps its period. A period that is not positive runs no timer.
    void set_time_refresh(double t) noexcept { _refresh_period = float(t); }
    void set_attack_transition_time(double t) noexcept { _attack_time = t; }
    void set_release_transition_time(double t) noexcept { _release_time = t; }

    void start_anim();
    void activate_diode();
    void desactivate_diode();

    int    get_nbr_button_frames() const noexcept { return _nbr_frames; }
    double get_anim_pos() const noexcept { return _anim_pos; }
    bool   is_animating() const noexcept { return _animating_flag; }
    int    get_pic_flags() const noexcept { return _pic_flags; }
    int    get_timer_id() const noexcept { return _timer_id; }

    void stop_user_action() override { _animating_flag = false; }
    void do_activate(bool) override { invalidate_all(); }
    int  redraw(Redraw& msg) override;
    int  notify(Notify& msg) override;
    int  show_object(ShowObject& msg) override;

private:
    void refresh_time_var(double t);

    Picture          _graduation;
    Picture          _selection;
    ButtonFrameArray _frame_arr;
    int              _nbr_frames      = 0;
    double           _anim_start_time = 0;  // s
    double           _anim_pos        = 0;  // 0..1
    int              _pic_flags       = 0;
    int              _timer_id        = -1;
    double           _attack_time     = 0;  // s
    double           _release_time    = 0;  // s
    bool             _animating_flag  = false;
    float            _refresh_period  = 0;  // s
};

}  // namespace pengui
