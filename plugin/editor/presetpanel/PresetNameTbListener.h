#pragma once

#include "editor/presetpanel/PresetSelPaneListenerBase.h"

// The panel's name box: a validated edit renames the current preset in the editor bank (cut to
// the bank's 63 characters) and names the DSP part's running program, whole. Without a current
// preset only the running program is renamed. Editor thread only.
class PresetNameTbListener : public PresetSelPaneListenerBase
{
public:
    void send_custom_event(long event, void* data_ptr) override;
    void change_preset_name();
};
