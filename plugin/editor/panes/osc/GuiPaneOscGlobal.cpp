/*
 * Binds the voice amplifier and filter controls to their parameters, places them in the pane group
 * and sets up four level meters. The controls follow their parameters, while the meters have none:
 * their listeners read the DSP object handed over in build. init must come first, since build
 * relies on the stored editor.
 */
#include "editor/panes/osc/GuiPaneOscGlobal.h"

#include "editor/GuiPaneLayout.h"
#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiCtrlSetup.h"
#include "editor/panes/common/PaneCtrlBinder.h"
#include "engine/ZDMalvarinDsp.h"

int GuiPaneOscGlobal::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    pane_ctrl::bind(gui, _vca, VCA_INDEX, true);
    pane_ctrl::bind(gui, _flt_freq, FLT_FREQ_INDEX, true);
    _flt_freq._listener.build_notch_list();  // from the parameter just bound
    pane_ctrl::bind(gui, _flt_q, FLT_Q_INDEX, true);
    pane_ctrl::bind(gui, _flt_type, FLT_TYPE_INDEX, false);
    return 0;
}

int GuiPaneOscGlobal::build(GuiPaneLayout& layout)
{
    ZDMalvarinGui&         gui     = *use_gui();
    ZdmGuiCtrlSetup&       setup   = gui.use_ctrl_setup();
    pengui::CtrlGroupItem& cgi     = layout.use_cgi(GuiPaneLayout::CgiType_SPARE);
    // The cast gives null when the editor has no DSP object or one of another type; the meter
    // listeners accept that and return without sending a position.
    auto*                  dsp_ptr = dynamic_cast<ZDMalvarinDsp*>(gui.get_dsp());
    setup.setup_kn_37(_vca._ctrl, true);
    pane_ctrl::place(gui, _vca, VCA_INDEX, OSC_VCA_GAIN_CTRL_X, OSC_VCA_GAIN_CTRL_Y, cgi);
    setup.setup_kn_37(_flt_freq._ctrl, true);
    pane_ctrl::place(gui, _flt_freq, FLT_FREQ_INDEX, OSC_FLT_FREQ_CTRL_X, OSC_FLT_FREQ_CTRL_Y, cgi);
    setup.setup_kn_37(_flt_q._ctrl, true);
    pane_ctrl::place(gui, _flt_q, FLT_Q_INDEX, OSC_FLT_Q_CTRL_X, OSC_FLT_Q_CTRL_Y, cgi);
    setup.setup_sw_33(_flt_type._ctrl);
    pane_ctrl::place(gui, _flt_type, FLT_TYPE_INDEX, OSC_FLT_TYPE_CTRL_X, OSC_FLT_TYPE_CTRL_Y, cgi);
    for (int i = 0; i < NBR_VU; ++i)
    {
        Vu& vu = _vu_arr[i];
        setup.setup_vr_07(vu._rail);
        // i picks both the position and the mix input, so from left to right the meters show
        // inputs 3, 2, 0 and 1, at x = 12, 57, 102 and 148.
        vu._rail.set_rel_coord(pengui::Coord2D(VuXArray[i], VU_SYNTH_BUS_CTRL_Y));
        vu._listener.set_ci(vu._rail);
        vu._listener.set_index_mix_input(i);
        vu._listener.set_dsp_ptr(dsp_ptr);
        vu._rail.set_listener(&vu._listener);
        cgi.push_back(vu._rail);
    }
    return 0;
}

void GuiPaneOscGlobal::change_time_unit(const mppi::TimeUnit& unit)
{
    _vca._mgr.change_time_unit(unit);
    _flt_freq._mgr.change_time_unit(unit);
    _flt_q._mgr.change_time_unit(unit);
}

void GuiPaneOscGlobal::change_freq_unit(const mppi::FreqUnit& unit)
{
    _flt_freq._listener.set_freq_unit(unit);
    // Reprints the cutoff at once, as the new unit alone does not change the parameter's value.
    _flt_freq._listener.update_display();
}

void GuiPaneOscGlobal::detach()
{
    ZDMalvarinGui* gui_ptr = use_gui();
    pane_ctrl::detach(gui_ptr, _vca, VCA_INDEX);
    pane_ctrl::detach(gui_ptr, _flt_freq, FLT_FREQ_INDEX);
    pane_ctrl::detach(gui_ptr, _flt_q, FLT_Q_INDEX);
    pane_ctrl::detach(gui_ptr, _flt_type, FLT_TYPE_INDEX);
    // Meters were never bound to a parameter, so they leave by a separate call without an index.
    for (Vu& vu : _vu_arr) { pane_ctrl::detach_meter(gui_ptr, vu._rail); }
}
