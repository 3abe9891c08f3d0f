#include "editor/panes/fx/GuiPaneEffectGlob.h"

#include "editor/panes/fx/GuiPaneEffectBand.h"

int GuiPaneEffectGlob::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    _delay_lnk.bind(gui, DELAY_LNK_PARAM, false);
    _cutoff_lnk.bind(gui, CUTOFF_LNK_PARAM, false);
    _cutoff_lnk_mode.bind(gui, CUTOFF_LNK_MODE_PARAM, false);
    _cutoff_lnk_val.bind(gui, CUTOFF_LNK_VAL_PARAM, true);
    _delay_link_mgr.init(gui);
    _freq_link_mgr.init(gui);
    return 0;
}

void GuiPaneEffectGlob::notify_delay_link(bool linked_flag)
{
    _delay_lnk_led.set_val_auto(linked_flag ? GuiPaneEffectBand::LED_ON : 0.0,
                                GuiPaneEffectBand::FLAG_LED);
}

void GuiPaneEffectGlob::notify_freq_link(bool linked_flag)
{
    _cutoff_lnk_led.set_val_auto(linked_flag ? GuiPaneEffectBand::LED_ON : 0.0,
                                 GuiPaneEffectBand::FLAG_LED);
}

void GuiPaneEffectGlob::change_time_unit(const mppi::TimeUnit& unit)
{
    _cutoff_lnk_val.use_mgr().change_time_unit(unit);
}
