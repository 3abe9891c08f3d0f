// Cost of one morpher tick on the audio thread: bounded by the write rate, whatever the number of
// parameters.
#include "mppi/core/iface/HostDspInterface.h"
#include "mppi/core/morph/PMorpher.h"
#include "mppi/core/morph/PMorpherBkg.h"
#include "mppi/core/prog/ProgramSlot.h"

#include "mppi/support/PluginInternalDouble.h"

#include <benchmark/benchmark.h>

namespace
{

// Grants every write and applies it at once.
class DirectHost : public mppi::HostDspInterface
{
public:
    explicit DirectHost(mppi::DspInterface& dsp) : _dsp(dsp) {}

    int            init() override { return 0; }
    double         get_property(const char*) const override { return 0.0; }
    void           get_time_info(mppi::TimeInfo&) const override {}
    bool           is_input_connected(int, int) const override { return true; }
    bool           is_output_connected(int, int) const override { return true; }
    mppi::MidiMgr* use_midi_interface() override { return nullptr; }
    bool           is_param_free(int, int) override { return true; }
    bool           reserve_param(int, int) override { return true; }
    void           release_param(int, int) override {}
    bool           set_param(int index, float val, int prio) override
    {
        // Both write paths end in set_param_pi_only, so a write costs the same whichever one the
        // morpher takes. The priority is dropped there, and true comes back every time, so no
        // write is refused and has to be retried.
        return set_param_pi_only(index, val, prio);
    }
    void set_param_host_only(int, float, int) override {}
    bool set_param_pi_only(int index, float val, int) override
    {
        // The index goes straight through with no range check here, so callers must stay below the
        // number of parameters added to the DSP.
        _dsp.get_param_ref(index).set_val(val);
        return true;
    }
    void       set_program(const mppi::ProgramSlot&, int) override {}
    const int* use_param_reorder() override { return nullptr; }
    void       update_bank(const mppi::BankManager&) override {}

protected:
    int         do_start_bkg_thread() override { return 0; }
    void        do_stop_bkg_thread() override {}
    std::string do_get_plugin_dir() override { return ""; }

private:
    // Not owned: the DSP must outlive this host, which is why BM_MorphTick declares it first.
    mppi::DspInterface& _dsp;
};

// Ticks of 64 samples at 44100 Hz through morphs of one second, restarted as they end.
void BM_MorphTick(benchmark::State& state)
{
    const int   nbr_param = int(state.range(0));
    const float freq      = float(state.range(1));

    tvx::test::PluginInternalDouble dsp;
    mppi::ProgramSlot               target_arr[2];
    for (int i = 0; i < nbr_param; ++i)
    {
        dsp.add_kind_param(mppi::NormalizedParamInterface::RangeType_CONTINUOUS, true, 0.f);
    }
    for (int k = 0; k < 2; ++k)
    {
        target_arr[k].set_nbr_param(nbr_param);
        for (int i = 0; i < nbr_param; ++i)
        {
            // Values run from 0 to 0.99 and the two targets differ for every parameter, so each
            // switch gives all of them a distance to cover. Parameter 1 gets 0.37 and 0.48;
            // parameter 27 gets 0.99 and, after the modulo wraps, 0.10.
            target_arr[k][i] = float((i * 37 + k * 11) % 100) / 100;
        }
    }
    DirectHost host(dsp);
    dsp.set_host(host);
    mppi::PMorpherBkg bkg;
    bkg.set_dsp(dsp);
    bkg.init();
    mppi::PMorpher morpher;
    morpher.init(dsp, bkg);
    morpher.set_sample_freq(44100.f);
    morpher.set_param_change_freq(freq);

    int k = 0;
    for (auto _ : state)
    {
        // The restart is inside the timed loop, so its cost is spread over the ticks of a morph:
        // one second is 44100 / 64, about 690 ticks.
        if (!morpher.is_morphing())
        {
            morpher.start(target_arr[k], 1.f);
            // Alternates the targets, so that a new morph does not head for the values the last
            // one just reached.
            k = 1 - k;
            mppi::PMorpherBkgMsg msg;
            bkg.read_queue(msg);  // keeps the ring from filling
        }
        morpher.tick(64);
        benchmark::ClobberMemory();
    }
    // Items are samples, so the reported rate compares directly with the 44100 per second of real
    // time.
    state.SetItemsProcessed(state.iterations() * 64);
    state.counters["writes_per_tick"] = double(morpher.compute_count(64));
}
// 304 and 1216 parameters share the rates 10000 and 30000: at an equal rate, four times the
// parameters should leave the tick time about the same.
BENCHMARK(BM_MorphTick)
    ->ArgNames({"params", "writes_per_s"})
    ->Args({304, 10000})
    ->Args({304, 30000})
    ->Args({1216, 10000})
    ->Args({1216, 20000})
    ->Args({1216, 30000});

}  // namespace
