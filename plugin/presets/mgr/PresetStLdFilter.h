#pragma once

#include "presets/codec/PresetFltFlag.h"

// The exclusion filter the editor's controls set and the preset panel and browser pass to the
// partial loads and stores (a set bit keeps the destination's group). [main]
class PresetStLdFilter
{
public:
    // The preset browser's toggles and the groups each one sets or clears.
    enum Toggle : long
    {
        Toggle_PARAMETERS = 0x87FF,  // the parameter groups, the polyphony and the LFO phases
        Toggle_SAMPLES    = PresetFltFlag_SAMPLES,
        Toggle_MALV_MIDI  = PresetFltFlag_MALV_MIDI,
        Toggle_AUTHOR     = PresetFltFlag_AUTHOR
    };

    PresetStLdFilter() noexcept                          = default;
    PresetStLdFilter(const PresetStLdFilter&)            = default;
    PresetStLdFilter& operator=(const PresetStLdFilter&) = default;
    virtual ~PresetStLdFilter()                          = default;

    long get_exclusion_filter() const noexcept { return _filter; }
    void set_exclusion_filter(long filter) noexcept { _filter = filter; }

    // Switching a toggle on excludes its groups; switching it off takes them again.
    void set_toggle(Toggle toggle, bool on_flag) noexcept
    {
        _filter = on_flag ? (_filter | toggle) : (_filter & ~long(toggle));
    }
    bool is_toggle_on(Toggle toggle) const noexcept { return (_filter & toggle) == toggle; }

private:
    long _filter = 0;
};
