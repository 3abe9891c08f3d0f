#pragma once

#include "mppi/mod/MidiModParam.h"

// Gain of one mix-matrix cell, from source row ("Bus1", "Bus2", "Sub", "RM") to band column
// ("B1".."B4"). The natural value is a position 0..1; the linear gain is (100^v - 1) / 99, shown
// and typed in decibels.
class ParamMatrixMixGain : public virtual mppi::MidiModParam
{
public:
    using mppi::MidiModParam::init;
    void init(double val_nat, int category, int row, int column);

    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override { return ext_denormalize_val(val); }
    float  normalize_val(double val) const override { return ext_normalize_val(val); }

    static double ext_denormalize_val(float val) noexcept { return val; }
    static float  ext_normalize_val(double val) noexcept { return float(val); }
    static double conv_pos_to_gain(double pos) noexcept;
    static double conv_gain_to_pos(double gain) noexcept;

    int get_row() const noexcept { return _row; }
    int get_column() const noexcept { return _column; }

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;

private:
    int _row    = -1;  // 0..3
    int _column = -1;  // 0..3
};
