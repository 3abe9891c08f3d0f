// The sample reports arrive on the audio thread while the editor ticks: the records must cross
// whole, without the reporting side locking or waiting. Run under ThreadSanitizer.
#include "editor/browser/SplRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tvx::test
{
namespace
{

TEST(SplProcGuiConcurrency, PathsAndStatesCrossWholeWhileTheEditorTicks)
{
    SplGuiRig               s;
    const std::string    long_path  = "/" + std::string(1022, 'a');
    const std::string    short_path = "/Samples/" + std::string(40, 'b') + ".wav";
    std::atomic<bool>    stop{false};
    SplProcGuiInterface& link = s.link();

    std::thread audio(
        [&]
        {
            const SplStatus states[] = {SplStatus_LOADING, SplStatus_AVAILABLE, SplStatus_MISSING};
            for (long n = 0; !stop.load(std::memory_order_relaxed); ++n)
            {
                const int osc = int(n & 1);
                link.set_osc_sample(osc, n,
                                    ((n >> 1) & 1) ? long_path.c_str() : short_path.c_str());
                link.report_osc_sample_status(osc, n, states[n % 3]);
                link.report_global_sample_status(SplProcGuiInterface::GlobStatus_OK);
            }
        });

    for (int i = 0; i < 300; ++i)
    {
        s.tick();
        for (int osc = 0; osc < 2; ++osc)
        {
            const std::string path = s.spl().get_osc_path(osc);
            EXPECT_TRUE(path.empty() || path == long_path || path == short_path) << path.size();
            const SplStatus st = s.spl().get_osc_status(osc);
            EXPECT_TRUE(st >= SplStatus_MISSING && st <= SplStatus_AVAILABLE) << st;
        }
    }
    stop.store(true);
    audio.join();
    // Nothing failed: no question was ever asked.
    EXPECT_TRUE(s.boxes().empty());
    EXPECT_EQ(s.spl().get_pending_osc(), -1);
}

}  // namespace
}  // namespace tvx::test
