// The master strip on the real editor and DSP part: the needles' scale, the MIDI channel by spin,
// text and DSP filter, polyphony and master volume on their hidden parameters, the panic request
// and the clip LED.
#include "EditorRig.h"
#include "SampleDouble.h"

#include "editor/sections/GuiMaster.h"
#include "engine/fx/Effect.h"
#include "engine/voice/SynthCore.h"

#include "dsp/dyn/ClipDetector.h"
#include "mppi/gui/keyboard/MidiGuiKeyboardMgr.h"
#include "mppi/hp/HPLayout.h"
#include "mppi/hp/HPMainMgr.h"
#include "mppi/midi/MidiReceiverSyncInterface.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/ctrl/button/PushButton.h"
#include "pengui/menu/TextBox.h"
#include "pengui/win/CtrlGroupItem.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tvx::test::gui_master_test
{
namespace
{

// Drives the master strip through user changes, typed text and button events, then reads the
// result back from the DSP part, the hidden parameters or the controls. Most tests build an
// EditorRig, which owns both sides. Nothing runs by itself: DSP work happens in render(), and
// timer refreshes of needles, LED and channel text happen in run() while the editor is open. The
// order of open, render and run is therefore part of what each test checks. The table-driven tests
// use SCOPED_TRACE so that a failure names its row.
GuiMaster& master(EditorRig& r) { return r.data()._master; }

// Setting the text alone is not an entry: the listeners act on the validation event, so both calls
// are needed, in this order.
void type_into(pengui::TextBox& tb, const char* txt_0)
{
    tb.set_text(txt_0);
    tb.send_custom_event(pengui::TextBox::Event_VALIDATED, nullptr);
}

// Records the priority of every user change of the control it listens to.
class UserChangeSpy : public pengui::DefaultEventListener
{
public:
    // The value is returned unchanged, so listening does not alter what the control ends up with.
    // One entry is added per user change, which lets tests count changes as well as check their
    // priority.
    double change_num_val_user(double val, int priority) override
    {
        _priority_arr.push_back(priority);
        return val;
    }
    std::vector<int> _priority_arr;
};

// Counts all-notes-off per channel at the end of the DSP part's MIDI chain. Audio thread only.
class PanicTally : public mppi::MidiReceiverSyncInterface
{
public:
    std::array<int, 16> _nbr_arr{};

protected:
    int do_send_midi_chn_cmd(int chn, int cmd, int data1, int) override
    {
        // The channel is range-checked before it is used as an index, so a message outside 0 to 15
        // is ignored rather than written past the array.
        if (cmd == 11 && data1 == 123 && chn >= 0 && chn < 16) { ++_nbr_arr[size_t(chn)]; }
        return Result_USED;
    }
};

// Eight voices of a full-scale sine: well above full scale at the output.
void play_loud(EditorRig& r, SampleDouble& spl)
{
    r.dsp().use_synth_core()->set_sample_data(0, spl);
    r.dsp().use_synth_core()->set_sample_data(1, spl);
    // A zone change silences the synth at the next block: first the zone, then the notes.
    r.dsp().use_hp_main_mgr().set_param(mppi::hp::MALV_OFFSET, 0.f);
    r._rig.render(64);
    // The eight notes fall on three pitches, 60, 72 and 84, taken in turn: 60 and 72 are struck
    // three times, 84 twice. Voices on the same pitch add up, which drives the level up.
    for (int k = 0; k < 8; ++k) { r._rig.note_on(0, 60 + 12 * (k % 3)); }
}

// Ticks the clip LED's timer until it has taken the detector's latch; one tick per pump.
void tick_until_taken(EditorRig& r, dsp::ClipDetector& det)
{
    // Ten ticks bound the wait, so a latch that is never taken fails the test instead of hanging
    // it. A failed ASSERT here leaves only this helper; the calling test carries on.
    for (int k = 0; k < 10 && det.is_clipping(); ++k) { r.run(0.01, 1); }
    ASSERT_FALSE(det.is_clipping());
}

// A linear peak and the needle position from 0 to 1 expected for it.
struct VuRow
{
    const char* _name_0;
    float       _peak;
    double      _pos;
};

TEST(GuiMaster, NeedleScaleFromPeak)
{
    const float nan       = std::numeric_limits<float>::quiet_NaN();
    // The scale is linear in decibels, from -47 dB at 0 to +13 dB at 1, so the position is (dB +
    // 47) / 60. A peak of 1 is 0 dB and gives 47 / 60 = 0.78333; a peak of 2 is 6.02 dB and gives
    // 53.02 / 60 = 0.88368. Outside that range the position is clamped. Zero, negative and NaN
    // peaks, which have no usable logarithm, must come out as 0.
    const VuRow row_arr[] = {
        {"silence", 0.f, 0.0},
        {"-47 dB", float(std::pow(10.0, -47.0 / 20)), 0.0},
        {"below the floor", 1e-9f, 0.0},
        {"negative", -1.f, 0.0},
        {"NaN", nan, 0.0},
        {"-17 dB", float(std::pow(10.0, -17.0 / 20)), 0.5},
        {"0 dB", 1.f, 0.78333},
        {"+6 dB", 2.f, 0.88368},
        {"+13 dB", float(std::pow(10.0, 13.0 / 20)), 1.0},
        {"far above", 1000.f, 1.0},
        {"infinite", std::numeric_limits<float>::infinity(), 1.0},
    };
    for (const VuRow& row : row_arr)
    {
        SCOPED_TRACE(row._name_0);
        EXPECT_NEAR(VuMeterMainListener::map_peak(row._peak), row._pos, 1e-5);
    }
}

TEST(GuiMaster, NeedleMovesOnlyBeyondThePrecision)
{
    VuMeterMainListener   listener;
    pengui::VuMeterNeedle needle;
    UserChangeSpy         spy;
    needle.set_listener(&listener);
    needle.push_back_listener(&spy);
    // The precision is a float quotient widened to double, a little above the exact 1 / 120. The
    // comparison at the threshold below depends on that rounding, so computing it in double would
    // change the result.
    EXPECT_EQ(listener.get_precision(), double(1.f / 120.f));
    EXPECT_EQ(float(listener.get_precision()), 0.0083333338f);
    EXPECT_NE(listener.get_precision(), 1.0 / 120);

    // The first refresh moves it, even to where it already stands.
    listener.move_to(0.0);
    ASSERT_EQ(spy._priority_arr.size(), 1u);
    EXPECT_EQ(spy._priority_arr[0], VuMeterMainListener::VU_PRIORITY);
    // None of these three moves the needle. The distance is measured from the last position
    // applied, here 0, and must exceed the precision: exactly 1.f / 120.f is not enough. Measured
    // from the last position asked for, the step down to -0.0083 would be about 0.0166 and would
    // move it.
    listener.move_to(0.0083);
    listener.move_to(double(1.f / 120.f));
    listener.move_to(-0.0083);
    EXPECT_EQ(spy._priority_arr.size(), 1u);
    EXPECT_EQ(needle.get_val(), 0.0);
    // 0.0084 is just over the threshold of about 0.00833, so the needle moves and this becomes the
    // new reference position.
    listener.move_to(0.0084);
    EXPECT_EQ(spy._priority_arr.size(), 2u);
    EXPECT_DOUBLE_EQ(needle.get_val(), 0.0084);
    EXPECT_DOUBLE_EQ(listener.get_last_pos(), 0.0084);

    // Without a DSP object a refresh reads nothing.
    listener.refresh_val();
    EXPECT_EQ(spy._priority_arr.size(), 2u);
    // The argument is a number of steps over the scale, and the precision is its inverse: 10 gives
    // 0.1. Zero has no inverse and yields the tiny value 1e-9 instead.
    listener.set_precision(0);
    EXPECT_EQ(listener.get_precision(), 1e-9);
    listener.set_precision(10);
    EXPECT_EQ(listener.get_precision(), double(1.f / 10.f));
}

TEST(GuiMaster, NeedlesFollowTheOutputWhileOpen)
{
    EditorRig    r;
    SampleDouble spl(4000, DspRig::FS, sample_sine(100, 32000));
    ASSERT_EQ(r.open(), 0);
    r._rig.render(64);
    r.run(0.05, 2);
    // A listener that has never moved its needle reports -1, so reading 0 here shows that the
    // timer has refreshed it from the silent output.
    EXPECT_EQ(master(r).use_vu_listener(0).get_last_pos(), 0.0);
    EXPECT_EQ(master(r).use_vu_listener(1).get_last_pos(), 0.0);

    play_loud(r, spl);
    for (int k = 0; k < 20; ++k) { r._rig.render(64); }
    r.run(0.05, 2);
    Effect& fx = *r.dsp().use_effect();
    for (int chn = 0; chn < 2; ++chn)
    {
        SCOPED_TRACE(chn);
        // No block is rendered after the ticks, so the peak read here can stand for the one the
        // needles were set from. The needle may still lag by up to one precision step, hence the
        // tolerance.
        const double expected = VuMeterMainListener::map_peak(fx.get_peak_out_val(chn));
        EXPECT_GT(expected, 0.5);
        EXPECT_NEAR(master(r).use_vu(chn).get_val(), expected, double(1.f / 120.f));
    }
}

TEST(GuiMaster, ControlsSitInTheirGroups)
{
    EditorRig              r;
    GuiMaster&             m     = master(r);
    pengui::CtrlGroupItem& grp_m = r.data()._layout.use_cgi(GuiMaster::CGI_MASTER);
    pengui::CtrlGroupItem& grp_c = r.data()._layout.use_cgi(GuiMaster::CGI_CONFIG);
    struct Row
    {
        const char*               _name_0;
        pengui::ControlInterface& _ctrl;
        pengui::CtrlGroupItem&    _grp;
        int                       _x;
        int                       _y;
    };
    // Coordinates are relative to the group in the same row, so moving a control to another group
    // means revising both.
    const Row row_arr[] = {
        {"polyphony spin", m.use_poly_spin(), grp_c, 61, 52},
        {"polyphony box", m.use_poly_tb(), grp_c, 11, 50},
        {"channel spin", m.use_chn_spin(), grp_c, 61, 24},
        {"channel box", m.use_chn_tb(), grp_c, 11, 22},
        {"panic", m.use_panic_button(), grp_c, 85, 31},
        {"volume", m.use_vol_knob(), grp_m, 21, 26},
        {"clip LED", m.use_clip_led(), grp_m, 116, 40},
        {"left needle", m.use_vu(0), grp_m, 76, 75},
        {"right needle", m.use_vu(1), grp_m, 156, 75},
    };
    for (const Row& row : row_arr)
    {
        SCOPED_TRACE(row._name_0);
        // Addresses are compared: the control must hang in this very group object, not in one that
        // merely looks alike.
        EXPECT_EQ(row._ctrl.get_group(), &row._grp);
        EXPECT_EQ(row._ctrl.get_rel_coord(), pengui::Coord2D(row._x, row._y));
    }
    EXPECT_EQ(m.use_poly_tb().get_legend(), "a mix pane tb :");
    EXPECT_EQ(m.use_poly_tb().get_frame_size(), pengui::Coord2D(35, 10));
    EXPECT_TRUE(m.use_chn_tb().is_editable());
    EXPECT_EQ(m.use_chn_tb().get_font_color(), 1054728);
}

// Expected results of one spin position: the text, the filter channel counted from 0 with -1 for
// all channels, and the keyboard's channel.
struct ChnSpinRow
{
    double      _pos;
    const char* _txt_0;
    int         _filter;
    int         _kbd;
};

TEST(GuiMaster, ChannelSpinSetsFilterKeyboardAndText)
{
    EditorRig        r;
    // The spin covers 17 choices: the position times 16, rounded, gives 0 for Omni or the channel
    // number, and the filter holds that less one. So 12 / 16 gives 12, shown as "CH 12" and
    // filtered as 11. The keyboard cannot play on all channels at once, so Omni puts it on channel
    // 0.
    const ChnSpinRow row_arr[] = {
        {1.0, "CH 16", 15, 15},       {0.0, "Omni", -1, 0},
        {12.0 / 16, "CH 12", 11, 11}, {0.5 / 16, "CH 1", 0, 0},  // halves round upwards
        {0.49 / 16, "Omni", -1, 0},
    };
    for (const ChnSpinRow& row : row_arr)
    {
        SCOPED_TRACE(row._pos);
        // The editor is never opened here, so no timer tick can help: the user change itself must
        // update text, filter and keyboard.
        master(r).use_chn_spin().set_val_user(row._pos, 200);
        EXPECT_EQ(master(r).use_chn_tb().get_text(), row._txt_0);
        EXPECT_EQ(r.dsp().get_synth_channel(), row._filter);
        EXPECT_EQ(r.gui().use_kbd_mgr().get_channel(), row._kbd);
        EXPECT_DOUBLE_EQ(master(r).use_chn_spin().get_val(), row._pos);
    }
}

struct ChnTextRow
{
    const char* _typed_0;
    const char* _shown_0;
    int         _filter;
};

TEST(GuiMaster, TypedChannelSetsTheFilterAndTheTickShowsIt)
{
    // A number is found even behind other text, then clamped: 0 and -5 become Omni, 40 and a
    // number too long for an integer become channel 16. Text without a number, or none at all,
    // also selects Omni.
    const ChnTextRow row_arr[] = {
        {"12", "CH 12", 11},  {"ch 12", "CH 12", 11},
        {"CH 1", "CH 1", 0},  {"my cH 16", "CH 16", 15},
        {"OMNI", "Omni", -1}, {"omni", "Omni", -1},
        {"0", "Omni", -1},    {"-5", "Omni", -1},
        {"40", "CH 16", 15},  {"99999999999999999999", "CH 16", 15},
        {"abc", "Omni", -1},  {"", "Omni", -1},
        {" 3", "CH 3", 2},
    };
    EditorRig r;
    ASSERT_EQ(r.open(), 0);
    for (const ChnTextRow& row : row_arr)
    {
        SCOPED_TRACE(row._typed_0);
        // From channel 5, so that every row changes something.
        r.dsp().set_synth_channel(4);
        r.run(0.5, 1);
        // The starting point must be on screen first; otherwise a row could pass on text left by
        // the row before.
        ASSERT_EQ(master(r).use_chn_tb().get_text(), "CH 5");
        type_into(master(r).use_chn_tb(), row._typed_0);
        EXPECT_EQ(r.dsp().get_synth_channel(), row._filter);
        EXPECT_EQ(r.gui().use_kbd_mgr().get_channel(), std::max(row._filter, 0));
        // The box is the timer's to rewrite.
        EXPECT_EQ(master(r).use_chn_tb().get_text(), row._typed_0);
        r.run(0.5, 1);
        EXPECT_EQ(master(r).use_chn_tb().get_text(), row._shown_0);
    }
}

TEST(GuiMaster, TypedNameOfTheCurrentChannelIsRewrittenToo)
{
    EditorRig r;
    ASSERT_EQ(r.open(), 0);
    r.dsp().set_synth_channel(11);
    r.run(0.5, 1);
    // The filter is on channel 11 already, so typing its name changes no channel. A refresh that
    // only looked for a changed channel would leave "ch 12" standing as typed.
    type_into(master(r).use_chn_tb(), "ch 12");
    r.run(0.5, 1);
    EXPECT_EQ(master(r).use_chn_tb().get_text(), "CH 12");
}

TEST(GuiMaster, ChannelTextFollowsTheDspNotTheSpin)
{
    EditorRig r;
    master(r).use_chn_spin().set_val_user(3.0 / 16, 200);
    ASSERT_EQ(r.open(), 0);
    // A state load changes the filter behind the editor's back.
    r.dsp().set_synth_channel(7);
    // The spin wrote this text directly. The DSP's new channel shows only after the slow timer has
    // ticked, and the spin itself is not moved by it.
    EXPECT_EQ(master(r).use_chn_tb().get_text(), "CH 3");
    r.run(0.5, 1);
    EXPECT_EQ(master(r).use_chn_tb().get_text(), "CH 8");
    EXPECT_DOUBLE_EQ(master(r).use_chn_spin().get_val(), 3.0 / 16);
    // Closed, the timer is still: the text waits for the next opening.
    EXPECT_EQ(r.gui().close(), 0);
    r.dsp().set_synth_channel(-1);
    r.run(0.5, 2);
    EXPECT_EQ(master(r).use_chn_tb().get_text(), "CH 8");
    ASSERT_EQ(r.open(), 0);
    r.run(0.5, 1);
    EXPECT_EQ(master(r).use_chn_tb().get_text(), "Omni");
}

TEST(GuiMaster, ChannelNamesPrintAndScanBack)
{
    EditorRig               r;
    const MidiChTbListener& l = master(r).use_chn_tb_listener();
    // Covers every filter value, from -1 for Omni to 15, so printing and scanning must stay exact
    // inverses.
    for (int chn = -1; chn < 16; ++chn)
    {
        SCOPED_TRACE(chn);
        char txt[MidiChListenerBase::TXT_LEN] = {};
        l.print_val(txt, sizeof(txt), chn);
        bool ok_flag = false;
        EXPECT_EQ(l.scan_ch_val(txt, ok_flag), chn);
        EXPECT_TRUE(ok_flag);
    }
    // Filled with non-zero characters, so the comparison holds only if the printer cuts the name
    // to two characters and writes the terminator itself.
    char small[3] = {'x', 'x', 'x'};
    l.print_val(small, sizeof(small), 15);
    EXPECT_STREQ(small, "CH");
    bool ok_flag = false;
    // A failed scan returns -1, the same value as Omni. Only the flag tells the two apart, so
    // callers must check it.
    EXPECT_EQ(l.scan_ch_val("nothing", ok_flag), -1);
    EXPECT_FALSE(ok_flag);
}

// Typed names are read whatever their letter case, by ASCII rules only.
TEST(GuiMaster, ChannelScanIgnoresAsciiCase)
{
    EditorRig               r;
    const MidiChTbListener& l = master(r).use_chn_tb_listener();
    const struct
    {
        const char* typed;
        int         chn;
    } row_arr[] = {{"OMNI", -1}, {"omni", -1}, {"ch 12", 11}, {"my cH 3", 2}, {"Ch 1", 0}};
    for (const auto& row : row_arr)
    {
        SCOPED_TRACE(row.typed);
        bool ok_flag = false;
        EXPECT_EQ(l.scan_ch_val(row.typed, ok_flag), row.chn);
        EXPECT_TRUE(ok_flag);
    }
}

struct PolyRow
{
    const char* _typed_0;
    int         _voices;
    const char* _shown_0;
};

TEST(GuiMaster, TypedPolyphonyGoesThroughTheSpin)
{
    EditorRig                       r;
    GuiMaster&                      m    = master(r);
    mppi::NormalizedParamInterface& poly = r.gui().use_hp_gui_mgr().use_param_ref(0);
    // The natural value is floating point, so it is rounded to the nearest whole voice rather than
    // truncated.
    const auto    voices                 = [&poly] { return int(std::lround(poly.get_val_nat())); };
    UserChangeSpy spy;
    m.use_poly_spin().push_back_listener(&spy);
    // The build showed the voices.
    EXPECT_EQ(m.use_poly_tb().get_text(), std::to_string(voices()));

    // The rows depend on their order. "64" is clamped to 32 and "0" to 1, while "many" keeps the 4
    // set by the row before it. The empty text likewise expects the 1 that "0" left.
    const PolyRow row_arr[] = {
        {"64", 32, "32"}, {"4", 4, "4"}, {"many", 4, "4"},
        {"0", 1, "1"},    {"", 1, "1"},  {"17", 17, "17"},
    };
    for (const PolyRow& row : row_arr)
    {
        SCOPED_TRACE(row._typed_0);
        spy._priority_arr.clear();
        type_into(m.use_poly_tb(), row._typed_0);
        EXPECT_EQ(voices(), row._voices);
        EXPECT_EQ(m.use_poly_tb().get_text(), row._shown_0);
        // Text that changes nothing may cause no user change, so the priority is checked only when
        // one was recorded.
        if (!spy._priority_arr.empty()) { EXPECT_EQ(spy._priority_arr.back(), 200); }
        EXPECT_NEAR(m.use_poly_spin().get_val(), poly.get_val(), 1e-6);
    }
    // The spy is declared after the rig and dies before it, so it is taken off the spin while both
    // still exist.
    m.use_poly_spin().remove_listener(&spy);
}

TEST(GuiMaster, PolyphonySpinWritesTheHiddenParameter)
{
    EditorRig                       r;
    GuiMaster&                      m    = master(r);
    mppi::NormalizedParamInterface& poly = r.gui().use_hp_gui_mgr().use_param_ref(0);
    EXPECT_EQ(r.gui().use_hp_gui_mgr().use_hp_mcl()[0].use_control(), &m.use_poly_spin());
    m.use_poly_spin().set_val_user(poly.normalize_val(6), 200);
    EXPECT_EQ(std::lround(poly.get_val_nat()), 6);
    EXPECT_EQ(m.use_poly_tb().get_text(), "6");
    // A change from the DSP side moves the spin and the box.
    r.dsp().use_hp_main_mgr().set_param(mppi::hp::POLYPHONY, poly.normalize_val(9));
    // The DSP's change reaches the controls through the pending editor updates; until they are
    // drained, spin and box still show 6.
    r.gui().drain_gui_updates();
    EXPECT_EQ(m.use_poly_tb().get_text(), "9");
}

TEST(GuiMaster, VolumeKnobEditsTheSecondMasterVolume)
{
    // The rig stops at an early stage so that the parameter can be set before set_default_state()
    // builds the controls. The knob must then pick up 0.375 from the build, not from a later
    // change.
    EditorRig r(EditorRig::Stage_INIT);
    r.dsp().use_hp_main_mgr().set_param(mppi::hp::MASTER_VOL_2, 0.375f);
    r.gui().set_default_state();
    GuiMaster&                      m   = master(r);
    mppi::NormalizedParamInterface& vol = r.gui().use_hp_gui_mgr().use_param_ref(1);
    EXPECT_EQ(r.gui().use_hp_gui_mgr().use_hp_mcl()[mppi::hp::MASTER_VOL_2].use_control(),
              &m.use_vol_knob());
    // The build showed the value.
    EXPECT_NEAR(m.use_vol_knob().get_val(), 0.375, 1e-6);
    m.use_vol_knob().set_val_user(0.25, 200);
    EXPECT_NEAR(vol.get_val(), 0.25, 1e-6);
}

TEST(GuiMaster, TwoPanicPressesGiveOneAllNotesOffPerChannel)
{
    EditorRig  r;
    PanicTally tally;
    r.dsp().use_midi_queue().add_receiver(tally);
    ASSERT_EQ(r.open(), 0);
    r._rig.render(64);
    pengui::PushButton& pb = master(r).use_panic_button();
    pb.send_custom_event(pengui::PushButton::Event_PRESSED, nullptr);
    pb.send_custom_event(pengui::PushButton::Event_PRESSED, nullptr);
    // Other events of the button are not presses.
    pb.send_custom_event(1, nullptr);
    // Pressing only leaves a request; nothing is sent until the audio side renders. The two
    // presses merge into that one request, and the block that serves it clears it, so the last
    // render adds nothing.
    EXPECT_EQ(tally._nbr_arr, (std::array<int, 16>{}));
    r._rig.render(64);
    std::array<int, 16> once;
    once.fill(1);
    EXPECT_EQ(tally._nbr_arr, once);
    r._rig.render(64);
    EXPECT_EQ(tally._nbr_arr, once);
}

TEST(GuiMaster, ListenersWithoutDspStayInert)
{
    MidiPanicListener  panic;
    pengui::PushButton pb;
    pb.set_listener(&panic);
    pb.send_custom_event(pengui::PushButton::Event_PRESSED, nullptr);
    VuMeterMainListener   vu;
    pengui::VuMeterNeedle needle;
    needle.set_listener(&vu);
    needle.send_custom_event(0, nullptr);
    // -1 is the position before any refresh. It lies outside the scale, which is also why a first
    // move to 0 counts as a change.
    EXPECT_EQ(vu.get_last_pos(), -1.0);
}

TEST(GuiMaster, ClipLedLatchesWhileOpenAndClosingClearsIt)
{
    EditorRig          r;
    SampleDouble       spl(4000, DspRig::FS, sample_sine(100, 32000));
    dsp::ClipDetector& det = r.dsp().use_effect()->use_clip_detector();
    EXPECT_EQ(master(r).use_clip_listener().use_clip_detector(), &det);
    play_loud(r, spl);
    // Closed: no detection.
    for (int k = 0; k < 10; ++k) { r._rig.render(64); }
    // Voices must still be sounding, or the missing clip would prove only silence, not that
    // detection is off while the editor is closed.
    ASSERT_GT(r._rig.nbr_active_voices(), 0);
    EXPECT_FALSE(det.is_clipping());

    ASSERT_EQ(r.open(), 0);
    for (int k = 0; k < 10; ++k) { r._rig.render(64); }
    ASSERT_TRUE(det.is_clipping());
    tick_until_taken(r, det);
    EXPECT_TRUE(master(r).use_clip_listener().get_last_state());
    EXPECT_EQ(master(r).use_clip_led().get_val(), 1.0);
    // A clip landing between two ticks waits for the next one.
    det.process_sample(-1.5f);
    tick_until_taken(r, det);
    EXPECT_TRUE(master(r).use_clip_listener().get_last_state());
    // Nothing clipped since: the next tick puts it out.
    r.run(0.01, 1);
    EXPECT_FALSE(master(r).use_clip_listener().get_last_state());
    EXPECT_EQ(master(r).use_clip_led().get_val(), 0.0);

    // A latch left at closing is gone.
    det.process_sample(2.f);
    EXPECT_EQ(r.gui().close(), 0);
    EXPECT_FALSE(det.is_detection_active());
    // Closing must both stop detection and drop the pending latch; otherwise the LED would light
    // at the next opening for an old clip.
    EXPECT_FALSE(det.read_and_clear());
}

}  // namespace
}  // namespace tvx::test::gui_master_test
