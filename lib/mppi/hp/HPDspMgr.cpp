/*
 * Keeps the hidden parameters in an array with a separate count, and turns an index into the
 * parameter a write reaches.
 */
#include "mppi/hp/HPDspMgr.h"

#include "mppi/param/NormalizedParamInterface.h"

#include <cassert>

namespace mppi
{

void HPDspMgr::register_param(basic::SharedPtr<NormalizedParamInterface> param_sptr)
{
    _param_arr.push_back(param_sptr);
    ++_nbr_param;
}

void HPDspMgr::restore()
{
    // Swapping with an empty temporary also releases the array's storage, which clear() would
    // keep.
    std::vector<basic::SharedPtr<NormalizedParamInterface>>().swap(_param_arr);
    _nbr_param = 0;
}

void HPDspMgr::set_param(int index, float val) { use_param_ref(index).set_val(val); }

NormalizedParamInterface& HPDspMgr::use_param_ref(int index)
{
    // The assert disappears when NDEBUG is defined, so callers must respect the range.
    assert(index >= 0 && index < _nbr_param);
    return *_param_arr[index];
}

const NormalizedParamInterface& HPDspMgr::use_param_ref(int index) const
{
    assert(index >= 0 && index < _nbr_param);
    return *_param_arr[index];
}

}  // namespace mppi
