#pragma once

#include "mppi/param/NamedAutoParam.h"
#include "mppi/units/TimeUnit.h"

namespace mppi
{

// Sub-parameter whose natural value is a duration in beats, shown and typed in the shared time
// unit's display unit. By default 0..256 beats on the exponential curve where 0.5 is about one
// beat.
template <TimeUnit::BasicUnitType BUT> class ParamModTimeBase : public NamedAutoParam
{
    static_assert(BUT == TimeUnit::BasicUnitType_BEATS, "only beats are stored");

public:
    using NamedAutoParam::init;
    // A time parameter is initialised only with its time unit.
    void         init(double /*val_nat*/, int /*category*/, const char* /*name_0*/) override {}
    virtual void init(double val_nat, int category, const char* name_0, TimeUnit& unit);

    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override;
    float  normalize_val(double val) const override;

protected:
    explicit ParamModTimeBase(const char* suffix_0) noexcept : NamedAutoParam(suffix_0) {}

    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
    // Typed durations are clamped to [min, 256] beats.
    virtual double get_min_beats() const { return 0.0; }

private:
    TimeUnit* _unit_ptr = nullptr;  // the plug-in's shared unit, not owned
};

}  // namespace mppi
