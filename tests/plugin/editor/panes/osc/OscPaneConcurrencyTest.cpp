// The oscillator pane's mix-input meters refresh on the editor thread while an audio thread
// renders: the two sides meet only in the mix stage's meter atomics.
#include "../mix/MixPaneRig.h"

#include "editor/panes/osc/GuiPaneOsc.h"
#include "engine/fx/MixStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace tvx::test
{
namespace
{

TEST(OscPaneConcurrency, MetersRefreshWhileTheAudioThreadRenders)
{
    PaneRig<GuiPaneOsc> rig;
    rig._r.dsp().use_mix_stage()->activate_rms_detection(true);
    rig._r._rig.note_on(0, 60);
    std::atomic<bool> stop_flag{false};
    std::atomic<int>  nbr_blocks{0};
    // The audio thread runs at most a few blocks ahead of the meters, so a busy machine cannot
    // let the note fade out between two looks.
    std::atomic<int> nbr_allowed{2};
    std::thread      audio(
        [&]
        {
            while (!stop_flag.load())
            {
                if (nbr_blocks.load() >= nbr_allowed.load())
                {
                    std::this_thread::yield();
                    continue;
                }
                rig._r._rig.render(64);
                nbr_blocks.fetch_add(1);
            }
        });
    double max_pos = 0;
    for (int round = 0; round < 200 && (round < 20 || max_pos == 0); ++round)
    {
        const int target = nbr_blocks.load() + 2;
        nbr_allowed.store(target + 2);
        while (nbr_blocks.load() < target) { std::this_thread::yield(); }
        for (int i = 0; i < 4; ++i)
        {
            pengui::VuMeterRail& rail = rig.pane().use_global_pane().use_vu(i)._rail;
            rail.send_custom_event(pengui::VuMeterRail::Event_TICK, nullptr);
            max_pos = std::max(max_pos, rail.get_val());
        }
    }
    stop_flag.store(true);
    audio.join();
    EXPECT_GT(max_pos, 0.0);
}

}  // namespace
}  // namespace tvx::test
