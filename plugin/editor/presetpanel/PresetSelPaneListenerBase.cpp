/*
 * Moves programs between the editor bank, the running program and the interpolator. Load and store
 * both read the scope switch: the whole-program path carries a complete slot, while the filtered
 * path first fills a slot with what must stay and then overlays the groups to change. The toolkit
 * is looked up at each call, so the links used here must be set before an event arrives.
 */
#include "editor/presetpanel/PresetSelPaneListenerBase.h"

#include "editor/presetpanel/PresetMemListener.h"
#include "editor/presetpanel/PresetScopeListener.h"
#include "editor/presetpanel/ZdmPresetPaneToolkit.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/PresetGuiInterpolator.h"
#include "mppi/core/prog/PresetStLdData.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/malv/MalvLedMgrInterface.h"
#include "pengui/menu/TextBox.h"
#include "presets/mgr/PresetStLdFilter.h"
#include "presets/mgr/ZdmPresetStLdMgr.h"

ZdmPresetPaneToolkit& PresetSelPaneListenerBase::use_pane_toolkit()
{
    return ZdmPresetPaneToolkit::use_from(*this);
}

void PresetSelPaneListenerBase::do_load_interpolate(int n)
{
    ZdmPresetPaneToolkit&        toolkit   = use_pane_toolkit();
    mppi::PresetStLdMgr&         base      = toolkit.use_stld_mgr();
    mppi::PresetGuiInterpolator& interp    = base.use_interpolator();
    const bool                   part_flag = toolkit.use_scope_listener().is_on();
    const float                  t         = toolkit.use_stld_data().get_transition_time();
    // Comes before the range check, so a number outside the bank still ends a morph in progress.
    interp.stop_interpolation();
    ZdmPresetStLdMgr& mgr = dynamic_cast<ZdmPresetStLdMgr&>(base);
    // A default program would morph the plug-in towards nothing the user chose.
    if (!mgr.is_place(n)) { return; }

    mppi::ProgramSlot prog;
    if (!part_flag)
    {
        mgr.load(n, prog);
        toolkit.use_led_mgr().reset_async(n);
    }
    else
    {
        // Starting from the running program gives the excluded groups their present values as the
        // target, so the morph leaves them in place.
        mgr.get_cur_program(prog);
        mgr.load_part(n, prog, toolkit.use_stld_filter().get_exclusion_filter());
    }
    interp.start_interpolation(prog, t);
}

void PresetSelPaneListenerBase::do_store(int n)
{
    ZdmPresetPaneToolkit& toolkit   = use_pane_toolkit();
    const bool            part_flag = toolkit.use_scope_listener().is_on();
    ZdmPresetStLdMgr&     mgr       = dynamic_cast<ZdmPresetStLdMgr&>(toolkit.use_stld_mgr());
    if (!mgr.is_place(n)) { return; }

    mppi::ProgramSlot prog;
    if (!part_flag)
    {
        mgr.get_cur_program(prog);
        mgr.store(n, prog, true);
        toolkit.use_led_mgr().reset_async(n);
    }
    else
    {
        const long filter = toolkit.use_stld_filter().get_exclusion_filter();
        // The slot starts as the preset's own content, and the running program then replaces only
        // the groups the filter leaves free.
        prog              = mgr.use_bank_man()[n];
        mgr.get_cur_program_part(prog, filter);
        mgr.store_part(n, prog, filter, true);
    }
}

const char* PresetSelPaneListenerBase::get_preset_name(int n)
{
    mppi::PresetStLdMgr& mgr = use_pane_toolkit().use_stld_mgr();
    // The test comes before the indexing, so the bank is not read at a number outside it, such as
    // the -1 a number button starts with.
    return mgr.is_place(n) ? mgr.use_bank_man()[n].get_name() : "";
}

void PresetSelPaneListenerBase::show_preset_name(pengui::TextBox* tb_ptr, int n)
{
    if (tb_ptr == nullptr) { return; }
    tb_ptr->set_text(get_preset_name(n));
    tb_ptr->refresh_display();
}

void PresetSelPaneListenerBase::load_or_store_by_switch(int n)
{
    PresetMemListener& mem = use_pane_toolkit().use_mem_listener();
    if (mem.is_on())
    {
        store(n);
        mem.set_on(false);
    }
    else { load_interpolate(n); }
}
