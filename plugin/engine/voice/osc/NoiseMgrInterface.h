#pragma once

#include "engine/AudioBus.h"

// Supplier of the white noise that every voice's noise shares, so that the noise is generated
// once per sub-block and channel, not once per voice. Audio thread only.
class NoiseMgrInterface
{
public:
    virtual ~NoiseMgrInterface() = default;

    // Makes sure bus buffer 7 + chn holds nbr_spl fresh samples for the current sub-block.
    // Channels other than 0 and 1 and lengths outside the bus are ignored.
    void prepare_noise_buf(int chn, long nbr_spl) noexcept
    {
        if (chn >= 0 && chn < 2 && nbr_spl > 0 && nbr_spl <= AudioBusBuf::size())
        {
            do_prepare_noise_buf(chn, nbr_spl);
        }
    }

protected:
    virtual void do_prepare_noise_buf(int chn, long nbr_spl) noexcept = 0;
};
