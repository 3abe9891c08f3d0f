/*
 * Scans typed percentages within each range's limits and supplies the percent unit.
 */
#include "engine/voice/param/ParamPercentBase.h"

#include "basic/fnc.h"
#include "mppi/param/PercentFnc.h"

template <int LO, int HI> double PercentMapping<LO, HI>::scan(const char* txt_0, bool& ok_flag)
{
    return mppi::scan_percent(txt_0, ok_flag, LO, HI);
}

template <int LO, int HI> void ParamPercentBase<LO, HI>::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "%", max_len);
}

// PercentMapping<0, 2> has no ParamPercentBase here; ParamOscPercentBase uses it.
template struct PercentMapping<0, 1>;
template struct PercentMapping<-1, 1>;
template struct PercentMapping<0, 2>;
template class ParamPercentBase<0, 1>;
template class ParamPercentBase<-1, 1>;
