/*
 * Keeps a parameter's natural and normalised values paired. Each setter stores the side it is
 * given, derives the other through the virtual mappings, then runs the set hook and last the
 * notification, so neither runs before both values are stored.
 */
#include "mppi/param/NormalizedParamInterface.h"

namespace mppi
{

void NormalizedParamInterface::init(double val_nat, int category) { init_base(val_nat, category); }

void NormalizedParamInterface::init_base(double val_nat, int category)
{
    _val_nat.store(val_nat, std::memory_order_relaxed);
    const float val = normalize_val(val_nat);
    // Initialising again also drops the modulation offset.
    _mod_offset.store(0.f, std::memory_order_relaxed);
    _val.store(val, std::memory_order_relaxed);
    _default_val = val;
    _category    = category;
}

void NormalizedParamInterface::set_val(float val)
{
    _val.store(val, std::memory_order_relaxed);
    _val_nat.store(denormalize_val(val), std::memory_order_relaxed);
    do_set_val();
    notify_listener();
}

void NormalizedParamInterface::set_val_nat(double val)
{
    // The natural value is kept as given, even where the mappings would not give it back.
    _val_nat.store(val, std::memory_order_relaxed);
    _val.store(normalize_val(val), std::memory_order_relaxed);
    do_set_val();
    notify_listener();
}

void NormalizedParamInterface::print_val(char* txt_0, long max_len) const
{
    do_print_val(txt_0, max_len, get_val_nat());
}

// Without an override the voice is ignored and the offset is not added in: this returns the plain
// natural value while do_get_mod still reports the offset.
double NormalizedParamInterface::do_get_mod_val(int /*voice*/) const { return get_val_nat(); }

float NormalizedParamInterface::do_get_mod(int /*voice*/) const { return get_mod_offset(); }

}  // namespace mppi
