#pragma once

namespace mppi
{

// Clock of the write priorities: seconds since an arbitrary origin, monotonic. Tests install a
// manual source; nullptr puts the monotonic clock back.
using ParamTimeSource = double (*)();

double get_param_time_stamp() noexcept;                          // [any]
void   set_param_time_source(ParamTimeSource src_fnc) noexcept;  // [any]

}  // namespace mppi
