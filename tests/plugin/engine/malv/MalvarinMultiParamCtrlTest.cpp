/*
 * Tests a controller in which each of 12 keys selects a group of parameters and the wheel moves
 * the parameters of the held groups by its change since the last value. The fixture ties a fake
 * DSP object to a recording host, so a test can check both the resulting values and the granted
 * writes. The wheel is tracked with no key held too, which keeps a key press from making values
 * jump. Cases cover limits, overlapping groups, releases, resets, refused writes and allocation.
 */
#include "engine/malv/MalvarinMultiParamCtrl.h"

#include "FakeDsp.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/iface/WritePriority.h"
#include "mppi/malv/MalvToolkit.h"
#include "mppi/support/MalvAlgoDoubles.h"
#include "mppi/support/TestHost.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The algorithm with the product's groups over 1216 parameters, its writes arbitrated by the
// test host.
class MultiParamFixture : public ::testing::Test
{
protected:
    MultiParamFixture()
    {
        _dsp.set_host(_host.use_host_dsp());
        _ctrl.add_product_groups();
        mppi::MalvToolkit toolkit;
        toolkit.init(_dsp, _bank, _morph, _led);
        _ctrl.set_toolkit(toolkit);
        _ctrl.init();
        // Room for the records is taken here, so that the allocation test does not count their
        // growth.
        _host._pi_write_arr.reserve(4096);
        _host._host_report_arr.reserve(4096);
    }

    float val(int index) { return _dsp.get_param_ref(index).get_val(); }
    // Goes past the host, so it leaves no entry in the write record.
    void  set(int index, float v) { _dsp.get_param_ref(index).set_val(v); }

    tvx::test::FakeDsp           _dsp{1216};
    // Built from _dsp, so it must be declared after it.
    tvx::test::TestHost          _host{_dsp};
    mppi::BankManager            _bank;
    tvx::test::RecordingMorphCmd _morph;
    tvx::test::RecordingLedMgr   _led;
    MalvarinMultiParamCtrl       _ctrl;
};

TEST(MalvarinMultiParamCtrl, ProductGroups)
{
    MalvarinMultiParamCtrl ctrl;
    ctrl.add_product_groups();
    std::vector<int> lfo_depth;
    std::vector<int> lfo_per;
    for (int i = 0; i < 16; ++i)
    {
        // Sixteen blocks of 14 parameters: the depth index runs from 408 to 618 and the period
        // index just below it from 407 to 617.
        lfo_depth.push_back(408 + 14 * i);
        lfo_per.push_back(407 + 14 * i);
    }
    const std::vector<std::vector<int>> expected = {{234, 667, 808, 949, 1090},
                                                    {241},
                                                    {29, 145},
                                                    {241, 270},
                                                    {263},
                                                    {406, 420, 434, 448},
                                                    {364, 378},
                                                    {462, 476, 490, 504},
                                                    lfo_depth,
                                                    {518, 532, 546, 560},
                                                    lfo_per,
                                                    {574, 588, 602, 616}};
    size_t                              total    = 0;
    for (int key = 0; key < 12; ++key)
    {
        EXPECT_EQ(ctrl.use_group(key), expected[size_t(key)]) << key;
        total += ctrl.use_group(key).size();
    }
    // 61 entries name 60 distinct parameters, as 241 is in groups 1 and 3.
    EXPECT_EQ(total, 61u);
    EXPECT_EQ(lfo_depth.back(), 618);
    EXPECT_EQ(lfo_per.back(), 617);
}

TEST_F(MultiParamFixture, HeldKeyFollowsTheWheelChangeAtMorphPriority)
{
    set(263, 0.3f);
    // Sets the reference to 0.25 without a write. The move to 0.5 then adds 0.25 to 0.3, giving
    // 0.55 in a single write.
    _ctrl.send_modifier(0.25f);
    _ctrl.send_key_down(4, 1.f);
    _ctrl.send_modifier(0.5f);
    EXPECT_FLOAT_EQ(val(263), 0.55f);
    ASSERT_EQ(_host._pi_write_arr.size(), 1u);
    EXPECT_EQ(_host._pi_write_arr[0]._index, 263);
    EXPECT_EQ(_host._pi_write_arr[0]._priority, mppi::prio::MORPH);
}

// The wheel moves with no key held change nothing, so pressing a key makes nothing jump.
TEST_F(MultiParamFixture, WheelWithoutKeysOnlyMovesTheReference)
{
    set(263, 0.125f);
    _ctrl.send_modifier(0.5f);
    EXPECT_TRUE(_host._pi_write_arr.empty());
    EXPECT_FALSE(_ctrl.is_capturing_modifier());
    _ctrl.send_key_down(4, 1.f);
    EXPECT_TRUE(_ctrl.is_capturing_modifier());
    // The move from 0.5 adds 0.25 to 0.125; counted from 0 it would have reached 0.875.
    _ctrl.send_modifier(0.75f);
    EXPECT_FLOAT_EQ(val(263), 0.375f);
}

// 241 is in both groups: it moves once per group.
TEST_F(MultiParamFixture, ParameterOfTwoGroupsMovesTwice)
{
    set(241, 0.25f);
    set(270, 0.25f);
    _ctrl.send_modifier(0.2f);
    _ctrl.send_key_down(1, 1.f);
    _ctrl.send_key_down(3, 1.f);
    // A change of 0.1: 241 gets it twice and goes from 0.25 to 0.45, 270 gets it once and goes to
    // 0.35.
    _ctrl.send_modifier(0.3f);
    EXPECT_NEAR(val(241), 0.45f, 1e-6);
    EXPECT_NEAR(val(270), 0.35f, 1e-6);
}

struct ClampCase
{
    const char* name;
    int         key;
    int         index;
    float       start;
    float       wheel[4];     // the first before the key goes down
    float       expected[3];  // after each later wheel value
};

class MultiParamClamp : public MultiParamFixture, public ::testing::WithParamInterface<ClampCase>
{
};

TEST_P(MultiParamClamp, ValuesStayClampedAndTurnBackAtOnce)
{
    const ClampCase& c = GetParam();
    set(c.index, c.start);
    _ctrl.send_modifier(c.wheel[0]);
    _ctrl.send_key_down(c.key, 1.f);
    for (int i = 0; i < 3; ++i)
    {
        _ctrl.send_modifier(c.wheel[i + 1]);
        EXPECT_NEAR(val(c.index), c.expected[i], 1e-6) << i;
    }
}

// The value is limited at each step and the excess is dropped. AtZero: 0.1 - 0.2 stops at 0, a
// further -0.1 stays there, and +0.05 gives 0.05 at once, without first making up for the 0.2 that
// was cut off.
INSTANTIATE_TEST_SUITE_P(
    Malv, MultiParamClamp,
    ::testing::Values(
        ClampCase{"AtZero", 4, 263, 0.1f, {0.5f, 0.3f, 0.2f, 0.25f}, {0.f, 0.f, 0.05f}},
        ClampCase{"AtOne", 2, 29, 0.9f, {0.5f, 0.7f, 0.8f, 0.75f}, {1.f, 1.f, 0.95f}},
        ClampCase{"SameWheelRewrites", 4, 263, 0.4f, {0.5f, 0.5f, 0.5f, 0.6f}, {0.4f, 0.4f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MultiParamFixture, CapturesWhileAnyKeyIsHeld)
{
    _ctrl.send_key_down(4, 1.f);
    _ctrl.send_key_down(6, 1.f);
    _ctrl.send_key_up(4, 1.f);
    EXPECT_TRUE(_ctrl.is_capturing_modifier());
    EXPECT_TRUE(_ctrl.is_group_selected(6));
    EXPECT_FALSE(_ctrl.is_group_selected(4));
    _ctrl.send_key_up(6, 1.f);
    EXPECT_FALSE(_ctrl.is_capturing_modifier());
    // Without an argument the question is whether any group is selected.
    EXPECT_FALSE(_ctrl.is_group_selected());
}

// A reset ends the capture and forgets the wheel: the next value counts from 0.
TEST_F(MultiParamFixture, ResetEndsTheCaptureAndForgetsTheWheel)
{
    set(263, 0.25f);
    _ctrl.send_modifier(0.5f);
    _ctrl.send_key_down(4, 1.f);
    _ctrl.reset();
    EXPECT_FALSE(_ctrl.is_capturing_modifier());
    EXPECT_FALSE(_ctrl.is_group_selected(4));
    // Releasing a key that the reset already dropped must not bring the capture back.
    _ctrl.send_key_up(4, 1.f);
    _ctrl.send_modifier(0.6f);
    EXPECT_TRUE(_host._pi_write_arr.empty());
    // Needed again because the move to 0.6 became the new reference. From 0, the wheel at 0.125
    // adds its full value: 0.25 + 0.125 = 0.375.
    _ctrl.reset();
    _ctrl.send_key_down(4, 1.f);
    _ctrl.send_modifier(0.125f);
    EXPECT_FLOAT_EQ(val(263), 0.375f);
}

// A parameter the user holds at a higher priority keeps its value.
TEST_F(MultiParamFixture, RefusedWriteIsLost)
{
    ASSERT_TRUE(_host.use_host_dsp().set_param(263, 0.5f, mppi::prio::USER_EDIT));
    // The user's own write was granted and recorded, so it is removed before the controller's
    // writes are checked.
    _host._pi_write_arr.clear();
    _ctrl.send_key_down(4, 1.f);
    _ctrl.send_modifier(0.25f);
    EXPECT_EQ(val(263), 0.5f);
    EXPECT_TRUE(_host._pi_write_arr.empty());
}

TEST_F(MultiParamFixture, EveryKeyHeldWritesSixtyOneParametersWithoutAllocating)
{
    for (int key = 0; key < 12; ++key) { _ctrl.send_key_down(key, 1.f); }
    _ctrl.send_modifier(0.f);  // the settle-in message: delta 0
    // clear() keeps the vector's capacity, so recording the 61 writes needs no new memory.
    _host._pi_write_arr.clear();
    tvx::test::AllocGuard guard;
    _ctrl.send_modifier(0.01f);
    EXPECT_EQ(guard.get_count(), 0u);
    EXPECT_EQ(_host._pi_write_arr.size(), 61u);
}

}  // namespace
