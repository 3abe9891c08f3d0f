#pragma once

#include "pengui/ctrl/button/ButtonFrame.h"
#include "pengui/ctrl/ControlInterface.h"
#include "pengui/ctrl/HighlightMixin.h"

namespace pengui
{

// Two-state toggle: a press writes the other state at priority 200; the change can be animated
// over the frame strip, and so can changes that come from elsewhere (indirect animation).
// Everything it draws takes its transparency. GUI thread only.
class FlipFlop : public ControlInterface,
                 public virtual HighlightInterface,
                 public virtual HighlightMixin
{
public:
    using ButtonFrame = pengui::ButtonFrame;

    enum PicFlags : int
    {
        PicFlags_GRADUATION = 1 << 0,
        PicFlags_TOP        = 1 << 1,
        PicFlags_SELECTION  = 1 << 2
    };
    static constexpr float TIMER_PERIOD = 0.03f;  // s
    static constexpr int   PRIORITY     = 200;

    FlipFlop();
    FlipFlop(const Coord2D& rel_coord, EventListenerInterface* listener_ptr, double val,
             const Coord2D& size);
    ~FlipFlop() override;

    void set_graduation_pic(const Picture& pic);
    void set_selection_pic(const Picture& pic);
    void set_top_pic(const Picture& pic);
    void remove_graduation_pic() noexcept { _pic_flags &= ~PicFlags_GRADUATION; }
    void remove_selection_pic() noexcept { _pic_flags &= ~PicFlags_SELECTION; }
    void remove_top_pic() noexcept;  // also forgets the picture
    // Set the count before the pictures: a new count discards them.
    void set_nbr_button_frames(int nbr);
    void set_button_pic(int index, const Picture& pic);
    void remove_button_pic(int index);
    void set_transition_time(double t) noexcept { _transition_time = t; }
    void set_top_alpha(float a) noexcept { _top_alpha = a; }
    // Redraws only when the opacity really changes.
    void set_transparency(float t);
    void set_undirect_anim_flag(bool flag) noexcept { _undirect_anim_flag = flag; }
    void start_anim();

    int    get_nbr_button_frames() const noexcept { return _nbr_frames; }
    float  get_transparency() const noexcept { return _transparency; }
    float  get_top_alpha() const noexcept { return _top_alpha; }
    double get_anim_pos() const noexcept { return _anim_pos; }
    int    get_pic_flags() const noexcept { return _pic_flags; }
    int    get_timer_id() const noexcept { return _timer_id; }

    void stop_user_action() override;
    void do_activate(bool) override { invalidate_all(); }
    void do_highlight(int, bool) override { invalidate_all(); }
    int  redraw(Redraw& msg) override;
    int  mouse_click(MouseClick& msg) override;
    int  notify(Notify& msg) override;

private:
    Picture          _graduation;
    Picture          _top;
    Picture          _selection;
    ButtonFrameArray _frame_arr;
    int              _nbr_frames         = 2;
    double           _transition_time    = 0;  // s; 0 switches at once
    float            _top_alpha          = 0;
    float            _transparency       = 1.0f;
    double           _anim_start_time    = 0;  // s
    double           _anim_pos           = 0;  // 0..1
    int              _pic_flags          = 0;
    int              _timer_id           = -1;
    float            _last_drawn_val     = 0;
    bool             _undirect_anim_flag = false;
};

}  // namespace pengui
