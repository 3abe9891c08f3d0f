#pragma once

#include "mppi/malv/algo/MalvAlgoCfgInterface.h"
#include "mppi/malv/algo/MalvAlgoInterface.h"
#include "mppi/malv/MalvToolkit.h"

namespace mppi
{

// Common base of the Malvarin algorithms: the toolkit copy, the maximum morph time (seconds) and
// the velocity sensibility (0..1) the manager passes on.
class MalvAlgoBase : public virtual MalvAlgoInterface, public virtual MalvAlgoCfgInterface
{
public:
    // Copies the links; the algorithm counts as initialised from then on.
    void set_toolkit(const MalvToolkit& toolkit);
    void init() { do_init(); }
    // Undoes init and forgets the links.
    void restore();

    const MalvToolkit& use_toolkit() const noexcept { return _toolkit; }
    bool               is_initialised() const noexcept { return _init_flag; }

protected:
    virtual void do_init()    = 0;
    virtual void do_restore() = 0;

    void  do_set_max_morph_time(float sec) override { _max_morph_time = sec; }
    float do_get_max_morph_time() const override { return _max_morph_time; }
    void  do_set_sensibility(float sensibility) override { _sensibility = sensibility; }
    float do_get_sensibility() const override { return _sensibility; }

private:
    MalvToolkit _toolkit;
    bool        _init_flag      = false;
    float       _max_morph_time = 1.0f;  // seconds
    float       _sensibility    = 1.0f;
};

}  // namespace mppi
