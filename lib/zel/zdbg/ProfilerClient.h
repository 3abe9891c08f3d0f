#pragma once

#include "zel/zdbg/Debugger.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zel::zdbg
{

// Streams log records and function entry/exit events over TCP to a profiling server and answers
// its requests for strings, the time base and the module's symbol table. Records are written
// into a fixed cache of 1,000,000 bytes; pump(), called by the host's idle loop about 60 times a
// second, sends them and serves the server's requests. Pointers travel as 64-bit values; a
// string is sent back only for a pointer the client itself sent. Not locked: records are
// written, and pump() called, on one thread. [main]
class ProfilerClient
{
public:
    static constexpr long CACHE_SIZE    = 1000000;
    static constexpr int  NBR_SENT_IDS  = 4096;   // pointers remembered for string requests
    static constexpr long RECV_PER_PUMP = 16384;  // request bytes read by one pump() at most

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

    // Request codes, server to client
    enum Request : uint8_t
    {
        Request_STRING  = 3,  // then a 64-bit pointer
        Request_SYMBOLS = 6,
        Request_TIME    = 7  // then the server's 64-bit time
    };

    virtual ~ProfilerClient();
    ProfilerClient(const ProfilerClient&)            = delete;
    ProfilerClient& operator=(const ProfilerClient&) = delete;

    // The one client, created on the first call; with a path, also stores it and connects to the
    // IPv4 address (host byte order) and port.
    static ProfilerClient& use_instance(const char* module_path_ptr, unsigned int addr, int port);

    int  connect(unsigned int addr, int port);  // 0, or -1 when no connection could be opened
    bool is_connected() const noexcept { return _fd >= 0; }
    void pump();

    void write_cache(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                     const char* fnc_ptr, long line, const char* name_ptr, const char* extra_ptr);
    void write_cache_expand(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                            const char* fnc_ptr, long line, const char* name_ptr,
                            const char* extra_ptr);
    void notify_func_enter(const void* fnc_ptr, unsigned long long abs_time);
    void notify_func_exit(const void* fnc_ptr, unsigned long long abs_time);
    // Argument items after the fixed part of the record written last (while it is still in the
    // cache); end_arg() ends them and rewrites the record's length.
    void add_arg(signed char val);
    void add_arg(const char* txt_ptr);
    void end_arg();
    void set_host_timestamp(unsigned long long server_time) noexcept;

    void send_cache();
    void send_data(const void* data_ptr, int len);
    void push_cache(const void* data_ptr, int len);
    void send_data_cache();
    void send_cache_expand_str() noexcept;
    void handle_timer() { send_cache(); }
    // Serves the complete requests received; the symbol table is sent at most once per call
    // (further requests for it in the same bytes are answered by that one).
    void handle_server_request();

    // Symbol table of the module through nm, one record per accepted symbol.
    virtual void       request_symbol_table();
    void               parse(const std::string& nm_output);
    void               parse_line(const std::string& line);
    static std::string demangle(const std::string& name);
    // Runs a program (no shell) and returns its standard output; empty on failure.
    static std::string exec(const std::vector<std::string>& argv);

    const uint8_t*              get_cache() const noexcept { return _cache.data(); }
    long                        get_cache_pos() const noexcept { return _write_pos; }
    unsigned long long          get_time_offset() const noexcept { return _time_offset; }
    const std::vector<uint8_t>& get_send_buffer() const noexcept { return _send_buf; }
    void                        set_module_path(const std::string& path) { _module_path = path; }

    // The machine's absolute time in nanoseconds (monotonic).
    static unsigned long long get_abs_time() noexcept;
    static uint64_t           read_ptr(const unsigned char* data_ptr) noexcept;

protected:
    ProfilerClient();

    // Opens a record: reserves its length and writes its code. False when the record cannot
    // fit the cache even after sending what it holds: nothing is written then.
    bool write_cache_protocol(uint8_t code, long payload_len);
    void write_end_cache_protocol();
    bool reopen_record(long len) noexcept;
    void write_record_length() noexcept;
    void write_cache_8(uint8_t val);
    void write_cache_16(uint16_t val);
    void write_cache_32(uint32_t val);
    void write_cache_64(uint64_t val);
    void write_cache_ptr(const void* ptr);
    void write_cache_str(const char* txt_ptr);
    void write_cache_byte_arr(const void* data_ptr, int len);
    void fetch_string(const char* txt_ptr);
    void remember_id(const void* ptr) noexcept;
    bool is_sent_id(uint64_t id) const noexcept;
    void close_connection() noexcept;

    std::vector<uint8_t> _cache;
    long                 _write_pos         = 0;
    long                 _record_start      = -1;  // -1: no record open
    long                 _last_record_start = -1;  // record that argument items extend, or -1
    unsigned long long   _time_offset       = 0;
    std::string          _module_path;
    int                  _fd = -1;
    std::vector<uint8_t> _recv_buf;
    std::vector<uint8_t> _send_buf;
    uint64_t             _sent_id_arr[NBR_SENT_IDS] = {};
    int                  _sent_id_pos               = 0;
};

// 1 while the library is loaded; the instrumentation hooks do nothing while it is 0.
extern int profile;
void       main_constructor();
void       main_destuctor();

}  // namespace zel::zdbg

extern "C"
{
    void __cyg_profile_func_enter(void* fnc_ptr, void* call_site_ptr)
        __attribute__((no_instrument_function));
    void __cyg_profile_func_exit(void* fnc_ptr, void* call_site_ptr)
        __attribute__((no_instrument_function));
}
