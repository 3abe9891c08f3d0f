/*
 * Gives the editor's controls their look and feel: pictures, hit boxes, drag settings and top
 * layers, one setup method per control style. Most styles are constant tables of Step records; a
 * setup method builds a short-lived Styler, which walks the table in order and turns each record
 * into a setter call on the control. Pictures are found by name in the editor's picture table, and
 * many steps then take the following rows by index, so the order of that table matters as much as
 * its names. init has to supply the editor before a setup method runs. Errors are thrown as
 * std::runtime_error carrying the name of the setup method, and each setter call is also reported
 * as text to the trace function when one is set.
 */
#include "editor/ZdmGuiCtrlSetup.h"

#include "editor/ZDMalvarinGui.h"
#include "editor/panes/common/CustomChecker.h"

#include "pengui/ctrl/button/Diode.h"
#include "pengui/ctrl/pot/Fader.h"
#include "pengui/ctrl/button/FlipFlop.h"
#include "pengui/ctrl/pot/Knob.h"
#include "pengui/ctrl/button/PushButton.h"
#include "pengui/ctrl/pot/Spin.h"
#include "pengui/ctrl/button/Switch.h"
#include "pengui/ctrl/meter/VuMeterLed.h"
#include "pengui/ctrl/meter/VuMeterNeedle.h"
#include "pengui/ctrl/meter/VuMeterRail.h"
#include "pengui/pic/PicLayer.h"
#include "pengui/win/TimerMultiClient.h"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>

namespace
{

// One setter call (or a short run of them, for frames) of a styling operation.
struct Step
{
    // The numeric value of an entry appears in the message of unsupported(), counting from FRAMES
    // as 0, so "Step 4" there means LAYERS. Inserting an entry renumbers the ones after it.
    enum class Op
    {
        // The frames must sit on adjacent rows of the picture table: with n = 5 and pic at row 40,
        // rows 40 to 44 are used, whatever their names are.
        FRAMES,           // n frames by index from pic
        FRAMES_REVERSED,  // frame k is index(pic) + n - 1 - k
        // Each frame is looked up separately, so these rows may lie anywhere in the table, but a
        // name must exist for each k from 0 to n - 1.
        FRAMES_BY_NAME,   // n frames named pic + k
        POSITIONS,        // switch: n positions by index from pic
        LAYERS,           // picture layer: n layers by index from pic, transparent
        WHEEL_BY_NAME,    // fader wheel: n frames named pic + k
        // From here to SPIN_DOWN_DOWN, a step names a single picture in pic, except
        // SPOT_SHADOW_OFFSET, which takes its two numbers from a and b.
        SELECTION,
        GRADUATION,
        HIGHLIGHT,  // highlight picture 0
        SPOT,
        SPOT_SHADOW,
        SPOT_SHADOW_OFFSET,
        HANDLE,  // the fader's handle
        LED,
        RAIL,
        ARROW,
        COVER,
        SPIN_UP_UP,
        SPIN_UP_DOWN,
        SPIN_CENTER_UP,
        SPIN_CENTER_DOWN,
        SPIN_DOWN_UP,
        SPIN_DOWN_DOWN,
        // Flags such as this one travel in n: 0 is false, anything else true.
        ROTATING_BUTTON,
        ROTATING_SPOT,
        BUTTON_ANGLE_BASE,
        BUTTON_ANGLE_PER,
        HEIGHT,
        XY_RATE,
        ANGLES,
        RADIUS,
        SIDE_CLICK_SPEED,
        MOUSE_AMP,
        DIRECTION,
        // Calls set_amplitude with the integer n, where RAIL_AMPLITUDE calls a setter of the same
        // name with the float a. The two entries keep the argument type explicit, since an
        // overload check alone could accept either number.
        AMPLITUDE_PX,  // fader travel
        RAIL_AMPLITUDE,
        MOVING_HIGHLIGHT,
        WHEEL_REL_POS,
        WHEEL_POS_STEP,
        WHEEL_PIX_STEP,
        TRANSITION,
        HANDLE_ON_TOP,
        QUICK_STEP,
        VERY_QUICK_STEP,
        TIME_REFRESH,
        TYPE,
        ATTACK,
        RELEASE,
        BOX,
        // The offset comes from a and b, which are cut to whole pixels before the call.
        TOP_LAYER_OFFSET,
        TOP_LAYERS,      // pic: "tl_01" or "tl_02", or null for three empty slots
        TOP_LAYERS_HOT,  // copies of pic's layers with the hot point (a, b)
        DISABLE,
        TIMER_OFF,    // the meter's own timer
        FAST_CLIENT,  // the editor's fast timer
    };

    // The one field without a default: a record that is value-initialised by accident becomes a
    // FRAMES step with a null picture.
    Op          op;
    // Not owned; the tables point it at string literals, which last as long as the program. Null
    // is meaningful for TOP_LAYERS only; the other picture steps build a string from it and need a
    // real name.
    const char* pic = nullptr;
    // Depending on op, a number of pictures, an integer setting, an enumeration value or a flag.
    int         n   = 0;
    double      a   = 0;
    double      b   = 0;
    // Left, top, right and bottom, read by BOX alone. Negative values are normal, as in box(-25,
    // -22, 24, 26).
    int         box[4]{};
};

using Op = Step::Op;

// These small makers fill only the fields their kind of step reads and leave the rest at their
// defaults, which keeps the tables short and usable in constant expressions.
constexpr Step pic(Op op, const char* name_0) { return Step{op, name_0}; }
// For the steps that go by index, first_0 is the full name of the first picture; for the BY_NAME
// ones it is a prefix to which the frame number is added, so "fc_01_" with 5 gives fc_01_0 to
// fc_01_4.
constexpr Step count(Op op, const char* first_0, int n) { return Step{op, first_0, n}; }
constexpr Step num(Op op, double a, double b = 0) { return Step{op, nullptr, 0, a, b}; }
constexpr Step integer(Op op, int n) { return Step{op, nullptr, n}; }
constexpr Step box(int x1, int y1, int x2, int y2)
{
    return Step{Op::BOX, nullptr, 0, 0, 0, {x1, y1, x2, y2}};
}
constexpr Step top_layers(const char* family_0) { return Step{Op::TOP_LAYERS, family_0}; }
// Leaves pic null, which makes set_top_layers reserve the three slots without filling them.
constexpr Step empty_top_layers() { return Step{Op::TOP_LAYERS}; }
constexpr Step op_only(Op op) { return Step{op}; }

// Every knob drags the same way.
constexpr Step KN_HEIGHT = integer(Op::HEIGHT, 256);
constexpr Step KN_XY     = num(Op::XY_RATE, 0.03125);
constexpr Step KN_ANGLES = num(Op::ANGLES, 0.625, -0.75);
constexpr Step KN_SIDE   = num(Op::SIDE_CLICK_SPEED, 1.0);
// So does every fader.
constexpr Step FD_MOUSE = integer(Op::MOUSE_AMP, 256);
// Same value as KN_XY but a separate constant, so that knob and fader dragging can be tuned apart.
constexpr Step FD_XY    = num(Op::XY_RATE, 0.03125);

// Applies steps to one control on behalf of one operation, reporting each setter to the trace.
class Styler
{
public:
    Styler(ZDMalvarinGui* gui_ptr, const std::function<void(const std::string&)>& trace,
           const char* op_0)
        : _trace(trace), _op_0(op_0)
    {
        // fail() may be called this early because it reads _op_0 alone, and that member is already
        // initialised; _gui_ptr is still null at this point.
        if (gui_ptr == nullptr) { fail("The control styling is not initialised."); }
        _gui_ptr = gui_ptr;
    }

    [[noreturn]] void fail(const std::string& reason) const
    {
        // For instance "ZdmGuiCtrlSetup::setup_fd_32() : " followed by the reason. Nothing is
        // rolled back: setters called before the throw keep their effect on the control.
        throw std::runtime_error(std::string("ZdmGuiCtrlSetup::") + _op_0 + "() : " + reason);
    }

    int index(const char* name_0) const
    {
        // Turns a negative or out-of-range answer into an exception here, so that callers can do
        // arithmetic on the row number without testing it first.
        const int idx = _gui_ptr->get_pic_index(name_0);
        if (idx < 0 || idx >= _gui_ptr->get_nbr_pic())
        {
            fail(std::string("Picture \"") + name_0 + "\" is missing from the picture table.");
        }
        return idx;
    }

    const pengui::Picture& at(int idx) const
    {
        // The second bounds check is needed for callers that add to a row found by index(): the
        // first picture may exist while the run that starts there goes past the end of the table.
        if (idx < 0 || idx >= _gui_ptr->get_nbr_pic())
        {
            fail("Picture number " + std::to_string(idx) + " is past the picture table.");
        }
        // The reference is to the editor's own picture, shared by every control styled from that
        // row. A caller that needs to alter it has to work on a copy.
        return _gui_ptr->get_pic(long(idx));
    }

    const pengui::Picture& named(const char* name_0) const { return at(index(name_0)); }

    static std::string name_of(int idx)
    {
        // Used for trace text, so an index outside the static table yields a placeholder such as
        // "#412" instead of an error.
        if (idx >= 0 && idx < ZDMalvarinGui::NBR_PIC) { return ZDMalvarinGui::_pic_ref_arr[idx].name; }
        std::string txt = "#";
        txt += std::to_string(idx);
        return txt;
    }

    static std::string fmt(double v)
    {
        char txt[32];
        // Six significant digits: 1.0 / 18 is reported as 0.0555556 and 0.03125 unchanged. The
        // text shows the table's double, while many setters receive it rounded to float.
        std::snprintf(txt, sizeof(txt), "%g", v);
        return txt;
    }

    void trace(const char* fnc_0, std::initializer_list<std::string> arg_list) const
    {
        // With no trace function set, the call text is never assembled. The callers still build
        // the argument strings beforehand.
        if (!_trace) { return; }
        std::string txt   = std::string(fnc_0) + "(";
        bool        first = true;
        for (const std::string& arg : arg_list)
        {
            // The comma goes before each argument but the first, giving texts like
            // "set_angles(0.625, -0.75)" and, for no argument, "disable()".
            if (!first) { txt += ", "; }
            txt += arg;
            first = false;
        }
        _trace(txt + ")");
    }

    ZDMalvarinGui& gui() const noexcept { return *_gui_ptr; }

    template <class C> void apply(C& ctrl, std::span<const Step> step_arr) const
    {
        // Order is kept because later steps can build on earlier ones, such as a frame count set
        // before the frames, and because the trace reports the calls in this sequence. A setting
        // the table does not list is left as the control already had it.
        for (const Step& s : step_arr) { apply_step(ctrl, s); }
    }

    // Top layers: slot 1 the "_1" picture, slot 2 the "_0" one, slot 0 empty and current.
    void set_top_layers(pengui::ControlInterface& ctrl, const char* family_0, bool hot_flag,
                        const pengui::Coord2D& hot) const
    {
        // The slots are counted before any is filled, and the count is 3 even for an empty family,
        // so each style that lists top layers ends with the same slot layout.
        ctrl.set_top_layer_nbr_pic(3);
        trace("set_top_layer_nbr_pic", {"3"});
        if (family_0 != nullptr)
        {
            for (int slot = 1; slot <= 2; ++slot)
            {
                // The numbering is crossed: for "tl_02", slot 1 receives tl_02_1 and slot 2
                // receives tl_02_0.
                const std::string name = std::string(family_0) + ((slot == 1) ? "_1" : "_0");
                // Taken by value, since the hot point may be changed just below.
                pengui::Picture   p    = named(name.c_str());
                std::string       txt  = name;
                if (hot_flag)
                {
                    // A copy: the table's picture keeps its own hot point for other controls.
                    p.set_hot(hot);
                    txt += " hot " + fmt(hot.x) + " " + fmt(hot.y);
                }
                ctrl.set_top_layer_pic(slot, p);
                trace("set_top_layer_pic", {std::to_string(slot), txt});
            }
        }
        // Slot 0 gets no picture here, so a freshly styled control starts with its empty layer
        // selected.
        ctrl.set_cur_top_layer_pic(0);
        trace("set_cur_top_layer_pic", {"0"});
    }

private:
    // Shared by the three FRAMES steps. The flags only change which row supplies frame k; the
    // count is always set first and the frames then run from 0 to n - 1.
    template <class C> void frames(C& ctrl, const Step& s, bool by_name, bool reversed) const
    {
        // The test is made at compile time for each control type, so the calls below are not
        // compiled for a control without frames. Giving such a control this step is then an
        // exception at run time.
        if constexpr (requires { ctrl.set_nbr_button_frames(1); })
        {
            ctrl.set_nbr_button_frames(s.n);
            trace("set_nbr_button_frames", {std::to_string(s.n)});
            // By name, pic is only a prefix and need not be a picture itself, so it must not be
            // looked up here.
            const int i0 = by_name ? 0 : index(s.pic);
            for (int k = 0; k < s.n; ++k)
            {
                // Reversed with n = 5, frame 0 takes row i0 + 4 and frame 4 takes row i0; in
                // normal order frame k takes i0 + k.
                const int idx = by_name ? index((std::string(s.pic) + std::to_string(k)).c_str())
                                        : i0 + (reversed ? s.n - 1 - k : k);
                ctrl.set_button_pic(k, at(idx));
                trace("set_button_pic", {std::to_string(k), name_of(idx)});
            }
        }
        else { unsupported(s); }
    }

    // Reached when a table holds a step its control type has no setter for. Since it throws, the
    // branches that call it need no further handling.
    [[noreturn]] void unsupported(const Step& s) const
    {
        fail("Step " + std::to_string(int(s.op)) + " does not apply to this control.");
    }

    // Calls the setter when the control has it; a step the control lacks is a fault of the
    // tables, which the tests run on every operation.
#define TVX_STEP(expr, fnc, ...)                                                                   \
    if constexpr (requires { expr; })                                                              \
    {                                                                                              \
        expr;                                                                                      \
        trace(fnc, {__VA_ARGS__});                                                                 \
    }                                                                                              \
    else { unsupported(s); }                                                                       \
    break

    // The whole switch is compiled once per control type, whatever steps its table holds. That is
    // why setters which only some controls have sit behind a requires test, in TVX_STEP or written
    // out.
    template <class C> void apply_step(C& ctrl, const Step& s) const
    {
        // The tables store doubles; this makes the narrowing to float explicit for the setters
        // that take one.
        const auto f  = [](double v) { return float(v); };
        // A function and not a plain string, so that the null pic of numeric steps is never turned
        // into a std::string.
        const auto pn = [&s] { return std::string(s.pic); };
        // There is no default case: an Op added to the enumeration without a case here would be
        // skipped in silence, with neither a setter call nor a trace line.
        switch (s.op)
        {
        case Op::FRAMES: frames(ctrl, s, false, false); break;
        case Op::FRAMES_REVERSED: frames(ctrl, s, false, true); break;
        case Op::FRAMES_BY_NAME: frames(ctrl, s, true, false); break;
        case Op::POSITIONS:
            if constexpr (requires { ctrl.set_nbr_buttons(1); })
            {
                ctrl.set_nbr_buttons(s.n);
                trace("set_nbr_buttons", {std::to_string(s.n)});
                // Only the first position's picture is named. The others are the rows right after
                // it, so inserting a row in the middle of such a run shifts the pictures of the
                // later positions.
                const int i0 = index(s.pic);
                for (int k = 0; k < s.n; ++k)
                {
                    ctrl.set_button_pic(k, at(i0 + k));
                    trace("set_button_pic", {std::to_string(k), name_of(i0 + k)});
                }
            }
            else { unsupported(s); }
            break;
        case Op::LAYERS:
            if constexpr (requires { ctrl.add_pic(pengui::Picture(), 0.f); })
            {
                // Layers are added in table order, so layer k is the picture at row i0 + k; each
                // is added with a level of 0 and stays unseen until something raises it.
                const int i0 = index(s.pic);
                for (int k = 0; k < s.n; ++k)
                {
                    ctrl.add_pic(at(i0 + k), 0.f);
                    trace("add_pic", {name_of(i0 + k), "0"});
                }
            }
            else { unsupported(s); }
            break;
        case Op::WHEEL_BY_NAME:
            if constexpr (requires { ctrl.set_nbr_wheel_frames(1); })
            {
                ctrl.set_nbr_wheel_frames(s.n);
                trace("set_nbr_wheel_frames", {std::to_string(s.n)});
                for (int k = 0; k < s.n; ++k)
                {
                    const std::string name = std::string(s.pic) + std::to_string(k);
                    ctrl.set_wheel_pic(k, named(name.c_str()));
                    trace("set_wheel_pic", {std::to_string(k), name});
                }
            }
            else { unsupported(s); }
            break;
        case Op::SELECTION:
            // TVX_STEP ends with the break that leaves the switch, completed by the semicolon
            // written after it. That is why the cases using it show no break and yet do not fall
            // through.
            TVX_STEP(ctrl.set_selection_pic(named(s.pic)), "set_selection_pic", pn());
        case Op::GRADUATION:
            TVX_STEP(ctrl.set_graduation_pic(named(s.pic)), "set_graduation_pic", pn());
        case Op::HIGHLIGHT:
            TVX_STEP(ctrl.set_highlight_pic(0, named(s.pic)), "set_highlight_pic", "0", pn());
        case Op::SPOT: TVX_STEP(ctrl.set_spot_pic(named(s.pic)), "set_spot_pic", pn());
        case Op::SPOT_SHADOW:
            TVX_STEP(ctrl.set_spot_shadow_pic(named(s.pic)), "set_spot_shadow_pic", pn());
        case Op::SPOT_SHADOW_OFFSET:
            TVX_STEP(ctrl.set_spot_shadow_offset(f(s.a), f(s.b)), "set_spot_shadow_offset",
                     fmt(s.a), fmt(s.b));
        // The one-argument form of set_button_pic. Controls that number their frames take an index
        // as well, so for those the requires test fails and the step is refused.
        case Op::HANDLE: TVX_STEP(ctrl.set_button_pic(named(s.pic)), "set_button_pic", pn());
        case Op::LED: TVX_STEP(ctrl.set_led_pic(named(s.pic)), "set_led_pic", pn());
        case Op::RAIL: TVX_STEP(ctrl.set_rail_pic(named(s.pic)), "set_rail_pic", pn());
        case Op::ARROW: TVX_STEP(ctrl.set_arrow_pic(named(s.pic)), "set_arrow_pic", pn());
        case Op::COVER: TVX_STEP(ctrl.set_cover_pic(named(s.pic)), "set_cover_pic", pn());
        case Op::SPIN_UP_UP:
            TVX_STEP(ctrl.set_button_up_pic_up(named(s.pic)), "set_button_up_pic_up", pn());
        case Op::SPIN_UP_DOWN:
            TVX_STEP(ctrl.set_button_up_pic_down(named(s.pic)), "set_button_up_pic_down", pn());
        case Op::SPIN_CENTER_UP:
            TVX_STEP(ctrl.set_button_center_pic_up(named(s.pic)), "set_button_center_pic_up", pn());
        case Op::SPIN_CENTER_DOWN:
            TVX_STEP(ctrl.set_button_center_pic_down(named(s.pic)), "set_button_center_pic_down",
                     pn());
        case Op::SPIN_DOWN_UP:
            TVX_STEP(ctrl.set_button_down_pic_up(named(s.pic)), "set_button_down_pic_up", pn());
        case Op::SPIN_DOWN_DOWN:
            TVX_STEP(ctrl.set_button_down_pic_down(named(s.pic)), "set_button_down_pic_down", pn());
        case Op::ROTATING_BUTTON:
            TVX_STEP(ctrl.set_rotating_button_flag(s.n != 0), "set_rotating_button_flag",
                     s.n != 0 ? "true" : "false");
        case Op::ROTATING_SPOT:
            TVX_STEP(ctrl.set_rotating_spot_flag(s.n != 0), "set_rotating_spot_flag",
                     s.n != 0 ? "true" : "false");
        case Op::BUTTON_ANGLE_BASE:
            TVX_STEP(ctrl.set_button_angle_base(f(s.a)), "set_button_angle_base", fmt(s.a));
        case Op::BUTTON_ANGLE_PER:
            TVX_STEP(ctrl.set_button_angle_per(f(s.a)), "set_button_angle_per", fmt(s.a));
        case Op::HEIGHT: TVX_STEP(ctrl.set_height(s.n), "set_height", std::to_string(s.n));
        case Op::XY_RATE: TVX_STEP(ctrl.set_xy_rate(f(s.a)), "set_xy_rate", fmt(s.a));
        case Op::ANGLES:
            TVX_STEP(ctrl.set_angles(f(s.a), f(s.b)), "set_angles", fmt(s.a), fmt(s.b));
        case Op::RADIUS: TVX_STEP(ctrl.set_radius(f(s.a)), "set_radius", fmt(s.a));
        case Op::SIDE_CLICK_SPEED:
            TVX_STEP(ctrl.set_side_click_speed(f(s.a)), "set_side_click_speed", fmt(s.a));
        case Op::MOUSE_AMP: TVX_STEP(ctrl.set_mouse_amp(s.n), "set_mouse_amp", std::to_string(s.n));
        case Op::DIRECTION:
            // The cast accepts any integer, so the table must hold a valid value of the
            // enumeration.
            TVX_STEP(ctrl.set_direction(pengui::Fader::Direction(s.n)), "set_direction",
                     std::to_string(s.n));
        case Op::AMPLITUDE_PX:
            // Whole pixels of travel, passed as int.
            TVX_STEP(ctrl.set_amplitude(s.n), "set_amplitude", std::to_string(s.n));
        case Op::RAIL_AMPLITUDE: TVX_STEP(ctrl.set_amplitude(f(s.a)), "set_amplitude", fmt(s.a));
        case Op::MOVING_HIGHLIGHT:
            TVX_STEP(ctrl.set_moving_highlight_flag(s.n != 0), "set_moving_highlight_flag",
                     s.n != 0 ? "true" : "false");
        case Op::WHEEL_REL_POS:
            TVX_STEP(ctrl.set_wheel_rel_pos(f(s.a)), "set_wheel_rel_pos", fmt(s.a));
        case Op::WHEEL_POS_STEP:
            TVX_STEP(ctrl.set_wheel_pos_step_per_frame_cycle(f(s.a)),
                     "set_wheel_pos_step_per_frame_cycle", fmt(s.a));
        case Op::WHEEL_PIX_STEP:
            TVX_STEP(ctrl.set_wheel_pix_step_per_frame_cycle(f(s.a)),
                     "set_wheel_pix_step_per_frame_cycle", fmt(s.a));
        case Op::TRANSITION:
            TVX_STEP(ctrl.set_transition_time(s.a), "set_transition_time", fmt(s.a));
        case Op::HANDLE_ON_TOP:
            TVX_STEP(ctrl.set_handle_on_top(s.n != 0), "set_handle_on_top",
                     s.n != 0 ? "true" : "false");
        case Op::QUICK_STEP: TVX_STEP(ctrl.set_quick_step(s.a), "set_quick_step", fmt(s.a));
        case Op::VERY_QUICK_STEP:
            TVX_STEP(ctrl.set_very_quick_step(s.a), "set_very_quick_step", fmt(s.a));
        case Op::TIME_REFRESH:
            TVX_STEP(ctrl.set_time_refresh(f(s.a)), "set_time_refresh", fmt(s.a));
        case Op::TYPE: TVX_STEP(ctrl.set_type(s.n), "set_type", std::to_string(s.n));
        case Op::ATTACK:
            TVX_STEP(ctrl.set_attack_transition_time(s.a), "set_attack_transition_time", fmt(s.a));
        case Op::RELEASE:
            TVX_STEP(ctrl.set_release_transition_time(s.a), "set_release_transition_time",
                     fmt(s.a));
        case Op::BOX:
            // Box, top-layer offset, top layers, disabling and the fast timer are called without a
            // requires test, so a control type must support all of them for its setup method to
            // compile.
            ctrl.set_box(pengui::Rect(s.box[0], s.box[1], s.box[2], s.box[3]));
            trace("set_box", {std::to_string(s.box[0]), std::to_string(s.box[1]),
                              std::to_string(s.box[2]), std::to_string(s.box[3])});
            break;
        case Op::TOP_LAYER_OFFSET:
            ctrl.set_top_layer_offset(int(s.a), int(s.b));
            trace("set_top_layer_offset", {fmt(s.a), fmt(s.b)});
            break;
        case Op::TOP_LAYERS: set_top_layers(ctrl, s.pic, false, pengui::Coord2D()); break;
        case Op::TOP_LAYERS_HOT:
            // The hot point is held in a and b, cut to int: FF_47's -22 and -2 put it at (-22, -2)
            // for that control alone.
            set_top_layers(ctrl, s.pic, true, pengui::Coord2D(int(s.a), int(s.b)));
            break;
        case Op::DISABLE:
            ctrl.disable();
            trace("disable", {});
            break;
        case Op::TIMER_OFF:
            // Comes before FAST_CLIENT in the meter tables, so that the meter is not driven by its
            // own timer and the shared one together.
            TVX_STEP(ctrl.select_built_in_timer(false), "select_built_in_timer", "false");
        case Op::FAST_CLIENT:
            // TimerMultiClient holds a client once: styling twice adds nothing.
            _gui_ptr->use_timer_multi_client_fast().add_client(ctrl);
            // The timer now refers to the control. In ZDMalvarinGuiData the timers are declared
            // last and so are destroyed before the panels declared above them.
            trace("add_client", {"fast"});
            break;
        }
    }
#undef TVX_STEP

    // A reference to the function passed to the constructor, so a Styler must not outlive it. The
    // setup methods keep theirs as a local or a temporary.
    const std::function<void(const std::string&)>& _trace;
    const char*                                    _op_0;
    ZDMalvarinGui*                                 _gui_ptr = nullptr;
};

// Knobs.
constexpr Step KN_01F[] = {
    pic(Op::GRADUATION, "kn_01f_p"),
    num(Op::BUTTON_ANGLE_BASE, 0.0078125),
    num(Op::BUTTON_ANGLE_PER, 0.03125),
    count(Op::FRAMES_BY_NAME, "kn_01f_", 4),
    integer(Op::ROTATING_BUTTON, 1),
    pic(Op::SPOT, "kn_01f_spn"),
    KN_HEIGHT,
    KN_XY,
    KN_ANGLES,
    num(Op::RADIUS, 0.0),
    KN_SIDE,
    integer(Op::ROTATING_SPOT, 1),
    box(-43, -42, 46, 44),
};
// Kept apart from KN_37_SEL and KN_37_REST because setup_kn_37_base applies this part alone,
// without graduation, highlight or box. The 128 frames need 128 adjacent rows starting at
// kn_37_000.
constexpr Step KN_37_BASE[] = {
    count(Op::FRAMES, "kn_37_000", 128),
    integer(Op::ROTATING_BUTTON, 1),
    num(Op::BUTTON_ANGLE_PER, -1.0),
    num(Op::BUTTON_ANGLE_BASE, 0.625),
    KN_HEIGHT,
    KN_XY,
    KN_ANGLES,
    num(Op::RADIUS, 25.0),
    KN_SIDE,
    integer(Op::ROTATING_SPOT, 0),
    top_layers("tl_01"),
};
// Optional part, applied by setup_kn_37 between the other two when its selection flag is set.
constexpr Step KN_37_SEL[]  = {pic(Op::SELECTION, "kn_37_s")};
constexpr Step KN_37_REST[] = {
    pic(Op::GRADUATION, "kn_37_p"),
    pic(Op::HIGHLIGHT, "kn_37_h"),
    box(-25, -22, 24, 26),
};
// A single frame is the family's bare name.
constexpr Step single_frame(const char* name_0) { return Step{Op::FRAMES, name_0, 1}; }
// kn_47 and kn_47b differ by the highlight picture only.
constexpr Step KN_47_HEAD[] = {
    single_frame("kn_47"),
    integer(Op::ROTATING_BUTTON, 0),
    pic(Op::SELECTION, "kn_47_s"),
    KN_HEIGHT,
    KN_XY,
    KN_ANGLES,
    num(Op::RADIUS, 3.0),
    KN_SIDE,
    box(-16, -14, 17, 19),
    pic(Op::SPOT, "kn_47_spn"),
    num(Op::SPOT_SHADOW_OFFSET, 0, 1),
    pic(Op::SPOT_SHADOW, "kn_47_sps"),
    integer(Op::ROTATING_SPOT, 1),
};
// A table of its own so that setup_kn_47b can leave it out while sharing everything else.
constexpr Step KN_47_HIGHLIGHT[] = {pic(Op::HIGHLIGHT, "kn_47_h")};
// Separate from KN_47_HEAD because the highlight step, when there is one, is applied before the
// top layers.
constexpr Step TL_02[]           = {top_layers("tl_02")};
// Here the button picture itself turns and no spot is given, whereas kn_47 and kn_49 hold the
// button still and turn a spot over it.
constexpr Step KN_48[]           = {
              single_frame("kn_48"),
              integer(Op::ROTATING_BUTTON, 1),
              pic(Op::SELECTION, "kn_48_s"),
              pic(Op::GRADUATION, "kn_48_p"),
              KN_HEIGHT,
              KN_XY,
              KN_ANGLES,
              num(Op::RADIUS, 4.0),
              KN_SIDE,
              box(-11, -10, 12, 13),
              pic(Op::HIGHLIGHT, "kn_48_h"),
              top_layers("tl_02"),
};
constexpr Step KN_49[] = {
    single_frame("kn_49"),
    integer(Op::ROTATING_BUTTON, 0),
    pic(Op::SELECTION, "kn_49_s"),
    KN_HEIGHT,
    KN_XY,
    KN_ANGLES,
    num(Op::RADIUS, 4.0),
    KN_SIDE,
    box(-15, -14, 16, 16),
    pic(Op::SPOT, "kn_49_spn"),
    num(Op::SPOT_SHADOW_OFFSET, 0, 1),
    pic(Op::SPOT_SHADOW, "kn_49_sps"),
    integer(Op::ROTATING_SPOT, 1),
    top_layers("tl_02"),
};

// Faders.
constexpr Step FC_01[] = {
    box(-1, -4, 14, 75),
    integer(Op::DIRECTION, 1),
    pic(Op::GRADUATION, "fc_01_p"),
    pic(Op::HANDLE, "fc_01_o"),
    integer(Op::AMPLITUDE_PX, 54),
    FD_MOUSE,
    FD_XY,
    num(Op::SIDE_CLICK_SPEED, 4.0),
    count(Op::WHEEL_BY_NAME, "fc_01_", 5),
    num(Op::WHEEL_REL_POS, 0.0),
    num(Op::WHEEL_POS_STEP, 1.0 / 18),
    num(Op::WHEEL_PIX_STEP, 0.0),
};
// Direction 1 goes with the tall boxes, here 8 wide by 47 high, and direction 0 with the wide ones
// such as FD_33. Direction, travel and box have to be changed together.
constexpr Step FD_32[] = {
    pic(Op::HIGHLIGHT, "fd_32_h"),
    integer(Op::MOVING_HIGHLIGHT, 1),
    pic(Op::HANDLE, "fd_32"),
    pic(Op::SELECTION, "fd_32_s"),
    integer(Op::DIRECTION, 1),
    integer(Op::AMPLITUDE_PX, 29),
    FD_MOUSE,
    FD_XY,
    num(Op::SIDE_CLICK_SPEED, 1.0),
    box(-4, -7, 4, 40),
    top_layers("tl_02"),
};
constexpr Step FD_33[] = {
    pic(Op::GRADUATION, "fd_33_p"),
    pic(Op::HIGHLIGHT, "fd_33_h"),
    integer(Op::MOVING_HIGHLIGHT, 1),
    pic(Op::HANDLE, "fd_33"),
    pic(Op::SELECTION, "fd_33_s"),
    integer(Op::DIRECTION, 0),
    integer(Op::AMPLITUDE_PX, 35),
    FD_MOUSE,
    FD_XY,
    num(Op::SIDE_CLICK_SPEED, 1.0),
    box(-6, -4, 41, 7),
    top_layers("tl_02"),
};
// Unlike FD_32 and FD_33, has no moving-highlight step, so that flag stays as the fader already
// had it.
constexpr Step FD_34[] = {
    pic(Op::GRADUATION, "fd_34_p"),
    pic(Op::HIGHLIGHT, "fd_34_h"),
    pic(Op::HANDLE, "fd_34"),
    pic(Op::SELECTION, "fd_34_s"),
    integer(Op::DIRECTION, 0),
    integer(Op::AMPLITUDE_PX, 39),
    FD_MOUSE,
    FD_XY,
    num(Op::SIDE_CLICK_SPEED, 1.0),
    box(-15, -10, 46, 13),
    top_layers("tl_02"),
};

// Flip-flops.
constexpr Step FF_04[] = {
    count(Op::FRAMES, "ff_04_0", 5),
    num(Op::TRANSITION, 0.1),
    box(-7, -6, 8, 12),
    top_layers("tl_02"),
};
// Uses the same five rows as FF_04 from last to first, so the two opposite states need no second
// set of pictures. Box and transition must stay equal to FF_04's for the two to match.
constexpr Step FF_04_INV[] = {
    count(Op::FRAMES_REVERSED, "ff_04_0", 5),
    num(Op::TRANSITION, 0.1),
    box(-7, -6, 8, 12),
    top_layers("tl_02"),
};
constexpr Step FF_18[] = {
    count(Op::FRAMES, "ff_18_0", 5), num(Op::TRANSITION, 0.2), box(-8, -8, 9, 9),
    op_only(Op::DISABLE),  // it only displays
};
// Written as a plain record because no maker fills both a name and the pair a, b. The hot point is
// set on copies, so kn_37, which also uses tl_01, keeps the table's one.
constexpr Step FF_47[] = {
    count(Op::FRAMES, "ff_47_0", 2),
    num(Op::TRANSITION, 0.1),
    box(1, -1, 61, 19),
    Step{Op::TOP_LAYERS_HOT, "tl_01", 0, -22, -2},
};
constexpr Step FF_48[] = {
    count(Op::FRAMES, "ff_48_0", 2),
    num(Op::TRANSITION, 0.5),
    box(0, -2, 15, 29),
};

// Push buttons: two frames from the first picture.
constexpr Step PB_103[] = {count(Op::FRAMES, "pb_103_0", 2), box(0, 0, 36, 15)};
// With no TRANSITION step, as in most of these button tables, the button's own transition time is
// left alone.
constexpr Step PB_105[] = {count(Op::FRAMES, "pb_105_0", 2), box(0, 0, 36, 15)};
constexpr Step PB_106[] = {count(Op::FRAMES, "pb_106_0", 2), box(0, 0, 17, 15)};
constexpr Step PB_108[] = {count(Op::FRAMES, "pb_108_0", 2), box(0, 0, 36, 15)};
constexpr Step PB_144[] = {count(Op::FRAMES, "pb_144_0", 2), box(-1, -1, 55, 11)};
constexpr Step PB_145[] = {count(Op::FRAMES, "pb_145_0", 2), box(-1, -1, 11, 38)};
constexpr Step PB_146[] = {count(Op::FRAMES, "pb_146_0", 2), box(-1, -1, 11, 52)};
constexpr Step PB_147[] = {count(Op::FRAMES, "pb_147_0", 2), box(-1, -1, 11, 37)};
constexpr Step PB_157[] = {
    count(Op::FRAMES, "pb_157_0", 2),
    pic(Op::GRADUATION, "pb_157_p"),
    num(Op::TRANSITION, 0.2),
    box(0, 0, 27, 32),
};
constexpr Step PB_158[] = {count(Op::FRAMES, "pb_158_0", 2), box(-1, -1, 11, 84)};

// Picture layers, all transparent at first.
constexpr Step PL_02[] = {count(Op::LAYERS, "pl_02_0", 4), box(-8, -8, 9, 9)};
// Needs 26 adjacent rows: pl_03_00 and the 25 after it.
constexpr Step PL_03[] = {count(Op::LAYERS, "pl_03_00", 26), box(-1, -1, 55, 29)};
constexpr Step PL_04[] = {count(Op::LAYERS, "pl_04_0", 4), box(-36, -19, 51, 23)};

// In each pair, the picture ending in _0 goes to the "up" setter and the one ending in _1 to the
// "down" setter, for the upper, centre and lower parts in turn.
constexpr Step SP_07[] = {
    pic(Op::SPIN_UP_UP, "sp_07_up_0"),      pic(Op::SPIN_UP_DOWN, "sp_07_up_1"),
    pic(Op::SPIN_CENTER_UP, "sp_07_hnd_0"), pic(Op::SPIN_CENTER_DOWN, "sp_07_hnd_1"),
    pic(Op::SPIN_DOWN_UP, "sp_07_dwn_0"),   pic(Op::SPIN_DOWN_DOWN, "sp_07_dwn_1"),
    integer(Op::HANDLE_ON_TOP, 0),          num(Op::QUICK_STEP, 0.5),
    num(Op::VERY_QUICK_STEP, 2.5),          box(-13, -7, 3, 8),
    num(Op::TOP_LAYER_OFFSET, 0, 9),        top_layers("tl_02"),
};

// Switches.
constexpr Step SW_06_TAIL[] = {
    box(-7, -6, 8, 42),
    num(Op::TOP_LAYER_OFFSET, 0, -15),
    top_layers("tl_02"),
};
constexpr Step SW_32[] = {
    pic(Op::GRADUATION, "sw_32_p"),
    box(0, 0, 236, 18),
    count(Op::POSITIONS, "sw_32_0", 3),
};
constexpr Step SW_33[] = {
    pic(Op::GRADUATION, "sw_33_p"),
    box(0, 0, 47, 16),
    count(Op::POSITIONS, "sw_33_0", 3),
    empty_top_layers(),
};
constexpr Step SW_34[] = {
    pic(Op::GRADUATION, "sw_34_p"),
    box(0, 0, 103, 13),
    count(Op::POSITIONS, "sw_34_0", 8),
    empty_top_layers(),
};
// Four positions, starting at the first sw_35 picture. SW_35_122436 reuses the same graduation and
// box for a shorter choice.
constexpr Step SW_35_6122436[] = {
    pic(Op::GRADUATION, "sw_35_p"),
    box(1, 1, 49, 10),
    count(Op::POSITIONS, "sw_35_0", 4),
    empty_top_layers(),
};
// Starts one picture later than the four-position table. With sw_35_1 on the row after sw_35_0,
// position 0 here shows what position 1 shows there, so a value cannot be carried between the two
// switches unshifted.
constexpr Step SW_35_122436[] = {
    pic(Op::GRADUATION, "sw_35_p"),
    box(1, 1, 49, 10),
    count(Op::POSITIONS, "sw_35_1", 3),
    empty_top_layers(),
};
constexpr Step SW_36[] = {
    pic(Op::GRADUATION, "sw_36_p"),
    box(3, 1, 45, 9),
    count(Op::POSITIONS, "sw_36_0", 2),
    empty_top_layers(),
};
constexpr Step SW_37[] = {
    pic(Op::GRADUATION, "sw_37_p"),
    box(3, 0, 45, 9),
    count(Op::POSITIONS, "sw_37_0", 2),
    empty_top_layers(),
};
// The eight positions have no graduation step; any graduation picture the switch already had is
// not replaced.
constexpr Step SW_38[] = {
    box(5, 0, 87, 98),
    count(Op::POSITIONS, "sw_38_0", 8),
    empty_top_layers(),
};
constexpr Step SW_39[] = {
    pic(Op::GRADUATION, "sw_39_p"),
    box(0, 0, 15, 47),
    count(Op::POSITIONS, "sw_39_0", 3),
    empty_top_layers(),
};
constexpr Step SW_40[] = {
    pic(Op::GRADUATION, "sw_40_p"),
    box(13, 1, 46, 10),
    count(Op::POSITIONS, "sw_40_0", 3),
    empty_top_layers(),
};
constexpr Step SW_41[] = {
    pic(Op::GRADUATION, "sw_41_p"),
    box(7, 0, 35, 10),
    count(Op::POSITIONS, "sw_41_0", 2),
    empty_top_layers(),
};
// The ten waveforms in table order, which is the waveform parameter's value order.
constexpr Step SW_42[] = {
    pic(Op::GRADUATION, "sw_42_p"),
    count(Op::POSITIONS, "sw_42_0", 10),
    box(0, 0, 29, 41),
    num(Op::TOP_LAYER_OFFSET, -16, -21),
    top_layers("tl_02"),
};

// Meters: pictures, settings, hit box, then the shared timer in place of their own.
constexpr Step VL_01[] = {
    pic(Op::GRADUATION, "vl_01_p"), pic(Op::LED, "vl_01_0"),
    num(Op::TIME_REFRESH, 0.01),    box(0, 0, 7, 10),
    op_only(Op::TIMER_OFF),         op_only(Op::FAST_CLIENT),
};
// The rail meters differ in type and sign as well as in picture: this one has type 0, amplitude 1
// and a wide box, VR_07 type 1, amplitude -1 and a tall box reaching up from the origin to -29.
constexpr Step VR_06[] = {
    pic(Op::RAIL, "vr_06"),       num(Op::TIME_REFRESH, 0.04), integer(Op::TYPE, 0),
    num(Op::RAIL_AMPLITUDE, 1.0), box(0, -4, 58, 5),           op_only(Op::TIMER_OFF),
    op_only(Op::FAST_CLIENT),
};
constexpr Step VR_07[] = {
    pic(Op::RAIL, "vr_07"),   num(Op::TIME_REFRESH, 1.0 / 27),
    integer(Op::TYPE, 1),     num(Op::RAIL_AMPLITUDE, -1.0),
    box(-2, -29, 3, 1),       op_only(Op::TIMER_OFF),
    op_only(Op::FAST_CLIENT),
};
// The two needles differ by their pictures and the right edge of their box: the right one's
// ends at the window's right edge less the well's border (2 pixels).
constexpr std::array<Step, 9> needle(const char* arrow_0, const char* grad_0, const char* cover_0,
                                     int right)
{
    // Exactly nine steps, as the return type says. A tenth would not compile, but a missing one
    // would be filled with a zero record, which is a FRAMES step with a null picture.
    return {
        pic(Op::ARROW, arrow_0),  pic(Op::GRADUATION, grad_0),
        pic(Op::COVER, cover_0),  num(Op::ANGLES, 0.3175, -0.135),
        num(Op::RADIUS, 4.0),     num(Op::TIME_REFRESH, 0.04),
        box(-23, -59, right, 1),  op_only(Op::TIMER_OFF),
        op_only(Op::FAST_CLIENT),
    };
}
// Built at compile time into a std::array, which converts to a span just as the plain array tables
// do.
constexpr auto VN_15 = needle("vn_15", "vn_15_p", "vn_15_o", 51);
constexpr auto VN_16 = needle("vn_16", "vn_16_p", "vn_16_o", 27);

// The clip indicator draws with the ff_18 pictures.
constexpr Step CLIPPING_LED[] = {
    count(Op::FRAMES, "ff_18_0", 5), num(Op::TIME_REFRESH, 0.01), num(Op::ATTACK, 0.0),
    num(Op::RELEASE, 0.3),           box(-8, -8, 9, 9),
};

}  // namespace

int ZdmGuiCtrlSetup::init(ZDMalvarinGui& gui)
{
    // Has to come before the setup methods: each hands use_gui() to a Styler, whose constructor
    // throws on a null pointer.
    set_gui(gui);
    return 0;
}

// Defines one setup method from its name, control type and table. The stringised name ends up in
// the error messages, so it cannot drift from the method. The Styler is a temporary that lives
// until apply returns.
#define TVX_SETUP(fnc, type, table)                                                                \
    void ZdmGuiCtrlSetup::fnc(type& ctrl)                                                          \
    {                                                                                              \
        Styler(use_gui(), _trace_fnc, #fnc).apply(ctrl, std::span<const Step>(table));             \
    }

// A table that does not suit its control type still compiles here; the mismatch shows up as an
// exception when the method runs. The styles that need arguments or several tables are written out
// further down.
TVX_SETUP(setup_clipping_led, pengui::Diode, CLIPPING_LED)
TVX_SETUP(setup_fc_01, pengui::Fader, FC_01)
TVX_SETUP(setup_fd_32, pengui::Fader, FD_32)
TVX_SETUP(setup_fd_33, pengui::Fader, FD_33)
TVX_SETUP(setup_fd_34, pengui::Fader, FD_34)
TVX_SETUP(setup_ff_04, pengui::FlipFlop, FF_04)
TVX_SETUP(setup_ff_04_inv, pengui::FlipFlop, FF_04_INV)
TVX_SETUP(setup_ff_18, pengui::FlipFlop, FF_18)
TVX_SETUP(setup_ff_47, pengui::FlipFlop, FF_47)
TVX_SETUP(setup_ff_48, pengui::FlipFlop, FF_48)
TVX_SETUP(setup_kn_01f, pengui::Knob, KN_01F)
TVX_SETUP(setup_kn_37_base, pengui::Knob, KN_37_BASE)
TVX_SETUP(setup_kn_48, pengui::Knob, KN_48)
TVX_SETUP(setup_kn_49, pengui::Knob, KN_49)
TVX_SETUP(setup_pb_103, pengui::PushButton, PB_103)
TVX_SETUP(setup_pb_105, pengui::PushButton, PB_105)
TVX_SETUP(setup_pb_106, pengui::PushButton, PB_106)
TVX_SETUP(setup_pb_108, pengui::PushButton, PB_108)
TVX_SETUP(setup_pb_144, pengui::PushButton, PB_144)
TVX_SETUP(setup_pb_145, pengui::PushButton, PB_145)
TVX_SETUP(setup_pb_146, pengui::PushButton, PB_146)
TVX_SETUP(setup_pb_147, pengui::PushButton, PB_147)
TVX_SETUP(setup_pb_157, pengui::PushButton, PB_157)
TVX_SETUP(setup_pb_158, pengui::PushButton, PB_158)
TVX_SETUP(setup_pl_02, pengui::PicLayer, PL_02)
TVX_SETUP(setup_pl_03, pengui::PicLayer, PL_03)
TVX_SETUP(setup_pl_04, pengui::PicLayer, PL_04)
TVX_SETUP(setup_sp_07, pengui::Spin, SP_07)
TVX_SETUP(setup_sw_32, pengui::Switch, SW_32)
TVX_SETUP(setup_sw_33, pengui::Switch, SW_33)
TVX_SETUP(setup_sw_34, pengui::Switch, SW_34)
TVX_SETUP(setup_sw_35_6122436, pengui::Switch, SW_35_6122436)
TVX_SETUP(setup_sw_35_122436, pengui::Switch, SW_35_122436)
TVX_SETUP(setup_sw_36, pengui::Switch, SW_36)
TVX_SETUP(setup_sw_37, pengui::Switch, SW_37)
TVX_SETUP(setup_sw_38, pengui::Switch, SW_38)
TVX_SETUP(setup_sw_39, pengui::Switch, SW_39)
TVX_SETUP(setup_sw_40, pengui::Switch, SW_40)
TVX_SETUP(setup_sw_41, pengui::Switch, SW_41)
TVX_SETUP(setup_sw_42, pengui::Switch, SW_42)
TVX_SETUP(setup_vl_01, pengui::VuMeterLed, VL_01)
TVX_SETUP(setup_vr_06, pengui::VuMeterRail, VR_06)
TVX_SETUP(setup_vr_07, pengui::VuMeterRail, VR_07)
TVX_SETUP(setup_vn_15, pengui::VuMeterNeedle, VN_15)
TVX_SETUP(setup_vn_16, pengui::VuMeterNeedle, VN_16)

#undef TVX_SETUP

void ZdmGuiCtrlSetup::setup_kn_37(pengui::Knob& knob, bool selection_flag)
{
    // One Styler for the three tables, so an error in any of them names this method and not a part
    // of it.
    const Styler st(use_gui(), _trace_fnc, "setup_kn_37");
    st.apply(knob, std::span<const Step>(KN_37_BASE));
    // Without the flag, the setter is not called at all: a selection picture the knob already has
    // is kept, not cleared.
    if (selection_flag) { st.apply(knob, std::span<const Step>(KN_37_SEL)); }
    st.apply(knob, std::span<const Step>(KN_37_REST));
}

void ZdmGuiCtrlSetup::setup_pb_131_143(pengui::PushButton& pb, int variant)
{
    // Variant 0 is button 131 and variant 12 is button 143.
    constexpr int NBR_VARIANTS = 13;  // buttons 131 to 143
    const Styler  st(use_gui(), _trace_fnc, "setup_pb_131_143");
    if (variant < 0 || variant >= NBR_VARIANTS)
    {
        st.fail("Variant " + std::to_string(variant) + " is out of range.");
    }
    const int i0         = st.index("pb_131_0");
    // The number of frames per button is measured, not written down: it is the distance between
    // the first pictures of two neighbouring buttons. This relies on all thirteen having the same
    // number of frames, stored one button after another.
    const int nbr_frames = st.index("pb_132_0") - i0;
    // A count of zero or less would mean the rows are out of order; stopping here keeps a
    // meaningless count from reaching the button.
    if (nbr_frames < 1) { st.fail("Picture \"pb_132_0\" comes before \"pb_131_0\"."); }
    pb.set_nbr_button_frames(nbr_frames);
    st.trace("set_nbr_button_frames", {std::to_string(nbr_frames)});
    pb.set_transition_time(0.25);
    st.trace("set_transition_time", {"0.25"});
    for (int k = 0; k < nbr_frames; ++k)
    {
        // If pb_131_0 were at row 200 and pb_132_0 at row 206, there would be 6 frames, and
        // variant 3 would use rows 218 to 223. at() stops a run past the table's end, but a button
        // with fewer frames than the others would shift every later variant.
        const int idx = i0 + nbr_frames * variant + k;
        pb.set_button_pic(k, st.at(idx));
        st.trace("set_button_pic", {std::to_string(k), Styler::name_of(idx)});
    }
    constexpr Step tail[] = {box(2, 3, 19, 18)};
    st.apply(pb, std::span<const Step>(tail));
}

void ZdmGuiCtrlSetup::setup_sw_06(pengui::Switch& sw, CustomChecker (&checker_arr)[3])
{
    // One clickable band per position, each 15 wide and 11 high, their tops 16 apart at -6, 10 and
    // 26. The 5-pixel gaps between them belong to no position. The switch's box from SW_06_TAIL
    // spans all three, so a band moved outside it needs that box changed too.
    static constexpr pengui::Rect band_arr[3] = {{-7, -6, 8, 5}, {-7, 10, 8, 21}, {-7, 26, 8, 37}};
    const Styler                  st(use_gui(), _trace_fnc, "setup_sw_06");
    const int                     i0 = st.index("sw_06_0");
    sw.set_nbr_buttons(3);
    st.trace("set_nbr_buttons", {"3"});
    for (int k = 0; k < 3; ++k)
    {
        const pengui::Rect& r = band_arr[k];
        // The checkers belong to the caller. The pictures given to the switch hold their
        // addresses, so the array must live, and stay in place, as long as the switch uses those
        // pictures.
        checker_arr[k].set_check_rect(r);
        // The checker goes on a copy because the table's picture is shared; attached there, it
        // would also affect any other control drawn from that row.
        pengui::Picture p = st.at(i0 + k);
        p.set_custom_checker(&checker_arr[k]);
        sw.set_button_pic(k, p);
        // The switch keeps its own copy; the checker points back at the lasting table picture.
        checker_arr[k].set_def(st.at(i0 + k));
        // The band is added to the trace text because it is set on the checker and would otherwise
        // not show among the switch's own setter calls.
        st.trace("set_button_pic",
                 {std::to_string(k), Styler::name_of(i0 + k) + " band " + std::to_string(r.x1) +
                                         " " + std::to_string(r.y1) + " " + std::to_string(r.x2) +
                                         " " + std::to_string(r.y2)});
    }
    // Applied after the pictures, it adds the overall box and moves the top layers up by 15.
    st.apply(sw, std::span<const Step>(SW_06_TAIL));
}

void ZdmGuiCtrlSetup::setup_kn_47(pengui::Knob& knob)
{
    const Styler st(use_gui(), _trace_fnc, "setup_kn_47");
    st.apply(knob, std::span<const Step>(KN_47_HEAD));
    // The only difference from setup_kn_47b, placed ahead of the top layers.
    st.apply(knob, std::span<const Step>(KN_47_HIGHLIGHT));
    st.apply(knob, std::span<const Step>(TL_02));
}

void ZdmGuiCtrlSetup::setup_kn_47b(pengui::Knob& knob)
{
    // Sets no highlight picture, and does not remove one either: a knob styled with setup_kn_47
    // before would keep its highlight.
    const Styler st(use_gui(), _trace_fnc, "setup_kn_47b");
    st.apply(knob, std::span<const Step>(KN_47_HEAD));
    st.apply(knob, std::span<const Step>(TL_02));
}
