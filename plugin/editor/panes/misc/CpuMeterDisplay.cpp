/*
 * Shows processor loads as a column of text boxes in a control group. The stack creates one
 * display per meter and starts a timer; each tick comes back through send_message, where every
 * display reads its meter, converts the clocks to per cent and prints them. The stack's setup must
 * run before add_meter and start_internal_timer, which use the stored group without a test.
 */
#include "editor/panes/misc/CpuMeterDisplay.h"

#include "engine/CpuMeter.h"

#include "basic/LocaleC.h"
#include "pengui/win/CtrlGroupItem.h"
#include "pengui/win/TimerMessage.h"

void CpuMeterDisplay::setup(CpuMeterSmooth& meter, pengui::CtrlGroupItem& group,
                            const pengui::FontInterface& font, int x, int y, int w, int h,
                            const char* format_0, long color)
{
    _meter_ptr = &meter;
    _tb.set_font(font);
    _tb.set_font_color(color);
    _tb.set_justification(pengui::TextFrame::Justification_LEFT);
    _tb.set_text_hot_point(pengui::Coord2D(0, 0));
    _tb.set_editable_flag(false);
    // The box starts at its own origin; its place in the group comes from set_rel_coord below.
    _tb.set_box(pengui::Rect(0, 0, w, h));
    _tb.set_frame_size(pengui::Coord2D(w, h));
    _tb.set_rel_coord(pengui::Coord2D(x, y));
    group.push_back(_tb);
    if (format_0 != nullptr) { _format = format_0; }
}

double CpuMeterDisplay::compute_load(double clk_per_spl, double clk_freq,
                                     double sample_freq) noexcept
{
    // The divisor is the number of clocks that pass during one sample. At 3 GHz and 48 kHz that is
    // 62500, so 6250 clocks per sample give 10 per cent.
    return clk_per_spl / ((1.0 / sample_freq) * clk_freq) * 100;
}

std::string CpuMeterDisplay::format_load(const char* format_0, double load)
{
    // Texts are limited to TXT_SIZE bytes, the terminating zero included.
    char txt_0[TXT_SIZE]{};
    // The format comes from the code that adds the meter, never from outside.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    basic::snprintf_c(txt_0, sizeof(txt_0), format_0, load);
#pragma GCC diagnostic pop
    return txt_0;
}

void CpuMeterDisplay::refresh_display()
{
    if (_meter_ptr == nullptr) { return; }
    const double load = compute_load(_meter_ptr->get_held_clocks_per_sample(),
                                     _meter_ptr->get_clk_freq(), _meter_ptr->get_sample_freq());
    _tb.set_text(format_load(_format.c_str(), load).c_str());
}

CpuMeterDisplayStack::~CpuMeterDisplayStack()
{
    // The timer was set with this object as its handler, so it has to stop before the object goes;
    // a later tick would reach a dead handler.
    stop_internal_timer();
    // The group would otherwise keep pointing at the text boxes that go with the displays.
    if (_group_ptr != nullptr)
    {
        for (const basic::SharedPtr<CpuMeterDisplay>& d : _display_arr)
        {
            _group_ptr->erase(d->use_tb());
        }
    }
}

void CpuMeterDisplayStack::setup(pengui::CtrlGroupItem& group, const pengui::FontInterface& font,
                                 int x, int y, int w, int h, long color) noexcept
{
    _group_ptr = &group;
    _font_ptr  = &font;
    _x         = x;
    _y         = y;
    _w         = w;
    _h         = h;
    _color     = color;
}

void CpuMeterDisplayStack::add_meter(CpuMeterSmooth& meter, const char* format_0)
{
    // Counted before the push, so the first display sits at _y itself. With _y 10 and _h 12, the
    // third one has n = 2 and lands at 34.
    const int                         n = int(_display_arr.size());
    basic::SharedPtr<CpuMeterDisplay> d(new CpuMeterDisplay);
    _display_arr.push_back(d);
    d->setup(meter, *_group_ptr, *_font_ptr, _x, _y + n * _h, _w, _h, format_0, _color);
}

void CpuMeterDisplayStack::start_internal_timer(double period)
{
    int              id = -1;
    pengui::SetTimer msg(*this, float(period), id);
    // A timer the window refused (a period of 0 or less) is not running.
    _timer_id = (_group_ptr->send_message(msg) == 0) ? id : -1;
}

void CpuMeterDisplayStack::stop_internal_timer()
{
    // Makes a repeated stop harmless: once _timer_id is -1 no message goes out, so the destructor
    // may call this after an explicit stop. The group test covers a stack that was never set up.
    if (_group_ptr != nullptr && _timer_id >= 0)
    {
        pengui::ClearTimer msg(_timer_id);
        _group_ptr->send_message(msg);
    }
    _timer_id = -1;
}

int CpuMeterDisplayStack::send_message(pengui::MessageInterface&)
{
    for (const basic::SharedPtr<CpuMeterDisplay>& d : _display_arr) { d->refresh_display(); }
    return 0;
}
