/*
 * Checks the memory layout of the audio bus and which of its buffers a voice writes. The first
 * test looks at a fresh store. The second renders two voices in one sub-block, fills the bus with
 * known values between them and compares it with a copy taken just before the second voice runs.
 */
#include "engine/AudioBus.h"

#include "SampleDouble.h"
#include "VoiceRigDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace
{

TEST(AudioBus, OneBusOf13ContiguousBuffersOn64Bytes)
{
    AudioBusStore store = create_audio_bus_store();
    ASSERT_EQ(1u, store.size());
    AudioBus& bus = store[0];
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(&bus) % 64);
    EXPECT_EQ(13, AudioBus::size());
    EXPECT_EQ(128, AudioBusBuf::size());
    for (long k = 0; k < AudioBus::size(); ++k)
    {
        // Each buffer starts 128 floats after the one before, so buffer 2 begins 256 floats after
        // buffer 0, with no padding between them.
        EXPECT_EQ(bus[0].data() + 128 * k, bus[k].data()) << k;
        for (float s : bus[k]) { ASSERT_EQ(0.f, s) << k; }
    }
}

// A second voice in the same sub-block, with every source on: its channels and its sub land in
// the buffers of their roles, and it writes neither the shared noise the first voice made nor
// the bands' work buffers.
TEST(AudioBus, VoiceWritesTheBuffersOfItsRoles)
{
    constexpr long            N = 64;
    tvx::test::SampleDouble   spl(4000, 44100.f, tvx::test::sample_sine(100, 8000));
    tvx::test::VoiceRigDouble rig;
    for (int v = 0; v < 2; ++v)
    {
        for (int k = 0; k < 2; ++k)
        {
            rig.use_voice(v).set_sample_data(k, spl);
            rig.use_voice(v).set_playback_mode(k, OscWrapperMulti::PBK_MODE_NORMAL);
        }
        rig.use_voice(v).set_noise_stereo(true);
    }
    rig._sub_flag = true;
    rig.masters().set(Voice::PhantomIndex_NOISE_GAIN, 0.5);
    rig.masters().set(Voice::PhantomIndex_SUB_GAIN, 0.5);
    rig.note_on(0, 0, 60);
    rig.note_on(1, 0, 64);
    rig.render(N);  // past the attack

    AudioBus& bus = rig.bus();
    // Has to come before voice 0, so that this voice makes the noise of the sub-block and voice 1
    // finds it ready.
    rig.new_sub_block();
    rig.use_voice(0).process_block(N);  // makes the sub-block's noise
    for (long k = 0; k < AudioBus::size(); ++k)
    {
        if (k != AudioBusIdx_NOISE_0 && k != AudioBusIdx_NOISE_1)
        {
            // A different constant per buffer, from 0.25 for the first to 3.25 for the last, so a
            // write to the wrong place shows. The noise buffers keep what voice 0 made.
            std::fill(bus[k].begin(), bus[k].end(), 0.25f * float(k + 1));
        }
    }
    const AudioBus before = bus;
    rig.use_voice(1).process_block(N);

    const auto& l   = bus[AudioBusIdx_OSC_1];
    const auto& r   = bus[AudioBusIdx_OSC_2];
    const auto& sub = bus[AudioBusIdx_SUB];
    double      e_l = 0, e_r = 0, e_sub = 0;
    for (long i = 0; i < N; ++i)
    {
        e_l += double(l[i]) * l[i];
        e_r += double(r[i]) * r[i];
        e_sub += double(sub[i]) * sub[i];
        // Exact equality holds because the voice does this same single float addition.
        ASSERT_EQ(bus[AudioBusIdx_SUM_L][i], before[AudioBusIdx_SUM_L][i] + l[i]) << i;
        ASSERT_EQ(bus[AudioBusIdx_SUM_R][i], before[AudioBusIdx_SUM_R][i] + r[i]) << i;
        ASSERT_EQ(bus[AudioBusIdx_SUB_SUM][i], before[AudioBusIdx_SUB_SUM][i] + sub[i]) << i;
    }
    // A silent voice would pass the sums above, so its energy must be above zero.
    EXPECT_GT(e_l, 1e-6);
    EXPECT_GT(e_r, 1e-6);
    EXPECT_GT(e_sub, 1e-8);
    for (const int k : {AudioBusIdx_NOISE_0, AudioBusIdx_NOISE_1, AudioBusIdx_BAND_WORK_0,
                        AudioBusIdx_BAND_WORK_1})
    {
        EXPECT_TRUE(std::equal(bus[k].begin(), bus[k].end(), before[k].begin())) << k;
    }
    // Past the sub-block nothing moves.
    for (long k = 0; k < AudioBus::size(); ++k)
    {
        // N is half a buffer: samples 64 to 127 must keep their values.
        EXPECT_TRUE(std::equal(bus[k].begin() + N, bus[k].end(), before[k].begin() + N)) << k;
    }
}

}  // namespace
