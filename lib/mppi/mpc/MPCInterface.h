#pragma once

#include "mppi/mod/ModDestContainerInterface.h"

namespace mppi
{

// What an MPC layer needs of a MIDI-modulated parameter: its destination (use_dest(0)) to attach
// to a source's channel, and its curve and sensitivity.
class MPCInterface : public ModDestContainerInterface
{
public:
    virtual void set_curve(int curve)       = 0;
    virtual void set_sensibility(float lvl) = 0;
    virtual int  get_nbr_curve() const      = 0;
};

}  // namespace mppi
