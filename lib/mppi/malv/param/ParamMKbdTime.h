#pragma once

#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/units/TimeUnit.h"

namespace mppi
{

// Maximum Malvarin morph time, stored in beats (0..256) so it keeps its musical length when the
// tempo changes; shown and typed in the time unit's display unit.
template <TimeUnit::BasicUnitType BUT> class ParamMKbdTime : public virtual NormalizedParamInterface
{
    static_assert(BUT == TimeUnit::BasicUnitType_BEATS, "only beats are stored");

public:
    using NormalizedParamInterface::init;
    virtual void init(double val_nat, int category, TimeUnit& unit);

    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override;
    float  normalize_val(double val) const override;

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;

private:
    TimeUnit* _unit_ptr = nullptr;  // the plug-in's shared unit, not owned
};

}  // namespace mppi
