#pragma once

#include "mppi/param/NormalizedParamInterface.h"

#include <string>

namespace mppi
{

// Naming mix-in: prefix, the stored base name, then the own suffix ("" + "B1 Flt Frq" +
// " ADSR Atk-T"). Virtual over the parameter base so that it combines with the MIDI-modulated
// parameter over one shared parameter part.
class ParamNamed : public virtual NormalizedParamInterface
{
public:
    using NormalizedParamInterface::init;
    virtual void init(double val_nat, int category, const char* name_0);

    void get_name(char* txt_0, long max_len) const override;

protected:
    virtual void do_get_name_prefix(char* txt_0, long max_len) const = 0;
    virtual void do_get_name(char* txt_0, long max_len) const        = 0;

    const std::string& get_base_name() const noexcept { return _base_name; }

private:
    std::string _base_name;
};

}  // namespace mppi
