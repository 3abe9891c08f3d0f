#pragma once

namespace mppi
{

// One MIDI modulation of a preset: target parameter, source (-1 or 0..20), curve and level.
class PresetDescMidiMod
{
public:
    virtual ~PresetDescMidiMod() = default;

    void   set_param(int index) noexcept { _param = index; }
    int    get_param() const noexcept { return _param; }
    void   set_src(int src) noexcept { _src = src; }
    int    get_src() const noexcept { return _src; }
    void   set_curve(int curve) noexcept { _curve = curve; }
    int    get_curve() const noexcept { return _curve; }
    void   set_lvl(double lvl) noexcept { _lvl = lvl; }
    double get_lvl() const noexcept { return _lvl; }

private:
    int    _param = -1;
    int    _src   = -1;
    int    _curve = -1;
    double _lvl   = 0.0;
};

}  // namespace mppi
