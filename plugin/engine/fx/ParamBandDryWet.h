/*
 * Declares a numbered parameter that can also be a MIDI modulation target; the numbered base holds
 * the band, and the overrides here add the texts and the value mapping.
 */
#pragma once

#include "mppi/mod/MidiModParam.h"
#include "mppi/param/ParamNumbered.h"
#include "zd_lib/param/ParamVoiceMixin.h"

// Dry/wet balance of one effect band, 0 (dry) .. 1 (wet), named "B<band + 1> Dry/Wet".
class ParamBandDryWet : public virtual mppi::ParamNumbered,
                        public virtual mppi::MidiModParam,
                        private zd_lib::ParamVoiceMixin
{
public:
    using mppi::MidiModParam::init;
    // band: 0..3
    void init(double val_nat, int category, int band) override;

    void   get_unit(char* txt_0, long max_len) const override;
    // Natural and normalized values are the same number, so 0.25 stays 0.25 both ways, apart from
    // rounding to float.
    double denormalize_val(float val) const override { return val; }
    float  normalize_val(double val) const override { return float(val); }

protected:
    void   do_get_name(char* txt_0, long max_len) const override;
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};
