/*
 * Checks block convolution by FFT against a direct sum and against itself. Callers write
 * get_block_len() samples into the input buffer, call process and read as many from the output
 * buffer, while the convolver keeps the earlier samples that the impulse still reaches. Some tests
 * accept a small rounding error against the double-precision reference; others feed twin
 * convolvers and compare bits. The rest change, share or remove the impulse and check what happens
 * to validity, block length and history.
 */
#include "dsp/fft/ConvolverFFT.h"

#include "TestSignal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{

std::vector<float> noise(long n, unsigned seed) { return tvx::test::make_noise(size_t(n), seed); }

// y[m] = sum h[i] x[m - i], the input taken as 0 before the stream starts.
std::vector<double> direct(const std::vector<float>& h, const std::vector<float>& x)
{
    std::vector<double> y(x.size(), 0.0);
    for (size_t m = 0; m < x.size(); ++m)
    {
        // i <= m stands for the silence before the stream, and it also keeps the unsigned m - i
        // from wrapping round.
        for (size_t i = 0; i < h.size() && i <= m; ++i) { y[m] += double(h[i]) * x[m - i]; }
    }
    return y;
}

// Streams x through c block by block.
std::vector<float> stream(dsp::ConvolverFFT& c, const std::vector<float>& x)
{
    // Samples after the last whole block are dropped, so callers pass multiples of the block
    // length. History stays in c: a second call goes on where the first stopped, which the
    // impulse-change tests use.
    const long         b = c.get_block_len();
    std::vector<float> y;
    for (size_t pos = 0; pos + size_t(b) <= x.size(); pos += size_t(b))
    {
        std::copy(x.begin() + long(pos), x.begin() + long(pos) + b, c.get_input_buffer());
        c.process();
        y.insert(y.end(), c.get_output_buffer(), c.get_output_buffer() + b);
    }
    return y;
}

// One impulse length with the transform and block lengths expected for it. The window holds
// imp_len - 1 past samples plus one block, so 129 taps in a transform of 256 leave 128 new
// samples.
struct LenCase
{
    const char* name;
    long        imp_len;
    long        fft_len;
    long        block_len;
};

class ConvolverFFTLen : public ::testing::TestWithParam<LenCase>
{
};

TEST_P(ConvolverFFTLen, BlocksEqualDirectConvolution)
{
    const LenCase&           c = GetParam();
    const std::vector<float> h = noise(c.imp_len, 1);
    dsp::ConvolverFFT        conv(c.imp_len, h.data());
    ASSERT_TRUE(conv.is_valid());
    EXPECT_EQ(conv.get_block_len(), c.block_len);
    EXPECT_EQ(c.block_len + c.imp_len - 1, c.fft_len);

    // Five blocks, so that the result also depends on samples carried over from earlier blocks.
    const std::vector<float>  x   = noise(c.block_len * 5, 2);
    const std::vector<float>  y   = stream(conv, x);
    const std::vector<double> ref = direct(h, x);
    ASSERT_EQ(y.size(), ref.size());
    for (size_t i = 0; i < y.size(); ++i) { ASSERT_NEAR(y[i], ref[i], 2e-5) << i; }
}

// 130 taps would fit 256 with blocks of 127, but the expected transform is 512, with 512 - 130 + 1
// = 383 samples per block.
INSTANTIATE_TEST_SUITE_P(Dsp, ConvolverFFTLen,
                         ::testing::Values(LenCase{"Two", 2, 2, 1}, LenCase{"Three", 3, 4, 2},
                                           LenCase{"MipFilter", 129, 256, 128},
                                           LenCase{"JustAbove", 130, 512, 383}),
                         [](const auto& info) { return std::string(info.param.name); });

// process_odd() and skip_block() against process() on a twin convolver, bit for bit: with the
// mip filter (partial inverse) and with lengths that take the whole one.
TEST_P(ConvolverFFTLen, OddOutputsAndSkippedBlocksMatchProcessBits)
{
    const LenCase& c = GetParam();
    if (c.block_len < 2) { GTEST_SKIP() << "no odd output in a block of 1"; }
    const std::vector<float> h = noise(c.imp_len, 11);
    dsp::ConvolverFFT        whole(c.imp_len, h.data());
    dsp::ConvolverFFT        odd(c.imp_len, h.data());
    const long               b = c.block_len;
    const std::vector<float> x = noise(b * 6, 12);
    // A block has b / 2 odd outputs: 191 for 383, at 1, 3 and so on up to 381. The extra last
    // element is a guard that shows a write past them.
    std::vector<float>       part(size_t(b / 2) + 1);
    for (long blk = 0; blk < 6; ++blk)
    {
        std::copy_n(x.begin() + blk * b, b, whole.get_input_buffer());
        std::copy_n(x.begin() + blk * b, b, odd.get_input_buffer());
        // Compares history and new input together before the transform; after the skipped block
        // this shows that the history moved on in both.
        ASSERT_TRUE(
            std::equal(whole.get_window(), whole.get_window() + c.fft_len, odd.get_window()));
        whole.process();
        if (blk == 2)
        {
            // Takes the place of process for one block. It yields no output to compare, so the
            // loop goes on, and the later blocks show whether its input was kept as history.
            odd.skip_block();
            continue;
        }
        part.back() = 42.f;
        odd.process_odd(part.data());
        ASSERT_EQ(part.back(), 42.f);
        for (long j = 0; j < b / 2; ++j)
        {
            // The bit patterns are compared because == would treat 0 and -0 as equal.
            ASSERT_EQ(std::bit_cast<uint32_t>(part[size_t(j)]),
                      std::bit_cast<uint32_t>(whole.get_output_buffer()[2 * j + 1]))
                << blk << " " << j;
        }
    }
}

// Six blocks streamed keep the bits of the first, scalar form: hashes taken from it (gcc and
// clang alike), for the whole-transform lengths and the mip filter's.
TEST(ConvolverFFT, OutputsKeepTheirFirstFormsBits)
{
    // These hashes cover the exact output bits, so merely reordering float operations can change
    // them even when the result is as accurate as before.
    for (const tvx::test::LenHash& c : {tvx::test::LenHash{3L, 0xe728786e6ca1bee9ull},
                                        tvx::test::LenHash{129L, 0xbb3ddf16ca2e396eull},
                                        tvx::test::LenHash{130L, 0x2083a2add6c1008dull}})
    {
        const std::vector<float> h = tvx::test::make_lcg_signal(size_t(c.len), uint32_t(c.len) + 7);
        dsp::ConvolverFFT        conv(c.len, h.data());
        const long               b = conv.get_block_len();
        const std::vector<float> x = tvx::test::make_lcg_signal(size_t(b * 6), uint32_t(c.len) + 8);
        uint64_t                 hash = 1469598103934665603ull;
        for (long blk = 0; blk < 6; ++blk)
        {
            std::copy_n(x.begin() + blk * b, b, conv.get_input_buffer());
            conv.process();
            // The hash is carried from block to block, so one value depends on all six blocks and
            // their order.
            hash = tvx::test::fnv1a(conv.get_output_buffer(), size_t(b) * sizeof(float), hash);
        }
        EXPECT_EQ(hash, c.hash) << c.len;
    }
}

// A convolver sharing another's impulse and transform gives the bits of one set up on its own,
// the two used in turn; sharing an invalid one leaves it invalid.
TEST(ConvolverFFT, SharedImpulseGivesTheSameBits)
{
    for (const long imp_len : {3L, 129L, 130L})
    {
        const std::vector<float> h = noise(imp_len, 13);
        dsp::ConvolverFFT        own(imp_len, h.data());
        dsp::ConvolverFFT        first(imp_len, h.data());
        const std::vector<float> other = noise(5, 15);
        // Starts with 5 taps so that share_impulse has to replace a block length and buffers
        // already in use.
        dsp::ConvolverFFT        shared(5, other.data());  // another length before
        shared.share_impulse(first);
        ASSERT_EQ(shared.get_block_len(), own.get_block_len());
        const long               b = own.get_block_len();
        const std::vector<float> x = noise(b * 4, 14);
        for (long blk = 0; blk < 4; ++blk)
        {
            std::copy_n(x.begin() + blk * b, b, own.get_input_buffer());
            std::copy_n(x.begin() + blk * b, b, shared.get_input_buffer());
            // The lender gets the stream backwards. If the two shared their history and not just
            // the impulse, the output of shared would differ from that of own.
            std::copy_n(x.rbegin() + blk * b, b, first.get_input_buffer());
            own.process();
            // Runs after the input of shared is written and before it is processed, so a working
            // buffer common to both would be overwritten here and show up in the comparison.
            first.process();
            shared.process();
            for (long i = 0; i < b; ++i)
            {
                ASSERT_EQ(std::bit_cast<uint32_t>(shared.get_output_buffer()[i]),
                          std::bit_cast<uint32_t>(own.get_output_buffer()[i]))
                    << imp_len << " " << blk << " " << i;
            }
        }
    }
    dsp::ConvolverFFT invalid;
    const float       two[2] = {1.f, 0.f};
    dsp::ConvolverFFT c(2, two);
    // c was valid before, so the invalid state has to be taken over, not ignored.
    c.share_impulse(invalid);
    EXPECT_FALSE(c.is_valid());
}

TEST(ConvolverFFT, InvalidUntilImpulse)
{
    dsp::ConvolverFFT c;
    EXPECT_FALSE(c.is_valid());
    EXPECT_EQ(c.get_block_len(), 0);
    c.process();  // nothing to do, nothing to crash
    const float one = 1.f;
    c.set_impulse(1, &one);
    // Two taps are the shortest impulse accepted.
    EXPECT_FALSE(c.is_valid());
    const float two[2] = {1.f, 0.f};
    c.set_impulse(2, two);
    EXPECT_TRUE(c.is_valid());
    // Length 0 also drops the impulse that was in place.
    c.set_impulse(0, two);
    EXPECT_FALSE(c.is_valid());
}

TEST(ConvolverFFT, SameLengthImpulseKeepsHistory)
{
    const std::vector<float> h1 = noise(129, 3);
    const std::vector<float> h2 = noise(129, 4);
    dsp::ConvolverFFT        c(129, h1.data());
    const std::vector<float> x = noise(128 * 4, 5);
    std::vector<float>       head(x.begin(), x.begin() + 256);
    // Two whole blocks go through h1 first. The 128 samples that a 129-tap impulse looks back on
    // must still be there when h2 takes over.
    stream(c, head);
    c.set_impulse(129, h2.data());
    const std::vector<float> tail(x.begin() + 256, x.end());
    const std::vector<float> y = stream(c, tail);
    // From here on it is h2 over the whole stream, history included.
    const std::vector<double> ref = direct(h2, x);
    for (size_t i = 0; i < y.size(); ++i) { ASSERT_NEAR(y[i], ref[256 + i], 2e-5) << i; }
}

// A shorter impulse with the same transform length changes the block length; the stream must
// go on from the samples it already holds instead of reading stale history.
TEST(ConvolverFFT, ShorterImpulseSameTransformGoesOn)
{
    const std::vector<float> h1 = noise(129, 6);
    const std::vector<float> h2 = noise(100, 7);
    dsp::ConvolverFFT        c(129, h1.data());
    // The block length is 128 before the change and 256 - 100 + 1 = 157 after it, so this total
    // makes whole blocks on both sides: 256 + 471.
    const std::vector<float> x = noise(128 * 2 + 157 * 3, 8);
    std::vector<float>       head(x.begin(), x.begin() + 256);
    stream(c, head);
    c.set_impulse(100, h2.data());
    ASSERT_EQ(c.get_block_len(), 157);
    const std::vector<float>  tail(x.begin() + 256, x.end());
    const std::vector<float>  y   = stream(c, tail);
    // The first new output needs the last 99 of the 256 samples already streamed, so history left
    // at its old place in the window would show at once.
    const std::vector<double> ref = direct(h2, x);
    ASSERT_EQ(y.size(), tail.size());
    for (size_t i = 0; i < y.size(); ++i) { ASSERT_NEAR(y[i], ref[256 + i], 2e-5) << i; }
}

TEST(ConvolverFFT, ClearForgetsHistory)
{
    const std::vector<float> h = noise(5, 9);
    dsp::ConvolverFFT        c(5, h.data());
    const std::vector<float> x = noise(c.get_block_len() * 2, 10);
    stream(c, x);
    c.clear_buffers();
    // The same input again must give the result of a first run; without the clearing, the first
    // outputs would still contain the end of the previous one.
    const std::vector<float>  y   = stream(c, x);
    const std::vector<double> ref = direct(h, x);
    for (size_t i = 0; i < y.size(); ++i) { ASSERT_NEAR(y[i], ref[i], 2e-6) << i; }
}

}  // namespace
