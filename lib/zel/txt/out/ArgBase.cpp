/*
 * Prints runs of one character and the '#' marks that stand in for a value too wide for its field.
 */
#include "zel/txt/out/ArgBase.h"

namespace zel::txt::out
{

void ArgBase::print_repeat(char c, long n)
{
    for (long i = 0; i < n; ++i) { _dev.print_char(c); }
}

void ArgBase::print_not_displayable_value()
{
    if (_fmt.has_max_len() && _fmt.get_justify_mode() != 0)
    {
        print_repeat('#', _fmt.get_max_len());
    }
    else if (_fmt.get_max_len() >= 1) { _dev.print_char('#'); }
}

}  // namespace zel::txt::out
