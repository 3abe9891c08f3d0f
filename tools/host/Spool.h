#pragma once

#include "OutputFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host
{

// The output of a render whose length is not known before it ends (the WAV header, written first,
// holds it): interleaved frames in a file of its own that has no name, so that it goes with the
// process however that ends. It lies in folder (ending in '/'), beside the output, where the WAV
// goes anyway, rather than in a temporary folder that may be small or held in memory; with an
// empty folder (a device or FIFO output) it lies in $TMPDIR. The frames go out in writes of
// some 64 kB, so a render of short blocks spends its time rendering. Throws HostError naming the
// folder, since the file has no name.
class Spool
{
public:
    Spool(int nbr_chn, const std::string& folder, const std::string& name_prefix);
    ~Spool();
    Spool(const Spool&)            = delete;
    Spool& operator=(const Spool&) = delete;

    // Channels side by side.
    void    write_planar(const float* const* chn_arr, int32_t len);
    int64_t get_nbr_frames() const noexcept { return _nbr_frames; }

    // Every frame spooled, into a 32-bit float WAV file of that length.
    void copy_to(ByteSink& sink, int32_t sample_rate);

private:
    [[noreturn]] void fail(const char* what_0) const;
    void              flush();
    void              write_all(const void* data_ptr, size_t len);

    size_t             _nbr_chn;
    std::string        _folder;
    int                _fd         = -1;
    int64_t            _nbr_frames = 0;
    std::vector<float> _inter;  // frames not yet written
};

}  // namespace host
