#include "engine/voice/osc/OscCompressor.h"

#include "engine/CpuOpt.h"
#include "engine/FastLoops.h"

#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace osc_compressor_test
{
namespace
{

constexpr float FS = 44100.f;
constexpr long  N  = 64;

// One block of integer samples and its converted output, both SSE-aligned.
struct Block
{
    alignas(16) int src[N];
    alignas(16) float dst[N];

    float peak() const
    {
        float p = 0;
        for (float x : dst) { p = std::max(p, std::fabs(x)); }
        return p;
    }
};

class OscCompressorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CpuOpt::setup();
        _comp.set_sample_freq(FS);
    }

    // A sine of amplitude amp (integer units) at 1 kHz, continuing across blocks.
    void fill_sine(Block& b, double amp)
    {
        for (long i = 0; i < N; ++i)
        {
            b.src[i] = int(
                std::lround(amp * std::sin(2 * std::numbers::pi * 1000.0 * double(_pos++) / FS)));
        }
    }

    OscCompressor _comp;
    long          _pos = 0;
};

// Alternating full scale has no DC, so the DC filter passes it whole.
TEST_F(OscCompressorFixture, WithoutAutoGainInt16FullScaleBecomesPlusMinusTwo)
{
    Block b;
    for (int blk = 0; blk < 100; ++blk)
    {
        for (long i = 0; i < N; ++i) { b.src[i] = (i % 2 == 0) ? 32767 : -32768; }
        _comp.process_block(b.dst, b.src, N);
    }
    for (long i = 0; i < N; ++i) { EXPECT_NEAR((i % 2 == 0) ? 2.0 : -2.0, b.dst[i], 2e-3) << i; }
}

TEST_F(OscCompressorFixture, FullAutoGainBringsALoudBlockToFullScale)
{
    _comp.set_autogain(1.f);
    Block b;
    for (int blk = 0; blk < 200; ++blk)
    {
        fill_sine(b, 30000);
        _comp.process_block(b.dst, b.src, N);
        for (float x : b.dst) { ASSERT_LE(std::fabs(x), 2.f) << blk; }
        if (blk >= 20) { ASSERT_NEAR(1.0, b.peak(), 0.05) << blk; }
    }
}

TEST_F(OscCompressorFixture, NothingExceedsTwoWhateverTheInput)
{
    for (float amount : {1.f, 0.3f, 0.01f})
    {
        _comp.set_autogain(amount);
        Block    b;
        uint32_t seed = 7;
        for (int blk = 0; blk < 50; ++blk)
        {
            for (long i = 0; i < N; ++i)
            {
                seed     = seed * 1664525u + 1013904223u;
                b.src[i] = int(seed);  // the whole int range
            }
            _comp.process_block(b.dst, b.src, N);
            for (float x : b.dst) { ASSERT_LE(std::fabs(x), 2.f) << amount; }
        }
    }
}

// Below its clamp and its 0.001 threshold, auto-gain at gain 1 gives the plain path's level.
TEST_F(OscCompressorFixture, QuietInputLevelIsTheSameWithAndWithoutAutoGain)
{
    OscCompressor plain;
    plain.set_sample_freq(FS);
    _comp.set_autogain(1.f);
    for (int blk = 0; blk < 20; ++blk)
    {
        Block a, p;
        fill_sine(a, 10);
        std::copy(std::begin(a.src), std::end(a.src), p.src);
        _comp.process_block(a.dst, a.src, N);
        plain.process_block(p.dst, p.src, N);
        for (long i = 0; i < N; ++i) { ASSERT_EQ(p.dst[i], a.dst[i]) << blk << " " << i; }
    }
}

// The gain reached with auto-gain on goes back to 1 only when auto-gain is switched off: the
// next block then starts at the plain path's level.
TEST_F(OscCompressorFixture, AutoGainBelowThresholdResetsTheGain)
{
    struct Row
    {
        float between;
        bool  reset;
    };
    for (const Row& r : {Row{0.0005f, true}, Row{0.5f, false}})
    {
        OscCompressor comp, plain;
        comp.set_sample_freq(FS);
        plain.set_sample_freq(FS);
        comp.set_autogain(1.f);
        _pos = 0;
        Block a, p;
        for (int blk = 0; blk < 30; ++blk)
        {
            fill_sine(a, 20000);
            std::copy(std::begin(a.src), std::end(a.src), p.src);
            comp.process_block(a.dst, a.src, N);
            plain.process_block(p.dst, p.src, N);
        }
        comp.set_autogain(r.between);
        comp.set_autogain(1.f);
        fill_sine(a, 20000);
        std::copy(std::begin(a.src), std::end(a.src), p.src);
        comp.process_block(a.dst, a.src, N);
        plain.process_block(p.dst, p.src, N);
        ASSERT_GT(std::fabs(p.dst[0]), 0.1f);
        if (r.reset) { EXPECT_EQ(p.dst[0], a.dst[0]); }
        else { EXPECT_NE(p.dst[0], a.dst[0]); }
    }
}

TEST_F(OscCompressorFixture, ConvertsInPlace)
{
    _comp.set_autogain(0.7f);
    OscCompressor other;
    other.set_sample_freq(FS);
    other.set_autogain(0.7f);
    for (int blk = 0; blk < 10; ++blk)
    {
        Block b;
        fill_sine(b, 25000);
        alignas(16) union
        {
            int   i[N];
            float f[N];
        } shared;
        std::copy(std::begin(b.src), std::end(b.src), shared.i);
        other.process_block(b.dst, b.src, N);
        _comp.process_block(shared.f, shared.i, N);
        for (long i = 0; i < N; ++i) { ASSERT_EQ(b.dst[i], shared.f[i]) << i; }
    }
}

// The fast loops' clamp gives the plain loop's samples bit for bit, on blocks loud enough to be
// clamped and quiet ones, at every length.
TEST(OscCompressorFastLoops, AutoGainMatchesThePlainLoop)
{
    CpuOpt::setup();
    OscCompressor comp[2];
    for (OscCompressor& c : comp)
    {
        c.set_sample_freq(FS);
        c.set_autogain(0.9f);
    }
    long pos     = 0;
    int  clamped = 0;
    for (int blk = 0; blk < 96; ++blk)
    {
        // Quiet stretches longer than the peak follower's hold and release, so that the gain
        // rises, then loud blocks of every length that start with that gain.
        const bool   loud_flag = blk % 48 >= 40;
        const long   n         = loud_flag ? 1 + (blk * 29) % N : N;
        const double amp       = loud_flag ? 32767 : 300;
        Block        b[2];
        for (long i = 0; i < n; ++i)
        {
            b[0].src[i] = int(amp * std::sin(0.05 * double(pos + i)));
            b[1].src[i] = b[0].src[i];
        }
        for (int k = 0; k < 2; ++k)
        {
            FastLoops::Scope scope(k == 1);
            comp[k].process_block(b[k].dst, b[k].src, n);
        }
        for (long i = 0; i < n; ++i)
        {
            ASSERT_EQ(std::memcmp(&b[0].dst[i], &b[1].dst[i], sizeof(float)), 0)
                << "block " << blk << ", sample " << i << ": " << b[0].dst[i] << " against "
                << b[1].dst[i];
            clamped += (std::fabs(b[0].dst[i]) == 2.f) ? 1 : 0;
        }
        pos += n;
    }
    EXPECT_GT(clamped, 0) << "some samples reach the clamp";
}

// The fast loops' single pass (conversion, DC filter and peak follower, the follower skipping
// four samples at a time while it holds) gives the plain passes' samples bit for bit: blocks of
// every length from 1 to 128, in place, loud and quiet stretches longer than the hold and the
// release so that the follower attacks, holds and releases, with and without auto-gain.
TEST(OscCompressorFastLoops, SinglePassMatchesThePlainPasses)
{
    CpuOpt::setup();
    for (const float amount : {0.f, 0.3f, 1.f})
    {
        SCOPED_TRACE(amount);
        OscCompressor comp[2];
        for (OscCompressor& c : comp)
        {
            c.set_sample_freq(FS);
            c.set_autogain(amount);
        }
        long pos = 0;
        for (long blk = 0; blk < 400; ++blk)
        {
            const long   n   = 1 + (blk * 53) % 128;
            const double amp = ((pos / 3000) % 3 == 0) ? 30000 : ((pos / 3000) % 3 == 1) ? 900 : 6000;
            alignas(16) union
            {
                int   i[128];
                float f[128];
            } buf[2];
            for (long i = 0; i < n; ++i)
            {
                const double x = double(pos + i);
                buf[0].i[i]    = int(amp * std::sin(0.031 * x) * (0.6 + 0.4 * std::sin(0.0007 * x)));
                buf[1].i[i]    = buf[0].i[i];
            }
            for (int k = 0; k < 2; ++k)
            {
                FastLoops::Scope scope(k == 1);
                comp[k].process_block(buf[k].f, buf[k].i, n);
            }
            for (long i = 0; i < n; ++i)
            {
                ASSERT_EQ(std::memcmp(&buf[0].f[i], &buf[1].f[i], sizeof(float)), 0)
                    << "block " << blk << " (" << n << "), sample " << i << ": " << buf[0].f[i]
                    << " against " << buf[1].f[i];
            }
            pos += n;
        }
    }
}

// A pair gives each compressor what it gives alone, block after block, with and without
// auto-gain on either side.
TEST(OscCompressorPair, MatchesTwoSingleCompressors)
{
    CpuOpt::setup();
    for (const auto& [gain_a, gain_b] : {std::pair{0.f, 0.f}, {1.f, 0.f}, {0.f, 0.5f}, {0.7f, 1.f}})
    {
        SCOPED_TRACE(testing::Message() << gain_a << " " << gain_b);
        OscCompressor single[2], pair[2];
        for (OscCompressor* c : {&single[0], &single[1], &pair[0], &pair[1]})
        {
            c->set_sample_freq(FS);
        }
        single[0].set_autogain(gain_a);
        pair[0].set_autogain(gain_a);
        single[1].set_autogain(gain_b);
        pair[1].set_autogain(gain_b);
        long pos = 0;
        for (int blk = 0; blk < 40; ++blk)
        {
            const long n = 1 + (blk * 23) % N;
            Block      ref[2], got[2];
            for (int k = 0; k < 2; ++k)
            {
                for (long i = 0; i < n; ++i)
                {
                    const double amp = (blk % 3 == 0) ? 30000 : 2000 * (k + 1);
                    ref[k].src[i] = int(amp * std::sin(0.01 * double((k + 1) * (pos + i)))) + 500;
                    std::memcpy(&got[k].dst[i], &ref[k].src[i], sizeof(int));
                }
                single[k].process_block(ref[k].dst, ref[k].src, n);
            }
            OscCompressor::process_block_pair(pair[0], got[0].dst, pair[1], got[1].dst, n);
            for (int k = 0; k < 2; ++k)
            {
                for (long i = 0; i < n; ++i)
                {
                    ASSERT_EQ(ref[k].dst[i], got[k].dst[i])
                        << "side " << k << ", block " << blk << ", sample " << i;
                }
            }
            pos += n;
        }
    }
}

TEST_F(OscCompressorFixture, ProcessingTakesNoMemory)
{
    Block b;
    fill_sine(b, 1000);
    tvx::test::AllocGuard guard;
    _comp.set_autogain(1.f);
    _comp.process_block(b.dst, b.src, N);
    _comp.clear_buffers();
    _comp.set_autogain(0.f);
    _comp.process_block(b.dst, b.src, N);
    EXPECT_EQ(0u, guard.get_count());
}

}  // namespace
}  // namespace osc_compressor_test
