#pragma once

#include "mppi/mod/MidiModParam.h"
#include "mppi/param/ParamNumbered.h"
#include "zd_lib/filter/FilterType.h"
#include "zd_lib/param/ParamVoiceMixin.h"
#include "zd_lib/param/ParamVoicePercent.h"

namespace mppi
{
class FreqUnit;
}

namespace zd_lib
{

// Band filter cutoff, 20..20480 Hz on an exponential curve, shown in the frequency unit.
class ParamVoiceFiltCutoff : public virtual mppi::ParamNumbered,
                             public virtual mppi::MidiModParam,
                             private ParamVoiceMixin
{
public:
    ~ParamVoiceFiltCutoff() override = default;
    using mppi::MidiModParam::init;
    using mppi::ParamNumbered::init;
    // The unit must outlive the parameter; texts need it.
    void   init(double val_nat, int category, int band, mppi::FreqUnit& unit);
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override { return conv_n_to_d(val); }
    float  normalize_val(double val) const override { return conv_d_to_n(val); }

    static double conv_n_to_d(float val) noexcept;
    static float  conv_d_to_n(double val) noexcept;

protected:
    void   do_get_name(char* txt_0, long max_len) const override;
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;

private:
    mppi::FreqUnit* _unit_ptr = nullptr;  // not owned
};

// Band filter resonance 0..1.
class ParamVoiceFiltReso : public ParamVoicePercent
{
public:
    ~ParamVoiceFiltReso() override = default;

protected:
    void do_get_name(char* txt_0, long max_len) const override;
};

// The breed's auxiliary value 0..1.
class ParamVoiceFiltFatness : public ParamVoicePercent
{
public:
    ~ParamVoiceFiltFatness() override = default;

protected:
    void do_get_name(char* txt_0, long max_len) const override;
};

// Band filter type 0..29, stepped, read and shown by name. Not MIDI-modulated: a type change
// cross-fades, so it makes no sense per voice.
class ParamVoiceFiltType : public virtual mppi::ParamNumbered, private ParamVoiceMixin
{
public:
    static const char* const TYPE_NAME_0[NBR_FILTER_TYPES];

    ~ParamVoiceFiltType() override = default;
    void   get_unit(char* txt_0, long max_len) const override;
    int    get_range_type() const override { return RangeType_STEPPED; }
    double denormalize_val(float val) const override { return conv_n_to_d(val); }
    float  normalize_val(double val) const override { return conv_d_to_n(val); }

    static double conv_n_to_d(float val) noexcept;
    static float  conv_d_to_n(double val) noexcept;

protected:
    void   do_get_name(char* txt_0, long max_len) const override;
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

}  // namespace zd_lib
