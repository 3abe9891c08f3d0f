/*
 * Adds one band's output bus onto a second bus picked by the routing, piece by piece through the
 * sub-block.
 */
#include "engine/fx/BandFinalUnit.h"

#include "dsp/mix/BasicMixing.h"
#include "engine/fx/BandsPathStage.h"

int BandFinalUnit::init(AudioBus& bus, BandsPathStage& path, int band) noexcept
{
    _bus_ptr  = &bus;
    _path_ptr = &path;
    _band     = band;
    return 0;
}

void BandFinalUnit::process_block(long nbr_spl) noexcept
{
    const BandConnection& cnx = _path_ptr->use_band_connection(_band);
    if (cnx._add_to != -1)
    {
        AudioBus& bus = *_bus_ptr;
        dsp::BasicMixing::mix_1_1(bus[size_t(cnx._add_to)].data() + _block_offset,
                                  bus[size_t(cnx._out)].data() + _block_offset, nbr_spl);
    }
    // Moves on even when nothing was added, keeping the position right for the next piece.
    _block_offset += int(nbr_spl);
}
