// The audio thread measures while the editor's thread shows the held load.
#include "editor/panes/misc/CpuMeterDisplay.h"
#include "engine/CpuMeter.h"

#include "pengui/text/DefaultFont.h"
#include "pengui/win/CtrlGroupItem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{

TEST(CpuMeterDisplayConcurrency, RefreshWhileTheMeterMeasures)
{
    CpuMeterSmooth meter;
    meter.set_sample_freq(48000);
    meter.set_smoothing_delay(256);
    pengui::CtrlGroupItem group;
    CpuMeterDisplay       d;
    d.setup(meter, group, pengui::DefaultFont::use_instance(), 0, 0, 60, 12, "%8.3f", 0);

    // Atomic because both threads use it: it ends the measuring early once the refreshes are done.
    std::atomic<bool> stop{false};
    std::thread       audio(
        [&]
        {
            for (int i = 0; i < 20000 && !stop.load(); ++i)
            {
                meter.start();
                meter.stop(64);
            }
        });
    for (int i = 0; i < 2000; ++i)
    {
        d.refresh_display();
        const double shown = std::strtod(d.use_tb().get_text().c_str(), nullptr);
        // A load computed from a half-updated measurement could come out infinite, not a number or
        // negative.
        ASSERT_TRUE(std::isfinite(shown));
        ASSERT_GE(shown, 0.0);
    }
    stop.store(true);
    audio.join();
    // The display is declared after the group and destroyed before it, so its text box leaves the
    // group first.
    group.erase(d.use_tb());
}

}  // namespace
