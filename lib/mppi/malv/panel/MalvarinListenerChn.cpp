/*
 * Converts between menu items, natural channel numbers and the normalised parameter value, so that
 * the menu and the parameter can follow each other.
 */
#include "mppi/malv/panel/MalvarinListenerChn.h"

#include "basic/fnc.h"
#include "mppi/malv/param/ParamMKbdMidiCh.h"
#include "mppi/param/NormalizedParamInterface.h"

namespace mppi
{

void MalvarinListenerChn::build_menu()
{
    double val_arr[NBR_ITEMS] = {};
    // Item 0 holds -1, item 1 holds 0 and item 16 holds 15; refresh_menu() adds the 1 back to find
    // the index.
    for (int i = 0; i < NBR_ITEMS; ++i) { val_arr[i] = double(i - 1); }
    _menu.build(LABEL, *this, ParamMKbdMidiCh::CH_NAME, val_arr);
}

void MalvarinListenerChn::menu_set_val(double chn)
{
    change_num_val_user(ParamMKbdMidiCh::conv_d_to_n(chn), 0);
}

double MalvarinListenerChn::change_num_val(double val, int /*priority*/)
{
    refresh_menu(ParamMKbdMidiCh::conv_n_to_d(float(val)));
    return val;
}

void MalvarinListenerChn::update_display()
{
    if (use_param() != nullptr) { refresh_menu(use_param()->get_val_nat()); }
}

void MalvarinListenerChn::refresh_menu(double chn) { _menu.check(basic::round_int(chn + 1)); }

}  // namespace mppi
