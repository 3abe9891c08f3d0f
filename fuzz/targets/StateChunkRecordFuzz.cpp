// Host chunk records handed to the process's SetChunk: whatever the header and image hold, the
// process reads no further than the record's size field (here never past the input), answers 0
// and keeps rendering.
#include "ScratchDspSession.h"

#include "mppi/mppi_rtas/RtasMacProcessAS.h"
#include "rtas/CEffectType.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// The process around the session's DSP part, which it does not own.
class ChunkProcess : public mppi::RtasMacProcessAS
{
public:
    explicit ChunkProcess(ZDMalvarinDsp& dsp)
        : _type(make_os_type("ssRT"), make_os_type("TSRN"), 0x800)
    {
        _type.DefineStemFormats(ePlugIn_StemFormat_Stereo, ePlugIn_StemFormat_Stereo,
                                ePlugIn_StemFormat_Mono);
        SetProcessType(&_type);
        _dsp_ptr = &dsp;
        _dsp_ok_flag.store(true);
    }
    ~ChunkProcess() noexcept override { _dsp_ptr = nullptr; }
    ChunkProcess(const ChunkProcess&)            = delete;
    ChunkProcess& operator=(const ChunkProcess&) = delete;

private:
    CEffectTypeRTAS _type;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dsprun::DspSession& session = use_scratch_dsp_session();
    static ChunkProcess proc(session.use_dsp());

    // The input is the record; a size field larger than the bytes is what the library refuses,
    // so it becomes the length, any other (below the header, negative) stays.
    std::vector<unsigned char> rec(data, data + size);
    if (rec.size() < rtas::CHUNK_HEADER_SIZE) { rec.resize(rtas::CHUNK_HEADER_SIZE, 0); }
    int32_t size_field = 0;
    std::memcpy(&size_field, rec.data(), 4);
    if (size_field > int32_t(rec.size()))
    {
        size_field = int32_t(rec.size());
        std::memcpy(rec.data(), &size_field, 4);
    }
    if (proc.SetChunk(make_os_type("VTOC"), reinterpret_cast<SFicPlugInChunk*>(rec.data())) != 0)
    {
        std::abort();
    }

    std::vector<float> in(64), l(64), r(64);
    float*             in_arr[2]  = {in.data(), in.data()};
    float*             out_arr[2] = {l.data(), r.data()};
    proc.RenderAudio(in_arr, out_arr, 64);
    for (int i = 0; i < session.use_dsp().get_nbr_param(); ++i)
    {
        const float v = session.use_dsp().get_param_ref(i).get_val();
        if (!(v >= 0.f && v <= 1.f)) { std::abort(); }
    }
    return 0;
}
