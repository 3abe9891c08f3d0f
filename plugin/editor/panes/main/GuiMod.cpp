/*
 * Hands one editor to both modulation panels before their set-up methods are used.
 */
#include "editor/panes/main/GuiMod.h"

int GuiMod::init(ZDMalvarinGui& gui)
{
    _lfo.init(gui);
    _adsr.init(gui);
    return 0;
}
