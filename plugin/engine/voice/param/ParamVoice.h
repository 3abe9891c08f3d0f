/*
 * The full parameter classes here share one scheme: denormalize_val and normalize_val map between
 * 0..1 and the natural value, while do_print_val and do_scan_val work on the natural value alone.
 * The gain parameter takes all but its name from its mixin. Portamento time sits on the
 * MIDI-modulated base, whereas the mode and the voice count derive straight from the plain
 * interface and report a stepped range.
 */
#pragma once

#include "engine/voice/param/ParamGainMixin.h"
#include "mppi/mod/MidiModParam.h"
#include "mppi/param/NormalizedParamInterface.h"

// Voice-wide parameters: the voice amplifier, portamento time, polyphony mode and voice count.
class ParamVoiceVol : public ParamGainMixin<4, 8>
{
public:
    void get_name(char* txt_0, long max_len) const override;
};

// 0..4 s, 4 (64^n - 1) / 63, shown and typed in whole milliseconds.
class ParamPortaTime : public virtual mppi::MidiModParam
{
public:
    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override;
    float  normalize_val(double val) const override;

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    // Returns seconds although the text is in milliseconds: 250 gives 0.25, and 5000 is held at 4.
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

// "Poly", "Legato" or "Mono"; not modulated by MIDI.
class ParamPolyMode : public mppi::NormalizedParamInterface
{
public:
    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    int    get_range_type() const override { return RangeType_STEPPED; }
    double denormalize_val(float val) const override;
    float  normalize_val(double val) const override;

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

// 1 to 32 voices.
class ParamPolyphony : public mppi::NormalizedParamInterface
{
public:
    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    int    get_range_type() const override { return RangeType_STEPPED; }
    // Both overrides only forward to the static pair, so the mapping is written once and can also
    // be used without a parameter object.
    double denormalize_val(float val) const override { return conv_n_to_d(val); }
    float  normalize_val(double val) const override { return conv_d_to_n(val); }

    static double conv_n_to_d(float val) noexcept;
    // Exact ends, 1 voice to 0 and 32 voices to 1, with no clamping here, so the caller must pass
    // a count within that range.
    static float  conv_d_to_n(double val) noexcept;

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};
