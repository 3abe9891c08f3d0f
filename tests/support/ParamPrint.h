#pragma once

#include "mppi/param/NormalizedParamInterface.h"

#include <string>

namespace tvx::test
{

// Sets the natural value, then returns the parameter's printed text.
inline std::string print_of(mppi::NormalizedParamInterface& param, double val_nat)
{
    char txt_0[128];
    param.set_val_nat(val_nat);
    param.print_val(txt_0, sizeof(txt_0));
    return txt_0;
}

}  // namespace tvx::test
