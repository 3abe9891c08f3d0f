#pragma once

#include "mppi/mod/MidiModParam.h"
#include "mppi/param/ParamNamed.h"

namespace mppi
{

// Base of the modulation wrappers' sub-parameters: named after the wrapper's parameter plus a
// fixed suffix, automatable and modulated by MIDI onto themselves.
class NamedAutoParam : public virtual MidiAutoParam, public virtual ParamNamed
{
public:
    using MidiModParam::init;
    // Stores the values and the name, then sets up the MIDI destination named after it.
    void init(double val_nat, int category, const char* name_0) override;

protected:
    explicit NamedAutoParam(const char* suffix_0) noexcept : _suffix_0(suffix_0) {}

    void do_get_name_prefix(char* txt_0, long max_len) const override;
    void do_get_name(char* txt_0, long max_len) const override;

private:
    const char* _suffix_0;
};

}  // namespace mppi
