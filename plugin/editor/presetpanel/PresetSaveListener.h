#pragma once

#include "presets/banks/BankFileStLd.h"

// The preset browser's Save button: writes the running program into the selected preset of its
// bank file, or merges the editor bank into the selected bank file, through the browser's
// exclusion filter, then rescans the tree. A file that cannot be read or written shows the
// error and stays as it was; with nothing selected nothing happens. Editor thread only.
class PresetSaveListener : public BankFileStLd
{
public:
    ~PresetSaveListener() override = default;

    void send_custom_event(long event, void* data_ptr) override;
};
