// The editor session's parts that need no display: the render job the audio thread fills while
// the editor runs, the level it reports and the screenshot file.
#include "EditorSession.h"
#include "OutputFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{

using host::RenderJob;

// Renders a ramp counting the frames it made; records the MIDI it was given with the frame of
// the block it came before.
class FakeRenderer : public host::BlockRenderer
{
public:
    struct Midi
    {
        int64_t  block_start;
        uint8_t  status;
        uint8_t  key;
        uint32_t offset;
    };
    int32_t deliver(const DirectMidiPacket& p) override
    {
        midi.push_back(Midi{frames, p.mData[0], p.mData[1], p.mTimestamp});
        return deliver_ret;
    }
    int32_t render(float* const*, float* const* out_arr, int32_t nbr_spl) override
    {
        for (int32_t i = 0; i < nbr_spl; ++i)
        {
            out_arr[0][i] = float(frames + i);
            out_arr[1][i] = -float(frames + i);
        }
        frames += nbr_spl;
        return render_ret;
    }
    std::vector<Midi> midi;
    int64_t           frames      = 0;
    int32_t           deliver_ret = 0;
    int32_t           render_ret  = 0;
};

struct Blocks
{
    std::vector<float> l = std::vector<float>(64, 0.f);
    std::vector<float> r = std::vector<float>(64, 0.f);
    float*             out_arr[2]{l.data(), r.data()};
    float*             in_arr[2]{};
};

// A note held 100 frames in a 150-frame job, blocks of 64: on before the job's first block at
// offset 0, off before the block holding frame 100 at its offset there; the frames are the
// blocks' from the job's start, interleaved.
TEST(RenderJob, NoteAndFramesLandAtTheirFrames)
{
    FakeRenderer r;
    Blocks       b;
    RenderJob    job;
    EXPECT_EQ(job.run_block(r, b.in_arr, b.out_arr, 64), 0);  // idle: rendered, not kept
    job.prepare(2, 150, 60, 90, 100);
    job.post();
    while (job.get_state() != RenderJob::DONE)
    {
        ASSERT_EQ(job.run_block(r, b.in_arr, b.out_arr, 64), 0);
        ASSERT_LT(r.frames, 64 * 10);
    }
    ASSERT_EQ(r.midi.size(), 2u);
    EXPECT_EQ(r.midi[0].block_start, 64);
    EXPECT_EQ(r.midi[0].status, 0x90);
    EXPECT_EQ(r.midi[0].key, 60);
    EXPECT_EQ(r.midi[0].offset, 0u);
    EXPECT_EQ(r.midi[1].block_start, 64 + 64);
    EXPECT_EQ(r.midi[1].status, 0x80);
    EXPECT_EQ(r.midi[1].offset, uint32_t(100 - 64));
    const std::vector<float>& f = job.use_frames();
    ASSERT_EQ(f.size(), 300u);
    EXPECT_EQ(f[0], 64.f);
    EXPECT_EQ(f[1], -64.f);
    EXPECT_EQ(f[2 * 149], 64.f + 149.f);
    job.reset();
    EXPECT_EQ(job.run_block(r, b.in_arr, b.out_arr, 64), 0);
    EXPECT_EQ(r.midi.size(), 2u);
}

// A note held past the job's end is let go with its last block; no note, no MIDI.
TEST(RenderJob, HeldNoteEndsWithTheJobAndNoNoteSendsNothing)
{
    struct Case
    {
        int    key;
        size_t nbr_midi;
    };
    for (const Case& c : {Case{64, 2u}, Case{-1, 0u}})
    {
        FakeRenderer r;
        Blocks       b;
        RenderJob    job;
        job.prepare(2, 100, c.key, 100, 1000);
        job.post();
        while (job.get_state() != RenderJob::DONE)
        {
            ASSERT_EQ(job.run_block(r, b.in_arr, b.out_arr, 64), 0);
        }
        EXPECT_EQ(r.midi.size(), c.nbr_midi) << c.key;
        if (c.nbr_midi == 2) { EXPECT_EQ(r.midi[1].status, 0x80); }
    }
}

// A failing plug-in call is answered with its code, and the job is not marked done.
TEST(RenderJob, FailedCallAnswersItsCode)
{
    FakeRenderer r;
    Blocks       b;
    RenderJob    job;
    r.render_ret = -7;
    job.prepare(2, 100, -1, 100, 0);
    job.post();
    EXPECT_EQ(job.run_block(r, b.in_arr, b.out_arr, 64), -7);
    EXPECT_NE(job.get_state(), RenderJob::DONE);
    r.render_ret  = 0;
    r.deliver_ret = -3;
    RenderJob job2;
    job2.prepare(2, 100, 60, 100, 50);
    job2.post();
    EXPECT_EQ(job2.run_block(r, b.in_arr, b.out_arr, 64), -3);
}

// Jobs posted by one thread while another renders without pause: each comes back whole, its
// frames the consecutive ones of the renderer.
TEST(RenderJobConcurrency, JobsPostedWhileAudioRunsComeBackWhole)
{
    RenderJob         job;
    std::atomic<bool> stop{false};
    std::thread       audio(
        [&]
        {
            FakeRenderer r;
            Blocks       b;
            while (!stop.load()) { job.run_block(r, b.in_arr, b.out_arr, 64); }
        });
    for (int k = 0; k < 20; ++k)
    {
        job.prepare(2, 200 + k, 60, 100, 100);
        job.post();
        while (job.get_state() != RenderJob::DONE) { std::this_thread::yield(); }
        const std::vector<float>& f = job.use_frames();
        ASSERT_EQ(f.size(), size_t(2 * (200 + k)));
        for (size_t i = 1; i < f.size() / 2; ++i) { ASSERT_EQ(f[2 * i], f[0] + float(i)) << k; }
        job.reset();
    }
    stop.store(true);
    audio.join();
}

TEST(EditorSessionLevel, PeakAndRmsOverEveryChannel)
{
    const host::Level l = host::measure_level({0.5f, -1.f, 0.5f, 1.f});
    EXPECT_DOUBLE_EQ(l.peak, 1.0);
    EXPECT_DOUBLE_EQ(l.rms, std::sqrt(2.5 / 4));
    EXPECT_EQ(host::measure_level({}).rms, 0.0);
}

TEST(EditorSessionPpm, HeaderThenRgbBytes)
{
    tvx::test::TempDir dir;
    const std::string  path = dir.get_path() + "/s.ppm";
    host::write_ppm(path, 2, 1, {0x102030, 0xA0B0C0});
    EXPECT_EQ(tvx::test::read_file(path), std::string("P6\n2 1\n255\n\x10\x20\x30\xA0\xB0\xC0"));
    EXPECT_THROW(host::write_ppm(path, 2, 2, {0x102030}), host::HostError);
}

}  // namespace
