// Banks handed to the DSP object from outside (host chunk, editor, bank files): whatever image
// the bank reader accepts, the DSP part takes at most 12 programs of exactly 1216 values in
// [0, 1] and keeps rendering.
#include "ScratchDspSession.h"

#include "basic/LockFreeBuffer.h"
#include "mppi/core/prog/BankManager.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    mppi::BankManager bank;
    if (bank.read_from_memory(data, long(size)) != 0) { return 0; }
    dsprun::DspSession&                      session = use_scratch_dsp_session();
    basic::LockFreeBuffer<mppi::BankManager> buf;
    buf.write(bank);
    ZDMalvarinDsp& dsp = session.use_dsp();
    dsp.update_bank(buf);
    const mppi::BankManager& got = dsp.use_bank();
    if (got.get_nbr_prog() > 12 || got.get_nbr_prog() != std::min(bank.get_nbr_prog(), 12))
    {
        std::abort();
    }
    for (int p = 0; p < got.get_nbr_prog(); ++p)
    {
        if (got[p].get_nbr_param() != 1216 || got[p].get_extra_byte_size() > 16788)
        {
            std::abort();
        }
        for (int i = 0; i < 1216; ++i)
        {
            if (!(got[p][i] >= 0.f && got[p][i] <= 1.f)) { std::abort(); }
        }
    }
    std::vector<float> l(64), r(64);
    session.render(l.data(), r.data(), 64);
    return 0;
}
