#include "engine/voice/VoiceMixer.h"

#include "engine/CpuOpt.h"

#include "mppi/support/PluginInternalDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

constexpr float SENTINEL = 3.f;

class VoiceMixerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CpuOpt::setup();
        for (AudioBusBuf& b : bus()) { std::fill_n(b.data(), AudioBusBuf::size(), 0.f); }
    }

    AudioBus& bus() { return _store[0]; }

    void fill_sums(float v)
    {
        for (int b = AudioBusIdx_SUM_L; b <= AudioBusIdx_SUB_SUM; ++b)
        {
            std::fill_n(bus()[b].data(), AudioBusBuf::size(), v);
        }
    }

    // Adds a voice's contribution as the voice does: sums into 3 to 5, product into 6.
    void add_voice(const std::vector<float>& sub, float lr)
    {
        for (size_t i = 0; i < sub.size(); ++i)
        {
            bus()[AudioBusIdx_SUM_L][i] += lr;
            bus()[AudioBusIdx_SUM_R][i] -= lr;
            bus()[AudioBusIdx_SUB_SUM][i] += sub[i];
            bus()[AudioBusIdx_SUB_PROD][i] *= 1.f + sub[i];
        }
        _mixer.process_block_voice();
    }

    // First and last sample of buffers 3 to 5 that are zero, -1 when none (offsets excluded).
    void expect_cleared(int from, int to, int len, const std::string& what)
    {
        for (int b = AudioBusIdx_SUM_L; b <= AudioBusIdx_SUB_SUM; ++b)
        {
            for (int i = 1; i < len; ++i)
            {
                if (i == len / 2) { continue; }
                const bool in = i >= from && i <= to;
                EXPECT_EQ(bus()[b][i], in ? 0.f : SENTINEL) << what << " buf " << b << " i " << i;
            }
        }
    }

    AudioBusStore                   _store = create_audio_bus_store();
    tvx::test::PluginInternalDouble _pi;
    VoiceMixer                      _mixer{_pi, _store[0]};
};

TEST_F(VoiceMixerTest, SilentBlocksLeaveOnlyOffsets)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        _mixer.process_block_start(64);
        EXPECT_EQ(_mixer.get_clean_len(), 64);
        _mixer.process_block_end();
        for (int b = AudioBusIdx_SUM_L; b <= AudioBusIdx_SUB_PROD; ++b)
        {
            EXPECT_EQ(bus()[b][0], 5e-10f) << b;
            EXPECT_EQ(bus()[b][32], -1e-10f) << b;
            for (int i = 1; i < 64; ++i)
            {
                if (i != 32) { EXPECT_EQ(bus()[b][i], 0.f) << b << " " << i; }
            }
        }
        EXPECT_EQ(_mixer.get_block_len(), 0);
    }
}

// While nothing played, a second silent block of the same length clears nothing.
TEST_F(VoiceMixerTest, SecondSilentBlockClearsNothing)
{
    _mixer.process_block_start(64);
    _mixer.process_block_end();
    fill_sums(SENTINEL);
    _mixer.process_block_start(64);
    _mixer.process_block_end();
    expect_cleared(-1, -1, 64, "second");
}

// After a voice: a silent 32 clears 0..31, then a silent 64 only 32..63.
TEST_F(VoiceMixerTest, ClearsOnlyWhatMayBeDirty)
{
    _mixer.process_block_start(64);
    add_voice(std::vector<float>(64, 0.25f), 1.f);
    _mixer.process_block_end();
    EXPECT_EQ(_mixer.get_clean_len(), 0);

    fill_sums(SENTINEL);
    _mixer.process_block_start(32);
    EXPECT_EQ(_mixer.get_clean_len(), 32);
    expect_cleared(0, 31, 64, "silent 32");
    _mixer.process_block_end();

    fill_sums(SENTINEL);
    _mixer.process_block_start(64);
    EXPECT_EQ(_mixer.get_clean_len(), 64);
    expect_cleared(32, 63, 64, "silent 64");
    _mixer.process_block_end();
}

// Clears start on a multiple of 4 and run in multiples of 4.
TEST_F(VoiceMixerTest, ClearsInMultiplesOfFour)
{
    struct Row
    {
        int clean;
        int n;
        int from;
        int to;
    };
    for (const Row r : {Row{0, 7, 0, 7}, Row{5, 13, 8, 15}, Row{4, 9, 4, 11}, Row{8, 9, 8, 11}})
    {
        _mixer.mark_dirty();
        _mixer.process_block_start(r.clean);
        _mixer.process_block_end();
        fill_sums(SENTINEL);
        _mixer.process_block_start(r.n);
        EXPECT_EQ(_mixer.get_clean_len(), r.to + 1) << r.clean << " " << r.n;
        for (int b = AudioBusIdx_SUM_L; b <= AudioBusIdx_SUB_SUM; ++b)
        {
            for (int i = 0; i < 20; ++i)
            {
                const bool in = i >= r.from && i <= r.to;
                EXPECT_EQ(bus()[b][i], in ? 0.f : SENTINEL) << r.clean << " " << r.n << " " << i;
            }
        }
        _mixer.process_block_end();
    }
}

TEST_F(VoiceMixerTest, MarkDirtyMakesTheNextSilentBlockClear)
{
    _mixer.process_block_start(64);
    _mixer.process_block_end();
    fill_sums(SENTINEL);
    _mixer.mark_dirty();
    _mixer.process_block_start(64);
    expect_cleared(0, 63, 64, "after mark_dirty");
    _mixer.process_block_end();
}

// Buffer 6 holds 1 + sum(s) - prod(1 + s): 0 for one voice, -s1 s2 for two.
TEST_F(VoiceMixerTest, SubProductIsTheCrossTerm)
{
    std::vector<float> s1(64), s2(64);
    for (int i = 0; i < 64; ++i)
    {
        s1[i] = 0.5f * float(std::sin(0.1 * i));
        s2[i] = 0.3f * float(std::cos(0.37 * i));
    }

    _mixer.process_block_start(64);
    add_voice(s1, 0.f);
    _mixer.process_block_end();
    for (int i = 0; i < 64; ++i)
    {
        const float off = (i == 0) ? 5e-10f : (i == 32) ? -1e-10f : 0.f;
        EXPECT_NEAR(bus()[AudioBusIdx_SUB_PROD][i], off, 1e-7f) << i;
    }

    _mixer.process_block_start(64);
    add_voice(s1, 0.f);
    add_voice(s2, 0.f);
    EXPECT_EQ(_mixer.get_nbr_voices(), 2);
    _mixer.process_block_end();
    for (int i = 1; i < 64; ++i)
    {
        EXPECT_NEAR(bus()[AudioBusIdx_SUB_PROD][i], -s1[i] * s2[i], 1e-6f) << i;
        EXPECT_NEAR(bus()[AudioBusIdx_SUB_SUM][i], s1[i] + s2[i], 1e-6f) << i;
    }
}

// The cross products grow as the subs' level to the power of the voices' number: above the knee
// buffer 6 bends towards its ceiling, continuously, and never passes it, whatever the level and
// the number of voices; below the knee it is exact (the test above).
TEST_F(VoiceMixerTest, SubProductStaysBelowItsCeiling)
{
    constexpr float KNEE = VoiceMixer::SUB_PROD_KNEE;
    constexpr float CEIL = VoiceMixer::SUB_PROD_CEIL;
    struct Row
    {
        int   nbr_voices;
        float level;
    };
    for (const Row r : {Row{8, 4.f}, Row{32, 1.f}, Row{32, 50.f}, Row{3, 1e20f}})
    {
        std::vector<float> s(64);
        _mixer.process_block_start(64);
        for (int v = 0; v < r.nbr_voices; ++v)
        {
            for (int i = 0; i < 64; ++i) { s[i] = r.level * float(std::sin(0.05 * i * (v + 1))); }
            add_voice(s, 0.f);
        }
        _mixer.process_block_end();
        float peak = 0.f;
        for (int i = 1; i < 64; ++i)
        {
            const float y = bus()[AudioBusIdx_SUB_PROD][i];
            ASSERT_TRUE(std::isfinite(y)) << r.nbr_voices << " voices at " << r.level;
            peak = std::max(peak, std::fabs(y));
        }
        EXPECT_LE(peak, CEIL) << r.nbr_voices << " voices at " << r.level;
        EXPECT_GT(peak, KNEE) << r.nbr_voices << " voices at " << r.level;
    }
    // The bend: continuous and rising from the knee on, below the ceiling.
    std::vector<float> x{KNEE * 0.5f, KNEE,      KNEE * 1.001f, KNEE * 1.5f,
                         CEIL,        CEIL * 10, -CEIL * 10};
    std::vector<float> y = x;
    VoiceMixer::bound_sub_product(y.data(), int(y.size()));
    EXPECT_EQ(y[0], x[0]);
    EXPECT_EQ(y[1], x[1]);
    EXPECT_NEAR(y[2], x[2], 1e-3f);
    EXPECT_GT(y[3], y[2]);
    EXPECT_LT(y[3], x[3]);
    EXPECT_GT(y[4], y[3]);
    EXPECT_GT(y[5], y[4]);
    EXPECT_LE(y[5], CEIL);
    EXPECT_EQ(y[6], -y[5]);
}

TEST_F(VoiceMixerTest, OffsetsAddToVoiceOutput)
{
    _mixer.process_block_start(16);
    add_voice(std::vector<float>(16, 0.f), 0.25f);
    _mixer.process_block_end();
    EXPECT_EQ(bus()[AudioBusIdx_SUM_L][0], 0.25f + 5e-10f);
    EXPECT_EQ(bus()[AudioBusIdx_SUM_L][8], 0.25f - 1e-10f);
    EXPECT_EQ(bus()[AudioBusIdx_SUM_R][8], -0.25f - 1e-10f);
    EXPECT_EQ(bus()[AudioBusIdx_SUM_L][1], 0.25f);
}

// A run longer than the bus is cut to it: nothing past buffer 6's end is written.
TEST_F(VoiceMixerTest, LongRunStaysInsideTheBus)
{
    bus()[AudioBusIdx_NOISE_0][0] = SENTINEL;
    _mixer.process_block_start(1000);
    EXPECT_EQ(_mixer.get_block_len(), 128);
    _mixer.process_block_end();
    EXPECT_EQ(bus()[AudioBusIdx_NOISE_0][0], SENTINEL);
}

}  // namespace
