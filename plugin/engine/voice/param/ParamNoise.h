/*
 * Declares the noise parameters as thin layers over shared bases: gain takes its curve and text
 * from the gain mixin, colour and balance share a -1..1 percent base, and the stereo switch
 * implements its own two-step conversion and text. A change in a base therefore reaches several
 * controls at once.
 */
#pragma once

#include "engine/voice/param/ParamGainMixin.h"
#include "engine/voice/param/ParamPercentBase.h"

// The noise generator's gain, colour (red -1 .. violet +1), stereo balance and stereo switch.
class ParamNoiseAmount : public ParamGainMixin<4, 8>
{
public:
    void get_name(char* txt_0, long max_len) const override;
};

class ParamNoiseColor : public ParamPercentBase<-1, 1>
{
public:
    void get_name(char* txt_0, long max_len) const override;

protected:
    // Overrides printing only, to add a colour name to the number; the conversions stay those of
    // the base.
    void do_print_val(char* txt_0, long max_len, double val) const override;
};

class ParamNoiseBalance : public ParamPercentBase<-1, 1>
{
public:
    void get_name(char* txt_0, long max_len) const override;

protected:
    void do_print_val(char* txt_0, long max_len, double val) const override;
};

class ParamNoiseStereo : public virtual mppi::MidiModParam
{
public:
    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    // Marks the range as stepped, in line with the two-step conversions below.
    int    get_range_type() const override { return RangeType_STEPPED; }
    double denormalize_val(float val) const override;
    float  normalize_val(double val) const override;

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};
