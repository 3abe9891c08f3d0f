#pragma once

#include "mppi/core/prog/PresetListenerBase.h"

// The panel's transition-time knob: position p in 0 .. 1 means 100^p - 1 seconds, 0 to 99 s.
// Every change, by the user or not, stores the time in the shared data and prints it in the
// time box. Editor thread only.
class PresetTimeFaderListener : public mppi::PresetListenerBase
{
public:
    static constexpr double MAX_TIME = 99.0;  // s

    ~PresetTimeFaderListener() override = default;

    double change_num_val(double val, int flags) override;

    static double normalize_time(double t);
    static double denormalize_time(double p);
};
