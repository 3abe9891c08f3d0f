#pragma once

#include "mppi/core/prog/PresetListenerBase.h"

// Click on the preset browser's root folder box (custom event 1 of a box that cannot be
// edited): lets the user choose a new root folder and shows its tree. Editor thread only.
class BrowserRootTbListener : public mppi::PresetListenerBase
{
public:
    static constexpr char TITLE_0[] = "Select the root directory:";

    void send_custom_event(long event, void* data_ptr) override;
    // A cancelled choice changes nothing.
    void change_tree_root();
    void refresh_display() {}
};
