#pragma once

#include "engine/voice/param/ParamPercentBase.h"

// Output limiter amount 0..1; below 1 % the limiter is off and shows so.
class ParamLimiterAmount : public ParamPercentBase<0, 1>
{
public:
    void get_name(char* txt_0, long max_len) const override;

protected:
    void do_print_val(char* txt_0, long max_len, double val) const override;
};
