// Sample files chosen by users: whatever the bytes, and whatever length the header announces, a
// load ends AVAILABLE with data of the length the stream holds or FAILED, a file whose data chunk
// says it goes past the file's end never loads, and nothing is read past the file or the
// sample's buffers.
#include "dsp/osc/SplLoadObjInfo.h"
#include "presets/samples/SampleLoadObj.h"
#include "presets/samples/SampleLoader.h"
#include "presets/samples/SplPathTweakerInterface.h"
#include "sys/FileOp.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

class NoTweaker : public SplPathTweakerInterface
{
protected:
    bool do_tweak_path(std::string&, const int&) override { return false; }
};

std::string write_temp(const std::uint8_t* data, std::size_t size)
{
    char      path[] = "/tmp/tvx_fuzz_spl_XXXXXX";
    const int fd     = ::mkstemp(path);
    if (fd < 0) { std::abort(); }
    std::size_t done = 0;
    while (done < size)
    {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) { std::abort(); }
        done += std::size_t(n);
    }
    ::close(fd);
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string sys_path = write_temp(data, size);
    const std::string port     = sys::FileOp::conv_path_sys_to_port(sys_path);

    long length   = -1;
    bool cut_flag = false;
    if (std::FILE* f = std::fopen(sys_path.c_str(), "rb"))
    {
        const long long end = SampleLoader::find_declared_data_end(f);
        cut_flag            = end >= 0 && (unsigned long long)end > size;
        std::fclose(f);
    }
    {
        SampleLoader loader;
        loader.set_info(port.c_str(), 1);
        // An opened file either was read, with at least one frame, or reports its read error.
        if (loader.is_opened_correctly() && loader.get_read_result() == 0)
        {
            if (cut_flag) { std::abort(); }
            length = loader.get_length();
            if (length < 1 || loader.get_nbr_channels() < 1 || loader.get_nbr_channels() > 2)
            {
                std::abort();
            }
            float buf[700];
            if (loader.restart(-333) == 0) { loader.get_block(buf, 700); }
        }
    }

    {
        NoTweaker           tweaker;
        dsp::SplLoadObjInfo info;
        info.set_info(1, port.c_str(), 1);
        SampleLoadObj               obj(info, tweaker);
        basic::BkgLoadObjInterface& bkg_obj = obj;
        bkg_obj.load();
        const auto state = bkg_obj.get_state();
        if (state == basic::BkgLoadObjInterface::AVAILABLE)
        {
            if (obj.use_sample_data().get_len(0) != length || obj.get_load_result() != 0)
            {
                std::abort();
            }
        }
        else if (state != basic::BkgLoadObjInterface::FAILED) { std::abort(); }
    }
    ::unlink(sys_path.c_str());
    return 0;
}
