#pragma once

#include <cstdint>

namespace mppi
{

// The selection state that the editor's preset panes share. Editor thread only.
class PresetStLdData
{
public:
    explicit PresetStLdData(int32_t nbr_presets) noexcept : _nbr_presets(nbr_presets) {}
    virtual ~PresetStLdData() = default;

    // Seconds of the transition when a preset is loaded from the panel.
    void  set_transition_time(float t) noexcept { _transition_time = t; }
    float get_transition_time() const noexcept { return _transition_time; }
    // -1: no current preset.
    void    set_cur_preset_nbr(int32_t nbr) noexcept { _cur_preset_nbr = nbr; }
    int32_t get_cur_preset_nbr() const noexcept { return _cur_preset_nbr; }
    int32_t get_nbr_presets() const noexcept { return _nbr_presets; }

private:
    float         _transition_time = 0.f;
    int32_t       _cur_preset_nbr  = -1;
    const int32_t _nbr_presets;
};

}  // namespace mppi
