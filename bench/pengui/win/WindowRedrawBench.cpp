// A full redraw of a 602 x 402 window, its background tree drawn tile by tile through the 256 x
// 256 rendering buffer onto the headless surface. "refresh_pct" is the share of the editor's
// 1/30 s refresh period that one redraw takes.

#include "BandBackground.h"

#include "pengui/win/RenderingBufferMachO.h"
#include "pengui/win/WindowInterface.h"
#include "pengui/headless/HeadlessSurface.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

using namespace pengui;

class BenchWindow : public WindowInterface
{
public:
    BenchWindow()
        : WindowInterface(Coord2D(602, 402)), _surf(Coord2D(602, 402)), _buf(Coord2D(256, 256))
    {
        set_rd_buf(&_buf);
        _buf.set_context(&_surf);
    }
    int send_message(MessageInterface&) override { return -1; }

protected:
    int do_open(void*) override { return 0; }
    int do_close() override { return 0; }

private:
    HeadlessSurface      _surf;
    RenderingBufferMachO _buf;
};

void BM_FullRedraw602x402(benchmark::State& state)
{
    pengui::test::BandBackground bkg(Coord2D(602, 402));
    BenchWindow                  window;
    window.set_background_root(bkg.root);
    window.open(nullptr);

    double total_s = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        window.split_redraw(Rect(0, 0, 602, 402));
        benchmark::ClobberMemory();
        total_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 602 * 402);
    // Per redraw: seconds x 30 x 100.
    state.counters["refresh_pct"] =
        benchmark::Counter(total_s * 3000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullRedraw602x402)->Unit(benchmark::kMicrosecond);

}  // namespace
