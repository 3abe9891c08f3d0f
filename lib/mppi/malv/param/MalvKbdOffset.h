#pragma once

namespace mppi
{

// Names of the Malvarin key-zone offsets: entry i names offset i - 2 ("All" -2, "Off" -1, then
// octaves 1 to 10 for 0..9).
class MalvKbdOffset
{
public:
    static const char* const _type_name_short[12];
};

}  // namespace mppi
