#pragma once

#include "dsp/delay/Interpolator.h"
#include "dsp/osc/SampleData.h"

#include <cstdint>
#include <random>
#include <vector>

namespace tvx::test
{

// Cubic Hermite that also counts reads outside the guard zones of the levels it was told about.
struct GuardCheckInterp
{
    static inline const dsp::SampleDataMip* _data_ptr     = nullptr;
    static inline long                      _nbr_bad_read = 0;
    static inline long                      _nbr_read     = 0;

    template <typename T> static int interpolate(const T* table_ptr, basic::FixedPoint pos) noexcept
    {
        ++_nbr_read;
        const long i     = pos.get_int_val();
        int        level = -1;
        for (int k = 0; k < dsp::SampleDataMip::NBR_LEVELS && level < 0; ++k)
        {
            if (_data_ptr->use_table(k) == table_ptr) { level = k; }
        }
        const long lo = -dsp::SampleDataMip::GUARD_BEFORE;
        const long hi =
            (level < 0) ? lo : _data_ptr->get_len(level) + dsp::SampleDataMip::GUARD_AFTER;
        if (level < 0 || i - 1 < lo || i + 2 >= hi)
        {
            ++_nbr_bad_read;
            return 0;
        }
        return dsp::Interpolator::CubicHermite::interpolate(table_ptr, pos);
    }
};

// The voice engine's routine over a sample of len frames, with random pitches and sync settings:
// player and sync positions wrapped into the sample before each block, blocks of 64 and 128.
// before_block(osc) runs last before each block.
template <class OSC, class F>
void run_random_voice(OSC& osc, long len, int base_pitch, unsigned seed, F before_block)
{
    std::mt19937                           rng(seed);
    std::uniform_int_distribution<int>     pitch(-4 * 65536, 0x6ffff);
    std::uniform_int_distribution<int>     master(base_pitch - 14 * 65536, base_pitch - 1);
    std::uniform_real_distribution<double> speed(-3.0, 3.0);
    std::uniform_real_distribution<double> pos(0.0, static_cast<double>(len));
    const auto                             wrap = [len](basic::FixedPoint p)
    {
        const long i = p.get_int_val() % len;
        p.set_int_val(static_cast<int32_t>(i < 0 ? i + len : i));
        return p;
    };
    osc.set_base_pitch(base_pitch);
    std::vector<int> out(128);
    for (int blk = 0; blk < 20000; ++blk)
    {
        if (blk % 16 == 0)
        {
            osc.set_slave_pitch(pitch(rng));
            osc.set_master_pitch(master(rng));
            osc.set_sync_speed(basic::FixedPoint(speed(rng)));
        }
        osc.set_slave_pos(wrap(osc.get_slave_pos()));
        osc.set_sync_pos(blk % 97 == 0 ? basic::FixedPoint(pos(rng)) : wrap(osc.get_sync_pos()));
        before_block(osc);
        osc.process_block(out.data(), (blk % 3 == 0) ? 128 : 64);
    }
}

}  // namespace tvx::test
