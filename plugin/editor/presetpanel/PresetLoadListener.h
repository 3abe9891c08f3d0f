#pragma once

#include "presets/banks/BankFileStLd.h"

// The preset browser's Load button: loads the selected bank file whole into the editor bank and
// the DSP part, or the selected preset of it into the running program, through the browser's
// exclusion filter. A file that cannot be read shows the reader's error and changes nothing;
// with nothing selected nothing happens. Editor thread only.
class PresetLoadListener : public BankFileStLd
{
public:
    ~PresetLoadListener() override = default;

    void send_custom_event(long event, void* data_ptr) override;
};
