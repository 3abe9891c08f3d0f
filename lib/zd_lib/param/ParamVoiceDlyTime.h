#pragma once

#include "mppi/mod/MidiModParam.h"
#include "mppi/param/ParamNumbered.h"
#include "zd_lib/param/ParamVoiceMixin.h"

namespace mppi
{
class TimeUnit;
}

namespace zd_lib
{

// Band delay time, 0..4 beats, so it keeps its musical length when the tempo changes; shown in
// the plug-in's time unit at the current tempo.
class ParamVoiceDlyTime : public virtual mppi::ParamNumbered,
                          public virtual mppi::MidiModParam,
                          private ParamVoiceMixin
{
public:
    static constexpr double LOG_RANGE = 4.1588830833596715;  // ln 64
    static constexpr double MAX_BEATS = 4;

    ~ParamVoiceDlyTime() override = default;
    using mppi::MidiModParam::init;
    // The unit must outlive the parameter; texts need it.
    void init(double val_nat, int category, int band, mppi::TimeUnit& unit);
    // Without the unit there is nothing to show the time in: does nothing.
    void   init(double val_nat, int category, int band) override;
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
    mppi::TimeUnit* _unit_ptr = nullptr;  // not owned
};

}  // namespace zd_lib
