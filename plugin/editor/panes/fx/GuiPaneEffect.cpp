#include "editor/panes/fx/GuiPaneEffect.h"

void GuiPaneEffect::show()
{
    for (GuiPaneEffectBand& band : _band_arr) { band.show(); }
}

void GuiPaneEffect::hide()
{
    for (GuiPaneEffectBand& band : _band_arr) { band.hide(); }
}

int GuiPaneEffect::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    for (int k = 0; k < NBR_BANDS; ++k)
    {
        const int ret = _band_arr[size_t(k)].init(gui, k);
        if (ret != 0) { return ret; }
    }
    const int ret = _glob.init(gui);
    if (ret != 0) { return ret; }
    return _path.init(gui);
}

void GuiPaneEffect::change_time_unit(const mppi::TimeUnit& unit)
{
    for (GuiPaneEffectBand& band : _band_arr) { band.change_time_unit(unit); }
    _glob.change_time_unit(unit);
}

void GuiPaneEffect::change_freq_unit(const mppi::FreqUnit& unit)
{
    for (GuiPaneEffectBand& band : _band_arr) { band.change_freq_unit(unit); }
}

void GuiPaneEffect::notify_delay_link(bool linked_flag)
{
    for (GuiPaneEffectBand& band : _band_arr) { band.notify_delay_link(linked_flag); }
    _glob.notify_delay_link(linked_flag);
}

void GuiPaneEffect::notify_freq_link(bool linked_flag)
{
    for (GuiPaneEffectBand& band : _band_arr) { band.notify_freq_link(linked_flag); }
    _glob.notify_freq_link(linked_flag);
}

void GuiPaneEffect::notify_band_path_changed()
{
    for (GuiPaneEffectBand& band : _band_arr) { band.notify_band_path_changed(); }
    _path.notify_band_path_changed();
}

int GuiPaneEffect::build(GuiPaneLayout& layout)
{
    for (GuiPaneEffectBand& band : _band_arr)
    {
        const int ret = band.build(layout);
        if (ret != 0) { return ret; }
    }
    const int ret = _glob.build(layout);
    if (ret != 0) { return ret; }
    return _path.build(layout);
}

void GuiPaneEffect::detach()
{
    for (GuiPaneEffectBand& band : _band_arr) { band.detach(); }
    _glob.detach();
    _path.detach();
}
