// Cost of one MIDI source change reaching its MIDI-modulated parameters, on the audio thread.
#include "mppi/mod/MidiModParam.h"
#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModSrc.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Normalized and natural values are the same number here, so conversion adds next to nothing to
// the measured fan-out.
class BenchParam : public mppi::MidiModParam
{
public:
    void get_name(char* txt_0, long max_len) const override
    {
        std::strncpy(txt_0, "Param", std::size_t(max_len));
        // strncpy leaves no terminator when the name fills the buffer: with max_len 4 it copies
        // "Para", and this line makes it "Par". max_len must be at least 1.
        txt_0[max_len - 1] = '\0';
    }
    void   get_unit(char* txt_0, long max_len) const override { get_name(txt_0, max_len); }
    double denormalize_val(float val) const override { return val; }
    float  normalize_val(double val) const override { return float(val); }

protected:
    void   do_print_val(char*, long, double) const override {}
    double do_scan_val(const char*, bool&) const override { return 0; }
};

// A source change fanned out to n parameters (poly, per-voice values).
void BM_SourceChangeToParams(benchmark::State& state)
{
    const int                                n = int(state.range(0));
    // Held by pointer so that the address given to add_dest stays valid when the vector
    // reallocates as it grows.
    std::vector<std::unique_ptr<BenchParam>> param_arr;
    mppi::ModSrc                             src;
    mppi::ModChannel                         chn;
    chn.set_source(&src);
    chn.reserve_nbr_dest(n);
    for (int i = 0; i < n; ++i)
    {
        param_arr.push_back(std::make_unique<BenchParam>());
        param_arr.back()->init(0.5, 0);
        param_arr.back()->set_poly_mode(true);
        // Curves cycle through 0 to 25, so the mix depends on n: 1 parameter uses curve 0 alone,
        // 16 use curves 0 to 15, and 256 use all 26.
        param_arr.back()->set_curve(i % 26);
        param_arr.back()->set_sensibility(0.5f);
        chn.add_dest(&param_arr.back()->use_dest(0));
    }
    int note = 0;
    for (auto _ : state)
    {
        // Value and voice are both set before value_changed, so the channel is notified once per
        // complete change. The value peaks at 127 / 128, just under 1.
        src.set_val(float(note) / 128.f);
        src.set_voice(note);
        chn.value_changed();
        note = (note + 1) & 127;
        benchmark::DoNotOptimize(param_arr[0]->get_mod(note));
    }
    // Counts one item per parameter reached, which makes the runs with different n comparable per
    // destination.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SourceChangeToParams)->Arg(1)->Arg(16)->Arg(256);

}  // namespace
