// The audio thread ticks the scope probes of a selected parameter while the editor's timer
// draws and resets them and the editor swaps the selection.
#include "ScopeRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tvx::test
{
namespace
{

TEST(GuiOscilloMgrConcurrency, ProbesTickWhileTheTimerDrawsAndTheSelectionSwaps)
{
    ScopeRig          s;
    FullZdmParamBase& full = s.full();
    s._r.dsp().get_param_ref(ScopeRig::PARAM + 2).set_val(1.f);  // LFO amount

    std::atomic<bool> stop_flag{false};
    std::atomic<int>  nbr_blocks{0};
    std::thread       audio(
        [&]
        {
            while (!stop_flag.load())
            {
                s._r._rig.render(64);
                nbr_blocks.fetch_add(1);
            }
        });

    const double period = double(1.f / 30.f);
    ASSERT_EQ(s._r.open(), 0);
    for (int round = 0; round < 40; ++round)
    {
        s.mgr().select(&full);
        s._r.run(period, 3);
        s.mgr().unselect((round % 2 == 0) ? &full : nullptr);
        s._r.run(period, 2);
    }
    while (nbr_blocks.load() < 50) { std::this_thread::yield(); }
    s.mgr().unselect(&full);
    EXPECT_EQ(s._r.gui().close(), 0);
    stop_flag.store(true);
    audio.join();

    float upper = -1;
    float lower = -1;
    s.mgr().use_lfo_probe().get_min_max(upper, lower);
    EXPECT_GE(upper, 0.f);
    EXPECT_LE(lower, 1.f);
}

}  // namespace
}  // namespace tvx::test
