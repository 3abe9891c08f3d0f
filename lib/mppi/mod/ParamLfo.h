#pragma once

#include "mppi/param/NamedAutoParam.h"
#include "mppi/mod/ParamModTimeBase.h"
#include "mppi/units/TimeUnit.h"

namespace mppi
{

// Sub-parameters of the per-parameter LFO, each named after the modulated parameter.

// A fraction 0..1 shown in percent, "%.2f" cut to 5 characters (1.0 shows as 100.0).
class ParamLfoFraction : public NamedAutoParam
{
public:
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override { return val; }
    float  normalize_val(double val) const override { return float(val); }

    static double conv_n_to_d(float val) noexcept { return val; }
    static float  conv_d_to_n(double val) noexcept { return float(val); }

protected:
    using NamedAutoParam::NamedAutoParam;

    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

class ParamLfoDepth : public ParamLfoFraction
{
public:
    ParamLfoDepth() noexcept : ParamLfoFraction(" LFO Amt") {}
};

class ParamLfoSh : public ParamLfoFraction
{
public:
    ParamLfoSh() noexcept : ParamLfoFraction(" LFO S&H") {}
};

class ParamLfoSmooth : public ParamLfoFraction
{
public:
    ParamLfoSmooth() noexcept : ParamLfoFraction(" LFO Smooth") {}
};

// Phase the LFO jumps to on each note; 0.99 and above switch resync off ("Off").
class ParamLfoResync : public ParamLfoFraction
{
public:
    ParamLfoResync() noexcept : ParamLfoFraction(" LFO Resync") {}

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

// Waveform index 0..9, shown by name; typed text is never accepted.
class ParamLfoWf : public NamedAutoParam
{
public:
    static const int WF_TYPE[10];  // waveform index to waveform (identity)

    ParamLfoWf() noexcept : NamedAutoParam(" LFO WF") {}

    void   get_unit(char* txt_0, long max_len) const override;
    int    get_range_type() const override { return RangeType_STEPPED; }
    double denormalize_val(float val) const override;
    float  normalize_val(double val) const override { return float(val / 9); }

    static int get_wf_index(double val) noexcept;  // rounded half up, kept in 0..9

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

// Period, 1/64 to 256 beats: 2^(14 n - 6).
template <TimeUnit::BasicUnitType BUT> class ParamLfoPer : public ParamModTimeBase<BUT>
{
public:
    ParamLfoPer() noexcept : ParamModTimeBase<BUT>(" LFO Per") {}

    double denormalize_val(float val) const override;
    float  normalize_val(double val) const override;

protected:
    double get_min_beats() const override { return 0.015625; }
};

// Fade-in time after each note, 0 to 256 beats: (4096^n - 1) / 4095 * 256.
template <TimeUnit::BasicUnitType BUT> class ParamLfoFadeIn : public ParamModTimeBase<BUT>
{
public:
    ParamLfoFadeIn() noexcept : ParamModTimeBase<BUT>(" LFO Delay") {}

    static double conv_n_to_d(float val) noexcept;

    double denormalize_val(float val) const override { return conv_n_to_d(val); }
    float  normalize_val(double val) const override;
};

}  // namespace mppi
