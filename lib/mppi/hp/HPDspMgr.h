#pragma once

#include "basic/SharedPtr.h"
#include "mppi/hp/HPDspMgrInterface.h"
#include "mppi/param/NormalizedParamInterface.h"

#include <cstdint>
#include <vector>

namespace mppi
{

// The DSP part's hidden parameters in registration order; the position is the hidden index.
// Filled while the DSP object initialises, emptied by restore().
class HPDspMgr : public HPDspMgrInterface
{
public:
    void register_param(basic::SharedPtr<NormalizedParamInterface> param_sptr) override;
    void restore();

    // Stores the normalised value, derives the natural one, runs the set hook and notifies the
    // parameter's listener, on the caller's thread.
    void                            set_param(int index, float val) override;
    int                             get_nbr_param() const override { return _nbr_param; }
    NormalizedParamInterface&       use_param_ref(int index) override;
    const NormalizedParamInterface& use_param_ref(int index) const override;

private:
    std::vector<basic::SharedPtr<NormalizedParamInterface>> _param_arr;
    int32_t                                                 _nbr_param = 0;
};

}  // namespace mppi
