// The assembled editor on the headless back end (602 x 402, every control, text and meter of
// this edition): a full repaint, and one tick of its 1/30 s fast timer with the idle pass that
// draws what the tick changed. "refresh_pct" is the share of the fast timer's period that one
// iteration takes.

#include "editor/EditorRig.h"

#include "pengui/win/TimerMessage.h"
#include "pengui/win/TimerMultiClient.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

constexpr double FAST_PERIOD_S = 1.0 / 30;

struct OpenEditor
{
    tvx::test::EditorRig rig;
    OpenEditor()
    {
        rig.open();
        rig.run(FAST_PERIOD_S, 4);  // the first ticks and the first drawing are done
    }
};

void report(benchmark::State& state, double total_s)
{
    state.counters["refresh_pct"] =
        benchmark::Counter(total_s / FAST_PERIOD_S * 100.0, benchmark::Counter::kAvgIterations);
}

void BM_EditorFullRepaint602x402(benchmark::State& state)
{
    OpenEditor           ed;
    pengui::WindowMachO& win     = ed.rig.window();
    double               total_s = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        win.invalidate_all();
        win.idle();
        benchmark::ClobberMemory();
        total_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 602 * 402);
    report(state, total_s);
}
BENCHMARK(BM_EditorFullRepaint602x402)->Unit(benchmark::kMicrosecond);

void BM_EditorFastTimerTick(benchmark::State& state)
{
    OpenEditor                ed;
    pengui::TimerMultiClient& fast    = ed.rig.gui().use_timer_multi_client_fast();
    pengui::WindowMachO&      win     = ed.rig.window();
    double                    total_s = 0;
    for (auto _ : state)
    {
        ed.rig._clock.advance(FAST_PERIOD_S);
        const auto     t0 = std::chrono::steady_clock::now();
        pengui::Notify tick(fast.get_timer_id(), ed.rig._clock.now());
        fast.send_message(tick);
        win.idle();
        benchmark::ClobberMemory();
        total_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["clients"] = double(fast.get_nbr_clients());
    report(state, total_s);
}
BENCHMARK(BM_EditorFastTimerTick)->Unit(benchmark::kMicrosecond);

}  // namespace
