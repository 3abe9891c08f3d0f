#pragma once

#include "zel/sys/Mutex.h"
#include "zel/zdbg/Debugger.h"

#include <cstdint>
#include <map>
#include <memory>
#include <pthread.h>
#include <string>

namespace zel::txt::out
{
class PrintInterface;
}

namespace zel::sys
{
class RemoteMessagePort;
}

namespace zel::zdbg
{

// The process-wide debug log. write() formats a record (level, text, source file, function,
// line) into a line and sends it to the one output selected for the process: the log file by
// default. Callers format the text into a 1023-character PrintNa first. [any]
class LogMgr
{
public:
    enum Kind : int
    {
        Kind_NONE           = -1,
        Kind_UTIL           = 0,
        Kind_SYSLOG         = 1,
        Kind_PRINTF         = 2,
        Kind_PROFILER       = 3,
        Kind_ANALOG_UTIL    = 4,
        Kind_ANALOG_PRINTF  = 5,
        Kind_ANALOG_IPC     = 6,
        Kind_WIN32_DEBUGGER = 7,
        Kind_PLUGIN         = 8
    };

    static constexpr int NAME_LEN = 256;
    // The maker's analog log port (an abstract local socket name).
    static constexpr const char* ANALOG_PORT_NAME = "com.vantrel.zdbg.analog_log";

    class Config
    {
    public:
        Config() = default;

        bool _show_level         = true;
        bool _show_file          = true;
        bool _show_func          = true;
        bool _show_line          = true;
        bool _show_name          = true;
        bool _indent_thread      = false;
        long _indent_thread_size = 0;
    };

    // Passed by address to a hosting program's callback; pointers valid during the call only.
    struct PluginRecord
    {
        const char* _name_ptr;
        int32_t     _level;
        const char* _txt_ptr;
        const char* _file_ptr;
        const char* _fnc_ptr;
        int32_t     _line;
        int32_t     _cache_flag;  // 1 when sent by write_cache
    };

    using HostCallback = int (*)(int, void*);

    virtual ~LogMgr();
    LogMgr(const LogMgr&)            = delete;
    LogMgr& operator=(const LogMgr&) = delete;

    static LogMgr& use_instance();
    static void    create_empty_if_not_existing();
    static void    create_as_util(Config config);
    static void    create_as_syslog(const char* ident_ptr);
    static void    create_as_printf(Config config);
    static void    create_as_profiler();
    static void    create_as_analog_util();
    static void    create_as_analog_printf();
    static void    create_as_analog_ipc(const char* sender_ptr);
    static void    create_as_win32_debugger(Config config);
    static void    create_as_plugin(const char* name_ptr, HostCallback callback);
    // Receiving end of create_as_plugin in a hosting program: 0, -1 (command is not 1) or -2.
    static int execute_command(int cmd, void* rec_ptr);

    void write(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
               const char* fnc_ptr, long line);
    // As write, but a file line only enters the log writer's cache: no lock, no file I/O.
    void              write_cache(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                                  const char* fnc_ptr, long line);
    [[noreturn]] void write_dump_abort(Debugger::Level level, const char* txt_ptr,
                                       const char* file_ptr, const char* fnc_ptr, long line);
    void              indent(int n) noexcept { _indent += n; }
    static void       escape_slash(std::string& str);

    int get_kind() const noexcept { return _kind; }

    // The analog form: the six fields joined by "/;", slashes doubled in name, text and file.
    static std::string make_analog_text(const char* name_ptr, Debugger::Level level,
                                        const char* txt_ptr, const char* file_ptr,
                                        const char* fnc_ptr, long line);
    // The message-port record: big-endian lengths, no terminators.
    static std::string make_analog_record(const std::string& sender, const std::string& txt);

protected:
    LogMgr() = default;

    void write_str(txt::out::PrintInterface& out, bool nl_flag, Debugger::Level level,
                   const char* txt_ptr, const char* file_ptr, const char* fnc_ptr, long line,
                   const char* name_ptr);
    void write_util(Debugger::Level, const char*, const char*, const char*, long, const char*);
    void write_util_cache(Debugger::Level, const char*, const char*, const char*, long,
                          const char*);
    void write_printf(Debugger::Level, const char*, const char*, const char*, long, const char*);
    void write_syslog(Debugger::Level, const char*, const char*, const char*, long, const char*);
    void write_profiler(Debugger::Level, const char*, const char*, const char*, long, const char*);
    void write_analog_util(Debugger::Level, const char*, const char*, const char*, long,
                           const char*);
    void write_analog_printf(Debugger::Level, const char*, const char*, const char*, long,
                             const char*);
    void write_analog_ipc(Debugger::Level, const char*, const char*, const char*, long,
                          const char*);
    void write_win32_debugger() {}

private:
    static constexpr long UTIL_LINE_LEN = 1024;

    // The file kind's line, without a line feed, into UTIL_LINE_LEN + 1 bytes.
    void format_util_line(char* buf_ptr, Debugger::Level level, const char* txt_ptr,
                          const char* file_ptr, const char* fnc_ptr, long line,
                          const char* name_ptr);
    void dispatch(bool cache_flag, Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                  const char* fnc_ptr, long line, const char* name_ptr);
    static bool select_kind(Kind kind);

    int                                     _kind = Kind_NONE;
    Config                                  _config;
    char                                    _name[NAME_LEN]   = {};
    char                                    _sender[NAME_LEN] = {};
    int                                     _indent           = 0;
    HostCallback                            _callback         = nullptr;
    std::unique_ptr<sys::RemoteMessagePort> _port_ptr;
    sys::Mutex                              _mutex;
    int                                     _thread_count = 0;
    std::map<pthread_t, int>                _thread_map;

    static std::unique_ptr<LogMgr> _instance_ptr;
};

}  // namespace zel::zdbg
