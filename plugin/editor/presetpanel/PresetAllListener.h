#pragma once

#include "editor/presetpanel/PresetSelPaneListenerBase.h"

// The panel's all button: after the user confirms, stores the running program into every preset
// in ascending order; the memory switch goes back to load whatever the answer. Editor thread
// only; the box is modal.
class PresetAllListener : public PresetSelPaneListenerBase
{
public:
    static constexpr char TITLE_0[] = "Warning";
    static constexpr char TEXT_0[]  = "This will overwrite the whole meta-patch.\nAre you sure?";

    void send_custom_event(long event, void* data_ptr) override;

    void set_nbr_preset(int nbr) noexcept { _nbr_preset = nbr; }
    int  get_nbr_preset() const noexcept { return _nbr_preset; }
    // Enables or disables the button; nothing without one.
    void show_ci(bool show_flag);

private:
    int _nbr_preset = -1;
};
