/*
 * Turns mouse, wheel and timer messages into step, page and drag events and paints the bar from
 * its pictures. A press picks one action and captures the mouse; a timer then repeats steps and
 * pages, while mouse moves carry a drag. A release, a lost capture, a new press or destruction
 * ends the action through stop_user_action. Painting and hit-testing share the slider's pixel
 * position and length, which compute_pix_param derives from the content lengths.
 */
#include "pengui/ctrl/scroll/ScrollBar.h"

#include "basic/fnc.h"

#include <climits>
#include <cmath>

namespace pengui
{

ScrollBar::ScrollBar() = default;

// Within the destructor this virtual call runs this class's version, while the members it reads
// still exist.
ScrollBar::~ScrollBar() { stop_user_action(); }

void ScrollBar::set_virtual_len(double len) { set_geometry(_virtual_len, len); }
void ScrollBar::set_slider_len(double len) { set_geometry(_slider_len, len); }
void ScrollBar::set_slider_pos(double pos) { set_geometry(_slider_pos, pos); }

// The pixel values are renewed at once, so a press that comes before the next redraw is tested
// against the new slider. A position written during a drag lasts only until the next mouse move.
void ScrollBar::set_geometry(double& field, double val)
{
    field = val;
    compute_pix_param();
    invalidate_all();
}

void ScrollBar::set_pic(Picture& dst, const Picture& pic, int flag)
{
    dst = pic;
    _pic_flags |= flag;
}

void ScrollBar::set_arrow_inc_pic_up(const Picture& pic)
{
    set_pic(_arrow_inc_up, pic, PicFlags_ARROW_INC_UP);
}
void ScrollBar::set_arrow_inc_pic_down(const Picture& pic)
{
    set_pic(_arrow_inc_down, pic, PicFlags_ARROW_INC_DOWN);
}
void ScrollBar::set_arrow_dec_pic_up(const Picture& pic)
{
    set_pic(_arrow_dec_up, pic, PicFlags_ARROW_DEC_UP);
}
void ScrollBar::set_arrow_dec_pic_down(const Picture& pic)
{
    set_pic(_arrow_dec_down, pic, PicFlags_ARROW_DEC_DOWN);
}
void ScrollBar::set_slider_bkg_pic(const Picture& pic) { set_pic(_bkg, pic, PicFlags_BKG); }
void ScrollBar::set_slider_pic(const Picture& pic) { set_pic(_slider, pic, PicFlags_SLIDER); }

void ScrollBar::remove_arrow_pics()
{
    _pic_flags &= ~(PicFlags_ARROW_INC_UP | PicFlags_ARROW_INC_DOWN | PicFlags_ARROW_DEC_UP |
                    PicFlags_ARROW_DEC_DOWN);
    // The pictures are emptied too, so the getters return blank ones afterwards.
    _arrow_inc_up   = Picture();
    _arrow_inc_down = Picture();
    _arrow_dec_up   = Picture();
    _arrow_dec_down = Picture();
}

void ScrollBar::set_prev_mouse_pos(MouseMove& msg) noexcept
{
    _ref_pos        = msg.get_pos();
    _ref_valid_flag = true;
}

// With a track of 100 pixels, a content length of 2, a visible length of 1 and a position of 0.5,
// the slider is 1 * 100 / 2 = 50 pixels long and starts at 100 * 0.5 / 2 = 25.
void ScrollBar::compute_pix_param() noexcept
{
    const int L     = _pix_len;
    _slider_pix_pos = 0;
    _slider_pix_len = L;
    // Written as a negation so that NaN also ends here, with the slider filling the track.
    if (!(_virtual_len > 0)) { return; }

    int len = 0;
    if (_fixed_size != 0) { len = _fixed_size; }
    else if (_slider_len > 0)
    {
        // Rounded after the cut to the track, so that no huge ratio reaches the int conversion;
        // the result is the same as rounding first.
        const double exact = _slider_len * L / _virtual_len;
        len                = (exact >= double(L)) ? L : basic::round_int(exact);
        len                = std::max(len, MIN_SLIDER);
    }
    else { len = std::max(L, MIN_SLIDER); }
    // Applies to a fixed size and to the minimum as well: on a track of 6 pixels the minimum of 10
    // becomes 6, and the free space never goes negative.
    len            = std::min(len, L);
    const int free = L - len;

    const double exact = double(L) * _slider_pos / _virtual_len;
    int          pos   = 0;
    // Compared before rounding, so no huge value reaches the int conversion; NaN fails both tests
    // and leaves 0. A slider held at its minimum length can touch the end early: with length 10 on
    // 100 pixels, every result from 90 up gives 90.
    if (exact >= double(free)) { pos = free; }
    else if (exact > 0) { pos = std::min(basic::round_int(exact), free); }
    _slider_pix_len = len;
    _slider_pix_pos = std::max(pos, 0);
}

void ScrollBar::stop_user_action()
{
    // Cleared before sending: the window may answer the release with MouseCaptureLost, which
    // comes back here.
    if (_timer_id >= 0)
    {
        ClearTimer msg(_timer_id);
        _timer_id = -1;
        send_message(msg);
    }
    if (_captured_flag)
    {
        MouseRelease msg(*this);
        _captured_flag = false;
        send_message(msg);
    }
    // _paging_flag keeps its old value, as it is read only together with a step action.
    _action         = Action_NONE;
    _ref_valid_flag = false;
}

void ScrollBar::do_activate(bool) { invalidate_all(); }

int ScrollBar::redraw(Redraw& msg)
{
    const Rect                r   = msg.get_dest_rect() - get_coord();
    RenderingBufferInterface& buf = msg.get_rend_buf_ref();
    if ((_pic_flags & PicFlags_BKG) != 0) { _bkg.blit(r, buf); }

    // Paging on the track leaves the arrows in their released look. An arrow whose picture for the
    // current state is not set is not drawn at all.
    const bool inc_down = (_action == Action_INCREASE && !_paging_flag);
    const int  inc_flag = inc_down ? PicFlags_ARROW_INC_DOWN : PicFlags_ARROW_INC_UP;
    if ((_pic_flags & inc_flag) != 0) { (inc_down ? _arrow_inc_down : _arrow_inc_up).blit(r, buf); }

    const bool dec_down = (_action == Action_DECREASE && !_paging_flag);
    const int  dec_flag = dec_down ? PicFlags_ARROW_DEC_DOWN : PicFlags_ARROW_DEC_UP;
    if ((_pic_flags & dec_flag) != 0) { (dec_down ? _arrow_dec_down : _arrow_dec_up).blit(r, buf); }

    // Needed here because set_pix_len, set_direction and set_slider_fixed_size change their fields
    // without recomputing.
    compute_pix_param();
    if ((_pic_flags & PicFlags_SLIDER) != 0)
    {
        const Coord2D ofs =
            is_vertical() ? Coord2D(0, _slider_pix_pos) : Coord2D(_slider_pix_pos, 0);
        if (_fixed_size == 0)
        {
            // Cut to the slider's length, never stretched.
            const Rect src = _slider.get_src_clipper();
            // Only the size across the track is taken from the old clipper, so the cut made for a
            // shorter slider does not limit a longer one later.
            _slider.set_src_clipper(is_vertical() ? Rect(0, 0, src.x2, _slider_pix_len)
                                                  : Rect(0, 0, _slider_pix_len, src.y2));
        }
        _slider.blit(r - ofs, buf);
    }
    return 0;
}

int ScrollBar::mouse_capture_lost(MouseCaptureLost&)
{
    stop_user_action();
    invalidate_all();
    return 0;
}

int ScrollBar::mouse_move(MouseMove& msg)
{
    if (_action != Action_DRAG)
    {
        set_prev_mouse_pos(msg);
        return 0;
    }
    // The press left the reference invalid, so the first move of a drag becomes the reference and
    // gives d = 0.
    if (!_ref_valid_flag) { set_prev_mouse_pos(msg); }
    const int d = along(msg.get_pos()) - along(_ref_pos);
    // Counted from the slider pixel at the press, so rounding does not add up from move to move:
    // start 25, 10 pixels on, content length 2 and track 100 give 35 * 2 / 100 = 0.7. Only the
    // drawn slider is held to the track; the reported position can lie outside it.
    _slider_pos =
        (_pix_len <= 0) ? 0.0 : double(d + _drag_start_pix) * _virtual_len / double(_pix_len);
    compute_pix_param();
    invalidate_all();
    // Sent last, so that a listener reads the new position from get_slider_pos.
    send_custom_event(Event_DRAGGED, nullptr);
    return 0;
}

int ScrollBar::mouse_click(MouseClick& msg)
{
    // Handled before the enable test, so an action begun earlier still ends after the bar is
    // disabled.
    if (msg.get_state() == MouseMessage::RELEASED)
    {
        stop_user_action();
        invalidate_all();
        return 0;
    }
    if (!is_enable()) { return 0; }
    // press() relies on this reset: it leaves _action alone when nothing is hit, and it overwrites
    // the timer id.
    stop_user_action();
    invalidate_all();
    press(msg.get_pos() - get_coord());
    return 0;
}

// Arrows are tested before the track, and by their released pictures, so an arrow with only a
// pressed picture cannot be clicked.
void ScrollBar::press(const Coord2D& p)
{
    if ((_pic_flags & PicFlags_ARROW_INC_UP) != 0 && _arrow_inc_up.check_point(p))
    {
        _action      = Action_INCREASE;
        _paging_flag = false;
    }
    else if ((_pic_flags & PicFlags_ARROW_DEC_UP) != 0 && _arrow_dec_up.check_point(p))
    {
        _action      = Action_DECREASE;
        _paging_flag = false;
    }
    else
    {
        int a = along(p);
        // Shifts the point to count from the slider picture's origin: a hot spot of -12 turns 20
        // into 8.
        if ((_pic_flags & PicFlags_SLIDER) != 0) { a += along(_slider.get_hot()); }
        if (0 <= a && a < _pix_len)
        {
            // With a slider at 25 and a length of 50, pixel 24 pages back, 25 to 74 drag and 75
            // pages forward.
            if (a < _slider_pix_pos)
            {
                _action      = Action_DECREASE;
                _paging_flag = true;
            }
            else if (a >= _slider_pix_pos + _slider_pix_len)
            {
                _action      = Action_INCREASE;
                _paging_flag = true;
            }
            else { _action = Action_DRAG; }
        }
    }

    if (_action == Action_INCREASE || _action == Action_DECREASE)
    {
        _auto_rep.start();
        // Asked once before the timer exists, so an event due at the press does not wait for a
        // tick.
        check_auto_rep_events();
        int      id = -1;
        SetTimer timer(*this, float(REPEAT_PERIOD), id);
        // On failure the id stays -1, and stop_user_action then has no timer to clear.
        if (send_message(timer) == 0) { _timer_id = id; }
    }
    if (_action != Action_NONE) { _ref_valid_flag = false; }

    // Also a press that hit nothing holds the mouse until the next click.
    MouseCapture capture(*this, MouseCapture::ABSOLUTE);
    mouse_capture(capture);
    _captured_flag  = true;
    _drag_start_pix = _slider_pix_pos;
}

// Timer ticks only poll; _auto_rep decides whether an event is due, and each call sends at most
// one.
void ScrollBar::check_auto_rep_events()
{
    if (!_auto_rep.test_event()) { return; }
    if (_action == Action_INCREASE)
    {
        send_custom_event(_paging_flag ? Event_PAGE_FORWARD : Event_STEP_FORWARD, nullptr);
    }
    else if (_action == Action_DECREASE)
    {
        send_custom_event(_paging_flag ? Event_PAGE_BACK : Event_STEP_BACK, nullptr);
    }
}

int ScrollBar::notify(Notify&)
{
    check_auto_rep_events();
    return 0;
}

int ScrollBar::mouse_wheel_move(MouseWheelMove& msg)
{
    const double delta = std::trunc(double(msg.get_delta_y()));
    // A delta that is not a finite number is no turn of the wheel.
    if (!std::isfinite(delta) || std::fabs(delta) < 1) { return 0; }
    // The cap keeps the conversion to int within range.
    const int  n     = int(std::min(std::fabs(delta), double(INT_MAX)));
    const long event = (delta > 0) ? Event_STEP_BACK : Event_STEP_FORWARD;
    for (int k = 0; k < n; ++k) { send_custom_event(event, nullptr); }
    return 0;
}

}  // namespace pengui
