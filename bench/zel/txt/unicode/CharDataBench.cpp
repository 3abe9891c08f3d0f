/*
 * Times two Unicode services of CharData: upper-casing one character at a time, and finding the
 * line breaks of a whole array of properties prepared before the clock starts.
 */
#include "zel/txt/unicode/CharData.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using zel::txt::unicode::Char;
using zel::txt::unicode::CharData;

// Property lookups over the Basic Multilingual Plane, characters per second.
void BM_ToUpperBmp(benchmark::State& state)
{
    for (auto _ : state)
    {
        Char sum = 0;
        // Char must be wider than 16 bits, or c would wrap to 0 and the loop never end.
        for (Char c = 0; c < 0x10000; ++c) { sum += CharData::to_upper(c); }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 0x10000);
}
BENCHMARK(BM_ToUpperBmp);

void BM_FindLineBreaks(benchmark::State& state)
{
    const auto                                    n = static_cast<size_t>(state.range(0));
    std::vector<zel::txt::unicode::LineBreakProp> prop(n);
    for (size_t i = 0; i < n; ++i)
    {
        // Six letters, then a space: i = 0 to 5 give a to f, 6 a space, 7 the letter h.
        prop[i] = CharData::get_line_break_prop(Char((i % 7 == 6) ? 0x20 : 0x61 + i % 26));
    }
    std::vector<zel::txt::unicode::LineBreakAction> out(n);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(CharData::find_line_breaks(out.data(), prop.data(), n));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(BM_FindLineBreaks)->Arg(16)->Arg(512);

}  // namespace
