#pragma once

#include <cstdint>

namespace mppi
{

// The plug-in's read-only table of MPC presets, in menu order.
class MPCPresetConf
{
public:
    // One assignment; a list of them ends with a negative parameter index.
    struct ParamData
    {
        int32_t param;  // host parameter index
        int32_t src;    // -1: not connected, 0..20: source
        int32_t curve;  // 0..25
        double  lvl;    // sensitivity, -4..4
    };

    // One preset; the table ends with an entry whose data is null.
    struct ConfData
    {
        const ParamData* data_ptr;
        const char*      name_0;
    };

    constexpr explicit MPCPresetConf(const ConfData* conf_arr) noexcept : _conf_arr(conf_arr) {}
    virtual ~MPCPresetConf() = default;

    int             get_nbr_presets() const noexcept;  // N, entries before the end mark
    const ConfData& use_preset(int index) const noexcept { return _conf_arr[index]; }
    // Number of records of a preset before its end mark.
    static int get_nbr_records(const ConfData& preset) noexcept;

private:
    const ConfData* _conf_arr = nullptr;
};

}  // namespace mppi
