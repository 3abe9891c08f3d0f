#pragma once

#include "zel/sys/Mutex.h"
#include "zel/util/LogLine.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace zel::util
{

// Writes the debug log file. Records go into a cache of 64 slots (63 pending at most) with their
// ordinal and time, and are written as lines when the cache is flushed: at once for write(), at
// the next flush for write_cache(). write_cache() takes no lock and does no file I/O unless the
// cache is full, so a thread that must not wait can log through it. Line:
// "<ordinal>\t<flushing thread id, hex>\t<seconds, 3 decimals>\t<message>\t<scope>[, <line>]\n".
class LogMgr
{
public:
    static constexpr int CACHE_SIZE = 64;

    explicit LogMgr(sys::Mutex& mutex);
    virtual ~LogMgr();
    LogMgr(const LogMgr&)            = delete;
    LogMgr& operator=(const LogMgr&) = delete;

    static LogMgr& use_instance();  // locks only while the instance is being made

    int         open_file(const char* path_ptr);  // 0, or -1 when the file cannot be opened
    int         close_file();
    void        write(const char* msg_ptr, const char* scope_ptr, long line_nbr);
    void        write_cache(const char* msg_ptr, const char* scope_ptr, long line_nbr);  // [any]
    void        write_no_lock(const char* msg_ptr, const char* scope_ptr, long line_nbr);
    void        flush();
    bool        needs_flush() const noexcept;
    std::string get_filename() const;
    // A second output: each record as its message, a tab and a line feed. Never closed here.
    void use_aux_stream(FILE* stream_ptr);
    void stop_using_aux_stream();

private:
    struct Slot
    {
        LogLine               _line;
        std::atomic<uint64_t> _seq{0};  // ordinal + 1 once the line is complete
    };

    bool write_cache_no_lock(const char* msg_ptr, const char* scope_ptr, long line_nbr);
    bool try_cache(const char* msg_ptr, const char* scope_ptr, long line_nbr) noexcept;
    void flush_no_lock();
    void flush_line(FILE* stream_ptr, const LogLine& line, bool full_flag);
    int  close_file_no_lock();
    int  close_file_no_guard();
    int  close_file_no_guard_no_lock();

    sys::Mutex&             _mutex;
    double                  _start_time = 0;
    std::atomic<uint64_t>   _reserved{0};  // next ordinal
    std::atomic<uint64_t>   _consumed{0};
    std::unique_ptr<Slot[]> _slot_arr;
    FILE*                   _file_ptr = nullptr;
    std::string             _filename;
    FILE*                   _aux_ptr = nullptr;

    static std::atomic<LogMgr*>    _instance_fast_ptr;  // _instance_ptr once it is made
    static sys::Mutex              _instance_mutex;
    static std::unique_ptr<LogMgr> _instance_ptr;
};

}  // namespace zel::util
