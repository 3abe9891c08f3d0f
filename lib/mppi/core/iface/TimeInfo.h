#pragma once

namespace mppi
{

// Transport information a host may give the DSP part. A host that has none leaves the record as
// the caller filled it, so callers set their own defaults first.
struct TimeInfo
{
    double _tempo            = 120.0;  // BPM
    bool   _tempo_valid_flag = false;  // true when the host wrote _tempo
};

}  // namespace mppi
