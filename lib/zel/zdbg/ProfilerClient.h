#pragma once

#include "zel/zdbg/Debugger.h"

#include <cstdint>
#include <vector>

namespace zel::zdbg
{

// Streams log records and function entry/exit events to a profiling server. Records are
// written into a fixed cache of 1,000,000 bytes and sent in batches.
class ProfilerClient
{
public:
    static constexpr long CACHE_SIZE = 1000000;

    // Record codes, client to server
    enum Code : uint8_t
    {
        Code_CONNECT    = 0,
        Code_LOG        = 1,
        Code_LOG_EXPAND = 2,
        Code_STRING     = 3,
        Code_FUNC_ENTER = 4,
        Code_FUNC_EXIT  = 5,
        Code_SYMBOL     = 6
    };

    virtual ~ProfilerClient();
    ProfilerClient(const ProfilerClient&)            = delete;
    ProfilerClient& operator=(const ProfilerClient&) = delete;

    // The one client, created on the first call; with a path, also stores it and connects.
    static ProfilerClient& use_instance(const char* module_path_ptr, unsigned int addr, int port);

    void write_cache(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                     const char* fnc_ptr, long line, const char* name_ptr, const char* extra_ptr);
    void write_cache_expand(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                            const char* fnc_ptr, long line, const char* name_ptr,
                            const char* extra_ptr);
    void notify_func_enter(const void* fnc_ptr, unsigned long long abs_time);
    void notify_func_exit(const void* fnc_ptr, unsigned long long abs_time);

    // Cache contents up to the write position, for inspection.
    const uint8_t*     get_cache() const noexcept { return _cache.data(); }
    long               get_cache_pos() const noexcept { return _write_pos; }
    unsigned long long get_time_offset() const noexcept { return _time_offset; }

    // The machine's absolute time in nanoseconds (monotonic).
    static unsigned long long get_abs_time() noexcept;

protected:
    ProfilerClient();

    // Opens a record: reserves its length and writes its code. False when the record cannot
    // fit the cache even after sending what it holds: nothing is written then.
    bool write_cache_protocol(uint8_t code, long payload_len);
    void write_end_cache_protocol();
    void write_cache_8(uint8_t val);
    void write_cache_16(uint16_t val);
    void write_cache_32(uint32_t val);
    void write_cache_64(uint64_t val);
    void write_cache_ptr(const void* ptr);
    void write_cache_str(const char* txt_ptr);
    void write_cache_byte_arr(const void* data_ptr, int len);

    virtual void send_cache();

    std::vector<uint8_t> _cache;
    long                 _write_pos    = 0;
    long                 _record_start = 0;
    unsigned long long   _time_offset  = 0;
};

}  // namespace zel::zdbg
