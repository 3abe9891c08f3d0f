/*
 * Holds three independent values that are stored as given, with no range test, so a reader has to
 * check for the unset value before using one as a preset number or a time.
 */
#pragma once

namespace mppi
{

// Malvarin settings stored with a preset; -1 means unset.
class PresetDescMalv
{
public:
    virtual ~PresetDescMalv() = default;

    void  set_malvarin_preset(int nbr) noexcept { _preset = nbr; }
    int   get_malvarin_preset() const noexcept { return _preset; }
    void  set_malvarin_morph_time(float t) noexcept { _morph_time = t; }
    float get_malvarin_morph_time() const noexcept { return _morph_time; }
    void  set_malvarin_sensitivity(float s) noexcept { _sensitivity = s; }
    float get_malvarin_sensitivity() const noexcept { return _sensitivity; }

private:
    int   _preset      = -1;
    float _morph_time  = -1.f;  // s
    float _sensitivity = -1.f;
};

}  // namespace mppi
