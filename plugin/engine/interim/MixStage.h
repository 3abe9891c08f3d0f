#pragma once

#include "engine/AudioBus.h"
#include "engine/voice/FullZdmParam.h"
#include "engine/voice/ParModifier.h"

#include <array>

namespace mppi
{
class ModChannel;
class PluginInternal;
}  // namespace mppi

// Interim mix stage until the real one lands: it registers the sixteen matrix gains under
// their real ids, names and defaults and answers the calls of the DSP object's block loop,
// but routes nothing itself (the interim effect takes the voice sums to the output).
// Threads: construction, init and set_default_state on the main thread; the rest on the audio
// thread.
class MixStage
{
public:
    static constexpr int NBR_ROWS = 4;
    static constexpr int NBR_COLS = 4;
    static constexpr int NBR_GAIN = NBR_ROWS * NBR_COLS;
    // Sub inputs (rows 2 and 3) count as heard from this summed gain on.
    static constexpr double SUB_ACTIVITY_THR = 0.0001;

    using GainParam = FullZdmParam<ParModAdditive<1, 2>>;

    MixStage(mppi::PluginInternal& registry, AudioBus& bus);
    virtual ~MixStage()                  = default;
    MixStage(const MixStage&)            = delete;
    MixStage& operator=(const MixStage&) = delete;

    int  init(mppi::ModChannel& trigger);  // registers the next 224 ids; 0
    void set_default_state();
    void set_sample_freq(float fs);
    void clear_buffers();

    GainParam& use_gain_param(int index) noexcept { return _gain_arr[size_t(index)]; }
    // [audio] Takes changed gains; returns with a ramp running when they moved (or always with
    // force_flag).
    void update_params(bool force_flag) noexcept;
    bool is_ramping() const noexcept { return _ramp_flag; }
    bool check_sub_activity() const noexcept;
    void set_sub_usage_flag(bool flag) noexcept { _sub_usage_flag = flag; }
    bool get_sub_usage_flag() const noexcept { return _sub_usage_flag; }
    void process_block(long nbr_spl) noexcept;

    static double get_default_gain(int row, int col) noexcept { return (row == col) ? 0.25 : 0; }

private:
    mppi::PluginInternal&           _registry;
    AudioBus&                       _bus;
    std::array<GainParam, NBR_GAIN> _gain_arr;
    std::array<double, NBR_GAIN>    _cur_gain_arr{};
    std::array<double, NBR_GAIN>    _prev_gain_arr{};
    bool                            _ramp_flag      = false;
    bool                            _sub_usage_flag = true;
};
