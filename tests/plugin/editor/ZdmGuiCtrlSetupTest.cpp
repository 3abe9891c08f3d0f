// The control styling: what every operation sets, in which order, on the editor's pictures.
#include "EditorRig.h"

#include "editor/ZdmGuiCtrlSetup.h"
#include "editor/panes/common/CustomChecker.h"

#include "editor/ZDMalvarinGui.h"
#include "pengui/ctrl/DefaultEventListener.h"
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
#include "pengui/win/MouseMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvx::test
{
namespace
{

using Lines = std::vector<std::string>;

// Linear search that returns the first entry whose name matches, or -1 when no entry has that
// name. The index matters because frame runs are taken as consecutive table entries starting from
// it.
int table_index(const std::string& name)
{
    for (int i = 0; i < ZDMalvarinGui::NBR_PIC; ++i)
    {
        if (name == ZDMalvarinGui::_pic_ref_arr[i].name) { return i; }
    }
    return -1;
}

// Expands the shorthand of the expectation rows:
//   "FRAMES first n"  frame count, then n frames from first by table index
//   "POS first n"     switch positions, the same way
//   "LAYERS first n"  n transparent layers
//   "TL family"       three top-layer slots: family_1, family_0, slot 0 current
//   "TL0"             three empty slots, slot 0 current
// Anything else is one setter call as the trace writes it.
Lines expand(const std::string& shorthand)
{
    // Results are appended in the order of the shorthand, so the order of the items in a row is
    // the order of setter calls the test demands.
    Lines              out;
    std::istringstream in(shorthand);
    std::string        item;
    while (std::getline(in, item, ';'))
    {
        // Rows separate items with "; ", so splitting at the semicolon leaves a space at the
        // front. Without this trim a plain setter call would keep it and fail the exact text
        // comparison.
        while (!item.empty() && item.front() == ' ') { item.erase(0, 1); }
        std::istringstream words(item);
        std::string        kind;
        // For a plain call such as "set_box(-8, -8, 9, 9)" the first word is "set_box(-8,", which
        // matches no keyword, so the untouched item is pushed by the last branch. An empty item
        // gives an empty kind and is dropped there.
        words >> kind;
        if (kind == "FRAMES" || kind == "POS" || kind == "LAYERS")
        {
            std::string first;
            int         n = 0;
            words >> first >> n;
            // The first name must be a table entry, because i0 is the base of every lookup in the
            // loop below. For "POS sw_35_1 3" the loop reads that entry and the two after it,
            // numbering them as positions 0, 1 and 2.
            const int i0 = table_index(first);
            // The count line comes before the pictures, as the operations must size the control
            // first. LAYERS has no such line, since its pictures are added one by one.
            if (kind == "FRAMES")
            {
                out.push_back("set_nbr_button_frames(" + std::to_string(n) + ")");
            }
            if (kind == "POS") { out.push_back("set_nbr_buttons(" + std::to_string(n) + ")"); }
            for (int k = 0; k < n; ++k)
            {
                const std::string name = ZDMalvarinGui::_pic_ref_arr[i0 + k].name;
                out.push_back(kind == "LAYERS"
                                  ? "add_pic(" + name + ", 0)"
                                  : "set_button_pic(" + std::to_string(k) + ", " + name + ")");
            }
        }
        else if (kind == "TL")
        {
            // The family is pasted into the text without a table lookup. "TL tl_02" gives picture
            // tl_02_1 in slot 1 and tl_02_0 in slot 2, while slot 0, the current one, gets no
            // picture.
            std::string family;
            words >> family;
            out.insert(out.end(),
                       {"set_top_layer_nbr_pic(3)", "set_top_layer_pic(1, " + family + "_1)",
                        "set_top_layer_pic(2, " + family + "_0)", "set_cur_top_layer_pic(0)"});
        }
        else if (kind == "TL0")
        {
            // Same slot count and current slot as TL, but with no picture calls between them.
            out.insert(out.end(), {"set_top_layer_nbr_pic(3)", "set_cur_top_layer_pic(0)"});
        }
        else if (!item.empty()) { out.push_back(item); }
    }
    return out;
}

// Drag settings shared by the knob rows. The text has no separator at either end, so whoever joins
// it must supply "; " on both sides, or two calls would merge into one item.
const char* const KNOB_DRAG = "set_height(256); set_xy_rate(0.03125); set_angles(0.625, -0.75)";

// One operation that takes nothing but the control. The control is handed back to the caller, so
// it is still alive while the trace is compared.
struct Row
{
    const char* op;
    // Makes a control of the operation's type and styles it.
    std::unique_ptr<pengui::ControlInterface> (*style)(ZdmGuiCtrlSetup&);
    // Written in the shorthand that expand() turns into trace lines.
    std::string expected;
};

// The operation is a template argument, so each instantiation is an ordinary function with the
// same signature. That lets operations on Diode, Knob or Switch sit in one table behind one
// pointer type, as long as the control converts to ControlInterface.
template <class C, void (ZdmGuiCtrlSetup::*OP)(C&)>
std::unique_ptr<pengui::ControlInterface> make(ZdmGuiCtrlSetup& s)
{
    // The control is new for each call, so no row can inherit settings from the one before it.
    auto c = std::make_unique<C>();
    (s.*OP)(*c);
    return c;
}

// Builds the label and the function pointer from the same token, so the name reported on a failure
// cannot differ from the operation that was called.
#define ROW(op, type, ...)                                                                         \
    {                                                                                              \
#op, &make < type, &ZdmGuiCtrlSetup::op>, __VA_ARGS__                                      \
    }

using pengui::Diode;
using pengui::Fader;
using pengui::FlipFlop;
using pengui::Knob;
using pengui::PicLayer;
using pengui::PushButton;
using pengui::Spin;
using pengui::Switch;
using pengui::VuMeterLed;
using pengui::VuMeterNeedle;
using pengui::VuMeterRail;

// Calls common to setup_kn_37_base and both setup_kn_37 rows, which append their own calls after
// the top layer. It must stay defined above the tables: within a file these strings are built in
// order of definition, and the tables copy from them.
const std::string KN_37_BASE =
    std::string("FRAMES kn_37_000 128; set_rotating_button_flag(true); set_button_angle_per(-1); "
                "set_button_angle_base(0.625); ") +
    KNOB_DRAG +
    "; set_radius(25); set_side_click_speed(1); set_rotating_spot_flag(false); TL tl_01";

// Stops before the highlight and the top layer, because that is where the two knobs differ:
// setup_kn_47 sets a highlight picture before the top layer and setup_kn_47b goes straight to the
// top layer.
const std::string KN_47_HEAD =
    std::string("FRAMES kn_47 1; set_rotating_button_flag(false); "
                "set_selection_pic(kn_47_s); ") +
    KNOB_DRAG +
    "; set_radius(3); set_side_click_speed(1); set_box(-16, -14, 17, 19); "
    "set_spot_pic(kn_47_spn); set_spot_shadow_offset(0, 1); "
    "set_spot_shadow_pic(kn_47_sps); set_rotating_spot_flag(true)";

// Row text for a push button with two frames and a hit box and nothing more. pb("pb_106_0", "0, 0,
// 17, 15") gives "FRAMES pb_106_0 2; set_box(0, 0, 17, 15)". A button that also sets a graduation
// or a transition time, such as setup_pb_157, is spelled out instead.
std::string pb(const char* first, const char* box)
{
    return std::string("FRAMES ") + first + " 2; set_box(" + box + ")";
}

// Row text for switches that set graduation, box, positions and an empty top layer in exactly this
// order. setup_sw_32 has no top layer, setup_sw_38 has no graduation and setup_sw_42 sets its
// positions before its box, so those rows are written by hand.
std::string sw(const char* grad, const char* box, const char* first, int n)
{
    return std::string("set_graduation_pic(") + grad + "); set_box(" + box + "); POS " + first +
           " " + std::to_string(n) + "; TL0";
}

// The three picture names derive from one family: f for the arrow, f_p for the graduation and f_o
// for the cover. The two needles differ otherwise in the right edge alone: 51 makes the box 74
// wide, 27 makes it 50 wide.
std::string needle(const std::string& f, int right)
{
    return "set_arrow_pic(" + f + "); set_graduation_pic(" + f + "_p); set_cover_pic(" + f +
           "_o); set_angles(0.3175, -0.135); set_radius(4); set_time_refresh(0.04); "
           "set_box(-23, -59, " +
           std::to_string(right) + ", 1); select_built_in_timer(false); add_client(fast)";
}

// Values are compared as text, so 0.0555556 must match the trace digit for digit. Some rows avoid
// the shorthand because it cannot express them: setup_ff_04_inv runs its frames backwards, from
// ff_04_4 down to ff_04_0, and setup_ff_47 gives its top-layer pictures a hot point. Adding a row
// also means raising the total checked in the test below.
const Row rows[] = {
    ROW(setup_clipping_led, Diode,
        "FRAMES ff_18_0 5; set_time_refresh(0.01); set_attack_transition_time(0); "
        "set_release_transition_time(0.3); set_box(-8, -8, 9, 9)"),
    ROW(setup_fc_01, Fader,
        "set_box(-1, -4, 14, 75); set_direction(1); set_graduation_pic(fc_01_p); "
        "set_button_pic(fc_01_o); set_amplitude(54); set_mouse_amp(256); set_xy_rate(0.03125); "
        "set_side_click_speed(4); set_nbr_wheel_frames(5); set_wheel_pic(0, fc_01_0); "
        "set_wheel_pic(1, fc_01_1); set_wheel_pic(2, fc_01_2); set_wheel_pic(3, fc_01_3); "
        "set_wheel_pic(4, fc_01_4); set_wheel_rel_pos(0); "
        "set_wheel_pos_step_per_frame_cycle(0.0555556); set_wheel_pix_step_per_frame_cycle(0)"),
    ROW(setup_fd_32, Fader,
        "set_highlight_pic(0, fd_32_h); set_moving_highlight_flag(true); set_button_pic(fd_32); "
        "set_selection_pic(fd_32_s); set_direction(1); set_amplitude(29); set_mouse_amp(256); "
        "set_xy_rate(0.03125); set_side_click_speed(1); set_box(-4, -7, 4, 40); TL tl_02"),
    ROW(setup_fd_33, Fader,
        "set_graduation_pic(fd_33_p); set_highlight_pic(0, fd_33_h); "
        "set_moving_highlight_flag(true); set_button_pic(fd_33); set_selection_pic(fd_33_s); "
        "set_direction(0); set_amplitude(35); set_mouse_amp(256); set_xy_rate(0.03125); "
        "set_side_click_speed(1); set_box(-6, -4, 41, 7); TL tl_02"),
    ROW(setup_fd_34, Fader,
        "set_graduation_pic(fd_34_p); set_highlight_pic(0, fd_34_h); set_button_pic(fd_34); "
        "set_selection_pic(fd_34_s); set_direction(0); set_amplitude(39); set_mouse_amp(256); "
        "set_xy_rate(0.03125); set_side_click_speed(1); set_box(-15, -10, 46, 13); TL tl_02"),
    ROW(setup_ff_04, FlipFlop,
        "FRAMES ff_04_0 5; set_transition_time(0.1); set_box(-7, -6, 8, 12); TL tl_02"),
    ROW(setup_ff_04_inv, FlipFlop,
        "set_nbr_button_frames(5); set_button_pic(0, ff_04_4); set_button_pic(1, ff_04_3); "
        "set_button_pic(2, ff_04_2); set_button_pic(3, ff_04_1); set_button_pic(4, ff_04_0); "
        "set_transition_time(0.1); set_box(-7, -6, 8, 12); TL tl_02"),
    ROW(setup_ff_18, FlipFlop,
        "FRAMES ff_18_0 5; set_transition_time(0.2); set_box(-8, -8, 9, 9); disable()"),
    ROW(setup_ff_47, FlipFlop,
        "FRAMES ff_47_0 2; set_transition_time(0.1); set_box(1, -1, 61, 19); "
        "set_top_layer_nbr_pic(3); set_top_layer_pic(1, tl_01_1 hot -22 -2); "
        "set_top_layer_pic(2, tl_01_0 hot -22 -2); set_cur_top_layer_pic(0)"),
    ROW(setup_ff_48, FlipFlop,
        "FRAMES ff_48_0 2; set_transition_time(0.5); set_box(0, -2, 15, 29)"),
    ROW(setup_kn_01f, Knob,
        std::string("set_graduation_pic(kn_01f_p); set_button_angle_base(0.0078125); "
                    "set_button_angle_per(0.03125); FRAMES kn_01f_0 4; "
                    "set_rotating_button_flag(true); set_spot_pic(kn_01f_spn); ") +
            KNOB_DRAG +
            "; set_radius(0); set_side_click_speed(1); set_rotating_spot_flag(true); "
            "set_box(-43, -42, 46, 44)"),
    ROW(setup_kn_37_base, Knob, KN_37_BASE),
    ROW(setup_kn_47, Knob, KN_47_HEAD + "; set_highlight_pic(0, kn_47_h); TL tl_02"),
    ROW(setup_kn_47b, Knob, KN_47_HEAD + "; TL tl_02"),
    ROW(setup_kn_48, Knob,
        std::string("FRAMES kn_48 1; set_rotating_button_flag(true); set_selection_pic(kn_48_s); "
                    "set_graduation_pic(kn_48_p); ") +
            KNOB_DRAG +
            "; set_radius(4); set_side_click_speed(1); set_box(-11, -10, 12, 13); "
            "set_highlight_pic(0, kn_48_h); TL tl_02"),
    ROW(setup_kn_49, Knob,
        std::string(
            "FRAMES kn_49 1; set_rotating_button_flag(false); set_selection_pic(kn_49_s); ") +
            KNOB_DRAG +
            "; set_radius(4); set_side_click_speed(1); set_box(-15, -14, 16, 16); "
            "set_spot_pic(kn_49_spn); set_spot_shadow_offset(0, 1); "
            "set_spot_shadow_pic(kn_49_sps); set_rotating_spot_flag(true); TL tl_02"),
    ROW(setup_pb_103, PushButton, pb("pb_103_0", "0, 0, 36, 15")),
    ROW(setup_pb_105, PushButton, pb("pb_105_0", "0, 0, 36, 15")),
    ROW(setup_pb_106, PushButton, pb("pb_106_0", "0, 0, 17, 15")),
    ROW(setup_pb_108, PushButton, pb("pb_108_0", "0, 0, 36, 15")),
    ROW(setup_pb_144, PushButton, pb("pb_144_0", "-1, -1, 55, 11")),
    ROW(setup_pb_145, PushButton, pb("pb_145_0", "-1, -1, 11, 38")),
    ROW(setup_pb_146, PushButton, pb("pb_146_0", "-1, -1, 11, 52")),
    ROW(setup_pb_147, PushButton, pb("pb_147_0", "-1, -1, 11, 37")),
    ROW(setup_pb_157, PushButton,
        "FRAMES pb_157_0 2; set_graduation_pic(pb_157_p); set_transition_time(0.2); "
        "set_box(0, 0, 27, 32)"),
    ROW(setup_pb_158, PushButton, pb("pb_158_0", "-1, -1, 11, 84")),
    ROW(setup_pl_02, PicLayer, "LAYERS pl_02_0 4; set_box(-8, -8, 9, 9)"),
    ROW(setup_pl_03, PicLayer, "LAYERS pl_03_00 26; set_box(-1, -1, 55, 29)"),
    ROW(setup_pl_04, PicLayer, "LAYERS pl_04_0 4; set_box(-36, -19, 51, 23)"),
    ROW(setup_sp_07, Spin,
        "set_button_up_pic_up(sp_07_up_0); set_button_up_pic_down(sp_07_up_1); "
        "set_button_center_pic_up(sp_07_hnd_0); set_button_center_pic_down(sp_07_hnd_1); "
        "set_button_down_pic_up(sp_07_dwn_0); set_button_down_pic_down(sp_07_dwn_1); "
        "set_handle_on_top(false); set_quick_step(0.5); set_very_quick_step(2.5); "
        "set_box(-13, -7, 3, 8); set_top_layer_offset(0, 9); TL tl_02"),
    ROW(setup_sw_32, Switch, "set_graduation_pic(sw_32_p); set_box(0, 0, 236, 18); POS sw_32_0 3"),
    ROW(setup_sw_33, Switch, sw("sw_33_p", "0, 0, 47, 16", "sw_33_0", 3)),
    ROW(setup_sw_34, Switch, sw("sw_34_p", "0, 0, 103, 13", "sw_34_0", 8)),
    ROW(setup_sw_35_6122436, Switch, sw("sw_35_p", "1, 1, 49, 10", "sw_35_0", 4)),
    ROW(setup_sw_35_122436, Switch, sw("sw_35_p", "1, 1, 49, 10", "sw_35_1", 3)),
    ROW(setup_sw_36, Switch, sw("sw_36_p", "3, 1, 45, 9", "sw_36_0", 2)),
    ROW(setup_sw_37, Switch, sw("sw_37_p", "3, 0, 45, 9", "sw_37_0", 2)),
    ROW(setup_sw_38, Switch, "set_box(5, 0, 87, 98); POS sw_38_0 8; TL0"),
    ROW(setup_sw_39, Switch, sw("sw_39_p", "0, 0, 15, 47", "sw_39_0", 3)),
    ROW(setup_sw_40, Switch, sw("sw_40_p", "13, 1, 46, 10", "sw_40_0", 3)),
    ROW(setup_sw_41, Switch, sw("sw_41_p", "7, 0, 35, 10", "sw_41_0", 2)),
    ROW(setup_sw_42, Switch,
        "set_graduation_pic(sw_42_p); POS sw_42_0 10; set_box(0, 0, 29, 41); "
        "set_top_layer_offset(-16, -21); TL tl_02"),
    ROW(setup_vl_01, VuMeterLed,
        "set_graduation_pic(vl_01_p); set_led_pic(vl_01_0); set_time_refresh(0.01); "
        "set_box(0, 0, 7, 10); select_built_in_timer(false); add_client(fast)"),
    ROW(setup_vr_06, VuMeterRail,
        "set_rail_pic(vr_06); set_time_refresh(0.04); set_type(0); set_amplitude(1); "
        "set_box(0, -4, 58, 5); select_built_in_timer(false); add_client(fast)"),
    ROW(setup_vr_07, VuMeterRail,
        "set_rail_pic(vr_07); set_time_refresh(0.037037); set_type(1); set_amplitude(-1); "
        "set_box(-2, -29, 3, 1); select_built_in_timer(false); add_client(fast)"),
    ROW(setup_vn_15, VuMeterNeedle, needle("vn_15", 51)),
    // Its box ends inside the window: the master group lies at x 415, the needle at 156.
    ROW(setup_vn_16, VuMeterNeedle, needle("vn_16", 27)),
};

// The three operations with arguments, as rows of their own.
struct ArgRow
{
    // Label shown on failure; several rows may test the same operation with different arguments.
    const char* name;
    // A lambda without captures converts to this pointer. The control is local to it and is gone
    // when the trace is compared, so the check relies on the recorded text alone.
    void (*style)(ZdmGuiCtrlSetup&);
    std::string expected;
};

// At namespace scope because the lambda in the sw_06 row may not capture anything. Three elements,
// one for each of the switch's positions.
CustomChecker g_checker_arr[3];

const ArgRow arg_rows[] = {
    {"kn_37 without selection",
     [](ZdmGuiCtrlSetup& s)
     {
         Knob k;
         s.setup_kn_37(k, false);
     },
     KN_37_BASE + "; set_graduation_pic(kn_37_p); set_highlight_pic(0, kn_37_h); "
                  "set_box(-25, -22, 24, 26)"},
    {"kn_37 with selection",
     [](ZdmGuiCtrlSetup& s)
     {
         // The selection picture adds a single call, placed right after the shared base and before
         // the graduation.
         Knob k;
         s.setup_kn_37(k, true);
     },
     KN_37_BASE + "; set_selection_pic(kn_37_s); set_graduation_pic(kn_37_p); "
                  "set_highlight_pic(0, kn_37_h); set_box(-25, -22, 24, 26)"},
    {"pb_131_143 variant 0",
     [](ZdmGuiCtrlSetup& s)
     {
         // Variant n uses family pb_(131 + n), so 0 is the low end of the range.
         PushButton b;
         s.setup_pb_131_143(b, 0);
     },
     "set_nbr_button_frames(3); set_transition_time(0.25); set_button_pic(0, pb_131_0); "
     "set_button_pic(1, pb_131_1); set_button_pic(2, pb_131_2); set_box(2, 3, 19, 18)"},
    {"pb_131_143 variant 12",
     [](ZdmGuiCtrlSetup& s)
     {
         // The high end: 131 + 12 = 143.
         PushButton b;
         s.setup_pb_131_143(b, 12);
     },
     "set_nbr_button_frames(3); set_transition_time(0.25); set_button_pic(0, pb_143_0); "
     "set_button_pic(1, pb_143_1); set_button_pic(2, pb_143_2); set_box(2, 3, 19, 18)"},
    {"sw_06",
     [](ZdmGuiCtrlSetup& s)
     {
         // Each position carries its own band as left, top, right, bottom. The bands leave gaps, 5
         // to 10 and 21 to 26, inside the overall box from -6 to 42.
         Switch w;
         s.setup_sw_06(w, g_checker_arr);
     },
     "set_nbr_buttons(3); set_button_pic(0, sw_06_0 band -7 -6 8 5); "
     "set_button_pic(1, sw_06_1 band -7 10 8 21); set_button_pic(2, sw_06_2 band -7 26 8 37); "
     "set_box(-7, -6, 8, 42); set_top_layer_offset(0, -15); TL tl_02"},
};

struct CtrlSetupTest : ::testing::Test
{
    // Declared before setup, which is a reference obtained from this rig's editor and so needs the
    // rig to be built first.
    EditorRig        r;
    ZdmGuiCtrlSetup& setup = r.gui().use_ctrl_setup();
    Lines            trace;

    CtrlSetupTest()
    {
        // Installed after the rig is built, so styling done during its construction is not
        // recorded. The callback holds this fixture's address, and each test gets a new fixture
        // with an empty trace.
        setup.set_trace([this](const std::string& s) { trace.push_back(s); });
    }
};

TEST_F(CtrlSetupTest, EveryOperationCallsItsSettersInOrder)
{
    int nbr = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.op);
        // The trace is shared by all rows, so it is emptied before each one.
        trace.clear();
        std::unique_ptr<pengui::ControlInterface> c = row.style(setup);
        // Whole-vector equality: a missing, extra, repeated or swapped call fails the row.
        EXPECT_EQ(trace, expand(row.expected));
        ++nbr;
    }
    for (const ArgRow& row : arg_rows)
    {
        SCOPED_TRACE(row.name);
        trace.clear();
        row.style(setup);
        EXPECT_EQ(trace, expand(row.expected));
    }
    // 47 plain operations and the three with arguments.
    EXPECT_EQ(nbr + 3, 50);
}

// Exact match of one whole line anywhere in the trace; it says nothing about order or repetition.
bool has(const Lines& trace, const std::string& line)
{
    return std::find(trace.begin(), trace.end(), line) != trace.end();
}

// The named frames the table's order must deliver, spelled out.
TEST_F(CtrlSetupTest, FramesByIndexLandOnTheNamedPictures)
{
    // expand() reads its frame names from the picture table itself, so entries in the wrong order
    // could shift the expectation along with the result. Literal names here do not depend on the
    // table.
    Knob k;
    setup.setup_kn_37(k, false);
    EXPECT_TRUE(has(trace, "set_button_pic(31, kn_37_031)"));
    // The naming changes at this point, from kn_37_031 to kn_37_32 without the leading zero, so
    // both sides of the change are checked along with the last frame.
    EXPECT_TRUE(has(trace, "set_button_pic(32, kn_37_32)"));
    EXPECT_TRUE(has(trace, "set_button_pic(127, kn_37_127)"));
    trace.clear();
    Switch a;
    setup.setup_sw_35_122436(a);
    // This variant starts one picture later than the family does: position 0 shows sw_35_1 and
    // position 2 shows sw_35_3. The four-position variant below starts at sw_35_0.
    EXPECT_TRUE(has(trace, "set_button_pic(0, sw_35_1)"));
    EXPECT_TRUE(has(trace, "set_button_pic(2, sw_35_3)"));
    trace.clear();
    Switch b;
    setup.setup_sw_35_6122436(b);
    EXPECT_TRUE(has(trace, "set_button_pic(0, sw_35_0)"));
    trace.clear();
    Switch w;
    setup.setup_sw_42(w);
    EXPECT_TRUE(has(trace, "set_button_pic(2, sw_42_2)"));
    EXPECT_TRUE(has(trace, "set_button_pic(9, sw_42_9)"));
    trace.clear();
    Diode d;
    setup.setup_clipping_led(d);
    EXPECT_TRUE(has(trace, "set_button_pic(0, ff_18_0)"));
    EXPECT_TRUE(has(trace, "set_button_pic(4, ff_18_4)"));
    EXPECT_EQ(d.get_nbr_button_frames(), 5);
}

TEST_F(CtrlSetupTest, ControlsKeepWhatTheOperationsSet)
{
    // Here the controls are queried directly, so a setter that was traced but had no effect would
    // show up.
    Knob k37;
    setup.setup_kn_37(k37, false);
    EXPECT_EQ(k37.get_nbr_button_frames(), 128);
    EXPECT_EQ(k37.get_pic_flags() & Knob::PicFlags_SELECTION, 0);
    EXPECT_NE(k37.get_pic_flags() & Knob::PicFlags_GRADUATION, 0);
    EXPECT_TRUE(k37.has_highlight_pic(0));
    EXPECT_EQ(k37.get_top_layer_nbr_pic(), 3);
    EXPECT_EQ(k37.get_cur_top_layer_pic(), 0);
    Knob k37s;
    setup.setup_kn_37(k37s, true);
    // Same operation as above with the flag turned on; the selection bit is what changes.
    EXPECT_NE(k37s.get_pic_flags() & Knob::PicFlags_SELECTION, 0);

    FlipFlop ff18;
    setup.setup_ff_18(ff18);
    // setup_ff_18 ends with disable(), unlike the clipping LED, which uses the same five frames.
    EXPECT_FALSE(ff18.is_enable());
    EXPECT_EQ(ff18.get_nbr_button_frames(), 5);

    PushButton pb;
    setup.setup_pb_131_143(pb, 4);
    EXPECT_EQ(pb.get_nbr_button_frames(), 3);
    EXPECT_DOUBLE_EQ(pb.get_transition_time(), 0.25);
    PushButton pb103;
    setup.setup_pb_103(pb103);
    // The widget's default transition stays.
    EXPECT_DOUBLE_EQ(pb103.get_transition_time(), PushButton().get_transition_time());

    PicLayer pl;
    setup.setup_pl_03(pl);
    ASSERT_EQ(pl.get_nbr_pic(), 26);
    // The layers are added with alpha 0, so the stack shows nothing until some other code raises
    // one of them.
    for (int i = 0; i < 26; ++i) { EXPECT_EQ(pl.get_alpha(i), 0.f); }

    Switch sw42;
    setup.setup_sw_42(sw42);
    EXPECT_EQ(sw42.get_nbr_buttons(), 10);

    Fader fc;
    setup.setup_fc_01(fc);
    EXPECT_EQ(fc.get_nbr_wheel_frames(), 5);
}

TEST_F(CtrlSetupTest, HitBoxIsHalfOpen)
{
    PushButton pb;
    setup.setup_pb_108(pb);  // (0, 0, 36, 15)
    // Left and top edges belong to the box, right and bottom do not: x runs from 0 to 35 and y
    // from 0 to 14. The last inside point and the first outside one on both axes are tested.
    EXPECT_TRUE(pb.check_point(pengui::Coord2D(35, 14)));
    EXPECT_TRUE(pb.check_point(pengui::Coord2D(0, 0)));
    EXPECT_FALSE(pb.check_point(pengui::Coord2D(36, 5)));
    EXPECT_FALSE(pb.check_point(pengui::Coord2D(5, 15)));
    Knob k;
    setup.setup_kn_37(k, false);  // (-25, -22, 24, 26)
    // With negative edges the rule is the same: x runs from -25 to 23 and y from -22 to 25.
    EXPECT_TRUE(k.check_point(pengui::Coord2D(23, 25)));
    EXPECT_FALSE(k.check_point(pengui::Coord2D(24, 0)));
    EXPECT_TRUE(k.check_point(pengui::Coord2D(-25, -22)));
}

TEST_F(CtrlSetupTest, Ff47HotPointIsOnCopies)
{
    // Read before styling, to compare with the editor's pictures afterwards. The trace shows hot
    // point (-22, -2) for this flip-flop, yet the editor's own pictures must stay at (5, 5),
    // because the kn_37 knobs use the same tl_01 family and a changed hot point would move their
    // top layer too.
    const pengui::Coord2D hot0 = r.gui().get_pic("tl_01_0").get_hot();
    const pengui::Coord2D hot1 = r.gui().get_pic("tl_01_1").get_hot();
    FlipFlop              ff;
    setup.setup_ff_47(ff);
    EXPECT_EQ(r.gui().get_pic("tl_01_0").get_hot(), hot0);
    EXPECT_EQ(r.gui().get_pic("tl_01_1").get_hot(), hot1);
    EXPECT_EQ(hot0, pengui::Coord2D(5, 5));
    EXPECT_EQ(ff.get_top_layer_nbr_pic(), 3);
}

// A click in each band of sw_06 selects that position.
TEST_F(CtrlSetupTest, Sw06PositionsAnswerTheirOwnBands)
{
    // Declared before the switch, so the checkers are destroyed after it.
    CustomChecker checker_arr[3];
    Switch        w;
    setup.setup_sw_06(w, checker_arr);
    struct Case
    {
        pengui::Coord2D p;
        double          val;
    };
    // Three positions map to position / 2, giving 0, 0.5 and 1. The last two points are corners:
    // (7, 36) is the last pixel inside the third band, which ends before 8 and 37, and (-7, 10) is
    // the first pixel of the second.
    const Case cases[] = {{{0, 0}, 0.0}, {{0, 15}, 0.5}, {{7, 36}, 1.0}, {{-7, 10}, 0.5}};
    for (const Case& c : cases)
    {
        // 0.25 matches no position, so a click that is ignored cannot pass for a correct one.
        w.set_val_auto(0.25, 1);
        pengui::MouseClick m(pengui::Rect(c.p, pengui::Coord2D(1, 1)), c.p,
                             pengui::MouseMessage::PRIMARY, pengui::MouseMessage::NO_KEY,
                             pengui::MouseMessage::RELEASED);
        w.send_message(m);
        EXPECT_DOUBLE_EQ(w.get_val(), c.val) << c.p.x << ", " << c.p.y;
        // Lets go of the button, so that the next case starts with a new press rather than one
        // still held.
        pengui::MouseClick up(pengui::Rect(c.p, pengui::Coord2D(1, 1)), c.p,
                              pengui::MouseMessage::RELEASED, pengui::MouseMessage::NO_KEY,
                              pengui::MouseMessage::RELEASED);
        w.send_message(up);
    }
    // Between two bands nothing answers.
    w.set_val_auto(0.25, 1);
    // y 7 lies after the first band, which ends at 5, and before the second, which starts at 10.
    // It is still inside the overall box, so this shows that the bands decide and not the box.
    pengui::MouseClick gap(pengui::Rect(pengui::Coord2D(0, 7), pengui::Coord2D(1, 1)),
                           pengui::Coord2D(0, 7), pengui::MouseMessage::PRIMARY,
                           pengui::MouseMessage::NO_KEY, pengui::MouseMessage::RELEASED);
    w.send_message(gap);
    EXPECT_DOUBLE_EQ(w.get_val(), 0.25);
}

// Returns the text of a runtime_error thrown by the call, or an empty string if nothing is thrown,
// which then fails against the expected message. Exceptions of other types pass through and fail
// the test.
std::string message_of(const std::function<void()>& fnc)
{
    try
    {
        fnc();
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "";
}

TEST_F(CtrlSetupTest, MissingPictureThrowsWithItsName)
{
    // An editor whose table holds the fc_01 rows only.
    ZDMalvarinGui small;
    // Loads the first seven table entries. setup_fc_01 needs exactly seven pictures: graduation,
    // button and five wheel frames. The test therefore depends on those entries staying at the
    // head of the table.
    ASSERT_EQ(small.graph_rsc_load_pic(ZDMalvarinGui::_pic_ref_arr, 7), 0);
    ZdmGuiCtrlSetup s;
    s.init(small);
    Fader fc;
    // Shows that a partial table is accepted by init() and that pictures are looked up when an
    // operation runs, not in advance.
    EXPECT_NO_THROW(s.setup_fc_01(fc));
    Knob k;
    EXPECT_EQ(message_of([&] { s.setup_kn_37(k, false); }),
              "ZdmGuiCtrlSetup::setup_kn_37() : Picture \"kn_37_000\" is missing from the "
              "picture table.");
    FlipFlop ff;
    EXPECT_EQ(message_of([&] { s.setup_ff_04(ff); }),
              "ZdmGuiCtrlSetup::setup_ff_04() : Picture \"ff_04_0\" is missing from the "
              "picture table.");

    // init() is not called on this one, so the operation must report that before it looks for any
    // picture.
    ZdmGuiCtrlSetup bare;
    EXPECT_EQ(message_of([&] { bare.setup_kn_37(k, false); }),
              "ZdmGuiCtrlSetup::setup_kn_37() : The control styling is not initialised.");
    PushButton b;
    // The first value past each end of 0 to 12. Counting on from 131, variant 13 would reach
    // pb_144, a family that has its own operation, so the range has to be checked rather than left
    // to the picture lookup.
    EXPECT_EQ(message_of([&] { setup.setup_pb_131_143(b, 13); }),
              "ZdmGuiCtrlSetup::setup_pb_131_143() : Variant 13 is out of range.");
    EXPECT_EQ(message_of([&] { setup.setup_pb_131_143(b, -1); }),
              "ZdmGuiCtrlSetup::setup_pb_131_143() : Variant -1 is out of range.");
}

// Counts the meter's ticks.
struct TickListener : pengui::DefaultEventListener
{
    int  _nbr = 0;
    // Counts custom events whatever their number or data.
    void send_custom_event(long, void*) override { ++_nbr; }
};

TEST_F(CtrlSetupTest, MetersTickOnlyWithTheFastTimer)
{
    pengui::TimerMultiClient& fast = r.gui().use_timer_multi_client_fast();
    // Counts below are relative to this, since the editor may already have clients of its own on
    // the timer.
    const int                 nbr0 = fast.get_nbr_clients();
    VuMeterLed                led;
    TickListener              listener;
    led.set_listener(&listener);
    setup.setup_vl_01(led);
    // Styling the same meter twice must not register it twice, or it would be ticked twice per
    // period; the count below rises by one.
    setup.setup_vl_01(led);
    EXPECT_EQ(fast.get_nbr_clients(), nbr0 + 1);
    EXPECT_FALSE(led.is_built_in_timer());
    // -1 means the meter holds no timer of its own.
    EXPECT_EQ(led.get_timer_id(), -1);

    VuMeterNeedle needle;
    setup.setup_vn_15(needle);
    EXPECT_FALSE(needle.is_built_in_timer());
    VuMeterRail rail;
    setup.setup_vr_07(rail);
    EXPECT_FALSE(rail.is_built_in_timer());
    // The LED, the needle and the rail, one registration each.
    EXPECT_EQ(fast.get_nbr_clients(), nbr0 + 3);

    // The meters are registered but the editor is not open yet, so time passing produces no tick.
    r.run(0.1, 3);
    EXPECT_EQ(listener._nbr, 0);
    ASSERT_EQ(r.open(), 0);
    // Thirty steps must give thirty ticks, one per step. The listener is attached to the LED
    // alone, so the other two meters do not add to the count. The quotient is computed in float,
    // which lands slightly above 1/30 in double.
    r.run(double(1.f / 30.f), 30);
    EXPECT_EQ(listener._nbr, 30);
    EXPECT_EQ(led.get_timer_id(), -1);
    EXPECT_EQ(r.gui().close(), 0);
    // After close() the same stretch of time leaves the count at 30, although the meters are still
    // registered.
    r.run(double(1.f / 30.f), 30);
    EXPECT_EQ(listener._nbr, 30);
    // The timer belongs to the rig's editor, which outlives these local controls, so they are
    // taken off its list before they are destroyed.
    fast.remove_client(led);
    fast.remove_client(needle);
    fast.remove_client(rail);
}

}  // namespace
}  // namespace tvx::test
