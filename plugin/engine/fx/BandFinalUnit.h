#pragma once

#include "engine/AudioBus.h"

class BandsPathStage;

// Last unit of an effect band: adds the band's output into the bus that feeds a later band,
// when the routing gives one. Audio thread only, apart from construction and init.
class BandFinalUnit
{
public:
    BandFinalUnit() noexcept = default;
    virtual ~BandFinalUnit() = default;

    int  init(AudioBus& bus, BandsPathStage& path, int band) noexcept;  // returns 0
    void restore() noexcept {}
    void set_default_state() noexcept {}
    void set_sample_freq(float) noexcept {}
    void update_time() noexcept {}
    void tick(long) noexcept { _block_offset = 0; }
    void clear_buffers() noexcept { _block_offset = 0; }
    void process_block(long nbr_spl) noexcept;

    int get_block_offset() const noexcept { return _block_offset; }

private:
    int             _band         = -1;
    AudioBus*       _bus_ptr      = nullptr;
    BandsPathStage* _path_ptr     = nullptr;
    int             _block_offset = 0;  // samples of the sub-block already handled
};
