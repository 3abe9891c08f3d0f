#pragma once

#include "mppi/core/prog/PresetListenerBase.h"
#include "mppi/core/prog/PresetListenerSelInterface.h"

namespace pengui
{
class TextBox;
}
class ZdmPresetPaneToolkit;

// Loads and stores of one preset of the editor bank for the preset panel's listeners. A load
// morphs the running program to the preset over the shared transition time; a store writes the
// running program into the preset and sends the bank to the DSP part. With the scope switch on,
// only the groups the panel's exclusion filter leaves free change; otherwise the whole program
// does, and the Malvarin key of the preset is lit. A number outside the bank does nothing. The
// toolkit must be the panel's and the store/load manager the product's (else std::bad_cast).
// Editor thread only.
class PresetSelPaneListenerBase : public virtual mppi::PresetListenerSelInterface,
                                  public virtual mppi::PresetListenerBase
{
public:
    ~PresetSelPaneListenerBase() override = default;

protected:
    void do_load_interpolate(int n) override;
    void do_store(int n) override;

    // Name of preset n of the editor bank; empty outside it.
    const char* get_preset_name(int n);
    // The box shows the name of preset n, when there is a box.
    void show_preset_name(pengui::TextBox* tb_ptr, int n);
    // Stores n or starts its load, as the memory switch says; a store sets the switch back to
    // load.
    void load_or_store_by_switch(int n);

    ZdmPresetPaneToolkit& use_pane_toolkit();
};
