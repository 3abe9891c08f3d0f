#pragma once

#include "mppi/param/ParamNumbered.h"

namespace zd_lib
{

// Name prefix of every band parameter: "B", then the band number, then the parameter's own
// suffix ("B1 Flt Frq"). No data; virtual over the numbered parameter, so each band parameter
// keeps one parameter state whichever base a caller uses.
class ParamVoiceMixin : public virtual mppi::ParamNumbered
{
protected:
    void do_get_name_prefix(char* txt_0, long max_len) const override;
};

}  // namespace zd_lib
