/*
 * Presses and releases keys on a random-mutation algorithm linked to a real DSP rig, with
 * recording doubles in place of the mutator and the morpher. A press reloads the work program from
 * the live values, has it mutated in place and repaired, and starts a morph towards it; a release
 * stops the morph. The press path needs both the toolkit and the repair, which the fixture links
 * before each test. The tests then read the doubles' counters and last arguments.
 */
#include "engine/malv/MalvarinRandom.h"

#include "engine/malv/PresetConsistency.h"

#include "mppi/core/morph/PMorpherCmdInterface.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/param/PresetMutatorInterface.h"

#include "../DspRig.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{

using tvx::test::DspRig;

static_assert(std::is_abstract_v<MalvarinRandom>, "a base for complete algorithms only");

// The smallest complete algorithm on the base.
class RandomAlgo : public MalvarinRandom
{
protected:
    void do_set_sample_freq(float) override {}
    void do_tick(long) override {}
    void do_activate(bool) override {}
};

// Sets every value to 0.9 and remembers what it was asked.
class MutatorDouble : public mppi::PresetMutatorInterface
{
public:
    void do_mutate(mppi::ProgramSlot& dst, const mppi::ProgramSlot& src, float amount) override
    {
        _dst_ptr = &dst;
        _src_ptr = &src;
        _amount  = amount;
        // Source and destination arrive as the same program, so this has to be read before the
        // fill below; afterwards it would be 0.9 for every key.
        _seen    = src[630];
        ++_nbr_calls;
        for (int i = 0; i < dst.get_nbr_param(); ++i) { dst[i] = 0.9f; }
    }
    void do_mutate(mppi::ProgramSlot&, const mppi::ProgramSlot&, float, int, int) override
    {
        ++_nbr_part_calls;
    }

    const mppi::ProgramSlot* _dst_ptr        = nullptr;
    const mppi::ProgramSlot* _src_ptr        = nullptr;
    float                    _amount         = -1;
    float                    _seen           = -1;  // source value of the master volume
    int                      _nbr_calls      = 0;
    int                      _nbr_part_calls = 0;
};

class MorphDouble : public mppi::PMorpherCmdInterface
{
public:
    void do_start(const mppi::ProgramSlot& prog, float sec) override
    {
        _prog_ptr = &prog;
        _sec      = sec;
        ++_nbr_starts;
    }
    void do_stop() override { ++_nbr_stops; }
    void do_start_back(const mppi::ProgramSlot& prog, float sec, bool) override
    {
        do_start(prog, sec);
    }
    bool do_is_morphed() const override { return false; }

    const mppi::ProgramSlot* _prog_ptr   = nullptr;
    float                    _sec        = -1;
    int                      _nbr_starts = 0;
    int                      _nbr_stops  = 0;
};

class MalvarinRandomFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(_rig._init_ret, 0);
        ZDMalvarinDsp& dsp = _rig.dsp();
        _toolkit.init(dsp, dsp.use_bank(), _morph, _mutator, dsp.use_led_mgr_dsp());
        _algo.set_toolkit(_toolkit);
        _algo.set_preset_consistency(_consistency);
        _algo.set_max_morph_time(2.f);
        _algo.set_sensibility(0.5f);
    }

    // The order matters: members are destroyed in reverse, so the algorithm goes before the
    // repair, the doubles, the toolkit and the rig it was linked to.
    DspRig            _rig;
    mppi::MalvToolkit _toolkit;
    MutatorDouble     _mutator;
    MorphDouble       _morph;
    PresetConsistency _consistency;
    RandomAlgo        _algo;
};

TEST_F(MalvarinRandomFixture, KeyMutatesTheLiveValuesByItsStrengthRepairsAndMorphs)
{
    _algo.send_key_down(5, 1.f);
    ASSERT_EQ(_mutator._nbr_calls, 1);
    EXPECT_EQ(_mutator._dst_ptr, &_algo.use_work_prog());
    EXPECT_EQ(_mutator._src_ptr, &_algo.use_work_prog());
    // Key 5 is the sixth of twelve: (5 + 1) / 12 = 0.5.
    EXPECT_FLOAT_EQ(_mutator._amount, 0.5f);
    ASSERT_EQ(_morph._nbr_starts, 1);
    EXPECT_EQ(_morph._prog_ptr, &_algo.use_work_prog());

    // What the morph aims at is the mutated program after the repair.
    mppi::ProgramSlot expected;
    // The size has to be set before the repair, which leaves a program that is too short
    // untouched.
    expected.set_nbr_param(1216);
    for (int i = 0; i < 1216; ++i) { expected[i] = 0.9f; }
    PresetConsistency().check_preset(expected);
    for (int i = 0; i < 1216; ++i) { ASSERT_EQ(_algo.use_work_prog()[i], expected[i]) << i; }
    // Shows that the repair had something to change; otherwise the loop above would also pass with
    // no repair done.
    EXPECT_NE(expected[PresetConsistency::ID_VCA], 0.9f);
}

// The amount is (key + 1) / 12. The time falls linearly from T at velocity 0 to Tm at velocity 2:
// velocity 1 gives 2 - 1 / 2 = 1.5 s, and 127 / 64 gives 2 - 0.9921875 = 1.0078125 s.
struct TimeCase
{
    int   _key;
    float _velo;
    float _amount;
    float _sec;  // T = 2, S = 0.5: Tm = 1
};

TEST_F(MalvarinRandomFixture, StrengthFollowsTheKeyAndTimeTheVelocity)
{
    const TimeCase cases[] = {{0, 0.f, 1.f / 12, 2.f},
                              {11, 1.f, 1.f, 1.5f},
                              {3, 127 / 64.f, 4.f / 12, 1.0078125f},
                              {7, 0.5f, 8.f / 12, 1.75f}};
    for (const TimeCase& c : cases)
    {
        _algo.send_key_down(c._key, c._velo);
        EXPECT_FLOAT_EQ(_mutator._amount, c._amount) << c._key;
        EXPECT_FLOAT_EQ(_morph._sec, c._sec) << c._key;
    }
    // Sensibility 0 makes Tm equal to T, so even a hard stroke takes the full 2 s.
    _algo.set_sensibility(0.f);
    _algo.send_key_down(2, 127 / 64.f);
    EXPECT_FLOAT_EQ(_morph._sec, 2.f);
}

TEST_F(MalvarinRandomFixture, EachKeyStartsAgainFromTheLiveValues)
{
    _rig.dsp().get_param_ref(630).set_val(0.123f);
    _algo.send_key_down(0, 1.f);
    EXPECT_EQ(_mutator._seen, 0.123f);
    _algo.send_key_down(1, 1.f);  // the work program held the last mutation
    EXPECT_EQ(_mutator._seen, 0.123f);
    EXPECT_EQ(_mutator._nbr_part_calls, 0);
}

TEST_F(MalvarinRandomFixture, ReleaseStopsTheMorphWhateverTheKey)
{
    _algo.send_key_down(4, 1.f);
    // Key 9 was never pressed, yet its release counts as a stop, and so does that of key 4 after
    // it.
    _algo.send_key_up(9, 1.f);
    _algo.send_key_up(4, 1.f);
    EXPECT_EQ(_morph._nbr_stops, 2);
    EXPECT_EQ(_algo.get_key_range(), 12);
    EXPECT_FALSE(_algo.is_capturing_modifier());
}

TEST_F(MalvarinRandomFixture, WithoutConsistencyLinkKeysDoNothing)
{
    _algo.restore();  // clears the link and the toolkit
    _algo.send_key_down(3, 1.f);
    _algo.set_toolkit(_toolkit);
    // The toolkit alone is not enough: the press ends before the mutator or the morph is reached.
    _algo.send_key_down(3, 1.f);
    EXPECT_EQ(_mutator._nbr_calls, 0);
    EXPECT_EQ(_morph._nbr_starts, 0);
    _algo.set_preset_consistency(_consistency);
    _algo.send_key_down(3, 1.f);
    EXPECT_EQ(_morph._nbr_starts, 1);
}

TEST_F(MalvarinRandomFixture, KeysAllocateNothing)
{
    tvx::test::AllocGuard guard;
    for (int key = 0; key < 12; ++key)
    {
        _algo.send_key_down(key, 1.f);
        _algo.send_key_up(key, 1.f);
    }
    EXPECT_EQ(guard.get_count(), 0u);
    // Shows that the keys did their work, so the zero count does not come from presses being
    // ignored.
    EXPECT_EQ(_morph._nbr_starts, 12);
}

}  // namespace
