/*
 * Builds a pop-up menu of the presets at each press and routes the chosen line back to the
 * selector. Each line's listener holds a preset number and a pointer to this object, so a choice
 * runs do_act, then load_or_store, which records the number before it loads or stores.
 */
#include "editor/presetpanel/PresetSelectorListener.h"

#include "editor/presetpanel/PresetMemListener.h"
#include "editor/presetpanel/ZdmPresetPaneToolkit.h"

#include "basic/LocaleC.h"
#include "mppi/core/prog/PresetStLdData.h"
#include "pengui/ctrl/button/PushButton.h"
#include "pengui/menu/MenuRequest.h"

#include <string>

int PresetSelectorMenuListener::do_act()
{
    if (_sel_ptr != nullptr) { _sel_ptr->load_or_store(_number); }
    return 0;
}

void PresetSelectorListener::send_custom_event(long event, void*)
{
    if (event == pengui::PushButton::Event_PRESSED) { open_menu_and_let_user_choose_preset(); }
}

int PresetSelectorListener::open_menu_and_let_user_choose_preset()
{
    pengui::ControlInterface& button = use_ci();
    pengui::MenuStop          stop;
    // Goes out before build_menu, which clears and resizes the very lines an open menu would refer
    // to.
    button.send_message(stop);
    build_menu();
    pengui::MenuRequest request(_menu, pengui::Coord2D(0, 0));
    return button.send_message(request);
}

void PresetSelectorListener::build_menu()
{
    ZdmPresetPaneToolkit& toolkit = use_pane_toolkit();
    mppi::PresetStLdData& data    = toolkit.use_stld_data();
    _menu.clear();
    const int cur = data.get_cur_preset_nbr();
    _title.set_label(toolkit.use_mem_listener().is_on() ? TITLE_STORE_0 : TITLE_LOAD_0);
    _menu.push_back(_title);

    const int nbr = data.get_nbr_presets();
    // Sized in full before the loop, since the menu refers to the items and a later resize could
    // move them.
    _item_arr.resize((unsigned long)nbr);
    for (int i = 0; i < nbr; ++i)
    {
        ItemBundle& bundle = _item_arr[i];
        bundle._listener.init(i, *this);
        char num_0[16];
        // Numbers are shown from 1 and padded to two places, so preset 0 reads " 1 - " and preset
        // 11 reads "12 - ".
        basic::snprintf_c(num_0, sizeof(num_0), "%2d - ", i + 1);
        const std::string label = std::string(num_0) + get_preset_name(i);
        bundle._item.set_label(label.c_str());
        bundle._item.set_listener(bundle._listener);
        // A negative current number matches no line, so nothing is ticked.
        bundle._item.set_check(i == cur);
        _menu.push_back(bundle._item);
    }
}

void PresetSelectorListener::load_or_store(int n)
{
    use_pane_toolkit().use_stld_data().set_cur_preset_nbr(n);
    load_or_store_by_switch(n);
    show_preset_name(_name_tb_ptr, n);
}
