/*
 * Declares a parameter whose natural and normalized values are the same number, so converting only
 * changes between float and double.
 */
#pragma once

#include "mppi/param/NormalizedParamInterface.h"

namespace mppi
{

// Velocity sensitivity of the Malvarin keyboard, 0..1, shown in percent.
class ParamMKbdSensit : public NormalizedParamInterface
{
public:
    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    // Nothing is clamped here: a value outside 0..1 passes through as it is.
    double denormalize_val(float val) const override { return val; }
    float  normalize_val(double val) const override { return float(val); }

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

}  // namespace mppi
