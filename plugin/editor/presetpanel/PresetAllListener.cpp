/*
 * Handles a press of the all button with a modal question and, on OK, one store per preset;
 * show_ci() lets the memory switch enable or disable the button.
 */
#include "editor/presetpanel/PresetAllListener.h"

#include "editor/presetpanel/PresetMemListener.h"
#include "editor/presetpanel/ZdmPresetPaneToolkit.h"

#include "pengui/ctrl/button/PushButton.h"
#include "sys/SimpleMessageBox.h"

void PresetAllListener::send_custom_event(long event, void*)
{
    if (event != pengui::PushButton::Event_PRESSED) { return; }
    PresetMemListener&    mem = use_pane_toolkit().use_mem_listener();
    sys::SimpleMessageBox box;
    // Cancel is the default: a box nobody answers overwrites nothing.
    if (box.ask(TITLE_0, TEXT_0, sys::SimpleMessageBox::Type_OK_CANCEL, 1) == 0)
    {
        // The count starts at -1, so nothing is stored before PanePresetMgr::init() has set it.
        for (int i = 0; i < _nbr_preset; ++i) { store(i); }
    }
    mem.set_on(false);
}

void PresetAllListener::show_ci(bool show_flag)
{
    if (!has_ci()) { return; }
    if (show_flag) { use_ci().enable(); }
    else { use_ci().disable(); }
    use_ci().refresh_display();
}
