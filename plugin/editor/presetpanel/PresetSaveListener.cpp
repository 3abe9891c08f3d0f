/*
 * Chooses what a press saves from the tree's selection. The preset test comes before the bank
 * test, so a selected preset wins; the inherited methods do the writing.
 */
#include "editor/presetpanel/PresetSaveListener.h"

#include "editor/browser/ZdmPresetBrowserToolkit.h"

#include "pengui/ctrl/button/PushButton.h"

#include <string>

void PresetSaveListener::send_custom_event(long event, void*)
{
    if (event != pengui::PushButton::Event_PRESSED) { return; }
    const BrowserTreeListener& sel = ZdmPresetBrowserToolkit::use_from(*this).use_tree_listener();
    std::string                path;
    sel.get_bank_path(path);
    if (sel.is_preset_selected()) { save_cur_preset(path, sel.get_preset_nbr()); }
    else if (sel.is_bank_selected()) { save_bank(path); }
}
