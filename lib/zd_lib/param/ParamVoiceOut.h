/*
 * Declares the band's two output parameters, each joining a band number and MIDI modulation in one
 * object. Gain takes its curve, unit and decibel text from the volume mixin; pan defines its own
 * linear mapping and texts.
 */
#pragma once

#include "mppi/mod/MidiModParam.h"
#include "mppi/param/ParamNumbered.h"
#include "zd_lib/param/ParamVoiceMixin.h"
#include "zd_lib/param/ParamVolumeMixin.h"

namespace zd_lib
{

// Band output gain, linear 0..10 (+20 dB).
class ParamVoiceGain : public virtual mppi::ParamNumbered,
                       public virtual mppi::MidiModParam,
                       private ParamVoiceMixin,
                       public ParamVolumeMixin<10>
{
public:
    ~ParamVoiceGain() override = default;
    using mppi::MidiModParam::init;
    // Sets up both the numbered and the modulated base, through init_band_mod.
    void init(double val_nat, int category, int band) override;

protected:
    void do_get_name(char* txt_0, long max_len) const override;
};

// Band stereo position, -1 (left) .. +1 (right).
class ParamVoicePan : public virtual mppi::ParamNumbered,
                      public virtual mppi::MidiModParam,
                      private ParamVoiceMixin
{
public:
    ~ParamVoicePan() override = default;
    using mppi::MidiModParam::init;
    void   init(double val_nat, int category, int band) override;
    void   get_unit(char* txt_0, long max_len) const override;
    // The virtual pair forwards to the static functions, so the mapping can also be used without
    // an object.
    double denormalize_val(float val) const override { return conv_n_to_d(val); }
    float  normalize_val(double val) const override { return conv_d_to_n(val); }

    // 2n - 1 in single precision, as stored programs expect
    static double conv_n_to_d(float val) noexcept { return 2 * val - 1.f; }
    // Inverse of the mapping above, narrowed to float only at the end: -0.5 gives 0.25.
    static float  conv_d_to_n(double val) noexcept { return float((1 + val) * 0.5); }

protected:
    void   do_get_name(char* txt_0, long max_len) const override;
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    // Sets ok_flag on success and never clears it, so the caller must start it at false.
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

}  // namespace zd_lib
