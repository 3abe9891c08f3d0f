// The sample side with the real background part, loader and synth core: samples written as WAV
// files travel from a bank or an editor request into every voice slot.

#include "presets/samples/SplDsp.h"

#include "presets/samples/SampleBanker.h"
#include "presets/samples/TotalSampleObject.h"
#include "presets/samples/ZDMalvarinBkg.h"
#include "sys/FileOp.h"

#include "SoundFileWriter.h"
#include "presets/SplRig.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using tvx::test::SynthCoreRig;

// Passes every call on to the real background part and notes, at each disposal, how many
// oscillators of the voice slots still hold a sample.
class DisposeSpyBkg : public SplProcBkgInterface
{
public:
    DisposeSpyBkg(SplProcBkgInterface& real, SynthCoreRig& rig) : _real(real), _rig(rig) {}

    std::vector<int> _held_at_dispose_arr;

protected:
    const dsp::SplLoadObjInfo* do_load(long id, const char* path_0, int chn) override
    {
        return _real.load(id, path_0, chn);
    }
    void do_dispose(long id) override
    {
        int held = 0;
        for (int v = 0; v < SynthCore::NBR_VOICES; ++v)
        {
            for (int osc = 0; osc < SynthCore::NBR_OSC; ++osc)
            {
                held += (_rig._core.use_voice(v).use_osc(osc).get_len() != -1) ? 1 : 0;
            }
        }
        _held_at_dispose_arr.push_back(held);
        _real.dispose(id);
    }
    void do_check_events() override { _real.check_events(); }
    void do_connect_bkg_to_proc_interface(SplBkgProcInterface& proc) override
    {
        _real.connect_bkg_to_proc_interface(proc);
    }

private:
    SplProcBkgInterface& _real;
    SynthCoreRig&        _rig;
};

class LoadRig : public SynthCoreRig
{
public:
    LoadRig()
    {
        _banker.set_dsp(_spl);
        _total = std::make_unique<TotalSampleObject>(_bkg);
        _spl.set_spl_loader(_total->use_spl_loader());
        _spl.connect_proc_to_bkg_interface(_spy);
        _bkg.set_spl_loader(_total->use_spl_loader());
        _bkg.connect_bkg_to_proc_interface(_spl);
        _spl.connect_proc_to_gui_interface(_gui);
        _gui.connect_gui_to_proc_interface(_spl);
    }
    ~LoadRig() override
    {
        _spl.restore();
        _bkg.restore();
        _total.reset();
    }

    // A mono WAV file of len frames; its portable path.
    std::string write(const std::string& rel, long len)
    {
        const std::string path = _dir.get_path() + "/" + rel;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::vector<float> frame_arr(size_t(len), 0.f);
        for (long i = 0; i < len; ++i) { frame_arr[size_t(i)] = float((i % 50) - 25) / 50.f; }
        EXPECT_TRUE(tvx::test::write_sound_file(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
                                                frame_arr));
        return port(rel);
    }
    std::string port(const std::string& rel) const
    {
        return sys::FileOp::conv_path_sys_to_port(_dir.get_path() + "/" + rel);
    }
    long key(const std::string& path, int chn) { return _bkg.make_key(path.c_str(), chn); }
    // Idle passes of the main thread, each followed by one block's check.
    void idle(int nbr)
    {
        for (int i = 0; i < nbr; ++i)
        {
            _bkg.process();
            _spl.check_events();
        }
    }

    tvx::test::TempDir                 _dir{"tvx_spl"};
    ZDMalvarinBkg                      _bkg;
    std::unique_ptr<TotalSampleObject> _total;
    tvx::test::SplEventLog             _log;
    tvx::test::RecordingSplGui         _gui{_log};
    DisposeSpyBkg                      _spy{_bkg, *this};
    SampleBanker                       _banker;
    SplDsp                             _spl{*this, _banker};
};

TEST(SplDspLoad, BankSamplesReachEveryVoiceSlotWhenTheEditorPicksThem)
{
    LoadRig           r;
    const std::string pa  = r.write("a.wav", 1000);
    const std::string pb  = r.write("sub/b.wav", 1400);
    const long        ida = r.key(pa, 0);
    const long        idb = r.key(pb, 1);
    r._banker.reports_new_bank(
        tvx::test::make_bank({{ida, pa.c_str(), idb, pb.c_str()}, {idb, pb.c_str(), 0, ""}}));
    r._spl.set_sample(0, ida, pa.c_str());
    r._spl.set_sample(1, idb, pb.c_str());
    r.idle(3);

    EXPECT_EQ(SplStatus_AVAILABLE, r._spl.get_sample_status(ida));
    EXPECT_EQ(SplStatus_AVAILABLE, r._spl.get_sample_status(idb));
    EXPECT_EQ(1000, r.slot_len(0));
    EXPECT_EQ(1400, r.slot_len(1));
    // Both loaded in the first pass, before the requests were drained: each oscillator gets its
    // sample at once.
    std::vector<std::string> expected(6, "glob 0");
    expected.push_back("osc 0 " + std::to_string(ida) + " 2");
    expected.push_back("set_osc 0 " + std::to_string(ida) + " " + pa);
    expected.push_back("osc 1 " + std::to_string(idb) + " 2");
    expected.push_back("set_osc 1 " + std::to_string(idb) + " " + pb);
    EXPECT_EQ(expected, r._log.lines());
    EXPECT_EQ(pa, r._banker.get_sample_name(0));
}

TEST(SplDspLoad, MissingFileLoadsOnceItAppearsAndARescanIsAsked)
{
    LoadRig           r;
    const std::string path = r.port("late.wav");
    const long        id   = r.key(path, 0);
    r._spl.set_sample(0, id, path.c_str());
    r.idle(2);
    EXPECT_EQ(SplStatus_FAILED, r._spl.get_sample_status(id));
    EXPECT_EQ(1u, r._log.count("osc 0 " + std::to_string(id) + " 3"));
    EXPECT_EQ("glob 1", r._log.lines().back());

    r.write("late.wav", 800);
    r.idle(2);
    EXPECT_EQ(SplStatus_FAILED, r._spl.get_sample_status(id));  // nobody asked yet
    EXPECT_EQ(-1, r.slot_len(0));

    r._spl.rescan_sample(id);
    r.idle(2);
    EXPECT_EQ(SplStatus_AVAILABLE, r._spl.get_sample_status(id));
    EXPECT_EQ(800, r.slot_len(0));
    EXPECT_EQ("glob 0", r._log.lines().back());
}

TEST(SplDspLoad, ReleasedSampleLeavesEveryVoiceBeforeTheLoaderMayFreeIt)
{
    LoadRig           r;
    const std::string pa  = r.write("a.wav", 1000);
    const long        ida = r.key(pa, 0);
    r._core.set_default_state();
    r._core.set_sample_freq(44100.f);
    r._spl.set_sample(0, ida, pa.c_str());
    r.idle(2);
    ASSERT_EQ(1000, r.slot_len(0));
    r._core.send_midi_note_on(0, 60, 100.f, 0.f, 1.f, false);
    r._core.process_block(64);

    r._spl.set_sample(0, 0, nullptr);
    r._spl.check_events();
    EXPECT_EQ(std::vector<int>{0}, r._spy._held_at_dispose_arr);
    r.idle(2);  // the loader destroys the sample here
    r._core.process_block(64);
    EXPECT_EQ(-1, r.slot_len(0));
    EXPECT_EQ(0, r._spl.get_nbr_samples());
}

// The audio thread's block clock. Right after the main thread has sent something, blocks run
// back to back, as the test always had them, so requests reach the loader as promptly; once the
// main thread is quiet (a load under way), one comes every 100 us or at once when poked: a thread
// spinning for blocks all along took a core from the loading thread under ThreadSanitizer. A bare
// futex: ThreadSanitizer sees no ordering in it, only the product's own orders what the threads
// share.
constexpr int NBR_HOT_BLOCKS = 1000;

class BlockClock
{
public:
    uint32_t get() const noexcept { return _word.load(std::memory_order_relaxed); }
    void     poke() noexcept
    {
        _word.fetch_add(1, std::memory_order_relaxed);
        ::syscall(SYS_futex, &_word, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
    }
    // Returns at once when poked since seen.
    void wait(uint32_t seen) const noexcept
    {
        const timespec period{0, 100000};
        ::syscall(SYS_futex, &_word, FUTEX_WAIT_PRIVATE, seen, &period, nullptr, 0);
    }

private:
    std::atomic<uint32_t> _word{0};
};

TEST(SplDspConcurrency, MainThreadRequestsWhileTheAudioThreadChecksAndInstalls)
{
    LoadRig                        r;
    const std::vector<std::string> path_arr = {r.write("a.wav", 1000), r.write("b.wav", 1400),
                                               r.port("none.wav")};
    std::vector<long>              id_arr;
    for (int k = 0; k < 3; ++k) { id_arr.push_back(r.key(path_arr[size_t(k)], k % 2)); }

    std::atomic<bool> stop_flag{false};
    std::atomic<int>  nbr_blocks{0};
    BlockClock        clock;
    std::thread       audio(
        [&]
        {
            uint32_t last_seen = clock.get();
            int      nbr_quiet = 0;
            while (!stop_flag.load(std::memory_order_acquire))
            {
                const uint32_t seen = clock.get();
                nbr_quiet           = (seen != last_seen) ? 0 : nbr_quiet + 1;
                last_seen           = seen;
                r._spl.check_events();
                nbr_blocks.fetch_add(1, std::memory_order_relaxed);
                if (nbr_quiet < NBR_HOT_BLOCKS) { std::this_thread::yield(); }
                else { clock.wait(seen); }
            }
        });
    for (int i = 0; i < 400; ++i)
    {
        const size_t k   = size_t(i % 3);
        const int    osc = (i / 3) % 2;
        if (i % 13 == 0) { r._spl.set_sample(osc, 0, nullptr); }
        else { r._spl.set_sample(osc, id_arr[k], path_arr[k].c_str()); }
        if (i % 7 == 0) { r._spl.rescan_sample(id_arr[2]); }
        if (i % 11 == 0) { r._spl.rescan_all_bad_samples(); }
        clock.poke();
        r._bkg.process();
        clock.poke();
        // Blocks run far more often than idle passes: at most a few requests per block, so the
        // loader's queues never overflow.
        const int seen = nbr_blocks.load(std::memory_order_relaxed);
        while (nbr_blocks.load(std::memory_order_relaxed) < seen + 2) { std::this_thread::yield(); }
    }
    while (nbr_blocks.load(std::memory_order_relaxed) < 10) { std::this_thread::yield(); }
    stop_flag.store(true, std::memory_order_release);
    audio.join();

    r.idle(1);  // the ring may be full of requests the audio thread never reached
    r._spl.set_sample(0, id_arr[0], path_arr[0].c_str());
    r._spl.set_sample(1, id_arr[1], path_arr[1].c_str());
    r.idle(4);
    EXPECT_EQ(1000, r.slot_len(0));
    EXPECT_EQ(1400, r.slot_len(1));
    EXPECT_EQ(2, r._spl.get_nbr_samples());
    EXPECT_EQ(SplStatus_AVAILABLE, r._spl.get_sample_status(id_arr[0]));
    EXPECT_EQ(SplStatus_AVAILABLE, r._spl.get_sample_status(id_arr[1]));
}

}  // namespace
