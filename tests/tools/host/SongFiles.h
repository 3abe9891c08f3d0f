#pragma once

#include "SmfBytes.h"
#include "support/RunProgram.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvx::test
{

// A format 0 song of nbr_msg messages in running status, three bytes each as in a dense
// recording: keys struck and released (note on, velocity 0) on channel 1 (with note_off_flag
// every message a note off, status 0x80). The first comes at tick first_delta, then the time moves
// on by a tick after every msgs_per_tick messages, 96 ticks to the quarter at 120 BPM.
inline std::vector<uint8_t> running_status_song(size_t nbr_msg, uint32_t first_delta,
                                                size_t msgs_per_tick, bool note_off_flag = false)
{
    std::vector<uint8_t> track;
    track.reserve(nbr_msg * 3 + 16);
    for (uint32_t shift = 21;; shift -= 7)  // the first delta, four bytes
    {
        track.push_back(uint8_t(((first_delta >> shift) & 0x7F) | (shift > 0 ? 0x80 : 0)));
        if (shift == 0) { break; }
    }
    track.push_back(note_off_flag ? 0x80 : 0x90);
    for (size_t i = 0; i < nbr_msg; ++i)
    {
        if (i > 0) { track.push_back(i % msgs_per_tick == 0 ? 1 : 0); }
        track.push_back(uint8_t(36 + (i / 2) % 60));
        track.push_back((i % 2 == 0 && !note_off_flag) ? 100 : 0);
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    return smf_bytes(0, 96, {track});
}

// A FIFO that a program reads as its song: the first bytes are written into it, the rest never
// come, so the program waits for them for as long as the FIFO is kept open here. Kept open at most
// `limit` (then closed, so that a program that would wait for ever sees the song end early).
class SongFifo
{
public:
    SongFifo(const std::string& path, const std::vector<uint8_t>& first_bytes,
             std::chrono::seconds limit)
    {
        if (::mkfifo(path.c_str(), 0600) != 0) { return; }
        // Read and write: the open does not wait for a reader, and the program never sees the
        // writer go.
        _fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (_fd < 0) { return; }
        // Less than a pipe holds: written at once.
        _ok_flag =
            ::write(_fd, first_bytes.data(), first_bytes.size()) == ssize_t(first_bytes.size());
        _watch = std::thread(
            [this, limit]
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _cond.wait_for(lock, limit, [this] { return _done_flag; });
                ::close(_fd);
                _fd = -1;
            });
    }
    ~SongFifo()
    {
        if (_watch.joinable())
        {
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _done_flag = true;
            }
            _cond.notify_all();
            _watch.join();
        }
        else if (_fd >= 0) { ::close(_fd); }
    }
    SongFifo(const SongFifo&)            = delete;
    SongFifo& operator=(const SongFifo&) = delete;

    bool is_ok() const noexcept { return _ok_flag; }
    // Whether a reader has taken every byte written.
    bool is_drained()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        int                         left = -1;
        return _fd >= 0 && ::ioctl(_fd, FIONREAD, &left) == 0 && left == 0;
    }

private:
    int                     _fd      = -1;
    bool                    _ok_flag = false;
    std::thread             _watch;
    std::mutex              _mutex;
    std::condition_variable _cond;
    bool                    _done_flag = false;
};

// Runs argv, which reads the FIFO made at fifo_path (a song, or any file the program reads
// whole), and sends it sig once it has taken the first part of a song and waits for the rest,
// which never comes: it can only end by taking sig.
inline ProgramResult run_stopped_while_reading(const std::vector<std::string>& argv,
                                               const std::string&              scratch_dir,
                                               const std::vector<std::string>& env, int sig,
                                               const std::string& fifo_path)
{
    const std::vector<uint8_t> song = running_status_song(2000, 0, 1);
    std::remove(fifo_path.c_str());
    SongFifo fifo(fifo_path, {song.begin(), song.begin() + 4000}, std::chrono::seconds(120));
    if (!fifo.is_ok()) { return ProgramResult{}; }
    const std::string name = fifo_path.substr(fifo_path.rfind('/'));
    return run_program_signalled(argv, scratch_dir, env, sig,
                                 [&](pid_t pid)
                                 { return holds_file_open(pid, name) && fifo.is_drained(); });
}

}  // namespace tvx::test
