#pragma once

#include "dsp/lfo/LfoOscPhased.h"

namespace dsp
{

// A sine of N periods' length whose phase jumps between N equally spaced offsets, R jumps per
// period. Variation 1 sets N = round(6 v + 2), 2 to 8; variation 0 sets R = 2^(8 v), 1 to 256.
class LfoOscNPhase final : public LfoOscPhased
{
public:
    LfoOscNPhase() noexcept { LfoOscNPhase::update_timing(); }

    int   get_nbr_phases() const noexcept { return _nbr_phases; }
    float get_speed() const noexcept { return _speed; }

protected:
    void  update_timing() noexcept override;
    void  do_set_phase(double phase) noexcept override;
    void  do_set_variation(int index, float val) noexcept override;
    bool  do_is_using_variation(int index) const noexcept override;
    void  do_tick(long nbr_spl) noexcept override;
    float do_get_val() const noexcept override;

private:
    float  _var_arr[2]    = {0.f, 0.f};
    float  _speed         = 1.f;  // R, offset jumps per period
    int    _nbr_phases    = 2;    // N
    double _step_pos      = 0.0;  // 0 to N; its integer part selects the offset
    double _step_pos_step = 1.0 / 44100.0;
};

}  // namespace dsp
