#pragma once

namespace mppi
{

// Writes hidden parameters (parameters the host never sees) by their hidden index. A write runs
// synchronously on the caller's thread; indices are not range-checked.
class HPCmdInterface
{
public:
    virtual ~HPCmdInterface() = default;

    virtual void set_param(int index, float val) = 0;  // val normalised
    virtual int  get_nbr_param() const           = 0;
};

}  // namespace mppi
