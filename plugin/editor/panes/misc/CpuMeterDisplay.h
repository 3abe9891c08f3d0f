#pragma once

#include "basic/SharedPtr.h"
#include "pengui/menu/TextBox.h"
#include "pengui/win/MessageHandlerInterface.h"

#include <string>
#include <vector>

class CpuMeterSmooth;

namespace pengui
{
class CtrlGroupItem;
class FontInterface;
}  // namespace pengui

// Text box showing the processor load of one CPU meter, in per cent of real time. The meter
// belongs to the DSP engine and must outlive the display; its values are written by the audio
// thread and read here without a lock. GUI thread only.
class CpuMeterDisplay
{
public:
    static constexpr char DEFAULT_FORMAT_0[] = "%6.2lf";
    static constexpr int  TXT_SIZE           = 128;

    CpuMeterDisplay() : _format(DEFAULT_FORMAT_0) {}
    CpuMeterDisplay(const CpuMeterDisplay&)            = delete;
    CpuMeterDisplay& operator=(const CpuMeterDisplay&) = delete;
    virtual ~CpuMeterDisplay()                         = default;

    // format_0 is a printf format of one double; null keeps the current one.
    void setup(CpuMeterSmooth& meter, pengui::CtrlGroupItem& group,
               const pengui::FontInterface& font, int x, int y, int w, int h, const char* format_0,
               long color);
    // Without a meter the text stays as it is.
    void refresh_display();

    // Per cent of real time for a load in clock cycles per sample.
    static double compute_load(double clk_per_spl, double clk_freq, double sample_freq) noexcept;
    // The text of a load with a format, in the "C" numeric locale.
    static std::string format_load(const char* format_0, double load);

    pengui::TextBox&      use_tb() noexcept { return _tb; }
    const std::string&    get_format() const noexcept { return _format; }
    const CpuMeterSmooth* use_meter() const noexcept { return _meter_ptr; }

private:
    pengui::TextBox _tb;
    CpuMeterSmooth* _meter_ptr = nullptr;  // not owned
    std::string     _format;
};

// A column of CPU meter displays, one text height apart, refreshed by a window timer whose ticks
// (like any other message) reach send_message. The stack is the displays' only holder; on
// destruction it stops its timer and takes their text boxes out of the group, which must then
// still live. GUI thread only.
class CpuMeterDisplayStack : public pengui::MessageHandlerInterface
{
public:
    static constexpr int RESERVED = 20;

    CpuMeterDisplayStack() { _display_arr.reserve(RESERVED); }
    CpuMeterDisplayStack(const CpuMeterDisplayStack&)            = delete;
    CpuMeterDisplayStack& operator=(const CpuMeterDisplayStack&) = delete;
    ~CpuMeterDisplayStack() override;

    void setup(pengui::CtrlGroupItem& group, const pengui::FontInterface& font, int x, int y, int w,
               int h, long color) noexcept;
    // Needs setup.
    void add_meter(CpuMeterSmooth& meter, const char* format_0);
    // A second start forgets the first timer. Needs setup.
    void start_internal_timer(double period);
    void stop_internal_timer();

    // Refreshes every display, in the order they were added; always handled.
    int send_message(pengui::MessageInterface& msg) override;

    int              get_timer_id() const noexcept { return _timer_id; }
    int              get_nbr_displays() const noexcept { return int(_display_arr.size()); }
    CpuMeterDisplay& use_display(int index) noexcept { return *_display_arr[size_t(index)]; }

private:
    std::vector<basic::SharedPtr<CpuMeterDisplay>> _display_arr;
    pengui::CtrlGroupItem*                         _group_ptr = nullptr;  // not owned
    const pengui::FontInterface*                   _font_ptr  = nullptr;  // not owned
    int                                            _x         = 0;
    int                                            _y         = 0;
    int                                            _w         = 0;
    int                                            _h         = 0;
    long                                           _color     = 0;  // 0xRRGGBB
    int                                            _timer_id  = -1;
};
