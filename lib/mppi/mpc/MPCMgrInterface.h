#pragma once

namespace mppi
{

class PresetDesc;

// The MPC manager as the preset code and the editor see it: per host parameter i, whether it
// takes MIDI modulation, and its source, sensitivity and curve, written through hidden
// parameters.
class MPCMgrInterface
{
public:
    virtual ~MPCMgrInterface() = default;

    virtual int    get_nbr_params() const                    = 0;
    virtual int    get_nbr_midi_params() const               = 0;
    virtual int    get_nbr_connected_params() const          = 0;
    virtual int    get_nbr_src() const                       = 0;  // 21
    virtual int    get_nbr_curve() const                     = 0;  // 26
    virtual bool   is_param_midi(int index) const            = 0;
    virtual int    get_next_midi_param(int start) const      = 0;  // -1: none
    virtual int    get_next_connected_param(int start) const = 0;  // -1: none
    virtual void   disconnect_all_params()                   = 0;
    virtual bool   is_param_connected(int index) const       = 0;
    virtual int    get_param_src(int index) const            = 0;
    virtual void   set_param_src(int index, int src)         = 0;
    virtual double get_param_sens(int index) const           = 0;
    virtual void   set_param_sens(int index, double sens)    = 0;
    virtual int    get_param_curve(int index) const          = 0;
    virtual void   set_param_curve(int index, int curve)     = 0;
    virtual void   apply_preset(const PresetDesc& desc)      = 0;
};

}  // namespace mppi
