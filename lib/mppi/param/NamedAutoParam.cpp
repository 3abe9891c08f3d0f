/*
 * Initialises both parameter bases with one value and category, the name going to ParamNamed
 * alone, and gives out the suffix as the name within max_len.
 */
#include "mppi/param/NamedAutoParam.h"

#include "basic/fnc.h"

namespace mppi
{

void NamedAutoParam::init(double val_nat, int category, const char* name_0)
{
    ParamNamed::init(val_nat, category, name_0);
    MidiModParam::init(val_nat, category);
}

void NamedAutoParam::do_get_name_prefix(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "", max_len);
}

void NamedAutoParam::do_get_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, _suffix_0, max_len);
}

}  // namespace mppi
