#pragma once

#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/param/ParamMutatorList.h"
#include "mppi/param/PresetMutatorBase.h"

#include <algorithm>

namespace mppi
{

// The mutation table: entry i varies parameter i. Only parameter values of the destination are
// written; its count, name, flags and extra bytes stay. Indices are visited in ascending order,
// which fixes the draws of strategies shared by several entries.
template <int N> class PresetMutator : public PresetMutatorBase, public ParamMutatorList<N>
{
public:
    void do_mutate(ProgramSlot& dst, const ProgramSlot& src, float amount) override
    {
        do_mutate(dst, src, amount, 0, N);
    }

    void do_mutate(ProgramSlot& dst, const ProgramSlot& src, float amount, int first,
                   int nbr) override
    {
        // Programs from banks or hosts may be short: never index past either of them.
        const int end = std::min({first + nbr, N, dst.get_nbr_param(), src.get_nbr_param()});
        for (int i = std::max(first, 0); i < end; ++i)
        {
            ParamMutatorInterface* mut_ptr = this->get_mutator_ptr(i);
            dst[i] = (mut_ptr != nullptr) ? mut_ptr->do_mutate(src[i], amount) : src[i];
        }
    }
};

}  // namespace mppi
