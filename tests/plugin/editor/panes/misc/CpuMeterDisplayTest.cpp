// The CPU meter display: load texts, the column of displays, its timer and its teardown.
#include "editor/panes/misc/CpuMeterDisplay.h"
#include "engine/CpuMeter.h"
#include "engine/ManualCycleCounter.h"

#include "pengui/text/DefaultFont.h"
#include "pengui/win/CtrlGroupItem.h"
#include "pengui/win/TimerMessage.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using CpuMeterDisplayFed = tvx::test::ManualCycleCounter;

TEST(CpuMeterDisplay, LoadTextInTheCLocale)
{
    // 2267.5 clocks per sample at 44100 Hz are 99,996,750 clocks per second, which is 4.9998 per
    // cent of 2e9.
    const double load = CpuMeterDisplay::compute_load(2267.5, 2e9, 44100);
    EXPECT_NEAR(4.9998, load, 1e-4);
    // Two decimals round this to 5.00, and the field width of 6 adds two blanks in front.
    EXPECT_EQ("  5.00", CpuMeterDisplay::format_load(CpuMeterDisplay::DEFAULT_FORMAT_0, load));
    // From here to the end of the test the locale has a decimal comma; the texts must keep their
    // point.
    tvx::test::CommaLocale comma;
    EXPECT_EQ("  5.00", CpuMeterDisplay::format_load("%6.2lf", load));
    EXPECT_EQ("5.0", CpuMeterDisplay::format_load("%.1f", load));
}

TEST(CpuMeterDisplay, WithoutMeterKeepsItsText)
{
    CpuMeterDisplay d;
    EXPECT_EQ("%6.2lf", d.get_format());
    EXPECT_EQ(nullptr, d.use_meter());
    // With no meter there is no load to show, so the text stays as it was, whether empty or set by
    // hand, and does not become a zero.
    d.refresh_display();
    EXPECT_EQ("", d.use_tb().get_text());
    d.use_tb().set_text("x");
    d.refresh_display();
    EXPECT_EQ("x", d.use_tb().get_text());
}

TEST_F(CpuMeterDisplayFed, DisplayShowsTheHeldLoad)
{
    CpuMeterSmooth meter;
    meter.set_sample_freq(44100);
    // Five per cent of the machine's clock, in whole cycles over 64 samples.
    const double clk_per_spl = 0.05 * meter.get_clk_freq() / 44100;
    // The count is cut to whole cycles, here and in the expectation alike. Dividing by 64, a power
    // of two, is exact in a double, so the equality below needs no tolerance. With a 2e9 Hz clock,
    // 2267.57 clocks per sample give 145124 cycles, or 2267.5625 per sample.
    measure(meter, double(uint64_t(clk_per_spl * 64)), 64);
    EXPECT_EQ(double(uint64_t(clk_per_spl * 64)) / 64, meter.get_held_clocks_per_sample());

    pengui::CtrlGroupItem group;
    CpuMeterDisplay       d;
    d.setup(meter, group, pengui::DefaultFont::use_instance(), 3, 4, 40, 12, nullptr, 0x102030);
    EXPECT_EQ("%6.2lf", d.get_format()) << "no format keeps the default";
    d.refresh_display();
    // Cutting to whole cycles loses less than 1/64 clock per sample, too little to change the
    // second decimal.
    EXPECT_EQ("  5.00", d.use_tb().get_text());
}

// A stack whose group hangs under a recorder of the requests it passes up.
class CpuMeterStack : public CpuMeterDisplayFed, public pengui::MessageHandlerInterface
{
protected:
    // The stack has no direct link to the fixture: its timer requests go to the group, which
    // passes them up to its father.
    CpuMeterStack() { _group.set_father(this); }
    // Records timer requests and answers 0 for them; any other message gets -1, not handled.
    int send_message(pengui::MessageInterface& msg) override
    {
        if (auto* set_ptr = dynamic_cast<pengui::SetTimer*>(&msg))
        {
            _set_arr.push_back(set_ptr->get_id());
            _delay_arr.push_back(set_ptr->get_delay());
            // The ticks must come back to the stack itself, whose send_message() does the
            // refreshing.
            EXPECT_EQ(&_stack, &set_ptr->get_target());
            return 0;
        }
        if (auto* clear_ptr = dynamic_cast<pengui::ClearTimer*>(&msg))
        {
            _clear_arr.push_back(clear_ptr->get_id());
            return 0;
        }
        return -1;
    }

    std::vector<int>      _set_arr;
    std::vector<float>    _delay_arr;
    std::vector<int>      _clear_arr;
    pengui::CtrlGroupItem _group;
    CpuMeterSmooth        _meter_arr[3];
    // Declared last and so destroyed first, while the group, the meters and the request logs it
    // may still reach exist.
    CpuMeterDisplayStack  _stack;
};

TEST_F(CpuMeterStack, DisplaysStandOneTextHeightApart)
{
    const pengui::FontInterface& font = pengui::DefaultFont::use_instance();
    // The height of 12 is also the step between displays: with a first top of 10, the three stand
    // at 10, 22 and 34.
    _stack.setup(_group, font, 5, 10, 40, 12, 0x10203);
    _stack.add_meter(_meter_arr[0], "%6.2lf");
    _stack.add_meter(_meter_arr[1], "%5.1f");
    _stack.add_meter(_meter_arr[2], "%6.2lf");
    ASSERT_EQ(3, _stack.get_nbr_displays());
    ASSERT_EQ(3, _group.get_nbr_controls());
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        CpuMeterDisplay& d  = _stack.use_display(k);
        pengui::TextBox& tb = d.use_tb();
        EXPECT_EQ(&_meter_arr[k], d.use_meter());
        // The group holds the display's own text box, in the order in which the meters were added.
        EXPECT_EQ(&tb, _group.use_control(k));
        EXPECT_EQ(pengui::Coord2D(5, 10 + 12 * k), tb.get_rel_coord());
        EXPECT_EQ(pengui::Coord2D(40, 12), tb.get_frame_size());
        EXPECT_EQ(pengui::Rect(0, 0, 40, 12), tb.get_box());
        EXPECT_EQ(pengui::Coord2D(0, 0), tb.get_text_hot_point());
        EXPECT_EQ(pengui::TextFrame::Justification_LEFT, tb.get_justification());
        EXPECT_EQ(0x10203, tb.get_font_color());
        EXPECT_EQ(&font, tb.use_font());
        EXPECT_FALSE(tb.is_editable());
    }
    EXPECT_EQ(34, _stack.use_display(2).use_tb().get_rel_coord().y);
    EXPECT_EQ("%5.1f", _stack.use_display(1).get_format());
}

TEST_F(CpuMeterStack, AnyMessageRefreshesEveryDisplayAndIsHandled)
{
    _stack.setup(_group, pengui::DefaultFont::use_instance(), 0, 0, 40, 12, 0);
    for (CpuMeterSmooth& m : _meter_arr)
    {
        m.set_sample_freq(44100);
        _stack.add_meter(m, "%.3f");
    }
    // 640 cycles over 64 samples are 10 clocks per sample, and 1280 are 20. The middle meter is
    // left unmeasured and has to show a load of zero.
    measure(_meter_arr[0], 640, 64);
    measure(_meter_arr[2], 1280, 64);
    pengui::ClearTimer other(12345);  // not a tick of the stack's timer
    // The stack does not look at the kind of message: even a request to clear some other timer
    // refreshes the displays and returns 0.
    EXPECT_EQ(0, _stack.send_message(other));
    const double f = _meter_arr[0].get_clk_freq();
    for (int k : {0, 2})
    {
        // The factor gives 10 clocks per sample for k = 0 and 20 for k = 2.
        const double load = CpuMeterDisplay::compute_load(10.0 * (k + 2) / 2, f, 44100);
        EXPECT_EQ(CpuMeterDisplay::format_load("%.3f", load),
                  _stack.use_display(k).use_tb().get_text())
            << k;
    }
    EXPECT_EQ("0.000", _stack.use_display(1).use_tb().get_text());
}

TEST_F(CpuMeterStack, TimerStartsAndStops)
{
    _stack.setup(_group, pengui::DefaultFont::use_instance(), 0, 0, 40, 12, 0);
    _stack.stop_internal_timer();  // none running: only the id is cleared
    EXPECT_TRUE(_clear_arr.empty());
    EXPECT_EQ(-1, _stack.get_timer_id());

    _stack.start_internal_timer(0.1);
    ASSERT_EQ(1u, _set_arr.size());
    // Exact comparison works because the delay is stored as a float, like the literal.
    EXPECT_EQ(0.1f, _delay_arr[0]);
    EXPECT_EQ(_set_arr[0], _stack.get_timer_id());
    // Timer ids are not negative, which leaves -1 free to mean that no timer runs.
    EXPECT_GE(_stack.get_timer_id(), 0);
    _stack.start_internal_timer(0.5);  // a second timer; the first id is forgotten
    ASSERT_EQ(2u, _set_arr.size());
    EXPECT_EQ(_set_arr[1], _stack.get_timer_id());
    _stack.stop_internal_timer();
    EXPECT_EQ(std::vector<int>{_set_arr[1]}, _clear_arr);
    EXPECT_EQ(-1, _stack.get_timer_id());
    // The id is already -1, so no second request goes out.
    _stack.stop_internal_timer();
    EXPECT_EQ(1u, _clear_arr.size());
}

TEST_F(CpuMeterDisplayFed, StackTeardownStopsItsTimerAndLeavesTheGroupEmpty)
{
    pengui::CtrlGroupItem group;
    CpuMeterSmooth        meter;
    int                   nbr_clear = 0;
    // Counts the requests to clear a timer and accepts every message. The counter lives outside
    // and is held by reference.
    struct Father : pengui::MessageHandlerInterface
    {
        int& nbr;
        explicit Father(int& n) : nbr(n) {}
        int send_message(pengui::MessageInterface& msg) override
        {
            if (dynamic_cast<pengui::ClearTimer*>(&msg) != nullptr) { ++nbr; }
            return 0;
        }
    } father(nbr_clear);
    group.set_father(&father);
    {
        // The inner scope ends the stack's life while the group and its father still exist, so its
        // last request can travel up and the group can be inspected afterwards.
        CpuMeterDisplayStack stack;
        stack.setup(group, pengui::DefaultFont::use_instance(), 0, 0, 40, 12, 0);
        stack.add_meter(meter, "%6.2lf");
        // One meter may feed several displays; each has its own text box in the group.
        stack.add_meter(meter, "%6.2lf");
        stack.start_internal_timer(0.25);
        EXPECT_EQ(2, group.get_nbr_controls());
    }
    EXPECT_EQ(1, nbr_clear);
    EXPECT_EQ(0, group.get_nbr_controls()) << "no text box of a freed display is left";
}

TEST(CpuMeterDisplay, NeverSetUpIsReleasedWhole)
{
    // Through a shared pointer, as the stack holds it; the sanitizer builds see the frees.
    basic::SharedPtr<CpuMeterDisplay> d(new CpuMeterDisplay);
    // The default format is there from construction, before any setup().
    EXPECT_EQ("%6.2lf", d->get_format());
    EXPECT_EQ(nullptr, d->use_meter());
}

}  // namespace
