// The audio thread renders and writes parameters while the editor opens, closes and drains:
// the editor's objects are only ever touched on its own thread.
#include "EditorRig.h"

#include "mppi/hp/HPLayout.h"
#include "mppi/hp/HPListenerBase.h"
#include "mppi/hp/HPMainMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tvx::test
{
namespace
{

TEST(ZDMalvarinGuiConcurrency, AudioThreadWritesWhileTheEditorOpensClosesAndDrains)
{
    EditorRig            r;
    pengui::Knob         hp_knob;
    mppi::HPListenerBase hp_listener;
    r.gui().use_hp_gui_mgr().use_hp_mcl()[mppi::hp::MALV_MODE].connect(hp_knob, hp_listener);

    std::atomic<bool> stop_flag{false};
    std::atomic<int>  nbr_blocks{0};
    std::thread       audio(
        [&]
        {
            int k = 0;
            while (!stop_flag.load())
            {
                r._rig.render(64);
                const float v = float(k % 100) / 100.f;
                // As the host adapter does: the parameter first, then the editor's record. A
                // full ring drops the records and the editor reads the parameters instead.
                r.dsp().get_param_ref(700 + k % 16).set_val(v);
                r.gui().set_param(700 + k % 16, v, (k % 2 == 0) ? 125 : 180);
                r.dsp().use_hp_main_mgr().set_param(mppi::hp::MALV_MODE, v);
                ++k;
                nbr_blocks.fetch_add(1);
            }
        });

    const double period = double(1.f / 30.f);
    for (int round = 0; round < 20; ++round)
    {
        ASSERT_EQ(r.open(), 0);
        r.run(period, 5);
        EXPECT_EQ(r.gui().close(), 0);
        r.gui().drain_gui_updates();
    }
    while (nbr_blocks.load() < 50) { std::this_thread::yield(); }
    stop_flag.store(true);
    audio.join();

    // After the last drain the controls show the last values the audio thread wrote.
    r.gui().drain_gui_updates();
    const int   k = nbr_blocks.load() - 1;
    const float v = float(k % 100) / 100.f;
    EXPECT_FLOAT_EQ(float(r.data()._mcl[700 + k % 16].use_control()->get_val()), v);
    EXPECT_FLOAT_EQ(float(hp_knob.get_val()), v);
}

// More changes than the editor's ring holds, written by the audio thread between two drains:
// the drain shows each control's last value, not one the ring had room for.
TEST(ZDMalvarinGuiConcurrency, AFullRingLeavesEveryControlAtItsLastValue)
{
    EditorRig r;
    ASSERT_EQ(r.open(), 0);
    r.gui().drain_gui_updates();
    const int   nbr = 3 * ZDMalvarinDsp::GUI_UPDATE_SIZE + 5;
    std::thread audio(
        [&]
        {
            for (int k = 0; k < nbr; ++k)
            {
                const float v = float(k % 97) / 100.f;
                r.dsp().get_param_ref(700 + k % 16).set_val(v);
                r.gui().set_param(700 + k % 16, v, 125);
            }
        });
    audio.join();
    r.gui().drain_gui_updates();
    for (int k = nbr - 16; k < nbr; ++k)
    {
        EXPECT_FLOAT_EQ(float(r.data()._mcl[700 + k % 16].use_control()->get_val()),
                        float(k % 97) / 100.f)
            << "control " << 700 + k % 16;
    }
    EXPECT_EQ(r.gui().close(), 0);
}

}  // namespace
}  // namespace tvx::test
