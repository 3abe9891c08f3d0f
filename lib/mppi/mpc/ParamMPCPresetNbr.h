#pragma once

#include "basic/DynArray.h"
#include "mppi/param/NormalizedParamInterface.h"

#include <cstdint>
#include <string>

namespace mppi
{

class MPCPresetConf;

// Selects an MPC preset: -1 is the custom set ("Custom"), 0 to N - 1 the configured presets.
// Typed text picks a preset by (part of its) name; numbers pick a configured preset only.
class ParamMPCPresetNbr : public NormalizedParamInterface
{
public:
    explicit ParamMPCPresetNbr(const MPCPresetConf& conf);

    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override;
    float  normalize_val(double val) const override;

    int get_nbr_presets() const noexcept { return _max_index + 1; }

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;

private:
    basic::DynArray<std::string> _name_arr;  // "Custom", then the presets' names
    int32_t                      _max_index = -1;
    int32_t                      _nbr_names = 0;
};

}  // namespace mppi
