#pragma once

#include "mppi/param/NormalizedParamInterface.h"

namespace mppi
{

// Naming mix-in: prefix, the 1-based number, then the own name ("B" + 0 + " Flt Frq" gives
// "B1 Flt Frq"). Virtual over the parameter base so that it combines with the MIDI-modulated
// parameter over one shared parameter part.
class ParamNumbered : public virtual NormalizedParamInterface
{
public:
    using NormalizedParamInterface::init;
    virtual void init(double val_nat, int category, int nbr);

    void        get_name(char* txt_0, long max_len) const override;
    virtual int get_param_nbr() const { return _nbr; }

protected:
    virtual void do_get_name_prefix(char* txt_0, long max_len) const = 0;
    virtual void do_get_name(char* txt_0, long max_len) const        = 0;

private:
    int _nbr = 0;  // 0-based
};

}  // namespace mppi
