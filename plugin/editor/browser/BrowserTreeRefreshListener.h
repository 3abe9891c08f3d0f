#pragma once

#include "mppi/core/prog/PresetListenerBase.h"

// The preset browser's Refresh button: rescans the bank-file tree from its own root. Editor
// thread only.
class BrowserTreeRefreshListener : public mppi::PresetListenerBase
{
public:
    void send_custom_event(long event, void* data_ptr) override;
};
