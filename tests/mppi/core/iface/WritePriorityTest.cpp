/*
 * Checks how writes to one host parameter compete by priority. A fixture registers four
 * parameters, and the tests write through the host's editor side, its DSP side or the host itself,
 * then compare the stored value with the calls recorded for the editor and the host. Time comes
 * from a manual clock, so a test must advance it to move through the hold that a user edit places
 * on a parameter.
 */
#include "mppi/core/iface/WritePriority.h"

#include "mppi/param/ParamReserved.h"
#include "mppi/support/FakeGui.h"
#include "mppi/support/PluginInternalDouble.h"
#include "mppi/support/TestHost.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

using tvx::test::ParamCall;

// Pins the exact numbers as well as their order, since expectations further down compare recorded
// calls with the literals 200 and 140.
TEST(WritePriority, Values)
{
    EXPECT_EQ(mppi::prio::HOST_AUTOMATION, 100);
    EXPECT_EQ(mppi::prio::MIDI_CTRL, 125);
    EXPECT_EQ(mppi::prio::PROGRAM_LOAD, 140);
    EXPECT_EQ(mppi::prio::MORPH_HOST_REPORT, 160);
    EXPECT_EQ(mppi::prio::MORPH, 180);
    EXPECT_EQ(mppi::prio::USER_EDIT, 200);
    EXPECT_EQ(mppi::prio::DISPLAY_REFRESH, 1);
    EXPECT_EQ(mppi::prio::POT_BRAKING, 50);
    EXPECT_EQ(mppi::prio::STARTUP_SETTINGS, 255);
}

// A registry of four host parameters behind the test host, with an editor that records.
class WritePriorityHost : public ::testing::Test
{
protected:
    WritePriorityHost()
    {
        for (int i = 0; i < 4; ++i)
        {
            auto* param_ptr = new mppi::ParamReserved;
            param_ptr->init(0, 0);
            _dsp.register_param(basic::SharedPtr<mppi::NormalizedParamInterface>(param_ptr));
        }
        // The host member is built before this body runs, when no parameter was registered yet, so
        // its priority list gets its size here, after the loop.
        _host.use_priority_list().set_nbr_param(_dsp.get_nbr_param());
    }

    float val(int i) const { return _dsp.get_param_ref(i).get_val(); }

    tvx::test::ManualClock          _clock;
    tvx::test::PluginInternalDouble _dsp;
    tvx::test::FakeGui              _gui;
    // Declared last because it is built from the DSP double and the editor, which must exist
    // before it and outlive it.
    tvx::test::TestHost             _host{_dsp, &_gui};
};

struct LowerWriter
{
    const char* name;
    // Has to equal the priority that write passes, as the granted call is checked against it.
    int         priority;
    // Writes through the path this writer takes; true when granted.
    std::function<bool(tvx::test::TestHost&, float)> write;
};

class WritePriorityUserEdit : public WritePriorityHost,
                              public ::testing::WithParamInterface<LowerWriter>
{
};

TEST_P(WritePriorityUserEdit, HoldsLowerWritersOffForHalfASecond)
{
    ASSERT_TRUE(_host.use_host_gui().set_param(2, 0.75f, mppi::prio::USER_EDIT));
    _clock.advance(0.1);
    EXPECT_FALSE(GetParam().write(_host, 0.25f));
    // Now 0.49 s after the edit. The grant at 0.51 s also shows that refused attempts do not
    // restart the hold.
    _clock.advance(0.39);
    EXPECT_FALSE(GetParam().write(_host, 0.25f));
    EXPECT_EQ(val(2), 0.75f);
    EXPECT_EQ(_gui._param_call_arr, (std::vector<ParamCall>{{2, 0.75f, 200}}));

    _clock.advance(0.02);  // 0.51 s after the edit
    EXPECT_TRUE(GetParam().write(_host, 0.25f));
    EXPECT_EQ(val(2), 0.25f);
    EXPECT_EQ(_gui._param_call_arr.back(), (ParamCall{2, 0.25f, GetParam().priority}));
}

// Each lambda writes to parameter 2, the one the test edits. The names become test name suffixes,
// so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Writers, WritePriorityUserEdit,
    ::testing::Values(
        LowerWriter{"Morph", mppi::prio::MORPH,
                    [](tvx::test::TestHost& host, float v)
                    { return host.use_host_dsp().set_param_pi_only(2, v, mppi::prio::MORPH); }},
        LowerWriter{"Malvarin", mppi::prio::MORPH,
                    [](tvx::test::TestHost& host, float v)
                    { return host.use_host_dsp().set_param(2, v, mppi::prio::MORPH); }},
        LowerWriter{"MidiController", mppi::prio::MIDI_CTRL,
                    [](tvx::test::TestHost& host, float v)
                    { return host.set_param_pi_and_host(2, v, mppi::prio::MIDI_CTRL); }},
        LowerWriter{"HostAutomation", mppi::prio::HOST_AUTOMATION,
                    [](tvx::test::TestHost& host, float v)
                    { return host.set_param_pi(2, v, mppi::prio::HOST_AUTOMATION); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The DSP part takes the whole program; the edited parameter's control and host control stay.
TEST_F(WritePriorityHost, ProgramLoadDuringAnEditChangesOnlyTheDspSide)
{
    ASSERT_TRUE(_host.use_host_gui().set_param(2, 0.75f, mppi::prio::USER_EDIT));
    _gui._param_call_arr.clear();
    _host._host_report_arr.clear();
    _clock.advance(0.25);

    mppi::ProgramSlot prog;
    prog.set_nbr_param(4);
    // Gives about 0.1, 0.2, 0.3 and 0.4, so parameter 2 visibly moves from the edited 0.75 to 0.3.
    for (int i = 0; i < 4; ++i) { prog[i] = 0.1f * float(i + 1); }
    _host.use_host_gui().set_program(prog, mppi::prio::PROGRAM_LOAD);

    EXPECT_EQ(val(2), prog[2]);
    // Index 2 is absent because its edit is only 0.25 s old.
    const std::vector<ParamCall> told = {{0, prog[0], 140}, {1, prog[1], 140}, {3, prog[3], 140}};
    EXPECT_EQ(_gui._param_call_arr, told);
    EXPECT_EQ(_host._host_report_arr, told);

    // The user still holds the parameter.
    EXPECT_TRUE(_host.use_host_gui().set_param(2, 0.5f, mppi::prio::USER_EDIT));
    EXPECT_FALSE(_host.use_host_dsp().set_param(2, 0.1f, mppi::prio::MORPH));
}

}  // namespace
