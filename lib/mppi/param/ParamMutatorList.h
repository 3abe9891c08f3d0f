#pragma once

#include "basic/SharedPtr.h"
#include "mppi/param/ParamMutatorInterface.h"

#include <array>

namespace mppi
{

// One mutator slot per parameter id. Slots share ownership, so one mutator may serve many
// parameters (and runs one random sequence across them); slots are released from the last to the
// first. The id must lie below N (not tested).
template <int N> class ParamMutatorList
{
public:
    static constexpr int NBR_SLOTS = N;

    virtual ~ParamMutatorList() = default;

    void set_mutator(int id, const basic::SharedPtr<ParamMutatorInterface>& mut_sptr)
    {
        _slot_arr[id] = mut_sptr;
    }
    const basic::SharedPtr<ParamMutatorInterface>& use_mutator(int id) const noexcept
    {
        return _slot_arr[id];
    }
    ParamMutatorInterface* get_mutator_ptr(int id) const noexcept { return _slot_arr[id].get(); }

private:
    std::array<basic::SharedPtr<ParamMutatorInterface>, N> _slot_arr;  // destroyed last to first
};

}  // namespace mppi
