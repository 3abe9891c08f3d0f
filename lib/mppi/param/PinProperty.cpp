/*
 * Sizes the channel name list; a negative count gives no channels, and added channels start with
 * empty names.
 */
#include "mppi/param/PinProperty.h"

namespace mppi
{

PinProperty::PinProperty(int nbr_chn) : _chn_name_arr(nbr_chn < 0 ? 0 : std::size_t(nbr_chn)) {}

void PinProperty::set_nbr_chn(int nbr_chn)
{
    _chn_name_arr.resize(nbr_chn < 0 ? 0 : std::size_t(nbr_chn));
}

}  // namespace mppi
