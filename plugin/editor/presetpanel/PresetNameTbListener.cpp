/*
 * Turns a text box's validation event into two renames: the stored preset through the store/load
 * manager, and the running program through the DSP interface.
 */
#include "editor/presetpanel/PresetNameTbListener.h"

#include "editor/presetpanel/ZdmPresetPaneToolkit.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/prog/PresetStLdData.h"
#include "mppi/core/prog/PresetStLdMgr.h"
#include "pengui/menu/TextBox.h"

void PresetNameTbListener::send_custom_event(long event, void*)
{
    if (event == pengui::TextBox::Event_VALIDATED) { change_preset_name(); }
}

void PresetNameTbListener::change_preset_name()
{
    ZdmPresetPaneToolkit& toolkit = use_pane_toolkit();
    const int             cur     = toolkit.use_stld_data().get_cur_preset_nbr();
    // Without a control, or with one that is no text box, the method ends before either name
    // changes.
    auto*                 tb_ptr  = has_ci() ? dynamic_cast<pengui::TextBox*>(&use_ci()) : nullptr;
    if (tb_ptr == nullptr) { return; }
    const std::string    txt = tb_ptr->get_text();
    mppi::PresetStLdMgr& mgr = toolkit.use_stld_mgr();
    if (cur >= 0) { mgr.set_preset_name(cur, txt.c_str()); }
    mgr.use_dsp().set_program_name(txt);
}
