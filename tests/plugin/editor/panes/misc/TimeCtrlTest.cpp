// The Malvarin transition-time manager, the slide-time knob and text box, and the ownership of
// the small side managers and listeners.
#include "editor/EditorRig.h"

#include "editor/panes/misc/MalvarinTimeMiscMgr.h"
#include "editor/panes/misc/SlideTimeListeners.h"
#include "editor/panes/fx/LinkMgrs.h"
#include "presets/mgr/ZdmPresetMgr.h"

#include "mppi/core/iface/HostGuiInterface.h"
#include "mppi/core/prog/PresetStLdData.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/units/TimeUnit.h"
#include "pengui/ctrl/pot/Knob.h"
#include "pengui/menu/TextBox.h"

#include <gtest/gtest.h>

#include <string>

namespace tvx::test
{
namespace
{

// The rows follow 256 * (2^(16 * pos) - 1) / 65535. At 0.25 the power is 2^4 = 16, which gives 256
// * 15 / 65535. Both ends have zero tolerance, so 0 and 256 beats must come out exactly.
TEST(MalvarinTimeMiscMgr, ExponentialScaleOfBeats)
{
    struct Row
    {
        double pos, beats, tol;
    };
    const Row rows[] = {
        {0.0, 0.0, 0.0},
        {0.25, 256.0 * 15 / 65535, 1e-12},    // about 0.0586
        {0.5, 256.0 * 255 / 65535, 1e-12},    // about 0.996
        {0.75, 256.0 * 4095 / 65535, 1e-10},  // about 16.0
        {1.0, 256.0, 0.0},
    };
    for (const Row& r : rows)
    {
        EXPECT_NEAR(r.beats, MalvarinTimeMiscMgr::conv_pos_to_beats(r.pos), r.tol) << r.pos;
    }
    // Repeats the three inner points against rounded figures, with tolerances wide enough for the
    // rounding: at 0.75 the true value is about 15.9963, which is 0.0037 from 16.0 and inside
    // 5e-3.
    EXPECT_NEAR(0.0586, MalvarinTimeMiscMgr::conv_pos_to_beats(0.25), 5e-5);
    EXPECT_NEAR(0.996, MalvarinTimeMiscMgr::conv_pos_to_beats(0.5), 5e-4);
    EXPECT_NEAR(16.0, MalvarinTimeMiscMgr::conv_pos_to_beats(0.75), 5e-3);
    // The position is taken in single precision.
    EXPECT_EQ(MalvarinTimeMiscMgr::conv_pos_to_beats(double(float(0.3))),
              MalvarinTimeMiscMgr::conv_pos_to_beats(0.3));
}

TEST(MalvarinTimeMiscMgr, SetsTheTransitionTimeInSecondsAtTheTempo)
{
    EditorRig             r;
    // This refers to the data held by the editor's preset manager, so whatever the time manager
    // writes is read straight back here.
    mppi::PresetStLdData& stld = r.gui().use_preset_mgr().use_stld_data();
    MalvarinTimeMiscMgr   mgr;
    // A marker that position 1.0 could not produce, so finding 7 again shows that the call before
    // init wrote nothing.
    stld.set_transition_time(7.f);
    mgr.misc_change_num_val(1.0, 100);  // before init: no editor, nothing happens
    EXPECT_EQ(7.f, stld.get_transition_time());

    EXPECT_EQ(0, mgr.init(r.gui()));
    // The expected seconds below rest on this tempo, at which one beat lasts 0.5 seconds.
    ASSERT_EQ(120.0, r.gui().get_time_unit().get_tempo());
    mgr.misc_change_num_val(1.0, 100);
    EXPECT_EQ(128.f, stld.get_transition_time());  // 256 beats at 120 beats per minute
    mgr.misc_change_num_val(0.0, 100);
    EXPECT_EQ(0.f, stld.get_transition_time());
    mgr.misc_change_num_val(0.75, 100);
    // About 16 beats at half a second each, so about 8 seconds, rounded to single precision
    // because the time is stored as a float.
    EXPECT_EQ(float(256.0 * 4095 / 65535 / 2), stld.get_transition_time());

    // The manager is not initialised again after the tempo change, so it has to look the tempo up
    // at each call: 256 beats at one second each give 256.
    r.dsp().get_time_unit().set_tempo(60);
    mgr.misc_change_num_val(1.0, 100);
    EXPECT_EQ(256.f, stld.get_transition_time());
}

// A slide-time knob on the first band's delay time, with its text box.
class SlideTime : public ::testing::Test
{
protected:
    static constexpr int INDEX = 652;

    // Wires the pair crosswise: the knob's listener gets the box to print in, and the box's
    // listener gets the knob to move. A change on either side therefore shows on the other.
    SlideTime()
    {
        mppi::MasterMgr2& master = _r.gui().use_master_mgr();
        _ctrl_l.set_meta_list(_r.gui().use_mcl());
        _ctrl_l.set_host(*_r.gui().get_host());
        _ctrl_l.associate_param(INDEX, param());
        (void)master;
        _knob.set_listener(&_ctrl_l);
        _tb.set_listener(&_tb_l);
        _ctrl_l.init(_tb, _r.gui());
        _tb_l.init(_knob, _r.gui());
    }
    mppi::NormalizedParamInterface& param() { return _r.dsp().get_param_ref(INDEX); }
    // Lets the parameter print the value itself, so the expected texts follow its current unit and
    // number format.
    std::string                     printed(double nat)
    {
        char txt_0[128] = {};
        param().print_val_nat(txt_0, sizeof(txt_0), nat);
        return txt_0;
    }
    // Imitates an entry in two steps: the text goes into the box, then the validated event goes
    // straight to the box's listener.
    void type(const char* txt_0)
    {
        _tb.set_text(txt_0);
        _tb_l.send_custom_event(pengui::TextBox::Event_VALIDATED, nullptr);
    }

    // Members are destroyed in reverse order, so both listeners go before the box, the knob and
    // the editor they were given. Keep the editor first and the listeners last.
    EditorRig             _r;
    pengui::Knob          _knob;
    pengui::TextBox       _tb;
    SlideTimeCtrlListener _ctrl_l;
    SlideTimeTbListener   _tb_l;
};

TEST_F(SlideTime, KnobChangePrintsTheParameterValue)
{
    _knob.set_val_auto(0.5, 1);
    // The natural value passes through float before printing, so the expected text carries the
    // same rounding as the one in the box.
    EXPECT_EQ(printed(double(float(param().denormalize_val(0.5f)))), _tb.get_text());
    EXPECT_FALSE(_tb.get_text().empty());
}

TEST_F(SlideTime, TypedValueMovesTheKnobAndReprintsTheBox)
{
    const std::string txt = printed(1.0);  // one beat, in the current unit
    type(txt.c_str());
    // Going through text can lose digits, hence the tolerance on the natural value. Knob,
    // parameter and box must still agree with one another exactly.
    EXPECT_NEAR(1.0, param().get_val_nat(), 1e-4);
    EXPECT_EQ(double(param().normalize_val(param().get_val_nat())), _knob.get_val());
    EXPECT_EQ(double(param().get_val()), _knob.get_val());
    EXPECT_EQ(printed(double(float(param().denormalize_val(param().get_val())))), _tb.get_text());
}

TEST_F(SlideTime, UnreadableEntryRestoresTheParameterValue)
{
    type(printed(2.0).c_str());
    const float       before = param().get_val();
    const std::string shown  = _tb.get_text();
    // The word nan is one that the standard number parsers accept, so it needs turning away
    // separately from plain garbage. Each round starts from the state that the previous one
    // restored.
    for (const char* bad : {"garbage", "", "nan"})
    {
        SCOPED_TRACE(bad);
        type(bad);
        EXPECT_EQ(before, param().get_val());
        EXPECT_EQ(shown, _tb.get_text());
        EXPECT_EQ(double(before), _knob.get_val());
    }
}

TEST_F(SlideTime, OtherEventsAndEntriesBeforeInitDoNothing)
{
    type(printed(2.0).c_str());
    const float before = param().get_val();
    // The box now holds a readable entry for another value, so the event id alone must keep it
    // from being applied.
    _tb.set_text(printed(0.5).c_str());
    for (long event : {0L, 1L, 3L}) { _tb_l.send_custom_event(event, nullptr); }
    EXPECT_EQ(before, param().get_val());

    SlideTimeTbListener fresh;  // no knob yet
    _tb.set_listener(&fresh);
    fresh.send_custom_event(pengui::TextBox::Event_VALIDATED, nullptr);
    EXPECT_EQ(before, param().get_val());
    // The local listener dies with this function while the box lives on in the fixture, so the box
    // gets its usual listener back.
    _tb.set_listener(&_tb_l);
}

// Each of the six classes deleted through either base frees the whole object once (the
// sanitizer builds see a mismatch or a leak). None was given an editor.
template <class T, class Base> void delete_through()
{
    Base* p = new T;
    // With several bases the pointer need not be the address that new returned. Only a virtual
    // destructor in Base lets this delete destroy and free the whole object.
    delete p;
}

TEST(PaneSideObjects, DeletedThroughEitherBase)
{
    delete_through<BandPathMgr, GuiPart>();
    delete_through<BandPathMgr, pengui::MiscMgrInterface>();
    delete_through<DelayLinkMgr, GuiPart>();
    delete_through<DelayLinkMgr, pengui::MiscMgrInterface>();
    delete_through<FreqLinkMgr, GuiPart>();
    delete_through<FreqLinkMgr, pengui::MiscMgrInterface>();
    delete_through<MalvarinTimeMiscMgr, GuiPart>();
    delete_through<MalvarinTimeMiscMgr, pengui::MiscMgrInterface>();
    // This class has three bases, so it takes a third call.
    delete_through<SlideTimeCtrlListener, GuiPart>();
    delete_through<SlideTimeCtrlListener, mppi::ListenerBase>();
    delete_through<SlideTimeCtrlListener, pengui::EventListenerInterface>();
    delete_through<SlideTimeTbListener, GuiPart>();
    delete_through<SlideTimeTbListener, pengui::DefaultEventListener>();
}

TEST(PaneSideObjects, ManagersOutliveNoEditor)
{
    // Destroyed after the editor they were given: they never reach back to it.
    auto* mgr_ptr  = new DelayLinkMgr;
    auto* time_ptr = new MalvarinTimeMiscMgr;
    {
        // The editor dies at the closing brace while both managers still live. Nothing is compared
        // afterwards: the test passes if their destructors run without touching the dead editor.
        EditorRig r;
        mgr_ptr->init(r.gui());
        time_ptr->init(r.gui());
    }
    delete mgr_ptr;
    delete time_ptr;
    SUCCEED();
}

}  // namespace
}  // namespace tvx::test
