/*
 * Declares three filter parameters that plug into the MIDI-modulated parameter base by overriding
 * its naming, conversion and text hooks. Cutoff and resonance are continuous, while the type
 * reports a stepped range. Values travel from a normalised float through denormalize_val() to a
 * natural double, and normalize_val() takes them back; the protected print and scan hooks work on
 * the natural value.
 */
#pragma once

#include "mppi/mod/MidiModParam.h"

#include <string>

namespace mppi
{
class FreqUnit;
}

// The voice filter: cutoff 20..20480 Hz (20 1024^n) in the plug-in's frequency unit, resonance
// 0.25..64 (-12..+36 dB), and the three-way type switch.
class ParamFilterCutoff : public virtual mppi::MidiModParam
{
public:
    // Keeps only the address: unit has to outlive this parameter, since the unit text, printing
    // and scanning all go through it.
    explicit ParamFilterCutoff(mppi::FreqUnit& unit) noexcept : _unit_ptr(&unit) {}

    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override;
    float  normalize_val(double val) const override;

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    // The 0 returned when no frequency can be read lies below the range, so ok_flag has to be
    // checked before the result is used.
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;

private:
    mppi::FreqUnit* _unit_ptr;  // not owned
};

class ParamFilterReso : public virtual mppi::MidiModParam
{
public:
    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override;
    float  normalize_val(double val) const override;

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

// "Low Pass", "High Pass" or "Band Pass"; the name is given by the creator.
class ParamFilterType : public virtual mppi::MidiModParam
{
public:
    // The text is copied, so name_0 may go away afterwards, but it must not be null.
    explicit ParamFilterType(const char* name_0) : _name(name_0) {}

    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    int    get_range_type() const override { return RangeType_STEPPED; }
    double denormalize_val(float val) const override;
    float  normalize_val(double val) const override;

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;

private:
    std::string _name;
};
