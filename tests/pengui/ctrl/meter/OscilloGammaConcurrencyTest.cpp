/*
 * Checks that renderers created on four threads at once get the same complete gamma table, by
 * comparing its address and the sum of its entries across the threads.
 */
#include "pengui/ctrl/meter/OscilloRendererTpl.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace pengui
{
namespace
{

// Renderers built on several threads at once share one table, built once and complete.
TEST(OscilloGammaConcurrency, FirstRenderersOnSeveralThreadsShareOneTable)
{
    constexpr int               NBR_THREADS = 4;
    std::vector<const uint8_t*> seen(NBR_THREADS, nullptr);
    std::vector<int>            sums(NBR_THREADS, 0);
    std::vector<std::thread>    threads;
    for (int t = 0; t < NBR_THREADS; ++t)
    {
        threads.emplace_back(
            [&seen, &sums, t]
            {
                OscilloRendererTpl<PixBlenderOpaque> rend;
                const uint8_t*                       table = rend.use_gamma_table();
                int                                  sum   = 0;
                for (int i = 0; i < OscilloGamma::SIZE; ++i) { sum += table[i]; }
                // Each thread writes its own element of vectors sized beforehand, so no lock is
                // needed. The joins have to come before the comparisons, which read what the
                // threads wrote.
                seen[size_t(t)] = table;
                sums[size_t(t)] = sum;
            });
    }
    for (auto& th : threads) { th.join(); }
    for (int t = 1; t < NBR_THREADS; ++t)
    {
        EXPECT_EQ(seen[size_t(t)], seen[0]);
        EXPECT_EQ(sums[size_t(t)], sums[0]);
    }
    EXPECT_EQ(seen[0][255], 255);
}

}  // namespace
}  // namespace pengui
