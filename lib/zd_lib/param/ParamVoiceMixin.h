#pragma once

#include "mppi/param/ParamNumbered.h"

namespace mppi
{
class MidiModParam;
}

namespace zd_lib
{

// Name prefix of every band parameter: "B", then the band number, then the parameter's own
// suffix ("B1 Flt Frq"). No data; virtual over the numbered parameter, so each band parameter
// keeps one parameter state whichever base a caller uses.
class ParamVoiceMixin : public virtual mppi::ParamNumbered
{
protected:
    void do_get_name_prefix(char* txt_0, long max_len) const override;

    // Band number first, then the modulation set-up, so the MIDI destination carries the full
    // name. mod is this object seen as its modulated base.
    void init_band_mod(double val_nat, int category, int band, mppi::MidiModParam& mod);
};

}  // namespace zd_lib
