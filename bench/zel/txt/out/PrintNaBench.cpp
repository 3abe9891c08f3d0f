// A typical log line with an integer and a double, through PrintNa and, as the reference,
// through snprintf.
#include "zel/txt/out/PrintNa.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

void BM_PrintNaLogLine(benchmark::State& state)
{
    char   buf[1024];
    long   n = 0;
    double x = 0.123456789;
    for (auto _ : state)
    {
        // The printer is built anew on each pass, so the time counts its construction as well as
        // the formatting.
        zel::txt::out::PrintNa p(buf, 1023);
        p.print("RtasMacProcess::SetChunk end with ret_val = %1%, time %2%").arg(n).arg(x);
        benchmark::DoNotOptimize(buf);
        ++n;
        // The step is 1 + 1/1024, so the fraction moves along with the whole part and each pass
        // has new digits to convert.
        x += 1.0009765625;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintNaLogLine);

// With the double left out, the gap to BM_PrintNaLogLine is the price of the second argument.
void BM_PrintNaIntegerOnly(benchmark::State& state)
{
    char buf[1024];
    long n = 0;
    for (auto _ : state)
    {
        zel::txt::out::PrintNa p(buf, 1023);
        p.print("RtasMacProcess::SetChunk end with ret_val = %1%").arg(n);
        benchmark::DoNotOptimize(buf);
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintNaIntegerOnly);

void BM_SnprintfLogLine(benchmark::State& state)
{
    char   buf[1024];
    long   n = 0;
    double x = 0.123456789;
    for (auto _ : state)
    {
        // %g keeps six significant digits: the first x, 0.123456789, comes out as 0.123457.
        std::snprintf(buf, sizeof(buf), "RtasMacProcess::SetChunk end with ret_val = %ld, time %g",
                      n, x);
        benchmark::DoNotOptimize(buf);
        ++n;
        x += 1.0009765625;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnprintfLogLine);

}  // namespace
