#pragma once

#include "HostOptions.h"
#include "SampleReport.h"
#include "rtas/RtasHostApi.h"

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace host
{

// What the editor session's audio thread needs of an instance: MIDI for the next block, then the
// block. Both are called from the audio thread only, one after the other.
class BlockRenderer
{
public:
    virtual ~BlockRenderer() = default;
    // 0 or a negative plug-in code.
    virtual int32_t deliver(const DirectMidiPacket& packet)                              = 0;
    virtual int32_t render(float* const* in_arr, float* const* out_arr, int32_t nbr_spl) = 0;
};

// A note rendered on the audio thread while the editor runs. The main thread fills it and posts
// it; the audio thread fills the frames and marks it done; nothing else touches it meanwhile.
class RenderJob
{
public:
    enum State : int
    {
        IDLE,
        POSTED,
        RUNNING,
        DONE,
        FAILED
    };

    // Frames of every output, interleaved. key < 0: no note.
    void  prepare(int nbr_chn, int64_t nbr_frames, int key, int velocity, int64_t hold_frames);
    void  post() { _state.store(POSTED, std::memory_order_release); }
    State get_state() const noexcept { return State(_state.load(std::memory_order_acquire)); }
    void  reset() noexcept { _state.store(IDLE, std::memory_order_release); }

    // Audio thread: one block of a posted or running job. Notes go out before the block that
    // plays them. Answers the plug-in's code of a failed call, else 0.
    int32_t run_block(BlockRenderer& r, float* const* in_arr, float* const* out_arr, int32_t len);

    const std::vector<float>& use_frames() const noexcept { return _frames; }
    int                       get_nbr_chn() const noexcept { return _nbr_chn; }
    int64_t                   get_nbr_frames() const noexcept { return _nbr_frames; }

private:
    std::atomic<int>   _state{IDLE};
    std::vector<float> _frames;
    int                _nbr_chn     = 0;
    int64_t            _nbr_frames  = 0;
    int                _key         = -1;
    int                _velocity    = 100;
    int64_t            _hold_frames = 0;
    int64_t            _pos         = 0;
    bool               _off_sent    = false;
};

// Peak and RMS of interleaved frames, over every channel.
struct Level
{
    double peak = 0;
    double rms  = 0;
};
Level measure_level(const std::vector<float>& inter);

// Writes a 24-bit RGB picture (0x00RRGGBB pixels, rows top to bottom) as a binary PPM file, through
// an OutputFile. Throws HostError.
void write_ppm(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb);

// tvx-host --window: one instance with its editor in a top-level X11 window of the host's, the
// window's events and the idle path on this thread at 60 Hz, rendering on an audio thread paced
// to the sample rate, and commands read line by line (see the usage text). Answers
// go to out, one line each; commands come from the file descriptor cmd_fd. Answers what the
// instance said, once audio stopped, about the samples it played without. Throws HostError when
// the display, the plug-in or its editor fail.
SampleReport run_editor_session(const HostOptions& opt, int cmd_fd, std::ostream& out);

}  // namespace host
