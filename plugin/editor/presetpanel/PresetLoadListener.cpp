/*
 * Turns a press of the button into a bank or preset load, depending on what the browser's tree
 * listener reports as selected.
 */
#include "editor/presetpanel/PresetLoadListener.h"

#include "editor/browser/ZdmPresetBrowserToolkit.h"

#include "pengui/ctrl/button/PushButton.h"

#include <string>

void PresetLoadListener::send_custom_event(long event, void*)
{
    if (event != pengui::PushButton::Event_PRESSED) { return; }
    const BrowserTreeListener& sel = ZdmPresetBrowserToolkit::use_from(*this).use_tree_listener();
    std::string                path;
    // Both loads need the bank's path, as a preset is addressed by its bank file and number.
    sel.get_bank_path(path);
    if (sel.is_bank_selected()) { load_bank(path, false); }
    else if (sel.is_preset_selected()) { load_bank_preset(path, sel.get_preset_nbr()); }
}
