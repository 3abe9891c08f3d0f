#include "mppi/midi/queue/MidiReceiverAsync2Sync.h"

#include <benchmark/benchmark.h>

namespace
{

class CountReceiver : public mppi::MidiReceiverSyncInterface
{
public:
    long _count = 0;

protected:
    int do_send_midi_note_on(int, int, float, float, float, bool) override
    {
        ++_count;
        return Result_USED;
    }
};

// One host block of 512 samples with n note-ons, in time order (arg 1 = 0) or reversed (arg 1 = 1):
// the cost of queuing, sorting and cutting sub-blocks per block.
void BM_QueueBlock(benchmark::State& state)
{
    const int                        nbr_evt = int(state.range(0));
    const bool                       rev     = state.range(1) != 0;
    mppi::MidiReceiverAsync2Sync<64> queue;
    CountReceiver                    rcv;
    queue.add_receiver(rcv);
    long nbr_sub = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < nbr_evt; ++i)
        {
            const int k = rev ? nbr_evt - 1 - i : i;
            queue.set_time_stamp(k * 512 / (nbr_evt + 1));
            queue.send_midi_note_on(0, 60, 60.f, 0.f, 1.f, true);
        }
        queue.process_block(512, [&](long, long) { ++nbr_sub; });
    }
    benchmark::DoNotOptimize(nbr_sub);
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_QueueBlock)->Args({1, 0})->Args({16, 0})->Args({64, 0})->Args({64, 1});

}  // namespace
