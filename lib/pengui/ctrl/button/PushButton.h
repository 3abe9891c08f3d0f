#pragma once

#include "pengui/ctrl/button/ButtonFrame.h"
#include "pengui/ctrl/ControlInterface.h"

namespace pengui
{

// Momentary button: a press plays a short animation over the frame strip (up to the last frame
// at half the transition time, back to frame 0 at its end) and raises custom event 0 with the
// click. GUI thread only.
class PushButton : public ControlInterface
{
public:
    using ButtonFrame = pengui::ButtonFrame;

    enum PicFlags : int
    {
        PicFlags_GRADUATION = 1 << 0,
        PicFlags_SELECTION  = 1 << 1,
        PicFlags_TOP        = 1 << 2
    };
    enum Event : long
    {
        Event_PRESSED = 0  // data: the MouseClick
    };
    static constexpr float TIMER_PERIOD = 0.03f;  // s

    PushButton();
    PushButton(const Coord2D& rel_coord, EventListenerInterface* listener_ptr, double val,
               const Coord2D& size);
    ~PushButton() override;

    void set_graduation_pic(const Picture& pic);
    void set_selection_pic(const Picture& pic);
    void set_top_pic(const Picture& pic);
    void remove_graduation_pic() noexcept { _pic_flags &= ~PicFlags_GRADUATION; }
    void remove_selection_pic() noexcept { _pic_flags &= ~PicFlags_SELECTION; }
    void remove_top_pic() noexcept { _pic_flags &= ~PicFlags_TOP; }
    // Set the count before the pictures: a new count discards them.
    void set_nbr_button_frames(int nbr);
    void set_button_pic(int index, const Picture& pic);
    void remove_button_pic(int index);
    void set_transition_time(double t) noexcept { _transition_time = t; }
    void set_disabled_transparency(float a) noexcept { _disabled_transparency = a; }
    void show_top_pic(bool flag);

    int    get_nbr_button_frames() const noexcept { return _nbr_frames; }
    double get_transition_time() const noexcept { return _transition_time; }
    float  get_disabled_transparency() const noexcept { return _disabled_transparency; }
    bool   is_top_pic_shown() const noexcept { return _top_pic_shown_flag; }
    double get_anim_pos() const noexcept { return _anim_pos; }
    int    get_pic_flags() const noexcept { return _pic_flags; }
    int    get_timer_id() const noexcept { return _timer_id; }

    void stop_user_action() override;
    void do_activate(bool) override { invalidate_all(); }
    int  redraw(Redraw& msg) override;
    int  mouse_click(MouseClick& msg) override;
    int  notify(Notify& msg) override;

private:
    Picture          _graduation;
    Picture          _selection;
    Picture          _top;
    ButtonFrameArray _frame_arr;
    int              _nbr_frames            = 2;
    double           _transition_time       = 0.1;  // s, the whole animation
    bool             _top_pic_shown_flag    = false;
    double           _anim_start_time       = 0;  // s
    double           _anim_pos              = 0;  // 0..1
    int              _pic_flags             = 0;
    int              _timer_id              = -1;
    float            _disabled_transparency = 0.7f;
};

}  // namespace pengui
