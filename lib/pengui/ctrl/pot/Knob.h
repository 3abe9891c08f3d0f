#pragma once

#include "pengui/ctrl/button/ButtonFrame.h"
#include "pengui/ctrl/HighlightMixin.h"
#include "pengui/ctrl/pot/PotInterface.h"
#include "pengui/ctrl/pot/PotProtocol.h"

namespace pengui
{

// The rotary pot: the value maps linearly to an angle (in turns, counter-clockwise, 0 pointing
// right). Drawn from a strip of button frames, optionally rotated by what remains of the angle,
// with a spot on a circle and its shadow. Upward motion drags, horizontal motion is the fine
// axis; a click in a lower corner of the box attracts the value. GUI thread only.
class Knob : public PotInterface, public virtual HighlightMixin
{
public:
    using ButtonFrame = pengui::ButtonFrame;

    enum PicFlags : int
    {
        PicFlags_SPOT        = 1 << 0,
        PicFlags_GRADUATION  = 1 << 1,
        PicFlags_SELECTION   = 1 << 2,
        PicFlags_ARROW       = 1 << 3,
        PicFlags_SPOT_SHADOW = 1 << 4,
        PicFlags_MASK        = 1 << 5
    };

    // The frame a knob angle shows and what remains of the angle, in turns.
    struct FrameChoice
    {
        int    index;
        double rest;
    };

    Knob();
    ~Knob() override;

    void set_graduation_pic(const Picture& pic) override;
    void remove_graduation_pic() override { _pic_flags &= ~PicFlags_GRADUATION; }
    void set_mask_pic(const Picture& pic) override;
    void remove_mask_pic() override { _pic_flags &= ~PicFlags_MASK; }
    void set_selection_pic(const Picture& pic) override;
    void remove_selection_pic() override { _pic_flags &= ~PicFlags_SELECTION; }
    void set_spot_pic(const Picture& pic);
    void set_spot_shadow_pic(const Picture& pic);
    void remove_spot_shadow_pic() noexcept { _pic_flags &= ~PicFlags_SPOT_SHADOW; }
    void set_arrow_pic(const Picture& pic);
    void remove_arrow_pic() noexcept { _pic_flags &= ~PicFlags_ARROW; }

    // Set the count before the frame pictures: a new count discards them.
    void set_nbr_button_frames(int nbr);
    void set_button_pic(int index, const Picture& pic);
    void remove_button_pic(int index);

    void set_button_angle_base(float base) noexcept { _button_angle_base = base; }
    void set_button_angle_per(float per) noexcept { _button_angle_per = per; }
    void set_angles(float start, float span) noexcept
    {
        _start_angle = start;
        _angle_span  = span;
    }
    void set_radius(float radius) noexcept { _radius = radius; }
    void set_spot_shadow_offset(float x, float y) noexcept
    {
        _shadow_x = x;
        _shadow_y = y;
    }
    void set_height(int height) noexcept { _height = height; }
    void set_xy_rate(float rate) noexcept { _xy_rate = rate; }
    void set_side_click_speed(float speed) noexcept { _side_click_speed = speed; }
    void set_rotating_button_flag(bool flag) noexcept { _rotating_button_flag = flag; }
    void set_rotating_spot_flag(bool flag) noexcept { _rotating_spot_flag = flag; }

    void set_notch_list(std::vector<double>& notch_list) override;
    void remove_notch_list() override;
    void set_notch_hardness(double hardness) override;
    void set_transparency(float transparency) override;

    int                 get_nbr_button_frames() const noexcept { return _nbr_frames; }
    bool                is_button_pic_present(int index) const noexcept;
    int                 get_pic_flags() const noexcept { return _pic_flags; }
    float               get_transparency() const noexcept { return _transparency; }
    bool                is_pressed() const noexcept { return _proto.pressed_flag; }
    bool                is_released() const noexcept { return _proto.released_flag; }
    float               get_side_click_speed_in_use() const noexcept { return _proto.speed_in_use; }
    const PotBehaviour& get_behaviour() const noexcept { return _proto.behaviour; }

    // Radians for a value.
    double compute_angle(double val) const noexcept;
    // Offset of the spot from the control's position.
    void compute_spot_pos(float& x, float& y, double val) const noexcept;
    // Index -1 without frames.
    FrameChoice choose_frame(double val) const noexcept;
    // Direction of a press at rel (relative to the control): -1 or +1 beside the knob, 0 to drag.
    int find_side_click(const Coord2D& rel) const noexcept;

    void stop_user_action() override;
    void do_activate(bool) override { invalidate_all(); }
    void do_highlight(int, bool) override { invalidate_all(); }
    int  redraw(Redraw& msg) override;
    int  mouse_capture_lost(MouseCaptureLost&) override;
    int  mouse_move(MouseMove& msg) override;
    int  mouse_click(MouseClick& msg) override;
    int  notify(Notify& msg) override;

private:
    Picture          _graduation;
    Picture          _spot;
    Picture          _spot_shadow;
    Picture          _mask;
    Picture          _selection;
    Picture          _arrow;
    ButtonFrameArray _frame_arr;
    float            _button_angle_base    = 0;     // turns
    float            _button_angle_per     = 1.0f;  // turns of the whole strip
    int              _nbr_frames           = 1;
    float            _xy_rate              = 0;
    float            _start_angle          = 0.625f;  // turns at value 0
    float            _angle_span           = -0.75f;  // turns added at value 1
    float            _radius               = 0;
    float            _side_click_speed     = 1.0f;
    float            _shadow_x             = 0;
    float            _shadow_y             = 0;
    int              _height               = 200;  // pixels for the whole range
    bool             _rotating_spot_flag   = false;
    bool             _rotating_button_flag = false;
    float            _transparency         = 1.0f;
    PotProtocol      _proto{*this};
    int              _pic_flags = 0;
};

}  // namespace pengui
