/*
 * Writes the shared name prefix and runs the two base set-ups of a modulated band parameter in
 * their fixed order.
 */
#include "zd_lib/param/ParamVoiceMixin.h"

#include "basic/fnc.h"
#include "mppi/mod/MidiModParam.h"

namespace zd_lib
{

void ParamVoiceMixin::do_get_name_prefix(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "B", max_len);
}

void ParamVoiceMixin::init_band_mod(double val_nat, int category, int band, mppi::MidiModParam& mod)
{
    // Qualified, hence not virtual: a plain call could reach the band parameter's own init, which
    // calls back here.
    mppi::ParamNumbered::init(val_nat, category, band);
    mod.mppi::MidiModParam::init(val_nat, category);
}

}  // namespace zd_lib
