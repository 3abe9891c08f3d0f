// Cost of handing one record to the log writer: cached (no lock, no file I/O; flushed in
// batches) against direct (locked, written and flushed at once).
#include "zel/sys/Mutex.h"
#include "zel/util/LogMgr.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr const char* LINE =
    "main\tERROR\trender failed -1\tEngine.cpp, Dec 14 2026\tvoid f()\t42\t";

void BM_LogWriteCache(benchmark::State& state)
{
    zel::sys::Mutex   mutex;
    zel::util::LogMgr log(mutex);
    log.open_file("/dev/null");
    long n = 0;
    for (auto _ : state)
    {
        log.write_cache(LINE, "", -1);
        if (++n % 32 == 0)
        {
            state.PauseTiming();
            log.flush();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogWriteCache);

void BM_LogWriteDirect(benchmark::State& state)
{
    zel::sys::Mutex   mutex;
    zel::util::LogMgr log(mutex);
    log.open_file("/dev/null");
    for (auto _ : state) { log.write(LINE, "", -1); }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogWriteDirect);

}  // namespace
