#pragma once

#include "mppi/param/NamedAutoParam.h"
#include "mppi/mod/ParamModTimeBase.h"

namespace mppi
{

// Sub-parameters of the per-parameter ADSR envelope, each named after the modulated parameter.

// -1..+1 shown as a signed percentage ("%+3.2f").
class ParamAdsrBipolar : public NamedAutoParam
{
public:
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override { return 2 * double(val) - 1; }
    float  normalize_val(double val) const override { return float((1 + val) * 0.5); }

protected:
    using NamedAutoParam::NamedAutoParam;

    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

class ParamAdsrAmt : public ParamAdsrBipolar
{
public:
    ParamAdsrAmt() noexcept : ParamAdsrBipolar(" ADSR Amt") {}
};

// Velocity sensitivity: at 1 the output follows the note velocity, at -1 louder notes give less.
class ParamAdsrVelo : public ParamAdsrBipolar
{
public:
    ParamAdsrVelo() noexcept : ParamAdsrBipolar(" ADSR Vel") {}
};

// Sustain level, -1..+1, computed in single precision and shown with one decimal.
class ParamAdsrSusLvl : public ParamAdsrBipolar
{
public:
    ParamAdsrSusLvl() noexcept : ParamAdsrBipolar(" ADSR Sus-L") {}

    double denormalize_val(float val) const override { return 2 * val - 1; }

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

class ParamAdsrAtk : public ParamModTimeBase<TimeUnit::BasicUnitType_BEATS>
{
public:
    ParamAdsrAtk() noexcept : ParamModTimeBase(" ADSR Atk-T") {}
};

class ParamAdsrDcy : public ParamModTimeBase<TimeUnit::BasicUnitType_BEATS>
{
public:
    ParamAdsrDcy() noexcept : ParamModTimeBase(" ADSR Dcy-T") {}
};

class ParamAdsrSusTime : public ParamModTimeBase<TimeUnit::BasicUnitType_BEATS>
{
public:
    ParamAdsrSusTime() noexcept : ParamModTimeBase(" ADSR Sus-T") {}
};

class ParamAdsrRls : public ParamModTimeBase<TimeUnit::BasicUnitType_BEATS>
{
public:
    ParamAdsrRls() noexcept : ParamModTimeBase(" ADSR Rel-T") {}
};

}  // namespace mppi
