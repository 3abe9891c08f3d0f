/*
 * Offers three parameter-change frequencies spread evenly over a range and passes the chosen one
 * to the morpher. The check mark is worked out from a frequency, not from the item clicked, so a
 * value set elsewhere also finds its nearest item.
 */
#include "mppi/malv/panel/MalvarinDensMenuMgr.h"

#include "mppi/core/morph/PMorpherCfInterface.h"

#include <cmath>

namespace mppi
{

const char* const MalvarinDensMenuMgr::ITEM_LABEL[NBR_ITEMS] = {"Low", "Medium", "Hi"};

void MalvarinDensMenuMgr::init(PMorpherCfInterface& morpher, float min_freq, float max_freq)
{
    _morpher_ptr = &morpher;
    _min_freq    = min_freq;
    _max_freq    = max_freq;
    build_menu();
}

void MalvarinDensMenuMgr::build_menu()
{
    // With 10000 and 30000, half is 10000 and the items hold 10000, 20000 and 30000.
    const float half               = (_max_freq - _min_freq) * 0.5f;
    const float medium             = _min_freq + half;
    const float val_arr[NBR_ITEMS] = {_min_freq, medium, medium + half};
    _menu.build(LABEL, *this, ITEM_LABEL, val_arr);
}

void MalvarinDensMenuMgr::menu_set_val(float freq)
{
    if (_morpher_ptr != nullptr) { _morpher_ptr->set_param_change_freq(freq); }
    refresh_menu(freq);
}

void MalvarinDensMenuMgr::update_display()
{
    if (_morpher_ptr != nullptr) { refresh_menu(_morpher_ptr->get_param_change_freq()); }
}

void MalvarinDensMenuMgr::refresh_menu(float freq)
{
    const float h                = (_max_freq - _min_freq) * 0.5f;
    const float f_arr[NBR_ITEMS] = {_min_freq, _min_freq + h, _min_freq + 2 * h};
    // The strict comparison settles ties: 15000 lies 5000 from both Low and Medium, and Low stays.
    // A frequency no nearer than 999999 to an item leaves -1, which unchecks all.
    float       best             = 999999.f;
    int         index            = -1;
    for (int i = 0; i < NBR_ITEMS; ++i)
    {
        const float dist = std::fabs(freq - f_arr[i]);
        if (dist < best)
        {
            index = i;
            best  = dist;
        }
    }
    _menu.check(index);
}

}  // namespace mppi
