/*
 * Copies the links in; restore runs do_restore first, while the links are still set.
 */
#include "mppi/malv/algo/MalvAlgoBase.h"

namespace mppi
{

void MalvAlgoBase::set_toolkit(const MalvToolkit& toolkit)
{
    _toolkit   = toolkit;
    _init_flag = true;
}

void MalvAlgoBase::restore()
{
    do_restore();
    _init_flag = false;
    _toolkit   = MalvToolkit();
}

}  // namespace mppi
