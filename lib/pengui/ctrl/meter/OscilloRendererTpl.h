#pragma once

#include "pengui/ctrl/meter/OscilloProbeInterface.h"
#include "pengui/ctrl/meter/OscilloRendererInterface.h"
#include "pengui/ctrl/scroll/ScrScrollDispInterface.h"
#include "pengui/pic/TrapezSubPixColRenderer.h"

#include "basic/fnc.h"
#include "sys/fnc.h"

#include <climits>
#include <cmath>

namespace pengui
{

// B: the pixel-blending policy. Each update turns the probe's pair into as many columns as
// have fallen due at the scrolling speed, joined to the previous pair by straight lines; a
// column's light is the trace intensity divided by its mean span, so a steep trace is dimmer.
// Without a probe or a display an update does nothing.
template <class B> class OscilloRendererTpl : public OscilloRendererInterface
{
public:
    using ColRenderer = TrapezSubPixColRenderer<B, OscilloRendererTpl<B>>;

    OscilloRendererTpl() noexcept { OscilloGamma::use_table(); }

    const uint8_t*         use_gamma_table() const noexcept { return OscilloGamma::use_table(); }
    float                  get_scrolling_speed() const noexcept { return _speed; }
    float                  get_column_period() const noexcept { return _period; }
    const AlphaRGB&        get_drawing_color() const noexcept { return _color; }
    float                  get_thickness() const noexcept { return _thickness; }
    float                  get_amp() const noexcept { return _amp; }
    float                  get_offset() const noexcept { return _offset; }
    float                  get_brightness() const noexcept { return _brightness; }
    OscilloProbeInterface* use_probe() const noexcept { return _probe_ptr; }

protected:
    void do_set_probe(OscilloProbeInterface& probe) override { _probe_ptr = &probe; }
    void do_set_scrolling_dev(ScrScrollDispInterface& disp) override
    {
        _disp_ptr = &disp;
        _height   = disp.get_height();
    }
    void do_set_drawing_color(const AlphaRGB& color) override { _color = color; }
    void do_set_thickness(float thickness) override { _thickness = thickness; }
    void do_set_amp(float amp) override { _amp = amp; }
    void do_set_offset(float offset) override { _offset = offset; }
    void do_set_brightness(float brightness) override { _brightness = brightness; }
    // A speed that is not a positive finite number is refused: its period would be endless,
    // zero or meaningless.
    void do_set_scrolling_speed(float speed) override
    {
        if (!(speed > 0) || !std::isfinite(speed) || !std::isfinite(1.0f / speed)) { return; }
        _speed  = speed;
        _period = 1.0f / speed;
    }

    void do_update_display() override
    {
        if (_probe_ptr == nullptr || _disp_ptr == nullptr) { return; }
        const double now = sys::get_time_stamp();
        if (_restart_flag)
        {
            _restart_flag = false;
            _last_time    = now - _period;
        }
        const double elapsed = now - _last_time;
        if (!(elapsed > 0.5 * _period)) { return; }  // the probe keeps gathering
        const double n_dbl = std::floor(elapsed * _speed + 0.5);
        const int    n     = (n_dbl >= double(INT_MAX)) ? INT_MAX : int(n_dbl);

        float u = 0;
        float l = 0;
        _probe_ptr->get_min_max(u, l);
        _probe_ptr->reset();

        const float c   = 0.5f + _offset;
        const float h   = _thickness * 0.5f;
        const float up  = u * _amp + c - h;
        const float lo  = l * _amp + c + h;
        const float up0 = _prev_upper * _amp + c - h;
        const float lo0 = _prev_lower * _amp + c + h;
        const float inv = 1.0f / float(n);
        for (int k = 0; k < n; ++k)
        {
            const float t0 = float(k) * inv;
            const float t1 = t0 + inv;
            render_one_column(up0 + (up - up0) * t0, lo0 + (lo - lo0) * t0, up0 + (up - up0) * t1,
                              lo0 + (lo - lo0) * t1);
            _disp_ptr->scroll(1);
        }
        _prev_upper = u;
        _prev_lower = l;
        _last_time  = now;
    }

    void do_clear_buffers() override
    {
        _prev_upper   = 0;
        _prev_lower   = 0;
        _restart_flag = true;
    }

private:
    void render_one_column(float f0, float s0, float f1, float s1)
    {
        Coord2D pos(0, 0);
        _disp_ptr->get_drawing_offset(pos);
        RenderingBufferInterface& buf = _disp_ptr->use_back_buffer();
        double a = double(_color.a) * _brightness / (((s0 - f0) + (s1 - f1)) * 0.5);
        if (a > 255 || std::isnan(a)) { a = 255; }
        // A negative span (edges crossed over) gives no light.
        if (a < 0) { a = 0; }
        AlphaRGB color = _color;
        color.a        = uint8_t(basic::round_int(a));
        ColRenderer::render_column(buf, pos, color, *this, _height, f0, s0, f1, s1);
    }

    OscilloProbeInterface*  _probe_ptr = nullptr;  // not owned
    ScrScrollDispInterface* _disp_ptr  = nullptr;  // not owned
    AlphaRGB                _color{255, 255, 255, 255};
    float                   _brightness   = 1.0f;
    float                   _thickness    = 1.0f;
    float                   _amp          = 1.0f;
    float                   _offset       = 0.0f;
    float                   _speed        = 1.0f;  // columns per second
    int                     _height       = 1;
    double                  _last_time    = 0;     // s
    float                   _period       = 1.0f;  // s per column
    float                   _prev_upper   = 0;
    float                   _prev_lower   = 0;
    bool                    _restart_flag = true;
};

}  // namespace pengui
