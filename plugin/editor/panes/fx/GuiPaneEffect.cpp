/*
 * Assembles the effect page from four band strips, a link section and a routing section, and
 * relays editor changes to them. init must come before build, which places the sections, shifts
 * the strips apart and only then registers the pane with the editor. From there the link, routing
 * and unit changes fan out to the sections concerned. detach undoes the registration first and
 * then releases the sections.
 */
#include "editor/panes/fx/GuiPaneEffect.h"

#include "editor/ZDMalvarinGui.h"
#include "editor/ZDMalvarinGuiData.h"

#include <algorithm>

void GuiPaneEffect::show()
{
    for (GuiPaneEffectBand& band : _band_arr) { band.show(); }
}

void GuiPaneEffect::hide()
{
    for (GuiPaneEffectBand& band : _band_arr) { band.hide(); }
}

// The editor pointer is stored first, since build and detach fetch it through use_gui. After a
// failure the later sections stay uninitialised.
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

// Only the bands receive the frequency unit; the time unit also goes to the link section.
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

// The bands use this to check for a mono output; the link section is not told.
void GuiPaneEffect::notify_band_path_changed()
{
    for (GuiPaneEffectBand& band : _band_arr) { band.notify_band_path_changed(); }
    _path.notify_band_path_changed();
}

// Any section's error returns before the pane is registered, so the editor never gets a pointer to
// a half-built pane.
int GuiPaneEffect::build(GuiPaneLayout& layout)
{
    for (GuiPaneEffectBand& band : _band_arr)
    {
        const int ret = band.build(layout);
        if (ret != 0) { return ret; }
    }
    int ret = _glob.build(layout);
    if (ret != 0) { return ret; }
    ret = _path.build(layout);
    if (ret != 0) { return ret; }
    // Every band places its controls by the same constants: side by side they do not overlap.
    const std::vector<pengui::Coord2D> shift_list = pane_ctrl::arrange_side_by_side(strips());
    // The fixed array has room for exactly the six lists that strips() returns: four bands, the
    // link section and the routing section. A strip added there needs a new Strip entry too.
    std::copy(shift_list.begin(), shift_list.end(), _strip_shift_arr.begin());
    // The editor's link and routing notifications reach the pane from now on; it starts from
    // the current parameters.
    ZDMalvarinGui& gui = *use_gui();
    // Registration has to precede the three notifications below, which reach this pane through the
    // registered pointer.
    gui.use_data()._effect.use_pane().set_effect_pane(this);
    gui.notify_param_change(GuiPaneEffectGlob::DELAY_LNK_PARAM);
    gui.notify_param_change(GuiPaneEffectGlob::CUTOFF_LNK_PARAM);
    gui.notify_param_change(GuiPaneMixPath::FIRST_PARAM);
    return 0;
}

// May run twice, once for the owner and again from the destructor, so each step has to tolerate a
// pane that is already released.
void GuiPaneEffect::detach()
{
    ZDMalvarinGui* gui_ptr = use_gui();
    if (gui_ptr != nullptr)
    {
        GuiPane& pane_mgr = gui_ptr->use_data()._effect.use_pane();
        // Another pane may have been registered since; its pointer must not be cleared.
        if (pane_mgr.use_effect_pane() == this) { pane_mgr.set_effect_pane(nullptr); }
    }
    for (GuiPaneEffectBand& band : _band_arr) { band.detach(); }
    _glob.detach();
    _path.detach();
}

GuiPaneEffect::~GuiPaneEffect() { detach(); }

// The list order must follow the Strip enum, because build stores the shifts by position and
// get_strip_shift reads them by Strip value.
std::vector<pane_ctrl::CtrlList> GuiPaneEffect::strips()
{
    std::vector<pane_ctrl::CtrlList> strip_list;
    for (GuiPaneEffectBand& b : _band_arr)
    {
        // The selector's switches and label have positions of their own, so they are listed one by
        // one. The hidden ones are included as well; otherwise they would appear at the unshifted
        // place when the filter type brings them up.
        zd_lib::FilterTypeCtrl& sel = b.use_type().use_ctrl();
        strip_list.push_back({&b.use_delay().use_ctrl(),
                              &b.use_delay_lnk(),
                              &b.use_cutoff().use_ctrl(),
                              &b.use_cutoff_lnk(),
                              &b.use_fatness().use_ctrl(),
                              &b.use_res().use_ctrl(),
                              &sel,
                              &sel.use_type_switch(),
                              &sel.use_bq_sub_type_switch(),
                              &sel.use_cb_sub_type_switch(),
                              &sel.use_slope_6122436_switch(),
                              &sel.use_slope_122436_switch(),
                              &sel.use_slope_2p4p_switch(),
                              &sel.use_slope_61218_switch(),
                              &sel.use_label_tb(),
                              &b.use_dist_gain().use_ctrl(),
                              &b.use_dist_type().use_ctrl(),
                              &b.use_dist_dens().use_ctrl(),
                              &b.use_band_gain().use_ctrl(),
                              &b.use_band_pan().use_ctrl(),
                              &b.use_wetdry().use_ctrl(),
                              &b.use_vu_out()});
    }
    strip_list.push_back({&_glob.use_delay_lnk().use_ctrl(), &_glob.use_delay_lnk_led(),
                          &_glob.use_cutoff_lnk().use_ctrl(), &_glob.use_cutoff_lnk_led(),
                          &_glob.use_cutoff_lnk_mode().use_ctrl(),
                          &_glob.use_cutoff_lnk_val().use_ctrl()});
    pane_ctrl::CtrlList path;
    for (int k = 0; k < GuiPaneMixPath::NBR_FLAGS; ++k)
    {
        path.push_back(&_path.use_ser(k).use_ctrl());
    }
    path.push_back(&_path.use_path());
    strip_list.push_back(path);
    return strip_list;
}
