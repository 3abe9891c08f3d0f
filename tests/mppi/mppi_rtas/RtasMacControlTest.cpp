// Host controls: the master bypass, one control per visible parameter, writes under the
// write-priority rule with touch and release, and the host's questions about controls.
#include "ProductFixture.h"
#include "RenderDoubles.h"
#include "engine/ZDMalvarinDsp.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/support/FakeGui.h"
#include "pengui/win/ShowObject.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

using tvx::test::first_missing_in_order;
using tvx::test::log_texts;
using tvx::test::RenderDsp;
using tvx::test::RenderProcess;
using StrList = std::vector<std::string>;

// What the process reported to the host about its controls, in order.
struct HostRecord
{
    // Each entry is a verb and a host control index, such as "touch 3". Control 1 is the master
    // bypass, so parameter i appears here as i + 2.
    StrList _event_arr;

    // Static, so that its address fits a plain function pointer; the record itself comes back
    // through p, the context pointer given in callbacks().
    static void touched(void* p, int32_t i)
    {
        static_cast<HostRecord*>(p)->_event_arr.push_back("touch " + std::to_string(i));
    }
    // The value is dropped on purpose: the record checks order and index, and tests that care
    // about the value read it from the control.
    static void value(void* p, int32_t i, int32_t)
    {
        static_cast<HostRecord*>(p)->_event_arr.push_back("set " + std::to_string(i));
    }
    static void released(void* p, int32_t i)
    {
        static_cast<HostRecord*>(p)->_event_arr.push_back("release " + std::to_string(i));
    }
    // The result carries this object's address, so the record must stay in place for as long as
    // the process may report to it.
    RtasHostCallbacks callbacks() { return {this, &touched, &value, &released}; }
};

// A parameter with a value text and a unit, its natural value ten times the normalised one.
class UnitParam : public tvx::test::NamedParam
{
public:
    // Only the pointers are kept, so the unit and the name must outlive the parameter; string
    // literals do.
    UnitParam(int index, const char* unit_0, const char* name_0)
        : NamedParam(index), _unit_0(unit_0), _name_0(name_0)
    {
    }
    void get_name(char* txt_0, long max_len) const override
    {
        std::snprintf(txt_0, size_t(max_len), "%s", _name_0);
    }
    void get_unit(char* txt_0, long max_len) const override
    {
        std::snprintf(txt_0, size_t(max_len), "%s", _unit_0);
    }
    // The factor of ten keeps the two scales apart in the tests: 0.5 normalised is 5.0 natural,
    // and normalize_val takes it back.
    double denormalize_val(float val) const override { return 10.0 * val; }
    float  normalize_val(double val) const override { return float(val / 10.0); }

protected:
    void do_print_val(char* txt_0, long max_len, double val) const override
    {
        // The unit is not printed here. The "Hz" in "5.00 Hz" is joined on by the code that
        // answers the host.
        std::snprintf(txt_0, size_t(max_len), "%.2f", val);
    }

private:
    const char* _unit_0;
    const char* _name_0;
};

// Three parameters: one with a unit, one without, one with a name too long for the host.
class TextDsp : public RenderDsp
{
public:
    // The count given to the base, get_nbr_param() and the length of _param_arr must agree.
    TextDsp() : RenderDsp(3) {}
    mppi::NormalizedParamInterface& get_param_ref(int index) const override
    {
        // at() throws on an index outside 0 to 2, so a stray access fails loudly in a test.
        return *_param_arr.at(size_t(index));
    }
    int get_nbr_param() const override { return 3; }

    // Built by a lambda because an initialiser list would have to copy the unique_ptrs. The index
    // given to each parameter must equal its position, since get_param_ref() looks up by position.
    mutable std::vector<std::unique_ptr<UnitParam>> _param_arr = []
    {
        std::vector<std::unique_ptr<UnitParam>> arr;
        arr.push_back(std::make_unique<UnitParam>(0, "Hz", "Cutoff"));
        arr.push_back(std::make_unique<UnitParam>(1, "", "Drive"));
        arr.push_back(std::make_unique<UnitParam>(
            2, "ms", "A parameter name far longer than the host's control name field"));
        return arr;
    }();
};

// A process with parameters the host sees (the DSP double answers "hide_parameters" with 0).
class VisibleControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before setup_controls(), because the controls take their default values from what
        // the parameters hold at that moment. Parameter 1 is left at 0.
        _dsp.get_param_ref(0).set_val(0.25f);
        _dsp.get_param_ref(2).set_val(0.75f);
        _proc.attach(_dsp, true);
        _proc.attach_gui(_gui);
        _gui.set_dsp(_dsp);
        // Kept in a member so that the address handed over on the next line stays valid through
        // the whole test.
        _cb = _host.callbacks();
        _proc.SetHostCallbacks(&_cb);
        _proc.setup_controls();
    }

    // Time moves only when a test advances this clock, so the half-second holds are tested without
    // sleeping. It is declared ahead of the process and so is built before it and destroyed after
    // it.
    tvx::test::ManualClock _clock;
    tvx::test::LogCapture  _capture;
    TextDsp                _dsp;
    tvx::test::FakeGui     _gui;
    RenderProcess          _proc{2, 2};
    HostRecord             _host;
    RtasHostCallbacks      _cb{};
};

TEST_F(VisibleControls, OneControlPerParameterAfterTheBypass)
{
    // Three parameters and the bypass make four. Host indices start at 1, so the parameters sit at
    // 2, 3 and 4, while their IDs run from 1 to 3.
    ASSERT_EQ(_proc.GetNumControls(), 4);
    EXPECT_EQ(_proc.GetMasterBypassControlIndex(), 1);
    const char* names[3] = {"Cutoff", "Drive", "A parameter name far longer tha"};
    const float vals[3]  = {0.25f, 0.f, 0.75f};
    for (int i = 0; i < 3; ++i)
    {
        const auto* c = dynamic_cast<const CPluginControl_Linear*>(_proc.GetControl(i + 2));
        ASSERT_NE(c, nullptr) << i;
        EXPECT_EQ(c->GetID(), OSType(i + 1));
        EXPECT_EQ(c->GetNames(), names[i]);
        // For the third name this pins the cut at 31 characters; the two short names fit whole.
        EXPECT_EQ(std::strlen(names[i]), (i == 2) ? 31u : std::strlen(names[i]));
        EXPECT_EQ(c->GetMin(), 0.0);
        EXPECT_EQ(c->GetMax(), 1.0);
        EXPECT_EQ(c->GetStep(), 0.0001);
        EXPECT_TRUE(c->IsAutomatable());
        // The default is held in control units, so the expected value goes through the same
        // conversion before it is compared.
        EXPECT_EQ(c->GetDefaultValue(), c->ConvertContinuousToControl(vals[i]));
        ASSERT_NE(c->GetPrefixBegin(), nullptr);
        EXPECT_EQ(c->GetPrefixBegin()->multiplier, 1.0);
        EXPECT_EQ(c->GetPrefixEnd()->multiplier, 1e18);
    }
    // The logged count is of parameters alone, hence 3 here against the 4 of GetNumControls().
    EXPECT_EQ(first_missing_in_order(log_texts(_capture, "INFO"),
                                     {"RtasMacProcess::create_controls begin",
                                      "RtasMacProcess::create_controls adding 3 controls",
                                      "RtasMacProcess::create_controls add chunk VTOC",
                                      "RtasMacProcess::create_controls end"}),
              "");
}

TEST_F(VisibleControls, HostChangeWritesTheParameterAtPriority100)
{
    CPluginControl* c = _proc.GetControl(3);
    // The host's change takes two steps: the new value is stored in the control, then the update
    // call carries it to the parameter. Control 3 stands for parameter 1.
    c->SetValue(dynamic_cast<CPluginControl_Linear*>(c)->ConvertContinuousToControl(0.5));
    _proc.UpdateControlValueInAlgorithm(3);
    EXPECT_NEAR(_dsp.get_param_ref(1).get_val(), 0.5f, 1e-6f);
    EXPECT_EQ(_proc.use_priority_list().use_entry(1).get_holder_priority(), 100);
    ASSERT_EQ(_gui._param_call_arr.size(), 1u);
    EXPECT_EQ(_gui._param_call_arr[0]._priority, 100);
    EXPECT_TRUE(_host._event_arr.empty());  // the host is not written back

    // Indices that name no continuous control change nothing.
    for (int32_t k : {0, -1, 5}) { _proc.UpdateControlValueInAlgorithm(k); }
    // Controls run from 1 to 4, so 0 and -1 lie below the range and 5 just past it. The single
    // call is still the one from the write above.
    EXPECT_EQ(_gui._param_call_arr.size(), 1u);
    EXPECT_FALSE(_proc.is_bypassed());
}

// A host write within half a second of a program load's grant is dropped, then applied.
TEST_F(VisibleControls, HostWriteWaitsForAHigherPriorityHold)
{
    auto* c = dynamic_cast<CPluginControl_Linear*>(_proc.GetControl(2));
    // 140 outranks the 100 that host changes are written with, so this reservation holds them off
    // until it runs out.
    ASSERT_TRUE(_proc.reserve_param(0, 140));
    _clock.advance(0.4);
    c->SetValue(c->ConvertContinuousToControl(0.9));
    _proc.UpdateControlValueInAlgorithm(2);
    // Only 0.4 s have passed. The control already shows 0.9 but the parameter keeps its 0.25.
    EXPECT_EQ(_dsp.get_param_ref(0).get_val(), 0.25f);
    _clock.advance(0.2);
    // Now 0.6 s after the reservation. SetValue() is not repeated: the control still holds 0.9,
    // and the update alone applies it.
    _proc.UpdateControlValueInAlgorithm(2);
    EXPECT_NEAR(_dsp.get_param_ref(0).get_val(), 0.9f, 1e-6f);
}

TEST_F(VisibleControls, RefusedWriteChangesNothingGrantedWriteReachesEveryone)
{
    ASSERT_TRUE(_proc.reserve_param(1, 180));
    // 140 is below the 180 that holds the parameter, so the write is refused before it reaches the
    // parameter, the editor or the host.
    EXPECT_FALSE(_proc.set_param_pi_and_host(1, 0.6f, 140));
    EXPECT_EQ(_dsp.get_param_ref(1).get_val(), 0.f);
    EXPECT_TRUE(_gui._param_call_arr.empty());
    EXPECT_TRUE(_host._event_arr.empty());

    // No time has passed since the reservation, so this write is granted by rank alone: 200 is
    // above 180.
    EXPECT_TRUE(_proc.set_param_pi_and_host(1, 0.6f, 200));
    EXPECT_EQ(_dsp.get_param_ref(1).get_val(), 0.6f);
    EXPECT_DOUBLE_EQ(_dsp.get_param_ref(1).get_val_nat(), 10.0 * 0.6f);
    EXPECT_EQ(_gui._param_call_arr, (std::vector<tvx::test::ParamCall>{{1, 0.6f, 200}}));
    // The touch must come before the value, and both name control 3, which is parameter 1 plus 2.
    EXPECT_EQ(_host._event_arr, (StrList{"touch 3", "set 3"}));
    const auto* c = dynamic_cast<const CPluginControl_Linear*>(_proc.GetControl(3));
    EXPECT_NEAR(c->GetContinuous(), 0.6, 1e-6);
}

// A gesture touches once, sets each value and is released by the first walk more than half a
// second after its last write; the next write touches again.
TEST_F(VisibleControls, TouchOnceReleaseAfterTheHold)
{
    EXPECT_TRUE(_proc.set_param_pi_and_host(0, 0.3f, 140));
    _clock.advance(0.1);
    EXPECT_TRUE(_proc.set_param_pi_and_host(0, 0.4f, 140));
    _clock.advance(0.4);
    // The gesture began 0.5 s ago but its last write is only 0.4 s old. The hold counts from the
    // last write, so nothing is released yet.
    _proc.release_touched_controls();
    EXPECT_EQ(_host._event_arr, (StrList{"touch 2", "set 2", "set 2"}));
    // A flag is false while its control is touched and true when it is at rest.
    EXPECT_FALSE(_proc.get_touch_flags()[0]);
    // This brings the last write to 0.51 s ago, just over the hold.
    _clock.advance(0.11);
    _proc.release_touched_controls();
    // The second walk must find nothing to do, so that the host sees one release for its one
    // touch.
    _proc.release_touched_controls();
    EXPECT_EQ(_host._event_arr, (StrList{"touch 2", "set 2", "set 2", "release 2"}));
    EXPECT_EQ(_proc.get_touch_flags(), std::vector<bool>(3, true));
    EXPECT_TRUE(_proc.set_param_pi_and_host(0, 0.5f, 140));
    EXPECT_EQ(_host._event_arr.back(), "set 2");
    EXPECT_EQ(_host._event_arr[_host._event_arr.size() - 2], "touch 2");
}

// A parameter that keeps its own value whatever is written, as the tempo keeps the host's while
// the host supplies one.
class KeptParam : public UnitParam
{
public:
    KeptParam() : UnitParam(0, "BPM", "Tempo") {}

protected:
    // Whatever was written is replaced by natural 4.0, which normalize_val turns into 0.4, the
    // value the test expects everywhere.
    void do_set_val() override { store_val_nat(4.0); }
};

class KeptControl : public VisibleControls
{
protected:
    void SetUp() override
    {
        // Swapped in before the base set-up, which attaches the DSP and builds the controls from
        // the parameters it finds.
        _dsp._param_arr[0] = std::make_unique<KeptParam>();
        VisibleControls::SetUp();
        // Drops whatever the set-up sent to the editor, so the test sees only the calls of its own
        // writes.
        _gui._param_call_arr.clear();
    }
};

// A write the parameter does not take (a morph's, the editor's) shows the editor and the host
// the value the parameter kept, never the one written.
TEST_F(KeptControl, EditorAndHostAreToldTheValueKept)
{
    // True means that the priority rule granted the write, not that the parameter took 0.9. The
    // next write comes at the same priority with no time passed and is granted too: an equal rank
    // does not block.
    EXPECT_TRUE(_proc.set_param_pi(0, 0.9f, 140));
    EXPECT_TRUE(_proc.set_param_pi_and_host(0, 0.7f, 140));
    EXPECT_EQ(_dsp.get_param_ref(0).get_val(), 0.4f);
    // One call for each write, the one that leaves the host out and the one that includes it, and
    // both carry 0.4.
    EXPECT_EQ(_gui._param_call_arr,
              (std::vector<tvx::test::ParamCall>{{0, 0.4f, 140}, {0, 0.4f, 140}}));
    const auto* c = dynamic_cast<const CPluginControl_Linear*>(_proc.GetControl(2));
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->GetContinuous(), 0.4, 1e-6);
}

// Writes made during a render reach the walk through the touch ring.
TEST_F(VisibleControls, TouchOnTheRenderThreadReachesTheWalk)
{
    {
        // The scope closes before the walk below, so the writes count as the render thread's and
        // the walk as the main thread's.
        const mppi::RtasMacProcess::RenderThreadScope scope;
        EXPECT_TRUE(_proc.set_param_pi_and_host(2, 0.1f, 125));
        EXPECT_TRUE(_proc.set_param_pi_and_host(1, 0.2f, 125));
    }
    EXPECT_EQ(_host._event_arr, (StrList{"touch 4", "set 4", "touch 3", "set 3"}));
    _clock.advance(0.6);
    _proc.release_touched_controls();
    // The releases follow the order of the touches, 4 then 3, not the order of the indices.
    EXPECT_EQ(_host._event_arr,
              (StrList{"touch 4", "set 4", "touch 3", "set 3", "release 4", "release 3"}));
    EXPECT_EQ(_proc.get_touch_flags(), std::vector<bool>(3, true));
}

// The render thread writes parameters, as bound MIDI controllers do, while the main thread
// writes them too and walks the touched controls: each touch is released exactly once.
class HostControlConcurrency : public VisibleControls
{
};

// Counts in atomics because the callbacks arrive on two threads at once, where the string list of
// HostRecord would be a data race.
struct CountingHost
{
    std::atomic<int> touched{0};
    std::atomic<int> set{0};
    std::atomic<int> released{0};

    RtasHostCallbacks callbacks()
    {
        // Lambdas without captures convert to plain function pointers, so the counters are reached
        // through p.
        return {this, [](void* p, int32_t) { ++static_cast<CountingHost*>(p)->touched; },
                [](void* p, int32_t, int32_t) { ++static_cast<CountingHost*>(p)->set; },
                [](void* p, int32_t) { ++static_cast<CountingHost*>(p)->released; }};
    }
};

TEST_F(HostControlConcurrency, TouchesFromBothThreadsAreReleasedOnce)
{
    CountingHost      counts;
    RtasHostCallbacks cb = counts.callbacks();
    // Replaces the callbacks set by the fixture before the second thread starts, so every touch
    // and release of this test is counted.
    _proc.SetHostCallbacks(&cb);
    _proc.detach_gui();  // the editor's own queue keeps its calls on its thread
    std::atomic<bool> stop{false};
    std::thread       audio(
        [&]
        {
            const mppi::RtasMacProcess::RenderThreadScope scope;
            int                                           n = 0;
            while (!stop.load())
            {
                // Both threads write at 200, so neither outranks the other, and both cycle through
                // the same three parameters to make them collide on the same flags.
                _proc.set_param_pi_and_host(n % 3, 0.5f, 200);
                ++n;
                // Gives way now and then so that the main thread also gets its turn.
                if (n % 64 == 0) { std::this_thread::yield(); }
            }
        });
    for (int k = 0; k < 2000; ++k)
    {
        _proc.set_param_pi_and_host(k % 3, 0.25f, 200);
        _clock.advance(0.001);
        _proc.release_touched_controls();
    }
    stop.store(true);
    // The writer must have ended before the last walk; a touch made after that walk would stay
    // unreleased and upset the counts.
    audio.join();
    // A full second is past any hold, so the walk that follows releases everything still touched.
    _clock.advance(1.0);
    _proc.release_touched_controls();
    // Without this, the next check would also pass if no touch had been made at all.
    EXPECT_GT(counts.touched.load(), 0);
    EXPECT_EQ(counts.released.load(), counts.touched.load());
    EXPECT_EQ(_proc.get_touch_flags(), std::vector<bool>(3, true));
}

struct MapCase
{
    const char* name;
    int32_t     index;
    int32_t     value;  // control value; for parameters, a normalised value to convert
    // Set only for indices 2 to 4, because the conversion in the test needs a linear control at
    // that index.
    bool        param_flag;
    // The length includes the closing zero: with 5, "Not Bypassed" is cut to the four characters
    // "Not ".
    int32_t     len;
    const char* expected;  // null: the buffer as it was
};

class MapControlValue : public VisibleControls, public ::testing::WithParamInterface<MapCase>
{
};

TEST_P(MapControlValue, TextOfAValue)
{
    const MapCase& c     = GetParam();
    int32_t        value = c.value;
    if (c.param_flag)
    {
        // The case stores hundredths, so 50 stands for 0.5, which is then converted to control
        // units.
        value = dynamic_cast<CPluginControl_Linear*>(_proc.GetControl(c.index))
                    ->ConvertContinuousToControl(double(c.value) / 100);
    }
    char buf[64];
    // The filler with its closing zero makes the buffer a valid string of 63 marks, so a call that
    // should leave it alone can be checked by a plain comparison.
    std::memset(buf, '#', sizeof(buf));
    buf[sizeof(buf) - 1] = '\0';
    const std::string before(buf);
    // Making the text must not write the value into the parameter, so the three values are
    // compared again after the call.
    const float vals_before[3] = {_dsp.get_param_ref(0).get_val(), _dsp.get_param_ref(1).get_val(),
                                  _dsp.get_param_ref(2).get_val()};
    // The result is 0 in every case, also for an index that names no control.
    EXPECT_EQ(_proc.MapControlValToString(c.index, value, buf, c.len), 0);
    EXPECT_EQ(std::string(buf), (c.expected != nullptr) ? std::string(c.expected) : before);
    for (int i = 0; i < 3; ++i) { EXPECT_EQ(_dsp.get_param_ref(i).get_val(), vals_before[i]); }
}

// Cutoff at 0.5 is natural 5.0 and gives "5.00 Hz". Drive at 0.25 has an empty unit but keeps the
// blank, giving "2.50 ". The last parameter at 1.0 would give "10.00 ms", and a length of 6 leaves
// "10.00".
INSTANTIATE_TEST_SUITE_P(
    Cases, MapControlValue,
    ::testing::Values(MapCase{"BypassOff", 1, 0, false, 64, "Not Bypassed"},
                      MapCase{"BypassOn", 1, 1, false, 64, "Bypassed"},
                      MapCase{"BypassOtherValueLeavesTheBuffer", 1, 2, false, 64, nullptr},
                      MapCase{"BypassCut", 1, 0, false, 5, "Not "},
                      MapCase{"ValueBlankUnit", 2, 50, true, 64, "5.00 Hz"},
                      MapCase{"EmptyUnitLeavesATrailingBlank", 3, 25, true, 64, "2.50 "},
                      MapCase{"ParameterTextCut", 4, 100, true, 6, "10.00"},
                      MapCase{"IndexZeroTouchesNothing", 0, 0, false, 64, nullptr},
                      MapCase{"PastTheLastControlTouchesNothing", 5, 0, false, 64, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A control with a box at a place in the window, shown or not.
class PlacedControl : public pengui::ControlInterface
{
public:
    PlacedControl(int x, int y, int w, int h, bool shown)
        : ControlInterface(pengui::Coord2D(x, y), nullptr, 0.0, pengui::Coord2D(w, h))
    {
        refresh_coord(pengui::Coord2D(x, y));
        // The same message shows or hides, depending on its flag, so hidden boxes go through the
        // same path as shown ones.
        pengui::ShowObject show(pengui::MessageDown::BROADCAST, shown);
        send_message(show);
    }
};

struct ChooseCase
{
    const char* name;
    // False asks a second process that has the DSP and the control list but no editor attached.
    bool        gui_flag;
    bool        mcl_flag;
    // The case gives the horizontal place first, whereas Point takes the vertical one first.
    short       h;
    short       v;
    // The host index, so the parameter plus 2, or 0 when nothing is found.
    int32_t     expected;
};

class ChooseControl : public VisibleControls, public ::testing::WithParamInterface<ChooseCase>
{
};

// Parameter 0 is hidden where it overlaps parameter 1; parameters 1 and 2 overlap.
TEST_P(ChooseControl, ControlUnderThePoint)
{
    const ChooseCase&     c = GetParam();
    PlacedControl         ctrl_0(0, 0, 50, 50, false);
    PlacedControl         ctrl_1(10, 10, 30, 30, true);
    PlacedControl         ctrl_2(20, 20, 40, 40, true);
    mppi::ListenerBase    listener_arr[3];
    mppi::MetaControlList mcl;
    mcl.resize(3);
    // The position in the list is the parameter index, and that is how a box found under the point
    // leads back to its parameter.
    mcl[0].connect(ctrl_0, listener_arr[0]);
    mcl[1].connect(ctrl_1, listener_arr[1]);
    mcl[2].connect(ctrl_2, listener_arr[2]);
    if (c.mcl_flag) { _proc.set_mcl(&mcl); }
    RenderProcess no_gui(2, 2);
    no_gui.attach(_dsp, true);
    no_gui.set_mcl(&mcl);
    RenderProcess& proc  = c.gui_flag ? _proc : no_gui;
    // Starts at a value that is never a right answer, so an expected 0 proves that the call wrote
    // it.
    int32_t        index = -1;
    EXPECT_EQ(proc.ChooseControl(Point{c.v, c.h}, &index), 0);
    EXPECT_EQ(index, c.expected);
    // The list is local to this test while _proc outlives it, so the pointer is taken back here,
    // ahead of the ASSERT that could leave early.
    _proc.set_mcl(nullptr);
    const StrList texts = log_texts(_capture, "INFO");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), (c.expected != 0)
                                ? "ChooseControl : found param " + std::to_string(c.expected - 2)
                                : std::string("ChooseControl"));
}

// The shown boxes cover 10 to 40 and 20 to 60 on both axes. Point (25, 25) lies in both and gives
// the lower parameter, control 3; (55, 55) lies only in the second and gives 4; (5, 5) meets only
// the hidden box.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseControl,
    ::testing::Values(ChooseCase{"NoEditor", false, true, 15, 15, 0},
                      ChooseCase{"NoMetaControls", true, false, 15, 15, 0},
                      ChooseCase{"HiddenControlIsSkipped", true, true, 5, 5, 0},
                      ChooseCase{"OnlyParameter1", true, true, 12, 15, 3},
                      ChooseCase{"OverlapGivesTheLowerParameter", true, true, 25, 25, 3},
                      ChooseCase{"OnlyParameter2", true, true, 55, 55, 4},
                      ChooseCase{"Nowhere", true, true, 100, 5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// With its parameters hidden, the host lists no control to answer with.
TEST_F(VisibleControls, ChooseControlAnswersNoUnlistedControl)
{
    PlacedControl         ctrl(0, 0, 50, 50, true);
    mppi::ListenerBase    listener;
    mppi::MetaControlList mcl;
    mcl.resize(1);
    mcl[0].connect(ctrl, listener);
    TextDsp dsp;
    // Set before the controls are made, since that is when the process decides which parameters
    // the host sees.
    dsp._hide_param_val = 1.0;
    RenderProcess proc(2, 2);
    proc.attach(dsp, true);
    proc.attach_gui(_gui);
    proc.setup_controls();
    ASSERT_EQ(proc.GetNumControls(), 1);
    // The list is declared before proc and so outlives it, which is why it need not be taken back
    // here.
    proc.set_mcl(&mcl);
    int32_t index = -1;
    // The point lies inside a shown box, so the 0 can only come from the missing host control;
    // parameter 0 would otherwise answer 2, beyond the single control listed.
    EXPECT_EQ(proc.ChooseControl(Point{10, 10}, &index), 0);
    EXPECT_EQ(index, 0);
}

struct HighlightCase
{
    const char* name;
    int32_t     index;
    short       highlighted;
    short       colour;
    int         pic;  // -1: the picture stays
};

class HighlightControl : public VisibleControls, public ::testing::WithParamInterface<HighlightCase>
{
};

// Switching off gives picture 0 whatever the colour. When on, colour 0 gives picture 1 and colour
// 2 gives picture 2, while other colours leave the picture alone.
TEST_P(HighlightControl, TopLayerPicture)
{
    const HighlightCase& c = GetParam();
    EXPECT_EQ(_proc.SetControlHighliteInfo(c.index, c.highlighted, c.colour), 0);
    if (c.pic < 0) { EXPECT_TRUE(_gui._top_layer_pic_arr.empty()); }
    else
    {
        EXPECT_EQ(_gui._top_layer_pic_arr,
                  (std::vector<std::pair<int, int>>{{c.index - 2, c.pic}}));
    }
    // The same with the arguments the other way round.
    _gui._top_layer_pic_arr.clear();
    // Here the colour comes before the highlight flag. Both are shorts, so the compiler would not
    // notice a swap.
    _proc.set_highlight_color(c.index, c.colour, c.highlighted);
    EXPECT_EQ(_gui._top_layer_pic_arr.size(), (c.pic < 0) ? 0u : 1u);
}

// The two cases without a parameter use the off state, which does set a picture for a real
// parameter, so only their index can explain that nothing changes.
INSTANTIATE_TEST_SUITE_P(Cases, HighlightControl,
                         ::testing::Values(HighlightCase{"Off", 2, 0, 2, 0},
                                           HighlightCase{"Colour0", 3, 1, 0, 1},
                                           HighlightCase{"Colour2", 4, 1, 2, 2},
                                           HighlightCase{"Colour1Unchanged", 2, 1, 1, -1},
                                           HighlightCase{"Colour3Unchanged", 2, 1, 3, -1},
                                           HighlightCase{"Bypass", 1, 0, 0, -1},
                                           HighlightCase{"PastTheEnd", 5, 0, 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The product hides its parameters: the host sees the master bypass and the state chunk only.
class ProductControls : public tvx::test::ProcessInitFixture
{
protected:
    void SetUp() override
    {
        ProcessInitFixture::SetUp();
        _group = start_up();
        _inst  = make_instance(*_group, 1);
        ASSERT_TRUE(_inst->is_dsp_ok());
        _dsp_ptr = dynamic_cast<ZDMalvarinDsp*>(_inst->get_dsp_ptr());
    }
    void TearDown() override
    {
        // The instance was made from the group, so it goes first, and both go before the base
        // fixture is torn down. _dsp_ptr, obtained from the instance, must not be used after this.
        _inst.reset();
        _group.reset();
        ProcessInitFixture::TearDown();
    }

    void set_bypass(int32_t value)
    {
        _inst->GetControl(1)->SetValue(value);
        _inst->UpdateControlValueInAlgorithm(1);
    }
    void render(const std::vector<float>& in)
    {
        _in = in;
        // The outputs start at 9, far from any expected sample, so a block that was not written
        // cannot pass for a rendered one.
        _left.assign(in.size(), 9.f);
        _right.assign(in.size(), 9.f);
        float* in_arr[1]  = {_in.data()};
        float* out_arr[2] = {_left.data(), _right.data()};
        _inst->RenderAudio(in_arr, out_arr, int32_t(in.size()));
    }
    // Looks at the left output only, which is enough to tell sound from silence.
    float peak() const
    {
        float p = 0.f;
        for (float v : _left) { p = std::max(p, std::fabs(v)); }
        return p;
    }

    std::unique_ptr<CProcessGroupInterface> _group;
    std::unique_ptr<mppi::RtasMacProcessAS> _inst;
    ZDMalvarinDsp*                          _dsp_ptr = nullptr;
    std::vector<float>                      _in, _left, _right;
};

TEST_F(ProductControls, OnlyTheMasterBypassAndTheStateChunk)
{
    ASSERT_EQ(_inst->GetNumControls(), 1);
    const auto* c = dynamic_cast<const CPluginControl_OnOff*>(_inst->GetControl(1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetID(), make_os_type("bypa"));
    EXPECT_EQ(c->GetNames(), "Master Bypass\nMstr Byp\nMBYP\nByp");
    EXPECT_EQ(c->GetDefaultValue(), 0);
    EXPECT_TRUE(c->IsAutomatable());
    EXPECT_EQ(_inst->GetMasterBypassControlIndex(), 1);
    ASSERT_EQ(_inst->GetChunkList().size(), 1u);
    EXPECT_EQ(_inst->GetChunkList()[0].id, make_os_type("VTOC"));
    EXPECT_EQ(_inst->GetChunkList()[0].name, "Vantrel object chunk");
    EXPECT_EQ(_inst->GetChunkList()[0].flags, -152);
    EXPECT_EQ(first_missing_in_order(log_texts(_capture, "INFO"),
                                     {"RtasMacProcess::EffectInit create controls",
                                      "RtasMacProcess::create_controls begin",
                                      "RtasMacProcess::create_controls adding 0 controls",
                                      "RtasMacProcess::create_controls add chunk VTOC",
                                      "RtasMacProcess::create_controls end",
                                      "RtasMacProcess::EffectInit loading bank 0"}),
              "");
    // Nothing of the parameters reaches the host.
    _inst->set_param_host(0, 0.5f, 200);
    // The DSP still has its 1216 parameters, each with a flag, and all stay at rest because none
    // has a host control to touch.
    EXPECT_EQ(_inst->get_touch_flags(), std::vector<bool>(1216, true));
}

// Bypassed, the input goes to both outputs and the host MIDI still moves into the DSP part,
// whose voices wait; back on, the held note goes on sounding.
TEST_F(ProductControls, BypassFromTheNextBlockAndBack)
{
    std::vector<float> ramp(128);
    // Each sample differs from the next, so a shift or a gain change in the bypassed path would
    // break the exact comparison below.
    for (size_t i = 0; i < ramp.size(); ++i) { ramp[i] = 0.001f * float(i); }
    render(ramp);
    EXPECT_FALSE(_inst->is_bypassed());
    DirectMidiPacket p;
    p.mLength  = 3;
    // A MIDI note-on on the first channel: note 60 at velocity 100. No note-off follows, so the
    // note is still held when the bypass ends.
    p.mData[0] = 0x90;
    p.mData[1] = 0x3C;
    p.mData[2] = 0x64;
    ASSERT_EQ(_inst->GetMIDIWorld()->Deliver(p), 1);
    // Switched after the note is delivered but before the next block, so that block is bypassed
    // and still has the note to pass on.
    set_bypass(1);
    EXPECT_TRUE(_inst->is_bypassed());
    render(ramp);
    EXPECT_EQ(_left, ramp);
    EXPECT_EQ(_right, ramp);
    EXPECT_FALSE(_dsp_ptr->use_midi_queue().is_queue_empty());  // taken, not yet played

    set_bypass(0);
    const std::vector<float> silence(512, 0.f);
    // With silence at the input, whatever peak() finds must come from the held note.
    render(silence);
    EXPECT_TRUE(_dsp_ptr->use_midi_queue().is_queue_empty());
    EXPECT_GT(peak(), 1e-4f);
}

}  // namespace
