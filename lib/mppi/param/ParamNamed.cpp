/*
 * Stores a base name at initialisation and assembles the full name on request, with the derived
 * class writing the prefix and suffix.
 */
#include "mppi/param/ParamNamed.h"

#include "mppi/param/ParamNameBuilder.h"

namespace mppi
{

void ParamNamed::init(double val_nat, int category, const char* name_0)
{
    init_base(val_nat, category);
    // A null name is stored as empty.
    _base_name = (name_0 != nullptr) ? name_0 : "";
}

void ParamNamed::get_name(char* txt_0, long max_len) const
{
    build_param_name(
        txt_0, max_len, [this](char* t, long n) { do_get_name_prefix(t, n); }, _base_name.c_str(),
        [this](char* t, long n) { do_get_name(t, n); });
}

}  // namespace mppi
