#include "editor/GuiEffect.h"

#include "editor/ZDMalvarinGui.h"
#include "engine/ZDMalvarinDsp.h"

#include <typeinfo>

int GuiEffect::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    _pane.init(gui);
    // The keyboard panel plays into the product's DSP part; any other part is refused here.
    if (gui.get_dsp() == nullptr) { throw std::bad_cast(); }
    _kbd.init(gui, dynamic_cast<ZDMalvarinDsp&>(*gui.get_dsp()));
    return 0;
}

int GuiEffect::build()
{
    _pane.build();
    _kbd.build();
    return 0;
}

void GuiEffect::restore()
{
    _pane.restore();
    _kbd.restore();
}
