// One sample load as the background part's idle pass performs it (open, read, mip-map), and the
// cost of an idle pass with nothing to do.
#include "dsp/osc/SplLoadObjInfo.h"
#include "presets/samples/SampleLoadObj.h"
#include "presets/samples/SplBkgProcInterface.h"
#include "presets/samples/SplPathTweakerInterface.h"
#include "presets/samples/TotalSampleObject.h"
#include "presets/samples/ZDMalvarinBkg.h"
#include "sys/FileOp.h"

#include "SoundFileWriter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace
{

// Returns false without touching the string, so the path handed to set_info() stays as it was.
class NoTweaker : public SplPathTweakerInterface
{
protected:
    bool do_tweak_path(std::string&, const int&) override { return false; }
};

// Swallows the status reports and ignores the interface offered to it; BM_BkgIdlePass calls the
// background object directly instead.
class NullProc : public SplBkgProcInterface
{
protected:
    void do_report_sample_status(long, SplStatus, SampleLoadObj*) override {}
    void do_connect_proc_to_bkg_interface(SplProcBkgInterface&) override {}
};

// A 5-second mono 16-bit file at 44.1 kHz, written once per run and removed at exit.
const std::string& get_five_second_file()
{
    // The lambda runs on the first call only; later calls return the same string. Both benchmarks
    // call this before their loops, so writing the file is never timed.
    static const std::string path = []
    {
        // mkdtemp() overwrites the X's in place, so this must be a writable array; afterwards it
        // holds the real folder name.
        char dir[] = "/tmp/tvx_bench_spl_XXXXXX";
        if (::mkdtemp(dir) == nullptr) { std::abort(); }
        const std::string  p = std::string(dir) + "/five.wav";
        std::vector<float> x(5 * 44100);
        for (size_t i = 0; i < x.size(); ++i)
        {
            x[i] = 0.7f * float(std::sin(2 * std::numbers::pi * 261.6256 * double(i) / 44100.0));
        }
        if (!tvx::test::write_sound_file(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, x))
        {
            std::abort();
        }
        // The exit handler captures nothing and can only reach a static. It is registered after
        // dir_keep is built, so it runs before that string is destroyed.
        static const std::string dir_keep = dir;
        std::atexit(
            []
            {
                // The file goes first, as rmdir() removes only an empty folder.
                std::remove((dir_keep + "/five.wav").c_str());
                ::rmdir(dir_keep.c_str());
            });
        return sys::FileOp::conv_path_sys_to_port(p);
    }();
    return path;
}

void BM_SampleLoadFiveSecondsMono(benchmark::State& state)
{
    const std::string&  port = get_five_second_file();
    NoTweaker           tweaker;
    dsp::SplLoadObjInfo info;
    info.set_info(1, port.c_str(), 0);
    for (auto _ : state)
    {
        // A new object per pass makes each iteration a full load; its construction and destruction
        // are timed too.
        SampleLoadObj               obj(info, tweaker);
        basic::BkgLoadObjInterface& bkg_obj = obj;
        bkg_obj.load();
        if (bkg_obj.get_state() != basic::BkgLoadObjInterface::AVAILABLE)
        {
            // SkipWithError() does not leave the loop by itself, hence the break.
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(obj.use_sample_data().use_table(7)[0]);
    }
    state.SetItemsProcessed(state.iterations() * 5 * 44100);
}
BENCHMARK(BM_SampleLoadFiveSecondsMono)->Unit(benchmark::kMillisecond);

// The background part's pass when one sample is held and no request waits.
void BM_BkgIdlePass(benchmark::State& state)
{
    const std::string& port = get_five_second_file();
    ZDMalvarinBkg      bkg;
    TotalSampleObject  total(bkg);
    NullProc           proc;
    bkg.set_spl_loader(total.use_spl_loader());
    bkg.connect_bkg_to_proc_interface(proc);
    SplProcBkgInterface& proc_port = bkg;
    // The request, one pass and one event check come before the timing, so the loop does not
    // measure the load.
    proc_port.load(1, port.c_str(), 0);
    bkg.process();
    proc_port.check_events();
    for (auto _ : state)
    {
        bkg.process();
        proc_port.check_events();
    }
    // Called while proc and total still exist: declared after bkg, they are destroyed before it.
    bkg.restore();
}
BENCHMARK(BM_BkgIdlePass);

}  // namespace
