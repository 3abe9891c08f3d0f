/*
 * Tests a circular delay memory that holds four seconds of sound in a power-of-two buffer. The
 * sample rate is set first, then init() or update() allocates; process() records at the write
 * position, and process_post() moves that position on once per sub-block. A subclass makes
 * allocation fail on demand, to show that an old buffer survives a failed growth and that having
 * none is harmless.
 */
#include "engine/fx/TapDlyMem.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

struct SizeRow
{
    const char* name;
    float       fs;
    int32_t     size;
};

class TapDlyMemSize : public ::testing::TestWithParam<SizeRow>
{
};

TEST_P(TapDlyMemSize, HoldsFourSecondsAndAPowerOfTwo)
{
    TapDlyMem mem;
    mem.set_sample_freq(GetParam().fs);
    ASSERT_EQ(mem.init(), 0);
    EXPECT_EQ(mem.get_buf_size(), GetParam().size);
    // Size minus one works as a wrap mask only because the size is a power of two.
    EXPECT_EQ(mem.get_buf_mask(), GetParam().size - 1);
    EXPECT_EQ(mem.get_max_dly_spl(), int32_t(std::ceil(double(GetParam().fs) * 4)));
    EXPECT_GE(mem.get_max_usable_dly(), mem.get_max_dly_spl());
}

// At 44100 Hz four seconds are 176400 samples, which round up to 262144. At 8000 Hz they are
// 32000, yet 32768 is not enough: the size must leave more room than those 768 samples.
INSTANTIATE_TEST_SUITE_P(Rates, TapDlyMemSize,
                         ::testing::Values(SizeRow{"Cd", 44100.f, 262144},
                                           SizeRow{"Phone", 8000.f, 65536},
                                           SizeRow{"Dvd", 48000.f, 262144},
                                           SizeRow{"Double", 96000.f, 524288}),
                         [](const auto& info) { return std::string(info.param.name); });

// Memory whose allocations fail on demand.
class FailingMem : public TapDlyMem
{
public:
    // Read at each allocation, so a test can let init() succeed and a later update() fail.
    bool _fail_flag = false;

protected:
    std::unique_ptr<float[]> allocate(int32_t len) noexcept override
    {
        return _fail_flag ? nullptr : TapDlyMem::allocate(len);
    }
};

TEST(TapDlyMem, FailedGrowthKeepsTheOldBufferAndLogs)
{
    FailingMem mem;
    mem.set_sample_freq(8000.f);
    ASSERT_EQ(mem.init(), 0);
    const float*       old_ptr = mem.use_buffer_data();
    std::vector<float> x(64, 0.5f);
    mem.process(x.data(), 64);
    mem.process_post();

    tvx::test::LogCapture log;
    mem._fail_flag = true;
    // The new rate needs 262144 samples. When they can't be had, the pointer, size, mask and write
    // position must all stay those of the old buffer, or they would no longer fit together.
    mem.set_sample_freq(44100.f);
    EXPECT_EQ(mem.update(), -1);
    EXPECT_EQ(mem.use_buffer_data(), old_ptr);
    EXPECT_EQ(mem.get_buf_size(), 65536);
    EXPECT_EQ(mem.get_buf_mask(), 65535);
    // delays stay inside what the kept buffer holds
    EXPECT_LT(mem.get_max_usable_dly(), 65536 - 64);
    EXPECT_EQ(mem.get_write_pos(), 64);
    const auto lines = log.get_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("TapDlyMem::update_buf_size : Cannot allocate 262144 samples"),
              std::string::npos);

    mem._fail_flag = false;  // a later set-up gets the memory
    // The rate of 44100 Hz is still set from before, so calling update() again is enough to retry.
    EXPECT_EQ(mem.update(), 0);
    EXPECT_EQ(mem.get_buf_size(), 262144);
}

TEST(TapDlyMem, NoBufferAtAllRecordsNothing)
{
    FailingMem mem;
    mem._fail_flag = true;
    EXPECT_EQ(mem.init(), -1);
    EXPECT_FALSE(mem.has_buffer());
    EXPECT_EQ(mem.get_max_usable_dly(), 0);
    std::vector<float> x(64, 0.5f);
    // Both forms of process() have to cope with the missing buffer, and the write position stays
    // at 0.
    mem.process(x.data(), 64);
    mem.process(x.data(), x.data(), 64);
    EXPECT_EQ(mem.process_post(), 0);
    mem.clear_buffers();
}

TEST(TapDlyMem, WritesWrapAtTheEndAndAdvanceOncePerSubBlock)
{
    TapDlyMem mem;
    mem.set_sample_freq(8000.f);
    ASSERT_EQ(mem.init(), 0);
    mem.clear_buffers();
    const int32_t      size = mem.get_buf_size();
    std::vector<float> a(64), b(64);
    for (int i = 0; i < 64; ++i)
    {
        a[size_t(i)] = float(i);
        b[size_t(i)] = 1000.f;
    }
    // move the write position close to the end
    std::vector<float> z(64, 0.f);
    // 1023 blocks of 64 reach 65472; the 32 samples after the loop bring the position to 65504,
    // which is size - 32.
    for (int k = 0; k < size / 64 - 1; ++k)
    {
        mem.process(z.data(), 64);
        mem.process_post();
    }
    mem.process(z.data(), 32);
    mem.process_post();
    ASSERT_EQ(mem.get_write_pos(), size - 32);
    // two sources are summed; two writes in one sub-block follow each other
    mem.process(a.data(), b.data(), 40);
    // Starts 40 samples after the unchanged write position, so it lands at index 8: (65504 + 40)
    // wraps to 8. Its last sample, a[23], ends up at index 31, and process_post() then moves on by
    // all 64 samples to 32.
    mem.process(a.data(), 24);
    EXPECT_EQ(mem.get_write_pos(), size - 32);
    EXPECT_EQ(mem.process_post(), 32);
    const float* buf = mem.use_buffer_data();
    EXPECT_EQ(buf[size - 32], 1000.f);
    EXPECT_EQ(buf[size - 1], 1031.f);
    EXPECT_EQ(buf[0], 1032.f);
    EXPECT_EQ(buf[7], 1039.f);
    EXPECT_EQ(buf[8], 0.f);
    EXPECT_EQ(buf[31], 23.f);
}

TEST(TapDlyMem, MetersWhatItRecords)
{
    TapDlyMem mem;
    mem.set_sample_freq(8000.f);
    ASSERT_EQ(mem.init(), 0);
    std::vector<float> x(64, 0.5f);
    mem.process(x.data(), 64);
    EXPECT_EQ(mem.get_rms_val(), 0.f);
    mem.activate_rms_detection(true);
    // 6400 samples are 0.8 s at 8000 Hz, enough for the meter to reach the RMS of a constant 0.5,
    // which is 0.5 itself.
    for (int k = 0; k < 100; ++k)
    {
        mem.process(x.data(), 64);
        mem.process_post();
    }
    EXPECT_NEAR(mem.get_rms_val(), 0.5f, 1e-3f);
    mem.clear_buffers();
    EXPECT_EQ(mem.get_rms_val(), 0.f);
}

}  // namespace
