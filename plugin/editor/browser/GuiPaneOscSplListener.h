#pragma once

#include "editor/GuiPart.h"

#include "pengui/ctrl/DefaultEventListener.h"

class ZDMalvarinDsp;

// The listener of one oscillator's sample status light: a click lets the user choose a sample
// file for the oscillator, a secondary click (or a click with the command key) removes the
// oscillator's sample. Every failure of these steps ends in an error box; nothing reaches the
// host. Editor thread only.
class GuiPaneOscSplListener : public GuiPart, public pengui::DefaultEventListener
{
public:
    GuiPaneOscSplListener() = default;

    int init(ZDMalvarinGui& gui, long event_id, int osc);

    void send_custom_event(long id, void* data_ptr) override;

    // 0, or the non-zero code of the format check (which has shown its message).
    int  load_sample(const char* path_0);
    void select_and_load_sample();
    // std::bad_cast when the editor's DSP part is not the product's.
    ZDMalvarinDsp& use_dsp() const;
    void           restore() {}

    int  get_osc() const noexcept { return _osc; }
    long get_event_id() const noexcept { return _event_id; }

private:
    int  _osc      = -1;
    long _event_id = -1;
};
