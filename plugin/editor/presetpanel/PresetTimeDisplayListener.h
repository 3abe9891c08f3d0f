#pragma once

#include "mppi/core/prog/PresetListenerBase.h"

#include <string>

// The panel's transition-time box: shows the time in seconds with the set number of decimals
// and field width (zero-padded, or space-padded on the right with the right-align flag), and
// moves the time knob to a time typed in, clamped to 0 .. 99 s; text that is no number means 0.
// Editor thread only.
class PresetTimeDisplayListener : public mppi::PresetListenerBase
{
public:
    // The box's text never exceeds this, whatever the width and decimals.
    static constexpr int MAX_TXT_LEN = 31;

    ~PresetTimeDisplayListener() override = default;

    virtual void print_time(double t);
    void         send_custom_event(long event, void* data_ptr) override;
    // The text that print_time would show.
    std::string   format_time(double t) const;
    static double scan_time(const std::string& txt);

    void set_nbr_decimal_digits(int nbr) noexcept { _nbr_decimals = nbr; }
    void set_digits_width(int width) noexcept { _width = width; }
    void set_right_align_flag(bool flag) noexcept { _right_align_flag = flag; }

private:
    int  _nbr_decimals     = 0;
    int  _width            = 0;
    bool _right_align_flag = false;
};
