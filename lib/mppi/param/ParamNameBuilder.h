#pragma once

#include "basic/fnc.h"

namespace mppi
{

// Builds a name from a prefix, a middle text and a suffix into a fixed buffer, each piece
// appended while room is left. prefix_fnc and suffix_fnc write with (txt_0, max_len).
template <typename PrefixFnc, typename SuffixFnc>
void build_param_name(char* txt_0, long max_len, PrefixFnc&& prefix_fnc, const char* middle_0,
                      SuffixFnc&& suffix_fnc)
{
    if (max_len < 1) { return; }
    long room = max_len;
    prefix_fnc(txt_0, room);
    if (basic::str_jump_to_end(txt_0, room)) { return; }
    basic::strncpy_0(txt_0, middle_0, room);
    if (basic::str_jump_to_end(txt_0, room)) { return; }
    suffix_fnc(txt_0, room);
}

}  // namespace mppi
