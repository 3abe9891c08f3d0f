/*
 * Routes debug log records to the one output kind selected for the process. The create functions
 * go through select_kind(), which makes the instance when needed and resets its name and thread
 * numbering, and then store what their kind needs. write() and write_cache() both end in
 * dispatch(), which switches on the kind and calls one writer. The file and printf kinds share
 * write_str() for a tabbed line, while the analog kinds share make_analog_text().
 * execute_command() takes records coming from a plugin and passes them to the same writers under
 * the plugin's own name.
 */
#include "zel/zdbg/LogMgr.h"

#include "zel/sys/CritSec.h"
#include "zel/sys/RemoteMessagePort.h"
#include "zel/sys/ThreadMgr.h"
#include "zel/txt/out/Print.h"
#include "zel/txt/out/PrintNa.h"
#include "zel/util/LogMgr.h"
#include "zel/zdbg/ProfilerClient.h"

#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zel::zdbg
{

std::unique_ptr<LogMgr> LogMgr::_instance_ptr;

namespace
{

// Copies at most 255 characters and then terminates, so a longer name is cut and the array holds a
// valid string. A null source counts as empty.
void copy_name(char (&dst)[LogMgr::NAME_LEN], const char* src_ptr) noexcept
{
    if (src_ptr == nullptr) { src_ptr = ""; }
    const size_t n = ::strnlen(src_ptr, LogMgr::NAME_LEN - 1);
    std::memcpy(dst, src_ptr, n);
    dst[n] = '\0';
}

const char* or_empty(const char* txt_ptr) noexcept { return (txt_ptr != nullptr) ? txt_ptr : ""; }

}  // namespace

LogMgr::~LogMgr() = default;

LogMgr& LogMgr::use_instance()
{
    // Without an earlier create call the log becomes the file kind, with each column shown and no
    // thread indent.
    if (!_instance_ptr) { create_as_util(Config()); }
    // Creation swallows its failure: out of memory, there is no log to hand out.
    if (!_instance_ptr) { throw std::bad_alloc(); }
    return *_instance_ptr;
}

void LogMgr::create_empty_if_not_existing()
{
    // The constructor is protected, so std::make_unique could not reach it. The new instance has
    // Kind_NONE, and dispatch() drops its records until a kind is selected.
    if (!_instance_ptr) { _instance_ptr.reset(new LogMgr()); }
}

// Steps 1 to 3 of every creation; false when the kind is already selected.
bool LogMgr::select_kind(Kind kind)
{
    // Selecting the current kind again changes nothing: a second create_as_printf() in a row keeps
    // the first Config. The false result tells the caller to skip its own setup too.
    if (_instance_ptr && _instance_ptr->_kind == kind) { return false; }
    create_empty_if_not_existing();
    _instance_ptr->_kind = kind;
    // This is the default for all kinds; create_as_plugin() overwrites it after this call.
    copy_name(_instance_ptr->_name, "main");
    {
        // A new kind numbers threads afresh: handles of threads that have ended are reused.
        sys::CritSec lock(_instance_ptr->_mutex, true);
        _instance_ptr->_thread_map.clear();
        _instance_ptr->_thread_count = 0;
    }
    return true;
}

void LogMgr::create_as_util(Config config)
{
    try
    {
        if (select_kind(Kind_UTIL)) { _instance_ptr->_config = config; }
    }
    catch (...)
    {
    }
}

void LogMgr::create_as_syslog(const char* ident_ptr)
{
    try
    {
        // The C library may keep the ident pointer instead of a copy, so the string must outlive
        // later syslog() calls. LOG_NDELAY opens the connection here rather than at the first
        // message.
        if (select_kind(Kind_SYSLOG)) { openlog(ident_ptr, LOG_PID | LOG_NDELAY, LOG_USER); }
    }
    catch (...)
    {
    }
}

void LogMgr::create_as_printf(Config config)
{
    try
    {
        if (select_kind(Kind_PRINTF)) { _instance_ptr->_config = config; }
    }
    catch (...)
    {
    }
}

void LogMgr::create_as_profiler()
{
    try
    {
        // No settings are stored: records go to the ProfilerClient singleton, which gets its
        // connection from a use_instance() call with a module path.
        select_kind(Kind_PROFILER);
    }
    catch (...)
    {
    }
}

void LogMgr::create_as_analog_util()
{
    try
    {
        // The analog kinds take no Config because their text has the same six fields in each
        // record.
        select_kind(Kind_ANALOG_UTIL);
    }
    catch (...)
    {
    }
}

void LogMgr::create_as_analog_printf()
{
    try
    {
        select_kind(Kind_ANALOG_PRINTF);
    }
    catch (...)
    {
    }
}

void LogMgr::create_as_analog_ipc(const char* sender_ptr)
{
    try
    {
        if (!select_kind(Kind_ANALOG_IPC)) { return; }
        copy_name(_instance_ptr->_sender, sender_ptr);
        // The inner handler deals with an unavailable port alone. The kind stays Kind_ANALOG_IPC
        // with a null port, so write_analog_ipc() drops its records, and repeating this create
        // call does not try the port again because select_kind() returns false.
        try
        {
            _instance_ptr->_port_ptr = std::make_unique<sys::RemoteMessagePort>(ANALOG_PORT_NAME);
        }
        catch (const std::runtime_error&)
        {
            _instance_ptr->_port_ptr.reset();
            std::printf("RemoveMessagePort %s unavailable - logging deactivated\n",
                        ANALOG_PORT_NAME);
        }
    }
    catch (...)
    {
    }
}

void LogMgr::create_as_win32_debugger(Config config)
{
    try
    {
        if (select_kind(Kind_WIN32_DEBUGGER)) { _instance_ptr->_config = config; }
    }
    catch (...)
    {
    }
}

void LogMgr::create_as_plugin(const char* name_ptr, HostCallback callback)
{
    try
    {
        if (!select_kind(Kind_PLUGIN)) { return; }
        copy_name(_instance_ptr->_name, name_ptr);
        // The callback gets command 1 and a PluginRecord, the same pair that execute_command()
        // accepts, so a host can hand out that function as the callback.
        _instance_ptr->_callback = callback;
    }
    catch (...)
    {
    }
}

// Doubling lets a reader going left to right take "//" as one slash and "/;" as the field
// separator. The text "a/;b" goes out as "a//;b" and is still one field.
void LogMgr::escape_slash(std::string& str)
{
    std::string out;
    out.reserve(str.size() + 8);
    for (const char c : str)
    {
        out.push_back(c);
        if (c == '/') { out.push_back('/'); }
    }
    str.swap(out);
}

void LogMgr::write_str(txt::out::PrintInterface& out, bool nl_flag, Debugger::Level level,
                       const char* txt_ptr, const char* file_ptr, const char* fnc_ptr, long line,
                       const char* name_ptr)
{
    out.print("");
    if (_config._indent_thread)
    {
        // Threads are numbered 0, 1, 2 in the order of their first record, and a thread's lines
        // shift right by its number times the configured size. With size 4 the third thread gets 8
        // spaces.
        int ordinal = 0;
        {
            // The lock covers the lookup and the numbering together, so two new threads cannot get
            // the same number. It is released before the spaces are written.
            sys::CritSec    lock(_mutex, true);
            const pthread_t self = pthread_self();
            const auto      it   = _thread_map.find(self);
            if (it == _thread_map.end())
            {
                ordinal = _thread_count++;
                _thread_map.emplace(self, ordinal);
            }
            else { ordinal = it->second; }
        }
        for (long i = 0; i < ordinal * _config._indent_thread_size; ++i) { out.cat(" "); }
    }
    // indent() takes negative steps as well; a sum of zero or below adds no spaces.
    for (int i = 0; i < _indent; ++i) { out.cat(" "); }
    if (_config._show_name) { out.cat("%1%\t").arg(or_empty(name_ptr)); }
    if (_config._show_level) { out.cat("%1%\t").arg(Debugger::get_level_name(level)); }
    // The text column has no switch. Each column ends in a tab, the last one too, so a full line
    // is "main\tINFO\ttext\tfile\tfunction\t12\t".
    out.cat("%1%\t").arg(or_empty(txt_ptr));
    if (_config._show_file) { out.cat("%1%\t").arg(or_empty(file_ptr)); }
    if (_config._show_func) { out.cat("%1%\t").arg(or_empty(fnc_ptr)); }
    if (_config._show_line) { out.cat("%1%\t").arg(line); }
    if (nl_flag) { out.cat("\n"); }
}

void LogMgr::write_util(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                        const char* fnc_ptr, long line, const char* name_ptr)
{
    char buf[UTIL_LINE_LEN + 1];
    format_util_line(buf, level, txt_ptr, file_ptr, fnc_ptr, line, name_ptr);
    // File, function and line are already columns of the text, so the file writer gets an empty
    // scope and -1 for its own line number.
    util::LogMgr::use_instance().write(buf, "", -1);
}

void LogMgr::write_util_cache(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                              const char* fnc_ptr, long line, const char* name_ptr)
{
    char buf[UTIL_LINE_LEN + 1];
    format_util_line(buf, level, txt_ptr, file_ptr, fnc_ptr, line, name_ptr);
    util::LogMgr::use_instance().write_cache(buf, "", -1);
}

void LogMgr::format_util_line(char* buf_ptr, Debugger::Level level, const char* txt_ptr,
                              const char* file_ptr, const char* fnc_ptr, long line,
                              const char* name_ptr)
{
    // The length passed is one less than the buffer size, which leaves a byte for the terminator.
    txt::out::PrintNa p(buf_ptr, UTIL_LINE_LEN);
    buf_ptr[0] = '\0';
    write_str(p, false, level, txt_ptr, file_ptr, fnc_ptr, line, name_ptr);
}

void LogMgr::write_printf(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                          const char* fnc_ptr, long line, const char* name_ptr)
{
    char              buf[1024 + 1];
    txt::out::PrintNa p(buf, 1024);
    write_str(p, true, level, txt_ptr, file_ptr, fnc_ptr, line, name_ptr);
    // The text is an argument and not the format, so a percent sign in a message prints as it is.
    std::printf("%s", buf);
}

void LogMgr::write_syslog(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                          const char* fnc_ptr, long line, const char* name_ptr)
{
    int prio = -1;
    // Level_OOPS and numbers outside the list reach the default case and are not sent, so prio has
    // a real priority whenever syslog() is called.
    switch (level)
    {
    case Debugger::Level_PANIC: prio = LOG_EMERG; break;
    case Debugger::Level_ERROR: prio = LOG_ERR; break;
    case Debugger::Level_WARNING: prio = LOG_WARNING; break;
    case Debugger::Level_INFO: prio = LOG_INFO; break;
    case Debugger::Level_DEBUG:
    case Debugger::Level_ASSERT: prio = LOG_DEBUG; break;
    default: return;
    }
    // The column switches of Config play no part here; the five fields have a fixed order with
    // spaces between them.
    syslog(prio, "%s %s %s %s %d", or_empty(name_ptr), or_empty(txt_ptr), or_empty(file_ptr),
           or_empty(fnc_ptr), int(line));
}

void LogMgr::write_profiler(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                            const char* fnc_ptr, long line, const char* name_ptr)
{
    // The null path fetches the client without touching its connection. The expanded form copies
    // the strings into the record, which matters because the text may sit in a caller's stack
    // buffer, as in log_format(), and be gone when the server asks for it.
    ProfilerClient::use_instance(nullptr, 0, 0)
        .write_cache_expand(level, txt_ptr, file_ptr, fnc_ptr, line, name_ptr, "");
}

std::string LogMgr::make_analog_text(const char* name_ptr, Debugger::Level level,
                                     const char* txt_ptr, const char* file_ptr, const char* fnc_ptr,
                                     long line)
{
    std::string name = or_empty(name_ptr);
    std::string txt  = or_empty(txt_ptr);
    std::string file = or_empty(file_ptr);
    escape_slash(name);
    escape_slash(txt);
    escape_slash(file);
    txt::out::Print p;
    p.print("%1%/;%2%/;%3%/;%4%/;%5%/;%6%")
        .arg(name.c_str())
        .arg(Debugger::get_level_name(level))
        .arg(txt.c_str())
        .arg(file.c_str())
        .arg(or_empty(fnc_ptr))
        .arg(line);
    return p.get_str();
}

std::string LogMgr::make_analog_record(const std::string& sender, const std::string& txt)
{
    std::string rec;
    rec.reserve(8 + sender.size() + txt.size());
    for (const std::string* s : {&sender, &txt})
    {
        const uint32_t len = uint32_t(s->size());
        // The shift runs 24, 16, 8, 0, so the high byte comes first. Sender "ab" and text "xyz"
        // make 13 bytes: 0 0 0 2 a b 0 0 0 3 x y z.
        for (int i = 0; i < 4; ++i) { rec.push_back(char(uint8_t(len >> (24 - 8 * i)))); }
        rec += *s;
    }
    return rec;
}

void LogMgr::write_analog_util(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                               const char* fnc_ptr, long line, const char* name_ptr)
{
    const std::string a = make_analog_text(name_ptr, level, txt_ptr, file_ptr, fnc_ptr, line);
    util::LogMgr::use_instance().write(a.c_str(), "", -1);
}

void LogMgr::write_analog_printf(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                                 const char* fnc_ptr, long line, const char* name_ptr)
{
    const std::string a = make_analog_text(name_ptr, level, txt_ptr, file_ptr, fnc_ptr, line);
    std::printf("%s\n", a.c_str());
}

void LogMgr::write_analog_ipc(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                              const char* fnc_ptr, long line, const char* name_ptr)
{
    if (!_port_ptr) { return; }
    const std::string rec = make_analog_record(
        _sender, make_analog_text(name_ptr, level, txt_ptr, file_ptr, fnc_ptr, line));
    _port_ptr->send(reinterpret_cast<const unsigned char*>(rec.data()), long(rec.size()), 10.0);
}

// cache_flag matters to two kinds: the file kind picks its cached writer by it, and the plugin
// kind passes it on to the host. The others ignore it.
void LogMgr::dispatch(bool cache_flag, Debugger::Level level, const char* txt_ptr,
                      const char* file_ptr, const char* fnc_ptr, long line, const char* name_ptr)
{
    switch (_kind)
    {
    case Kind_UTIL:
        if (cache_flag) { write_util_cache(level, txt_ptr, file_ptr, fnc_ptr, line, name_ptr); }
        else { write_util(level, txt_ptr, file_ptr, fnc_ptr, line, name_ptr); }
        break;
    case Kind_SYSLOG: write_syslog(level, txt_ptr, file_ptr, fnc_ptr, line, name_ptr); break;
    case Kind_PRINTF: write_printf(level, txt_ptr, file_ptr, fnc_ptr, line, name_ptr); break;
    case Kind_PROFILER: write_profiler(level, txt_ptr, file_ptr, fnc_ptr, line, name_ptr); break;
    case Kind_ANALOG_UTIL:
        write_analog_util(level, txt_ptr, file_ptr, fnc_ptr, line, name_ptr);
        break;
    case Kind_ANALOG_PRINTF:
        write_analog_printf(level, txt_ptr, file_ptr, fnc_ptr, line, name_ptr);
        break;
    case Kind_ANALOG_IPC:
        write_analog_ipc(level, txt_ptr, file_ptr, fnc_ptr, line, name_ptr);
        break;
    case Kind_WIN32_DEBUGGER: write_win32_debugger(); break;
    case Kind_PLUGIN:
        if (_callback != nullptr)
        {
            PluginRecord rec{name_ptr, int32_t(level), txt_ptr,           file_ptr,
                             fnc_ptr,  int32_t(line),  cache_flag ? 1 : 0};
            _callback(1, &rec);
        }
        break;
    default: break;
    }
}

void LogMgr::write(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                   const char* fnc_ptr, long line)
{
    dispatch(false, level, txt_ptr, file_ptr, fnc_ptr, line, _name);
}

void LogMgr::write_cache(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                         const char* fnc_ptr, long line)
{
    dispatch(true, level, txt_ptr, file_ptr, fnc_ptr, line, _name);
}

void LogMgr::write_dump_abort(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                              const char* fnc_ptr, long line)
{
    write(level, txt_ptr, file_ptr, fnc_ptr, line);
    // abort() runs no destructors and no exit handlers, so this second is the time left for
    // receivers and other threads to deal with the record.
    sys::ThreadMgr::sleep(1.0);
    std::abort();
}

int LogMgr::execute_command(int cmd, void* rec_ptr)
{
    // The command is tested before rec_ptr is read, so a call with another command may carry any
    // pointer.
    if (cmd != 1) { return -1; }
    if (!_instance_ptr) { create_as_util(Config()); }
    LogMgr&   log = *_instance_ptr;
    const int k   = log._kind;
    if (k + 1 > 9) { return -2; }
    const auto& rec = *static_cast<const PluginRecord*>(rec_ptr);
    const auto  lvl = Debugger::Level(rec._level);
    switch (k)
    {
    case Kind_NONE:
    case Kind_WIN32_DEBUGGER: return 0;
    case Kind_UTIL:
        if (rec._cache_flag != 0)
        {
            log.write_util_cache(lvl, rec._txt_ptr, rec._file_ptr, rec._fnc_ptr, rec._line,
                                 rec._name_ptr);
        }
        else
        {
            log.write_util(lvl, rec._txt_ptr, rec._file_ptr, rec._fnc_ptr, rec._line,
                           rec._name_ptr);
        }
        break;
    // A host that is itself a plugin hands the record on unchanged and returns the outer host's
    // result, so records climb through nested hosts.
    case Kind_PLUGIN: return (log._callback != nullptr) ? log._callback(1, rec_ptr) : 0;
    default:
        // The kinds that get here ignore the cache flag, so false loses nothing. The name comes
        // from the record, not from _name, and so shows which plugin wrote it.
        log.dispatch(false, lvl, rec._txt_ptr, rec._file_ptr, rec._fnc_ptr, rec._line,
                     rec._name_ptr);
        break;
    }
    return 0;
}

}  // namespace zel::zdbg
