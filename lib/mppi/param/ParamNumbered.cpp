/*
 * Stores a number at initialisation and puts its text between the prefix and name that the derived
 * class writes.
 */
#include "mppi/param/ParamNumbered.h"

#include "basic/LocaleC.h"
#include "mppi/param/ParamNameBuilder.h"

namespace mppi
{

void ParamNumbered::init(double val_nat, int category, int nbr)
{
    init_base(val_nat, category);
    _nbr = nbr;
}

void ParamNumbered::get_name(char* txt_0, long max_len) const
{
    // Enough for a 32-bit int with sign and terminator (12 characters).
    char nbr_0[16];
    basic::snprintf_c(nbr_0, sizeof(nbr_0), "%d", _nbr + 1);  // shown 1-based
    build_param_name(
        txt_0, max_len, [this](char* t, long n) { do_get_name_prefix(t, n); }, nbr_0,
        [this](char* t, long n) { do_get_name(t, n); });
}

}  // namespace mppi
