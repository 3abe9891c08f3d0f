/*
 * Runs the load or store first, then records the number, and refreshes the name box last, so the
 * box reads the bank after a store.
 */
#include "editor/presetpanel/PresetNumberListener.h"

#include "editor/presetpanel/ZdmPresetPaneToolkit.h"

#include "mppi/core/prog/PresetStLdData.h"
#include "pengui/ctrl/button/PushButton.h"

void PresetNumberListener::send_custom_event(long event, void*)
{
    if (event == pengui::PushButton::Event_PRESSED)
    {
        load_or_store_by_switch(_number);
        use_pane_toolkit().use_stld_data().set_cur_preset_nbr(_number);
    }
    show_preset_name(_name_tb_ptr, _number);
}
