#pragma once

#include "pengui/ctrl/AutoRepeat.h"
#include "pengui/ctrl/ControlInterface.h"
#include "pengui/pic/Picture.h"

namespace pengui
{

// A bar of pictures: track background, increase and decrease arrows (released and pressed) and a
// slider. It maps a content length, the visible length and its position onto pixels and reports
// every user action to its listeners; it never moves its slider on a step: the listener decides
// and writes the position back with set_slider_pos. GUI thread only.
class ScrollBar : public ControlInterface
{
public:
    enum Dir : int
    {
        DIR_H = 0,  // positions along x
        DIR_V = 1   // positions along y; any other non-zero value acts the same
    };

    // Custom events, sent with a null data pointer.
    enum Event : long
    {
        Event_STEP_BACK    = 1,
        Event_STEP_FORWARD = 2,
        Event_PAGE_BACK    = 3,
        Event_PAGE_FORWARD = 4,
        Event_DRAGGED      = 5
    };

    // A picture is drawn and hit-tested only while its flag is set.
    enum PicFlags : int
    {
        PicFlags_ARROW_INC_UP   = 1,
        PicFlags_ARROW_INC_DOWN = 2,
        PicFlags_ARROW_DEC_UP   = 4,
        PicFlags_ARROW_DEC_DOWN = 8,
        PicFlags_BKG            = 16,
        PicFlags_SLIDER         = 32
    };

    enum Action : int
    {
        Action_NONE     = 0,
        Action_INCREASE = 1,
        Action_DECREASE = 2,
        Action_DRAG     = 3
    };

    static constexpr double FIRST_DELAY   = 0.25;  // s
    static constexpr double REPEAT_PERIOD = 0.05;  // s
    static constexpr int    MIN_SLIDER    = 10;    // pixels, proportional slider only

    ScrollBar();
    // Ends a running action, so no timer or capture of a destroyed bar remains.
    ~ScrollBar() override;

    void   set_direction(Dir dir) noexcept { _dir = dir; }
    void   set_pix_len(int len) noexcept { _pix_len = len; }
    void   set_virtual_len(double len);
    void   set_slider_len(double len);
    void   set_slider_pos(double pos);
    double get_slider_pos() const noexcept { return _slider_pos; }
    void   set_slider_fixed_size(int size) noexcept { _fixed_size = size; }

    void set_arrow_inc_pic_up(const Picture& pic);
    void set_arrow_inc_pic_down(const Picture& pic);
    void set_arrow_dec_pic_up(const Picture& pic);
    void set_arrow_dec_pic_down(const Picture& pic);
    void set_slider_bkg_pic(const Picture& pic);
    void set_slider_pic(const Picture& pic);
    void remove_arrow_pics();
    // Only the track background stops being drawn; the slider stays.
    void remove_slider_pic() noexcept { _pic_flags &= ~PicFlags_BKG; }

    int            get_pix_len() const noexcept { return _pix_len; }
    const Picture& get_arrow_inc_pic_up() const noexcept { return _arrow_inc_up; }
    const Picture& get_arrow_inc_pic_down() const noexcept { return _arrow_inc_down; }
    const Picture& get_arrow_dec_pic_up() const noexcept { return _arrow_dec_up; }
    const Picture& get_arrow_dec_pic_down() const noexcept { return _arrow_dec_down; }
    const Picture& get_slider_pic() const noexcept { return _slider; }

    void set_prev_mouse_pos(MouseMove& msg) noexcept;
    void compute_pix_param() noexcept;

    int    get_pic_flags() const noexcept { return _pic_flags; }
    Action get_action() const noexcept { return _action; }
    bool   is_paging() const noexcept { return _paging_flag; }
    bool   is_mouse_captured() const noexcept { return _captured_flag; }
    int    get_timer_id() const noexcept { return _timer_id; }
    int    get_slider_pix_len() const noexcept { return _slider_pix_len; }
    int    get_slider_pix_pos() const noexcept { return _slider_pix_pos; }

    void stop_user_action() override;
    void do_activate(bool flag) override;
    int  redraw(Redraw& msg) override;
    int  mouse_capture_lost(MouseCaptureLost& msg) override;
    int  mouse_move(MouseMove& msg) override;
    int  mouse_click(MouseClick& msg) override;
    int  notify(Notify& msg) override;
    // Works also while the bar is disabled.
    int mouse_wheel_move(MouseWheelMove& msg) override;

private:
    bool is_vertical() const noexcept { return _dir != DIR_H; }
    int  along(const Coord2D& p) const noexcept { return is_vertical() ? p.y : p.x; }
    void set_geometry(double& field, double val);
    void set_pic(Picture& dst, const Picture& pic, int flag);
    void press(const Coord2D& pos);
    void check_auto_rep_events();

    Picture    _arrow_inc_up;
    Picture    _arrow_inc_down;
    Picture    _arrow_dec_up;
    Picture    _arrow_dec_down;
    Picture    _bkg;
    Picture    _slider;
    Dir        _dir            = DIR_V;
    int        _pix_len        = 100;
    int        _pic_flags      = 0;
    double     _virtual_len    = 2.0;
    double     _slider_len     = 1.0;
    double     _slider_pos     = 0.0;
    Action     _action         = Action_NONE;
    int        _timer_id       = -1;
    bool       _captured_flag  = false;
    bool       _ref_valid_flag = false;
    Coord2D    _ref_pos;
    int        _drag_start_pix = 0;
    int        _slider_pix_len = 100;
    int        _slider_pix_pos = 0;
    AutoRepeat _auto_rep{FIRST_DELAY, REPEAT_PERIOD};
    bool       _paging_flag = false;
    int        _fixed_size  = 0;  // pixels; 0: proportional
};

}  // namespace pengui
