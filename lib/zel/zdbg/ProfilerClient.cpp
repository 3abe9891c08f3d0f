#include "zel/zdbg/ProfilerClient.h"

#include <time.h>

#include <cstring>

namespace zel::zdbg
{

namespace
{

long str_item_len(const char* txt_ptr) noexcept
{
    return 4 + ((txt_ptr != nullptr) ? long(std::strlen(txt_ptr)) : 0);
}

}  // namespace

ProfilerClient::ProfilerClient() : _cache(size_t(CACHE_SIZE), 0) {}

ProfilerClient::~ProfilerClient() = default;

ProfilerClient& ProfilerClient::use_instance(const char* /*module_path_ptr*/, unsigned int /*addr*/,
                                             int /*port*/)
{
    static ProfilerClient client;
    return client;
}

unsigned long long ProfilerClient::get_abs_time() noexcept
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (unsigned long long)(ts.tv_sec) * 1000000000ull + (unsigned long long)(ts.tv_nsec);
}

bool ProfilerClient::write_cache_protocol(uint8_t code, long payload_len)
{
    const long need = 5 + payload_len;
    if (_write_pos + need > CACHE_SIZE) { send_cache(); }
    if (_write_pos + need > CACHE_SIZE) { return false; }
    _record_start = _write_pos;
    _write_pos += 4;
    write_cache_8(code);
    return true;
}

void ProfilerClient::write_end_cache_protocol()
{
    const uint32_t len = uint32_t(_write_pos - _record_start);
    for (int i = 0; i < 4; ++i)
    {
        _cache[size_t(_record_start + i)] = uint8_t(len >> (24 - 8 * i));
    }
}

void ProfilerClient::write_cache_8(uint8_t val) { _cache[size_t(_write_pos++)] = val; }

void ProfilerClient::write_cache_16(uint16_t val)
{
    write_cache_8(uint8_t(val >> 8));
    write_cache_8(uint8_t(val));
}

void ProfilerClient::write_cache_32(uint32_t val)
{
    write_cache_16(uint16_t(val >> 16));
    write_cache_16(uint16_t(val));
}

void ProfilerClient::write_cache_64(uint64_t val)
{
    write_cache_32(uint32_t(val >> 32));
    write_cache_32(uint32_t(val));
}

void ProfilerClient::write_cache_ptr(const void* ptr) { write_cache_64(uint64_t(uintptr_t(ptr))); }

void ProfilerClient::write_cache_str(const char* txt_ptr)
{
    const long len = (txt_ptr != nullptr) ? long(std::strlen(txt_ptr)) : 0;
    write_cache_32(uint32_t(len));
    write_cache_byte_arr(txt_ptr, int(len));
}

void ProfilerClient::write_cache_byte_arr(const void* data_ptr, int len)
{
    if (len <= 0) { return; }
    std::memcpy(&_cache[size_t(_write_pos)], data_ptr, size_t(len));
    _write_pos += len;
}

void ProfilerClient::write_cache(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                                 const char* fnc_ptr, long line, const char* name_ptr,
                                 const char* extra_ptr)
{
    if (!write_cache_protocol(Code_LOG, 1 + 8 * 3 + 4 + 8 * 2 + 8)) { return; }
    write_cache_8(uint8_t(level));
    write_cache_ptr(txt_ptr);
    write_cache_ptr(file_ptr);
    write_cache_ptr(fnc_ptr);
    write_cache_32(uint32_t(line));
    write_cache_ptr(name_ptr);
    write_cache_ptr(extra_ptr);
    write_cache_64(get_abs_time() + _time_offset);
    write_end_cache_protocol();
}

void ProfilerClient::write_cache_expand(Debugger::Level level, const char* txt_ptr,
                                        const char* file_ptr, const char* fnc_ptr, long line,
                                        const char* name_ptr, const char* extra_ptr)
{
    const long len = 1 + str_item_len(txt_ptr) + str_item_len(file_ptr) + str_item_len(fnc_ptr) +
                     4 + str_item_len(name_ptr) + str_item_len(extra_ptr) + 8;
    if (!write_cache_protocol(Code_LOG_EXPAND, len)) { return; }
    write_cache_8(uint8_t(level));
    write_cache_str(txt_ptr);
    write_cache_str(file_ptr);
    write_cache_str(fnc_ptr);
    write_cache_32(uint32_t(line));
    write_cache_str(name_ptr);
    write_cache_str(extra_ptr);
    write_cache_64(get_abs_time() + _time_offset);
    write_end_cache_protocol();
}

void ProfilerClient::notify_func_enter(const void* fnc_ptr, unsigned long long abs_time)
{
    if (!write_cache_protocol(Code_FUNC_ENTER, 16)) { return; }
    write_cache_ptr(fnc_ptr);
    write_cache_64(abs_time + _time_offset);
    write_end_cache_protocol();
}

void ProfilerClient::notify_func_exit(const void* fnc_ptr, unsigned long long abs_time)
{
    if (!write_cache_protocol(Code_FUNC_EXIT, 16)) { return; }
    write_cache_ptr(fnc_ptr);
    write_cache_64(abs_time + _time_offset);
    write_end_cache_protocol();
}

// Not connected yet: the cached records have nowhere to go.
void ProfilerClient::send_cache() { _write_pos = 0; }

}  // namespace zel::zdbg
