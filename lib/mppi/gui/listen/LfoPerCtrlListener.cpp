/*
 * Two paths meet here. A value change on the knob is printed into the text box of another
 * listener, reached through the panel manager; a time-unit change goes to the follower together
 * with the knob and the notch positions computed at construction. The printing path gives up
 * quietly when a link is missing, while the unit path needs a control already attached.
 */
#include "mppi/gui/listen/LfoPerCtrlListener.h"

#include "basic/fnc.h"
#include "mppi/gui/panel/NumParamMgrInterface.h"
#include "mppi/gui/notch/TimeNotchFnc.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/units/TimeUnit.h"
#include "pengui/ctrl/pot/PotInterface.h"
#include "pengui/menu/TextBox.h"

namespace mppi
{

LfoPerCtrlListener::LfoPerCtrlListener(const double notch_beats_ptr[], long nbr_notches)
    : _nbr_notches(nbr_notches), _notch_beats_ptr(notch_beats_ptr)
{
    build_notch_list();
}

double LfoPerCtrlListener::beats_to_norm_pos(double beats) const noexcept
{
    return notch_pos_log(beats, _notch_beats_ptr, _nbr_notches);
}

void LfoPerCtrlListener::build_notch_list()
{
    build_notch_pos(_notch_pos_arr, _notch_beats_ptr, _nbr_notches,
                    [this](double beats) { return beats_to_norm_pos(beats); });
}

double LfoPerCtrlListener::change_num_val(double val, int /*priority*/)
{
    NumParamMgrInterface* mgr_ptr = use_num_param_mgr();
    if (mgr_ptr == nullptr) { return val; }
    LfoPerTbListener* tb_listener_ptr = mgr_ptr->use_lfo_per_tb_listener_ptr();
    if (tb_listener_ptr == nullptr || !tb_listener_ptr->has_ci()) { return val; }
    auto* tb_ptr = dynamic_cast<pengui::TextBox*>(&tb_listener_ptr->use_ci());
    const NormalizedParamInterface* param_ptr = use_param();
    if (tb_ptr == nullptr || param_ptr == nullptr) { return val; }

    constexpr long TXT_LEN = 128;
    char           txt_0[TXT_LEN];
    // The incoming value is normalized, so it is brought to the parameter's own scale before
    // printing.
    param_ptr->print_val(txt_0, TXT_LEN, param_ptr->denormalize_val(float(val)));
    char* pos_ptr = txt_0;
    long  room    = TXT_LEN;
    // A room of 1 holds only the terminator.
    basic::str_jump_to_end(pos_ptr, room);
    // The appends share one cursor: after 5 printed characters, pos_ptr is txt_0 + 5 and room is
    // 123.
    if (room > 1 && _space_before_unit_flag)
    {
        basic::strncpy_0(pos_ptr, " ", room);
        basic::str_jump_to_end(pos_ptr, room);
    }
    if (room > 1 && _unit_display_flag) { param_ptr->get_unit(pos_ptr, room); }
    tb_ptr->set_text(txt_0);
    return val;
}

void LfoPerCtrlListener::change_time_unit(const TimeUnit& unit)
{
    // The reference cast throws std::bad_cast for a control that is not a pot.
    _follower.follow(
        unit.get_unit(), unit.get_tempo(), dynamic_cast<pengui::PotInterface&>(use_ci()),
        _notch_pos_arr, [this] { update_display(); }, [] {});
}

}  // namespace mppi
