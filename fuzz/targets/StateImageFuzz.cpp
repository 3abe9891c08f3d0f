// Plug-in state images from the host chunk: whatever the bytes, the DSP object's reader stays
// inside them, applies only what it accepts, keeps every value in [0, 1] and writes an image
// that it reads back.
#include "ScratchDspSession.h"

#include "basic/SerializableInterface.h"
#include "mppi/core/prog/BankManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dsprun::DspSession&           session = use_scratch_dsp_session();
    ZDMalvarinDsp&                dsp     = session.use_dsp();
    basic::SerializableInterface& ser     = *dsp.get_serializer();

    // Exactly the input's bytes, so a read past them is caught.
    std::vector<unsigned char> img(data, data + size);
    const int                  ret = ser.read_from_memory(img.data(), long(img.size()));
    if (ret > 0) { std::abort(); }

    std::vector<float> l(64), r(64);
    session.render(l.data(), r.data(), 64);
    for (int i = 0; i < dsp.get_nbr_param(); ++i)
    {
        const float v = dsp.get_param_ref(i).get_val();
        if (!(v >= 0.f && v <= 1.f)) { std::abort(); }
    }
    const int ovrspl = dsp.get_ovrspl();
    const int chn    = dsp.get_synth_channel();
    if (ovrspl < 1 || ovrspl > 2 || chn < -1 || chn > 15) { std::abort(); }

    std::vector<unsigned char> out(size_t(ser.get_object_size()));
    if (ser.write_to_memory(out.data()) != 0) { std::abort(); }
    // The host adapter of this session keeps no bank hand-over, so only the bank may differ.
    const int ret_again = ser.read_from_memory(out.data(), long(out.size()));
    if (ret_again != 0) { std::abort(); }
    session.render(l.data(), r.data(), 64);
    return 0;
}
