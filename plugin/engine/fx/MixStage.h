#pragma once

#include "engine/AudioBus.h"
#include "engine/fx/VuRmsDetector.h"
#include "engine/voice/param/FullZdmParam.h"
#include "mppi/core/iface/NotificationFlag.h"

#include <array>

namespace mppi
{
class ModChannel;
class PluginInternal;
}  // namespace mppi

// Mixes the synth core's four source buses (voice outputs 1 and 2, sub sum, sub product) into
// the four band inputs through a 4 x 4 matrix of modulated gains. A gain change ramps over 64
// samples; a change arriving during a ramp waits for its end. The sub rows are skipped, and the
// synth core told it may skip the subs, while all their gains are 0.
//
// Threads: construction and init on the main thread; the rest on the audio thread. Parameter
// writers only raise the change flag; the editor reads the source meters and switches them
// without locks.
class MixStage
{
public:
    using GainParam = FullZdmParam<ParModAdditive<1, 2>>;
    using Matrix    = std::array<std::array<double, 4>, 4>;  // [source][band]

    static constexpr int NBR_SRC   = 4;
    static constexpr int NBR_DST   = 4;
    static constexpr int RAMP_LEN  = 64;  // samples
    static constexpr int SRC_BUS_0 = AudioBusIdx_SUM_L;
    static constexpr int DST_BUS_0 = AudioBusIdx_BAND_0;

    MixStage(mppi::PluginInternal& registry, AudioBus& bus);
    virtual ~MixStage()                  = default;
    MixStage(const MixStage&)            = delete;
    MixStage& operator=(const MixStage&) = delete;

    // Registers the sixteen gains, source-major, 14 ids each. Returns 0. [main]
    int  init(mppi::ModChannel& mod_chn);
    void restore() {}
    void set_sample_freq(float fs);
    void clear_buffers();
    void land() noexcept;  // [audio]
    void set_default_state();
    void update_time();

    // Natural default of the gain from source src to band dst: 0.25 on the diagonal, else 0.
    static double get_default_vol(int src, int dst) noexcept;
    // Gain curve (100^v - 1) / 99 of a position 0..1, and its inverse.
    static double conv_pos_to_gain(float pos) noexcept;
    static double conv_gain_to_pos(double gain) noexcept;

    void tick(int nbr_spl) noexcept;  // [audio]
    // Preparation before the synth core renders: tick, take new gains unless a ramp runs, and
    // decide whether the subs are needed. [audio]
    void process_block_pre(long nbr_spl) noexcept;
    // Takes new gains when the change flag is raised or force_flag, and starts a ramp. [audio]
    void update_params(bool force_flag) noexcept;
    void compute_params_steps() noexcept;
    void save_params() noexcept { _prev_mat = _cur_mat; }
    void init_morphing() noexcept
    {
        _ramp_pos  = 0;
        _ramp_flag = true;
    }
    bool check_sub_activity() const noexcept;
    bool is_using_sub() const noexcept { return _sub_in_use_flag; }  // [audio]

    // nbr_spl: 1 .. 64. Meters, matrix and anti-denormal offsets. [audio]
    void process_block(long nbr_spl) noexcept;
    void process_detection(long nbr_spl) noexcept;
    void process_block_cv(long nbr_spl) noexcept;
    void process_block_vv(long nbr_spl, long ramp_len) noexcept;

    void  activate_rms_detection(bool active_flag) noexcept;  // [any]
    bool  is_rms_detection_active() const noexcept;           // [any] the first meter's state
    float get_rms_val_input(int src) const noexcept;          // [any] 0 while the meters are off

    bool          is_ramping() const noexcept { return _ramp_flag; }
    int           get_ramp_pos() const noexcept { return _ramp_pos; }
    float         get_pending_sub_change() const noexcept { return _pending_sub_chg; }
    const Matrix& use_cur_matrix() const noexcept { return _cur_mat; }
    const Matrix& use_prev_matrix() const noexcept { return _prev_mat; }
    const Matrix& use_step_matrix() const noexcept { return _step_mat; }
    GainParam&    use_gain_param(int src, int dst) noexcept { return _param_arr[idx(src, dst)]; }
    mppi::NotificationFlag& use_change_flag() noexcept { return _change_flag; }

private:
    static size_t idx(int src, int dst) noexcept { return size_t(src * NBR_DST + dst); }
    // The four kernel calls of one block; the sub rows only while the subs are in use.
    void mix_matrix(long nbr_spl, const float beg[4][4], const float end[4][4],
                    bool ramp_flag) noexcept;

    mppi::PluginInternal&                    _registry;
    AudioBus&                                _bus;
    std::array<GainParam, NBR_SRC * NBR_DST> _param_arr;
    Matrix                                   _cur_mat{};
    Matrix                                   _prev_mat{};
    Matrix                                   _step_mat{};
    bool                                     _ramp_flag = false;
    int                                      _ramp_pos  = 0;  // 0 .. 64
    mppi::NotificationFlag                   _change_flag;
    bool                                     _sub_in_use_flag = true;
    float                                    _pending_sub_chg = 0.f;  // sum of |change|, rows 2, 3
    std::array<const float*, NBR_SRC>        _src_ptr_arr{};
    std::array<float*, NBR_DST>              _dst_ptr_arr{};
    std::array<VuRmsDetector, NBR_SRC>       _meter_arr;
};
