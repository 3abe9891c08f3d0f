#pragma once

namespace mppi
{

// What the preset selector controls call with a preset number: load it with a transition, or
// store the running program there. Editor thread only.
class PresetListenerSelInterface
{
public:
    virtual ~PresetListenerSelInterface() = default;

    void load_interpolate(int preset_nbr) { do_load_interpolate(preset_nbr); }
    void store(int preset_nbr) { do_store(preset_nbr); }

protected:
    virtual void do_load_interpolate(int preset_nbr) = 0;
    virtual void do_store(int preset_nbr)            = 0;
};

}  // namespace mppi
