#pragma once

namespace mppi
{

class MPCInterface;
class NormalizedParamInterface;

// The three hidden parameters (0 source, 1 sensitivity, 2 curve) that drive one MIDI-modulated
// parameter.
class MPCParamLayerInterface
{
public:
    virtual ~MPCParamLayerInterface() = default;

    virtual const MPCInterface*             use_mpc() const               = 0;
    virtual MPCInterface*                   use_mpc()                     = 0;
    virtual int                             get_nbr_mc_params() const     = 0;
    virtual const NormalizedParamInterface& use_mc_param(int index) const = 0;
    virtual NormalizedParamInterface&       use_mc_param(int index)       = 0;
    // Moves the destination to the channel of the last selected source, if that changed since
    // the previous call. Returns true when it did anything.
    virtual bool apply_connection() = 0;  // [audio]
};

}  // namespace mppi
