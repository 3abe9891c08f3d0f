#pragma once

#include "mppi/mod/MidiModParam.h"
#include "mppi/param/ParamNumbered.h"
#include "zd_lib/param/ParamVoiceMixin.h"

namespace zd_lib
{

// Band parameters whose natural value is the normalised one, 0..1, shown and read in percent.
// The concrete classes give the name suffix and, where they differ, the text.
class ParamVoicePercent : public virtual mppi::ParamNumbered,
                          public virtual mppi::MidiModParam,
                          private ParamVoiceMixin
{
public:
    ~ParamVoicePercent() override = default;
    using mppi::MidiModParam::init;
    void   init(double val_nat, int category, int band) override;
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override { return conv_n_to_d(val); }
    float  normalize_val(double val) const override { return conv_d_to_n(val); }

    static double conv_n_to_d(float val) noexcept { return val; }
    static float  conv_d_to_n(double val) noexcept { return float(val); }

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

}  // namespace zd_lib
