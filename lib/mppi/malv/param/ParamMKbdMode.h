#pragma once

#include "mppi/malv/param/MalvKbdParamBase.h"

#include <string>
#include <vector>

namespace mppi
{

class MalvAlgoMgrMultiInterface;

// Which Malvarin algorithm the keys drive: 0..count - 1. The mode names are copied from the
// manager at construction; later changes in the manager are not seen. Needs two modes or more.
class ParamMKbdMode : public MalvKbdParamBase
{
public:
    explicit ParamMKbdMode(const MalvAlgoMgrMultiInterface& mgr);

    int get_nbr_modes() const noexcept { return _nbr_modes; }

    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override;
    float  normalize_val(double val) const override;

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;

private:
    std::vector<std::string> _mode_name_arr;
    int                      _nbr_modes = 0;
};

}  // namespace mppi
