#pragma once

#include "mppi/core/prog/PresetListenerBase.h"

// The preset browser's autoscan button: asks the DSP part's meta-patch loader to map the bank
// files below the browser's root folder; the loader works in its background step and the
// browser waits for nothing. A DSP part without the loader raises std::bad_cast. Editor thread
// only.
class MetaPPcAutoscanListener : public mppi::PresetListenerBase
{
public:
    void send_custom_event(long event, void* data_ptr) override;
};
