/*
 * Links a five-step menu to a parameter whose value is used without conversion in both directions.
 */
#include "mppi/malv/panel/MalvarinListenerSens.h"

#include "basic/fnc.h"
#include "mppi/param/NormalizedParamInterface.h"

namespace mppi
{

const char* const MalvarinListenerSens::ITEM_LABEL[NBR_ITEMS] = {"None", "Low", "Medium", "Hi",
                                                                 "Full"};
// The even steps of 0.25 let refresh_menu() find the index as 4 times the value, so the two must
// change together.
const double      MalvarinListenerSens::ITEM_VAL[NBR_ITEMS]   = {0.0, 0.25, 0.5, 0.75, 1.0};

void MalvarinListenerSens::build_menu() { _menu.build(LABEL, *this, ITEM_LABEL, ITEM_VAL); }

void MalvarinListenerSens::menu_set_val(double val) { change_num_val_user(val, 0); }

double MalvarinListenerSens::change_num_val(double val, int /*priority*/)
{
    refresh_menu(val);
    return val;
}

void MalvarinListenerSens::update_display()
{
    if (use_param() != nullptr) { refresh_menu(use_param()->get_val_nat()); }
}

// Values between items go to the nearest one: 0.6 gives 2.4, rounded to 2, Medium.
void MalvarinListenerSens::refresh_menu(double val) { _menu.check(basic::round_int(4 * val)); }

}  // namespace mppi
