#pragma once

#include "pengui/pic/AlphaRGB.h"

namespace pengui
{

class OscilloProbeInterface;
class ScrScrollDispInterface;

// Turns what a probe gathered into new columns of a scrolling display. GUI thread only.
class OscilloRendererInterface
{
public:
    OscilloRendererInterface()                                           = default;
    OscilloRendererInterface(const OscilloRendererInterface&)            = delete;
    OscilloRendererInterface& operator=(const OscilloRendererInterface&) = delete;
    virtual ~OscilloRendererInterface()                                  = default;

    void set_probe(OscilloProbeInterface& probe) { do_set_probe(probe); }
    // Reads the display's height; a display resized later is set again.
    void set_scrolling_dev(ScrScrollDispInterface& disp) { do_set_scrolling_dev(disp); }
    // The fourth byte is the trace's light intensity.
    void set_drawing_color(const AlphaRGB& color) { do_set_drawing_color(color); }
    void set_thickness(float thickness) { do_set_thickness(thickness); }  // pixels
    void set_offset(float offset) { do_set_offset(offset); }              // pixels
    void set_amp(float amp) { do_set_amp(amp); }                          // pixels per unit
    void set_brightness(float brightness) { do_set_brightness(brightness); }
    void set_scrolling_speed(float speed) { do_set_scrolling_speed(speed); }  // columns/s
    // Adds the columns that are due; called periodically.
    void update_display() { do_update_display(); }
    void clear_buffers() { do_clear_buffers(); }

protected:
    virtual void do_set_probe(OscilloProbeInterface& probe)         = 0;
    virtual void do_set_scrolling_dev(ScrScrollDispInterface& disp) = 0;
    virtual void do_set_drawing_color(const AlphaRGB& color)        = 0;
    virtual void do_set_thickness(float thickness)                  = 0;
    virtual void do_set_amp(float amp)                              = 0;
    virtual void do_set_offset(float offset)                        = 0;
    virtual void do_set_brightness(float brightness)                = 0;
    virtual void do_set_scrolling_speed(float speed)                = 0;
    virtual void do_update_display()                                = 0;
    virtual void do_clear_buffers()                                 = 0;
};

}  // namespace pengui
