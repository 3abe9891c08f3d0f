#pragma once

#include "pengui/menu/MenuListenerInterface.h"

class ZDMalvarinDsp;

// The setup menu's "High-Quality" line: switches the DSP part's oversampling between 1 and 2
// and ticks the line at 2. The DSP part takes the new factor, once, at its next block. Editor
// thread only.
class AudioQualityListener : public pengui::MenuListenerInterface
{
public:
    void set_dsp(ZDMalvarinDsp& dsp) noexcept { _dsp_ptr = &dsp; }

protected:
    // Does nothing without a DSP part.
    int do_act() override;

private:
    ZDMalvarinDsp* _dsp_ptr = nullptr;  // not owned
};
