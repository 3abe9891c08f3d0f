/*
 * Sizes a preset description's arrays once and copies its author name in and out through bounded,
 * zero-terminated copies.
 */
#include "mppi/core/prog/PresetDesc.h"

#include "basic/fnc.h"

#include <cstring>

namespace mppi
{

// Modulations and LFO phases get one entry per parameter, so their used counts must stay within
// nbr_param.
PresetDesc::PresetDesc(int nbr_param)
    : _param_arr(nbr_param < 0 ? 0 : std::size_t(nbr_param), 0.f),
      _midi_mod_arr(nbr_param < 0 ? 0 : std::size_t(nbr_param)),
      _lfo_phase_arr(nbr_param < 0 ? 0 : std::size_t(nbr_param), 0.0),
      _nbr_param(nbr_param < 0 ? 0 : nbr_param)
{
}

void PresetDesc::set_auth_name(const char* name_0)
{
    basic::strncpy_0(_auth_name_0, name_0, AUTH_NAME_SIZE);
}

void PresetDesc::get_auth_name(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, _auth_name_0, max_len);
}

long PresetDesc::get_auth_name_len() const { return long(std::strlen(_auth_name_0)); }

}  // namespace mppi
