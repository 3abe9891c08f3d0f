#pragma once

#include "pengui/geom/Coord2D.h"

#include <vector>

namespace pengui
{

class ControlInterface;
class MessageInterface;

// The mouse work of a pot: a drag that moves a raw value along two axes and glides the shown
// value towards a target (snapped to notches when a list is set), and an attraction after a
// click beside the handle. It acts only through messages sent to its control; ticks come back to
// the control as Notify. GUI thread only.
class PotBehaviour
{
public:
    using NotchList = std::vector<double>;

    enum Mode : int
    {
        Mode_IDLE       = 0,
        Mode_DRAGGING   = 1,
        Mode_ATTRACTING = 2
    };

    static constexpr float  TIMER_PERIOD          = 0.03f;  // s
    static constexpr int    SECONDARY_SNAP_TRAVEL = 16;     // pixels
    static constexpr double NOTCH_FACTOR          = 3.0;

    explicit PotBehaviour(ControlInterface& ctrl) noexcept : _ctrl(ctrl) {}
    PotBehaviour(const PotBehaviour&)            = delete;
    PotBehaviour& operator=(const PotBehaviour&) = delete;
    virtual ~PotBehaviour();

    // The list belongs to the caller and must outlive its use; it is not copied.
    void set_notch_list(const NotchList& notch_list) noexcept { _notch_list_ptr = &notch_list; }
    void remove_notch_list() noexcept { _notch_list_ptr = nullptr; }
    // The list the value snaps to, or null.
    const NotchList* get_notch_list() const noexcept { return _notch_list_ptr; }
    void             set_notch_hardness(double hardness) noexcept { _notch_hardness = hardness; }

    int  start_dragging(double val);
    void drag_record_mouse_move(int a, int b, int range, double secondary_rate);
    bool drag(double& val, double now);

    int  start_attracting(double val);
    int  start_attracting_with_target_val(double start, double target);
    bool attract(double& val, double now, double speed);
    void attract_set_uniform_mvt() noexcept { _uniform_mvt_flag = true; }
    bool is_attract_mvt_uniform() const noexcept
    {
        return _uniform_mvt_flag && _mode == Mode_ATTRACTING;
    }

    // Relative to the control's position.
    void set_mouse_release_pos(const Coord2D& pos) noexcept
    {
        _release_pos      = pos;
        _release_pos_flag = true;
    }
    void stop_mouse_capture();
    void mouse_capture_lost() noexcept { _captured_flag = false; }
    void stop();

    void drag_move_target_val(double delta);
    void drag_set_target_val(double val);
    void find_nearest_notch(double val, double cur);

    int    get_mode() const noexcept { return _mode; }
    bool   is_moving() const noexcept { return _moving_flag; }
    int    get_timer_id() const noexcept { return _timer_id; }
    bool   is_captured() const noexcept { return _captured_flag; }
    double get_raw_val() const noexcept { return _raw_val; }
    double get_target_val() const noexcept { return _target_val; }
    double get_velocity() const noexcept { return _velocity; }
    int    get_axis() const noexcept { return _axis; }
    int    get_secondary_travel() const noexcept { return _secondary_travel; }
    // The target within [0, 1]; NaN gives 1.
    double get_final_val() const noexcept;

private:
    void   update_raw(double d) noexcept;
    void   update_target_from(double v) noexcept;
    double notch_rule(double v, double t) const noexcept;
    int    send(MessageInterface& msg);
    int    take_capture_and_timer(int tracking_type, int& timer_id);

    double            _prev_dist        = 0;
    double            _raw_val          = 0;
    double            _target_val       = 0;
    double            _notch_hardness   = 3.0;  // Hz, glide cut-off
    int               _axis             = 0;
    float             _filt_primary     = 0;
    float             _filt_secondary   = 0;
    int               _secondary_travel = 0;
    bool              _first_move_flag  = false;
    int               _last_primary     = 0;
    int               _last_secondary   = 0;
    double            _velocity         = 0;  // value units per second
    bool              _uniform_mvt_flag = false;
    double            _last_time        = 0;        // s
    const NotchList*  _notch_list_ptr   = nullptr;  // not owned
    ControlInterface& _ctrl;
    Coord2D           _release_pos;
    bool              _release_pos_flag = false;
    int               _timer_id         = -1;
    int               _mode             = Mode_IDLE;
    bool              _captured_flag    = false;
    bool              _moving_flag      = false;
    bool              _bounded_flag     = false;
    double            _lower_bound      = 0;
    double            _upper_bound      = 1;
};

}  // namespace pengui
