#include "engine/AudioBus.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(bus[0].data() + 128 * k, bus[k].data()) << k;
        for (float s : bus[k]) { ASSERT_EQ(0.f, s) << k; }
    }
}

TEST(AudioBus, RolesKeepTheirNumbers)
{
    struct Row
    {
        AudioBusIdx idx;
        int         num;
    };
    const Row rows[] = {
        {AudioBusIdx_OSC_1, 0},        {AudioBusIdx_FINAL_L, 0},     {AudioBusIdx_OSC_2, 1},
        {AudioBusIdx_FINAL_R, 1},      {AudioBusIdx_SUB, 2},         {AudioBusIdx_SUM_L, 3},
        {AudioBusIdx_SUM_R, 4},        {AudioBusIdx_SUB_SUM, 5},     {AudioBusIdx_SUB_PROD, 6},
        {AudioBusIdx_NOISE_0, 7},      {AudioBusIdx_BAND_0, 7},      {AudioBusIdx_NOISE_1, 8},
        {AudioBusIdx_BAND_1, 8},       {AudioBusIdx_NOISE_FLT_L, 9}, {AudioBusIdx_BAND_2, 9},
        {AudioBusIdx_NOISE_FLT_R, 10}, {AudioBusIdx_BAND_3, 10},     {AudioBusIdx_BAND_WORK_0, 11},
        {AudioBusIdx_BAND_WORK_1, 12}};
    for (const Row& r : rows) { EXPECT_EQ(r.num, int(r.idx)); }
}

}  // namespace
