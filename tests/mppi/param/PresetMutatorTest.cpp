/*
 * Checks how a preset mutator applies one strategy per parameter while carrying values from a
 * source program to a destination. The fixture puts one recording strategy behind all 16 entries,
 * so its log shows which source values were passed and in what order, and the destination starts
 * with marks that reveal an unwanted write. The last test uses the random strategy instead and
 * replays its sequence with a twin.
 */
#include "mppi/param/PresetMutator.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/param/ParamMutatorDefault.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

constexpr int N = 16;

// Returns the source value plus the amount and records the values it was given, in call order.
class RecordingMutator : public mppi::ParamMutatorInterface
{
public:
    float do_mutate(float val, float amount) override
    {
        _seen.push_back(val);
        return val + amount;
    }
    std::vector<float> _seen;
};

class PresetMutatorFixture : public ::testing::Test
{
protected:
    // Source values run from 0 to 0.15, so a destination value of -1 marks a parameter that was
    // not written.
    void SetUp() override
    {
        for (int i = 0; i < N; ++i) { _mut.set_mutator(i, _rec); }
        _src.set_nbr_param(N);
        for (int i = 0; i < N; ++i) { _src[i] = float(i) / 100; }
        _dst.set_nbr_param(N);
        for (int i = 0; i < N; ++i) { _dst[i] = -1; }
        _dst.set_name("Kept");
        _dst.set_flags(0x55);
        _dst.set_extra_byte_size(3);
        _dst.set_extra_byte(2, 0xA7);
    }

    void expect_header_kept() const
    {
        EXPECT_EQ(_dst.get_nbr_param(), N);
        EXPECT_STREQ(_dst.get_name(), "Kept");
        EXPECT_EQ(_dst.get_flags(), 0x55);
        // ASSERT leaves this function if the size is wrong, before byte 2 is read.
        ASSERT_EQ(_dst.get_extra_byte_size(), 3);
        EXPECT_EQ(_dst.get_extra_byte(2), 0xA7);
    }

    // _rec_ptr is declared before _rec because members are initialised in that order and _rec
    // takes ownership of the object it points to.
    RecordingMutator*                             _rec_ptr = new RecordingMutator;
    basic::SharedPtr<mppi::ParamMutatorInterface> _rec{_rec_ptr};
    mppi::PresetMutator<N>                        _mut;
    mppi::ProgramSlot                             _src;
    mppi::ProgramSlot                             _dst;
};

TEST_F(PresetMutatorFixture, WholeProgramWritesOnlyValuesInAscendingOrder)
{
    mppi::PresetMutatorInterface& itf = _mut;
    itf.do_mutate(_dst, _src, 0.5f);
    expect_header_kept();
    ASSERT_EQ(_rec_ptr->_seen.size(), size_t(N));
    for (int i = 0; i < N; ++i)
    {
        EXPECT_EQ(_rec_ptr->_seen[size_t(i)], _src[i]);
        EXPECT_EQ(_dst[i], _src[i] + 0.5f);
    }
}

TEST_F(PresetMutatorFixture, RangeLeavesTheOtherValues)
{
    _mut.do_mutate(_dst, _src, 0.25f, 5, 3);
    expect_header_kept();
    for (int i = 0; i < N; ++i)
    {
        const bool in_range = (i >= 5 && i < 8);
        EXPECT_EQ(_dst[i], in_range ? _src[i] + 0.25f : -1.f) << i;
    }
    EXPECT_EQ(_rec_ptr->_seen, (std::vector<float>{_src[5], _src[6], _src[7]}));
}

// A short program (from an old bank or a damaged chunk) is never indexed past its end.
TEST_F(PresetMutatorFixture, ShortProgramsBoundTheRange)
{
    mppi::ProgramSlot short_src;
    short_src.set_nbr_param(4);
    _mut.do_mutate(_dst, short_src, 0.5f);
    EXPECT_EQ(_rec_ptr->_seen.size(), 4u);
    EXPECT_EQ(_dst[4], -1.f);

    mppi::ProgramSlot short_dst;
    short_dst.set_nbr_param(2);
    // Ten values from index 1 are asked for, but the destination has two, so only index 1 is
    // written.
    _mut.do_mutate(short_dst, _src, 0.5f, 1, 10);
    EXPECT_EQ(short_dst.get_nbr_param(), 2);
    EXPECT_EQ(short_dst[0], 0.f);
    EXPECT_EQ(short_dst[1], _src[1] + 0.5f);
}

TEST_F(PresetMutatorFixture, EmptyEntryKeepsTheSourceValue)
{
    // An empty entry means a plain copy: parameter 3 becomes 0.03 instead of keeping the old -1.
    _mut.set_mutator(3, {});
    _mut.do_mutate(_dst, _src, 0.5f);
    EXPECT_EQ(_dst[3], _src[3]);
    EXPECT_EQ(_dst[4], _src[4] + 0.5f);
}

// One strategy object behind two entries runs one random sequence, visited by ascending index.
TEST(PresetMutator, SharedStrategyDrawsInIndexOrder)
{
    mppi::PresetMutator<N>                              mut;
    const basic::SharedPtr<mppi::ParamMutatorInterface> shared(new mppi::ParamMutatorDefault);
    const basic::SharedPtr<mppi::ParamMutatorInterface> other(new mppi::ParamMutatorDefault);
    // Only entries 3 and 11 use shared, so the draws of the other 14 cannot advance its sequence.
    for (int i = 0; i < N; ++i) { mut.set_mutator(i, (i == 3 || i == 11) ? shared : other); }
    mppi::ProgramSlot src;
    src.set_nbr_param(N);
    src[3]  = 0.2f;
    src[11] = 0.7f;
    mppi::ProgramSlot dst(src);
    mut.do_mutate(dst, src, 1.f);

    // A fresh twin begins in the same state, so mutating value 3 and then value 11 repeats both
    // results; the reverse order would hand each the other's draws.
    mppi::ParamMutatorDefault twin;
    const float               first = twin.do_mutate(src[3], 1.f);
    EXPECT_EQ(dst[3], first);
    EXPECT_EQ(dst[11], twin.do_mutate(src[11], 1.f));
}

}  // namespace
