#pragma once

#include "mppi/param/PresetMutatorInterface.h"

namespace mppi
{

class DspInterface;

// Keeps the DSP part the mutator belongs to; the mutation itself does not need it.
class PresetMutatorBase : public PresetMutatorInterface
{
public:
    void          set_dsp(DspInterface& dsp) noexcept { _dsp_ptr = &dsp; }
    DspInterface* get_dsp() const noexcept { return _dsp_ptr; }

private:
    DspInterface* _dsp_ptr = nullptr;
};

}  // namespace mppi
