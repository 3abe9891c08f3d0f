#pragma once

#include "editor/presetpanel/PresetSelPaneListenerBase.h"

// One preset button of the panel: a press loads its preset, or stores into it while the memory
// switch is at store, and makes it the current preset; every event of the button shows the
// preset's name. Editor thread only.
class PresetNumberListener : public virtual PresetSelPaneListenerBase
{
public:
    void send_custom_event(long event, void* data_ptr) override;

    void set_number(int n) noexcept { _number = n; }
    int  get_number() const noexcept { return _number; }
    void set_preset_name_display(pengui::TextBox& tb) noexcept { _name_tb_ptr = &tb; }

private:
    int              _number      = -1;
    pengui::TextBox* _name_tb_ptr = nullptr;  // not owned
};
