#include "editor/panes/fx/GuiPaneMixPath.h"

#include "editor/GuiPaneLayout.h"
#include "editor/ZDMalvarinGui.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/param/NormalizedParamInterface.h"

int GuiPaneMixPath::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    for (int k = 0; k < NBR_FLAGS; ++k) { _ser_arr[size_t(k)].bind(gui, FIRST_PARAM + k, false); }
    for (BandPathMgr& mgr : _path_mgr_arr) { mgr.init(gui); }
    return 0;
}

int GuiPaneMixPath::compute_routing(double ser_global, double ser_12, double ser_34) noexcept
{
    return 2 * int(ser_global < 0.5) + 4 * int(ser_12 < 0.5) + int(ser_34 < 0.5);
}

void GuiPaneMixPath::notify_band_path_changed()
{
    ZDMalvarinGui* gui_ptr = use_gui();
    if (gui_ptr == nullptr || gui_ptr->get_dsp() == nullptr) { return; }
    const mppi::DspInterface& dsp = *gui_ptr->get_dsp();
    const int routing             = compute_routing(dsp.get_param_ref(FIRST_PARAM).get_val_nat(),
                                                    dsp.get_param_ref(FIRST_PARAM + 1).get_val_nat(),
                                                    dsp.get_param_ref(FIRST_PARAM + 2).get_val_nat());
    if (routing == _shown_routing) { return; }
    _path.set_val_auto(double(routing) / (NBR_ROUTINGS - 1), FLAG_DISPLAY);
    if (_layout_ptr != nullptr)
    {
        _layout_ptr->use_cgi(GuiPaneLayout::CgiType_SPARE).invalidate_all();
    }
    _shown_routing = routing;
}
