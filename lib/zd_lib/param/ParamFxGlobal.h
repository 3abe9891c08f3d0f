/*
 * Declares the parameters that act on the whole effect: the output volume, the cutoff link ratio
 * and a set of two-state switches. A switch subclass supplies a name and two texts, while
 * ParamSwitchBase does the rounding, printing and scanning. Values are converted between a
 * normalised float and the parameter's own range, and text is read and written in that own range.
 */
#pragma once

#include "mppi/mod/MidiModParam.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "zd_lib/param/ParamVolumeMixin.h"

namespace zd_lib
{

// Master output volume, linear 0..10.
class ParamMasterVol : public virtual mppi::MidiModParam, public ParamVolumeMixin<10>
{
public:
    ~ParamMasterVol() override = default;
    void get_name(char* txt_0, long max_len) const override;
};

// Ratio of the linked band cutoffs, -1..+1, shown in percent.
class ParamCutoffLinkVal : public mppi::MidiModParam
{
public:
    ~ParamCutoffLinkVal() override = default;
    void   get_unit(char* txt_0, long max_len) const override;
    void   get_name(char* txt_0, long max_len) const override;
    // Both overrides forward to the static functions below, so code without a parameter object
    // gets the same mapping.
    double denormalize_val(float val) const override { return conv_n_to_d(val); }
    float  normalize_val(double val) const override { return conv_d_to_n(val); }

    // Maps 0 to -1, 0.5 to 0 and 1 to +1. The input is not clamped, so one outside [0, 1] gives a
    // ratio outside [-1, +1].
    static double conv_n_to_d(float val) noexcept { return 2.0 * val - 1; }
    // Inverse of conv_n_to_d: a ratio of 0.5 gives 0.75. It does not clamp either.
    static float  conv_d_to_n(double val) noexcept { return float((1 + val) * 0.5); }

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

// Two stepped states 0 and 1, each with a text; the texts are looked for in what the user typed,
// value 0's first. Numbers are not read.
class ParamSwitchBase : public mppi::NormalizedParamInterface
{
public:
    void   get_unit(char* txt_0, long max_len) const override;
    int    get_range_type() const override { return RangeType_STEPPED; }
    // Rounds to the nearest whole number, so 0.3 reads as state 0 and 0.7 as state 1. The two
    // states have the same numbers in both ranges.
    double denormalize_val(float val) const override;
    float  normalize_val(double val) const override;

protected:
    // The position in the array is the state's value. Printing and scanning both pass a count of
    // 2, so an array with fewer entries would be read past its end.
    virtual const char* const* use_name_list() const = 0;  // two texts

    void   do_print_val(char* txt_0, long max_len, double val) const override;
    // Sets ok_flag when one of the texts is found and otherwise leaves it as the caller set it,
    // returning 0. The caller must therefore clear the flag beforehand.
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

// State 0 is "Off" and state 1 is "On". Typing "1" is not accepted, since the base class looks for
// the texts alone.
class ParamCutoffLinkFlag : public ParamSwitchBase
{
public:
    static const char* const _name_list_0[2];
    void                     get_name(char* txt_0, long max_len) const override;

protected:
    const char* const* use_name_list() const override { return _name_list_0; }
};

// Works like ParamCutoffLinkFlag and differs in its name; each class holds its own pair of texts.
class ParamDlyTimeLinkFlag : public ParamSwitchBase
{
public:
    static const char* const _name_list_0[2];
    void                     get_name(char* txt_0, long max_len) const override;

protected:
    const char* const* use_name_list() const override { return _name_list_0; }
};

// 0 harmonic, 1 linear. Also takes a whole number.
class ParamCutoffLinkMode : public ParamSwitchBase
{
public:
    // The override of do_scan_val searches this array directly, while printing reaches it through
    // use_name_list, so both must refer to the same texts.
    static const char* const _mode_name_0[2];
    void                     get_name(char* txt_0, long max_len) const override;

protected:
    const char* const* use_name_list() const override { return _mode_name_0; }
    // Needed because the base class rejects numbers. A number outside 0..1 is clamped rather than
    // refused.
    double             do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

// Serial routing of bands 1 and 2.
class ParamSerialFlag12 : public ParamSwitchBase
{
public:
    // State 0 is written "//" and state 1 "Serial". Typed text must contain one of these to be
    // accepted.
    static const char* const _name_list_0[2];
    void                     get_name(char* txt_0, long max_len) const override;

protected:
    const char* const* use_name_list() const override { return _name_list_0; }
};

// Serial routing of bands 3 and 4.
class ParamSerialFlag34 : public ParamSwitchBase
{
public:
    static const char* const _name_list_0[2];
    void                     get_name(char* txt_0, long max_len) const override;

protected:
    const char* const* use_name_list() const override { return _name_list_0; }
};

// Serial routing of the pair 1+2 into the pair 3+4.
class ParamSerialFlagGlobal : public ParamSwitchBase
{
public:
    // The same two texts as for the band pairs, so the three routing switches read alike and only
    // their names tell them apart.
    static const char* const _name_list_0[2];
    void                     get_name(char* txt_0, long max_len) const override;

protected:
    const char* const* use_name_list() const override { return _name_list_0; }
};

}  // namespace zd_lib
