#pragma once

#include "pengui/ctrl/HighlightMixin.h"
#include "pengui/ctrl/pot/PotInterface.h"
#include "pengui/ctrl/pot/PotProtocol.h"

#include <vector>

namespace pengui
{

// The linear pot: a handle that travels a fixed number of pixels along a horizontal or vertical
// track, with an optional wheel, a strip of frames that scrolls and cross-fades with the value.
// A click on the handle drags it, a click beside it attracts the value towards the click; after
// a drag the cursor comes back on the handle. GUI thread only.
class Fader : public PotInterface, public virtual HighlightMixin
{
public:
    enum Direction : int
    {
        Direction_HORIZONTAL = 0,  // the value grows to the right
        Direction_VERTICAL   = 1   // the value grows upwards
    };

    enum PicFlags : int
    {
        PicFlags_BUTTON     = 1 << 0,
        PicFlags_GRADUATION = 1 << 1,
        PicFlags_MASK       = 1 << 2,
        PicFlags_SELECTION  = 1 << 3,
        PicFlags_ARROW      = 1 << 4
    };

    // One wheel frame as drawn: its index, opacity and shift along the track in pixels.
    struct WheelFrame
    {
        int    index;
        double alpha;
        double shift;
    };

    Fader();
    ~Fader() override;

    void set_button_pic(const Picture& pic);
    void set_graduation_pic(const Picture& pic) override;
    void remove_graduation_pic() override { _pic_flags &= ~PicFlags_GRADUATION; }
    void set_mask_pic(const Picture& pic) override;
    void remove_mask_pic() override { _pic_flags &= ~PicFlags_MASK; }
    void set_selection_pic(const Picture& pic) override;
    void remove_selection_pic() override { _pic_flags &= ~PicFlags_SELECTION; }
    void set_arrow_pic(const Picture& pic);
    void remove_arrow_pic() noexcept { _pic_flags &= ~PicFlags_ARROW; }

    // Keeps the frames there are and appends empty ones.
    void set_nbr_wheel_frames(int nbr);
    // An index outside the strip is ignored.
    void set_wheel_pic(int index, const Picture& pic);
    void set_wheel_rel_pos(float pos) noexcept { _wheel_ref_pos = pos; }
    void set_wheel_pos_step_per_frame_cycle(float step) noexcept { _wheel_val_step = step; }
    void set_wheel_pix_step_per_frame_cycle(float step) noexcept { _wheel_pix_step = step; }

    void set_direction(Direction dir);
    void set_amplitude(int amplitude) noexcept { _amplitude = amplitude; }
    // -1: the amplitude.
    void set_mouse_amp(int amp) noexcept { _mouse_amp = amp; }
    void set_xy_rate(float rate) noexcept { _xy_rate = rate; }
    void set_side_click_speed(float speed) noexcept { _side_click_speed = speed; }
    void set_moving_selection_flag(bool flag) noexcept { _moving_selection_flag = flag; }
    void set_selection_to_top(bool flag) noexcept { _selection_to_top_flag = flag; }
    void set_moving_highlight_flag(bool flag) noexcept { _moving_highlight_flag = flag; }
    void set_wheel_click_mode(bool flag) noexcept { _wheel_click_mode_flag = flag; }

    void set_notch_list(std::vector<double>& notch_list) override;
    void remove_notch_list() override;
    void set_notch_hardness(double hardness) override;
    void set_transparency(float transparency) override;
    float get_transparency() const noexcept { return _transparency; }

    // Handle offset from the control's position.
    void        get_button_pos(float& x, float& y) const;
    static void make_vector(float& x, float& y, Direction dir, float len) noexcept;

    const Coord2D&      get_axis_vector() const noexcept { return _axis; }
    const Coord2D&      get_cross_vector() const noexcept { return _cross; }
    float               get_side_click_speed_in_use() const noexcept { return _proto.speed_in_use; }
    bool                is_pressed() const noexcept { return _proto.pressed_flag; }
    bool                is_released() const noexcept { return _proto.released_flag; }
    const PotBehaviour& get_behaviour() const noexcept { return _proto.behaviour; }
    int                 get_nbr_wheel_frames() const noexcept { return int(_wheel_arr.size()); }
    // The two frames drawn for a value; false without frames.
    bool compute_wheel(double val, WheelFrame& cur, WheelFrame& next) const noexcept;

    void stop_user_action() override;
    void do_activate(bool) override { invalidate_all(); }
    void do_highlight(int, bool) override { invalidate_all(); }
    int  redraw(Redraw& msg) override;
    int  mouse_capture_lost(MouseCaptureLost&) override;
    int  mouse_move(MouseMove& msg) override;
    int  mouse_click(MouseClick& msg) override;
    int  notify(Notify& msg) override;

private:
    void    set_unity() noexcept;
    Coord2D get_button_pos_int() const;
    int get_mouse_range() const noexcept { return (_mouse_amp == -1) ? _amplitude : _mouse_amp; }

    Picture              _graduation;
    Picture              _button;
    Picture              _mask;
    Picture              _selection;
    Picture              _arrow;
    float                _xy_rate               = 0;
    float                _side_click_speed      = 0;
    int                  _amplitude             = 200;  // pixels of handle travel
    Direction            _direction             = Direction_VERTICAL;
    bool                 _moving_selection_flag = false;
    bool                 _selection_to_top_flag = false;
    bool                 _moving_highlight_flag = false;
    bool                 _wheel_click_mode_flag = false;
    int                  _mouse_amp             = -1;
    float                _transparency          = 1.0f;
    std::vector<Picture> _wheel_arr;
    double               _wheel_ref_pos  = 0;
    double               _wheel_val_step = 1.0;
    double               _wheel_pix_step = 0;
    PotProtocol          _proto{*this};
    Coord2D              _axis;
    Coord2D              _cross;
    int                  _pic_flags = 0;
};

}  // namespace pengui
