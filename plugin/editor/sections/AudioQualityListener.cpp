/*
 * Reads the present factor, sets the other one and matches the tick; a factor above 1 goes to 1.
 */
#include "editor/sections/AudioQualityListener.h"

#include "engine/ZDMalvarinDsp.h"

#include "pengui/menu/MenuItem.h"

int AudioQualityListener::do_act()
{
    if (_dsp_ptr == nullptr) { return 0; }
    const int ovrspl = (_dsp_ptr->get_ovrspl() > 1) ? 1 : 2;
    _dsp_ptr->set_ovrspl(ovrspl);
    if (use_item() != nullptr) { use_item()->set_check(ovrspl == 2); }
    return 0;
}
