/*
 * Builds "Osc <n> ..." names, with room for the derived class's part behind the prefix, and the
 * percent unit.
 */
#include "engine/voice/param/ParamOscBase.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"

void ParamOscBase::get_name(char* txt_0, long max_len) const
{
    if (max_len < 1) { return; }
    char prefix_0[32];
    basic::snprintf_c(prefix_0, sizeof(prefix_0), "Osc %d ", _osc_index + 1);
    basic::strncpy_0(txt_0, prefix_0, max_len);
    long room = max_len;
    // Without room behind the prefix, the name ends there.
    if (basic::str_jump_to_end(txt_0, room)) { return; }
    do_get_name(txt_0, room);
}

template <int LO, int HI>
void ParamOscPercentBase<LO, HI>::get_unit(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "%", max_len);
}

// A new range needs a line here and its extern declaration.
template class ParamOscPercentBase<0, 1>;
template class ParamOscPercentBase<-1, 1>;
template class ParamOscPercentBase<0, 2>;
