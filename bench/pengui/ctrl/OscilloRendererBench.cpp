// update_display of the product's scope (100 x 100, margins of 10), in columns drawn per second:
// a flat trace (one row a column) and a steep one (the whole height), one column and eight
// columns an update.

#include "pengui/ctrl/meter/OscilloProbeInterface.h"
#include "pengui/ctrl/meter/OscilloRendererTpl.h"
#include "pengui/pic/PicData24.h"
#include "pengui/pic/PictureDrawableTpl.h"
#include "pengui/ctrl/scroll/ScrScrollDispTpl.h"

#include "sys/fnc.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

namespace
{

using namespace pengui;

constexpr uint64_t PERIOD_NS = 1'000'000'000 / 30;  // 30 columns per second

std::atomic<uint64_t> bench_ns{1'000'000'000};
uint64_t              read_bench_ns() { return bench_ns.load(); }

// Swings between two pairs, so that every update joins them by a line.
class SwingProbe : public OscilloProbeInterface
{
public:
    SwingProbe(float lo, float hi) noexcept : _lo(lo), _hi(hi) {}

protected:
    void do_reset() override { _flip = !_flip; }
    void do_get_min_max(float& u, float& l) override
    {
        u = _flip ? _lo : _hi;
        l = u + 0.5f;
    }

private:
    float _lo;
    float _hi;
    bool  _flip = false;
};

void run(benchmark::State& state, float lo, float hi)
{
    const int nbr_col = int(state.range(0));
    sys::set_time_source(&read_bench_ns);
    ScrScrollDispTpl<PictureDrawableTpl<PicData24>> disp(Coord2D(100, 100), Rect(-10, -10, 10, 10));
    SwingProbe                                      probe(lo, hi);
    OscilloRendererTpl<PixBlenderOpaque>            rend;
    rend.set_probe(probe);
    rend.set_scrolling_dev(disp);
    rend.set_scrolling_speed(30);
    rend.set_amp(1);
    for (auto _ : state)
    {
        bench_ns.fetch_add(PERIOD_NS * uint64_t(nbr_col));
        rend.update_display();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * nbr_col);
    sys::set_time_source(nullptr);
}

void BM_OscilloUpdateFlat(benchmark::State& state) { run(state, 50, 50); }
void BM_OscilloUpdateSteep(benchmark::State& state) { run(state, 0, 99); }

}  // namespace

BENCHMARK(BM_OscilloUpdateFlat)->Arg(1)->Arg(8);
BENCHMARK(BM_OscilloUpdateSteep)->Arg(1)->Arg(8);
