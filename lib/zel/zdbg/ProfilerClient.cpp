/*
 * Streams function timings, log records and symbol names to a profiler server over TCP and answers
 * that server's requests. A record is built in _cache between write_cache_protocol() and
 * write_end_cache_protocol(), with its length filled in last. send_cache() moves the cached
 * records to _send_buf, and send_data_cache() gives the socket as much of that as it takes. pump()
 * has to be called repeatedly, since it reads the requests and retries bytes left unsent. The
 * compiler hooks at the end feed enter and exit events into the same cache.
 */
#include "zel/zdbg/ProfilerClient.h"

#include "zel/sys/TimerFine.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cxxabi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zel::zdbg
{

// Zero until profile_guard is constructed and again after it is destroyed. The hooks test it, so
// instrumented functions that run before or after that time record nothing.
int profile = 0;

void main_constructor() { ++profile; }
void main_destuctor() { --profile; }

namespace
{

// Counts the library as loaded for the instrumentation hooks.
struct ProfileGuard
{
    ProfileGuard() { main_constructor(); }
    ~ProfileGuard() { main_destuctor(); }
} profile_guard;

// A string item is a 4-byte length and the characters without terminator: "abc" takes 7 bytes,
// null takes 4. This must agree with write_cache_str(), because room is reserved from this number.
long str_item_len(const char* txt_ptr) noexcept
{
    return 4 + ((txt_ptr != nullptr) ? long(std::strlen(txt_ptr)) : 0);
}

bool contains(const std::string& s, const char* part_ptr)
{
    return s.find(part_ptr) != std::string::npos;
}

// With start position 0, rfind() can match at the very beginning alone and does not search the
// rest.
bool starts_with(const std::string& s, const char* head_ptr) { return s.rfind(head_ptr, 0) == 0; }

}  // namespace

ProfilerClient::ProfilerClient() : _cache(size_t(CACHE_SIZE), 0) {}

ProfilerClient::~ProfilerClient() { close_connection(); }

ProfilerClient& ProfilerClient::use_instance(const char* module_path_ptr, unsigned int addr,
                                             int port)
{
    static ProfilerClient client;
    // A null path just fetches the client, as the hooks and the log do. A call with a path drops
    // the present connection and makes a new one.
    if (module_path_ptr != nullptr)
    {
        client._module_path = module_path_ptr;
        client.connect(addr, port);
    }
    return client;
}

unsigned long long ProfilerClient::get_abs_time() noexcept
{
    return sys::TimerFine::read_system_ns();
}

// Puts the first byte highest, the order write_cache_64() writes: six zero bytes followed by 1 and
// 2 give 258.
uint64_t ProfilerClient::read_ptr(const unsigned char* data_ptr) noexcept
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) { v = (v << 8) | data_ptr[i]; }
    return v;
}

void ProfilerClient::close_connection() noexcept
{
    if (_fd >= 0)
    {
        close(_fd);
        // -1 stands for no connection: pump(), push_cache() and send_data_cache() return early on
        // it, and a second close does nothing.
        _fd = -1;
    }
}

int ProfilerClient::connect(unsigned int addr, int port)
{
    close_connection();
    sockaddr_in sa{};
    sa.sin_family      = AF_INET;
    // Address and port arrive in host byte order and are converted here; the port is cut to its
    // low 16 bits.
    sa.sin_port        = htons(uint16_t(port));
    sa.sin_addr.s_addr = htonl(addr);
    const int fd       = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) { return -1; }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) != 0)
    {
        std::printf("domain=%d, err=%ld\n", 1, long(errno));
        close(fd);
        return -1;
    }
    // The socket becomes non-blocking after connect(), so the connection attempt waits for its
    // outcome while later reads and writes return at once.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // _fd must be set before the connect record is written: a full cache would be sent at that
    // point, and push_cache() drops bytes while there is no connection.
    _fd = fd;
    if (write_cache_protocol(Code_CONNECT, 0)) { write_end_cache_protocol(); }
    return 0;
}

void ProfilerClient::pump()
{
    if (_fd < 0) { return; }
    // A bounded share per call: a peer that keeps sending cannot hold the idle loop.
    uint8_t buf[2048];
    long    budget = RECV_PER_PUMP;
    while (budget > 0)
    {
        // Capping the read at the remaining budget keeps the total within RECV_PER_PUMP in the
        // last round too.
        const ssize_t n = recv(_fd, buf, size_t(std::min<long>(budget, long(sizeof(buf)))), 0);
        if (n > 0)
        {
            // Bytes are collected across calls because TCP may deliver a request in pieces.
            _recv_buf.insert(_recv_buf.end(), buf, buf + n);
            budget -= long(n);
            continue;
        }
        // Having no data or being interrupted is normal and ends the loop silently; the next
        // pump() goes on reading.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        {
            std::printf("domain=%d, err=%ld\n", 1, long(errno));
        }
        break;
    }
    if (!_recv_buf.empty()) { handle_server_request(); }
    handle_timer();
    // Retries what an earlier partial send left in _send_buf. Records still in _cache stay there
    // until send_cache() runs.
    send_data_cache();
}

bool ProfilerClient::write_cache_protocol(uint8_t code, long payload_len)
{
    // The 5 is a 4-byte length and the code byte, so a 16-byte payload needs 21 bytes. When they
    // do not fit, the cache is sent and the test repeated. A record larger than the whole cache is
    // refused, and the caller must then write none of it.
    const long need = 5 + payload_len;
    if (_write_pos + need > CACHE_SIZE) { send_cache(); }
    if (_write_pos + need > CACHE_SIZE) { return false; }
    _record_start      = _write_pos;
    _last_record_start = -1;
    // Leaves a gap for the length, which write_record_length() fills once the size is known.
    _write_pos += 4;
    write_cache_8(code);
    return true;
}

void ProfilerClient::write_end_cache_protocol()
{
    if (_record_start < 0) { return; }
    write_record_length();
    // Keeps the start of the finished record so that add_arg() can still extend it.
    _last_record_start = _record_start;
    _record_start      = -1;
}

void ProfilerClient::write_record_length() noexcept
{
    // The length counts its own four bytes and the code byte. A function event with 16 payload
    // bytes stores 21.
    const uint32_t len = uint32_t(_write_pos - _record_start);
    for (int i = 0; i < 4; ++i)
    {
        _cache[size_t(_record_start + i)] = uint8_t(len >> (24 - 8 * i));
    }
}

// There is no room check here or in the other write helpers; write_cache_protocol() or
// reopen_record() must have granted the space first.
void ProfilerClient::write_cache_8(uint8_t val) { _cache[size_t(_write_pos++)] = val; }

void ProfilerClient::write_cache_16(uint16_t val)
{
    // Each wider writer sends its high half first, so numbers are big-endian whatever the host's
    // order is: 258 goes out as 1, 2.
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

// Pointers are widened to 64 bits, which gives records the same layout whatever the pointer size.
void ProfilerClient::write_cache_ptr(const void* ptr) { write_cache_64(uint64_t(uintptr_t(ptr))); }

void ProfilerClient::write_cache_str(const char* txt_ptr)
{
    // Null is written as length 0, so the receiver cannot tell it from an empty string.
    const long len = (txt_ptr != nullptr) ? long(std::strlen(txt_ptr)) : 0;
    write_cache_32(uint32_t(len));
    write_cache_byte_arr(txt_ptr, int(len));
}

void ProfilerClient::write_cache_byte_arr(const void* data_ptr, int len)
{
    // With nothing to copy, data_ptr may be null and _write_pos may be at the end of the cache, so
    // neither is used.
    if (len <= 0) { return; }
    std::memcpy(&_cache[size_t(_write_pos)], data_ptr, size_t(len));
    _write_pos += len;
}

void ProfilerClient::remember_id(const void* ptr) noexcept
{
    if (ptr == nullptr) { return; }
    // The array is a ring: the newest pointer replaces the oldest. A server that asks for a string
    // after NBR_SENT_IDS later pointers gets no answer.
    _sent_id_arr[_sent_id_pos] = uint64_t(uintptr_t(ptr));
    _sent_id_pos               = (_sent_id_pos + 1) % NBR_SENT_IDS;
}

bool ProfilerClient::is_sent_id(uint64_t id) const noexcept
{
    // remember_id() stores no null, so a zero id is refused before the search.
    if (id == 0) { return false; }
    for (const uint64_t s : _sent_id_arr)
    {
        if (s == id) { return true; }
    }
    return false;
}

void ProfilerClient::write_cache(Debugger::Level level, const char* txt_ptr, const char* file_ptr,
                                 const char* fnc_ptr, long line, const char* name_ptr,
                                 const char* extra_ptr)
{
    // The strings go out as bare pointers, which fixes the payload at 1 + 24 + 4 + 16 + 8 = 53
    // bytes. The server asks for the text later, so the strings must still exist then; text in
    // temporary buffers belongs in write_cache_expand().
    if (!write_cache_protocol(Code_LOG, 1 + 8 * 3 + 4 + 8 * 2 + 8)) { return; }
    write_cache_8(uint8_t(level));
    for (const char* p : {txt_ptr, file_ptr, fnc_ptr})
    {
        write_cache_ptr(p);
        remember_id(p);
    }
    write_cache_32(uint32_t(line));
    for (const char* p : {name_ptr, extra_ptr})
    {
        write_cache_ptr(p);
        remember_id(p);
    }
    write_cache_64(get_abs_time() + _time_offset);
    write_end_cache_protocol();
}

void ProfilerClient::write_cache_expand(Debugger::Level level, const char* txt_ptr,
                                        const char* file_ptr, const char* fnc_ptr, long line,
                                        const char* name_ptr, const char* extra_ptr)
{
    // This sum is the one room check for the writes below and must match them item by item. With
    // five empty strings it is 1 + 12 + 4 + 8 + 8 = 33.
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
    // A function event is 8 bytes of address and 8 of time. It costs memory writes alone unless
    // the cache is full, when write_cache_protocol() sends it first.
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

// Argument items extend the record still open, else the one written last while it is still in
// the cache; they are dropped when there is none or when the cache has no room left.
bool ProfilerClient::reopen_record(long len) noexcept
{
    // _last_record_start is -1 once the cache was sent or end_arg() has run, so arguments cannot
    // change a record that has left or is closed.
    if (_record_start < 0) { _record_start = _last_record_start; }
    return _record_start >= 0 && _write_pos + len <= CACHE_SIZE;
}

void ProfilerClient::add_arg(signed char val)
{
    if (!reopen_record(2)) { return; }
    // Each argument begins with a type tag, 1 for a signed char and 15 for a string; the 0 written
    // by end_arg() closes the list.
    write_cache_8(1);
    write_cache_8(uint8_t(val));
    write_record_length();  // the record stays whole should end_arg() never come
}

void ProfilerClient::add_arg(const char* txt_ptr)
{
    if (!reopen_record(1 + str_item_len(txt_ptr))) { return; }
    write_cache_8(15);
    write_cache_str(txt_ptr);
    write_record_length();
}

void ProfilerClient::end_arg()
{
    if (!reopen_record(1)) { return; }
    write_cache_8(0);
    write_end_cache_protocol();
    _last_record_start = -1;  // the arguments are closed
}

void ProfilerClient::set_host_timestamp(unsigned long long server_time) noexcept
{
    // The offset is what local time lacks to match the server: local 1000 and server 1500 give
    // 500, which later log and function records add to their times.
    _time_offset = server_time - get_abs_time();
}

void ProfilerClient::fetch_string(const char* txt_ptr)
{
    // Sending the older records first gives the answer an empty cache, and the send at the end
    // delivers it without waiting for more records. A string too long for the whole cache is not
    // answered.
    send_cache();
    const char* s = (txt_ptr != nullptr) ? txt_ptr : "";
    if (write_cache_protocol(Code_STRING, 8 + str_item_len(s)))
    {
        // The pointer goes back with the text so that the server can match the answer to its
        // request.
        write_cache_ptr(txt_ptr);
        write_cache_str(s);
        write_end_cache_protocol();
    }
    send_cache();
}

void ProfilerClient::send_cache()
{
    if (_write_pos > 0)
    {
        push_cache(_cache.data(), int(_write_pos));
        send_data_cache();
        // The cache is emptied even if the socket took nothing, as _send_buf now holds the bytes.
        // Both record marks are offsets into the old content and must go with it.
        _write_pos         = 0;
        _record_start      = -1;
        _last_record_start = -1;
    }
}

void ProfilerClient::send_data(const void* data_ptr, int len)
{
    push_cache(data_ptr, len);
    send_data_cache();
}

void ProfilerClient::push_cache(const void* data_ptr, int len)
{
    if (_fd < 0) { return; }  // nowhere to go: the bytes are dropped, not kept without bound
    const auto* p = static_cast<const uint8_t*>(data_ptr);
    _send_buf.insert(_send_buf.end(), p, p + len);
}

void ProfilerClient::send_data_cache()
{
    if (_fd < 0 || _send_buf.empty()) { return; }
    // MSG_NOSIGNAL makes a closed peer an error result instead of a SIGPIPE, whose default action
    // ends the process. The socket may take just a part, so exactly the accepted bytes are erased
    // and the rest keeps its order.
    const ssize_t n = send(_fd, _send_buf.data(), _send_buf.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) { _send_buf.erase(_send_buf.begin(), _send_buf.begin() + n); }
    else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
    {
        std::printf("domain=%d, err=%ld\n", 1, long(errno));
    }
}

void ProfilerClient::send_cache_expand_str() noexcept
{
    if (_write_pos > 0)
    {
        _write_pos         = 0;
        _record_start      = -1;
        _last_record_start = -1;
    }
}

void ProfilerClient::handle_server_request()
{
    std::printf("ProfilerClient::handle_server_request\n");
    size_t pos          = 0;
    bool   symbols_sent = false;
    // pos counts the bytes dealt with. A request cut short breaks the loop and stays in _recv_buf
    // until the rest arrives.
    while (pos < _recv_buf.size())
    {
        const uint8_t code  = _recv_buf[pos];
        const size_t  avail = _recv_buf.size() - pos;
        if (code == Request_STRING)
        {
            if (avail < 9) { break; }  // the rest of the pointer has not arrived
            const uint64_t id = read_ptr(&_recv_buf[pos + 1]);
            pos += 9;
            // Only pointers this client sent are read; anything else a peer names is ignored.
            if (is_sent_id(id)) { fetch_string(reinterpret_cast<const char*>(uintptr_t(id))); }
        }
        else if (code == Request_SYMBOLS)
        {
            pos += 1;
            // Several symbol requests in one batch run nm once.
            if (!symbols_sent) { request_symbol_table(); }
            symbols_sent = true;
        }
        else if (code == Request_TIME)
        {
            if (avail < 9) { break; }
            set_host_timestamp(read_ptr(&_recv_buf[pos + 1]));
            pos += 9;
        }
        else { pos += 1; }  // unknown request byte: skipped so the loop moves on
    }
    _recv_buf.erase(_recv_buf.begin(), _recv_buf.begin() + long(pos));
}

std::string ProfilerClient::exec(const std::vector<std::string>& argv)
{
    if (argv.empty()) { return std::string(); }
    int fds[2];
    // O_CLOEXEC closes both pipe ends in the child at execv(). The dup2() copy on standard output
    // does not inherit the flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) { return std::string(); }
    std::vector<char*> args;
    for (const std::string& a : argv) { args.push_back(const_cast<char*>(a.c_str())); }
    // execv() needs a null pointer as the end mark. No shell is involved, so spaces or quotes in
    // an argument have no special meaning, and the first one must be a path because PATH is not
    // searched.
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
    {
        close(fds[0]);
        close(fds[1]);
        return std::string();
    }
    if (pid == 0)
    {
        dup2(fds[1], STDOUT_FILENO);
        const int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) { dup2(null_fd, STDERR_FILENO); }
        execv(args[0], args.data());
        // Reached when execv() fails. _exit() skips the parent's exit handlers and does not write
        // out stdio buffers copied by fork().
        _exit(127);
    }
    // While the parent held this write end open, read() would not report end of file and the loop
    // below would not finish.
    close(fds[1]);
    std::string out;
    char        buf[4096];
    for (;;)
    {
        const ssize_t n = read(fds[0], buf, sizeof(buf));
        if (n > 0) { out.append(buf, size_t(n)); }
        else if (n < 0 && errno == EINTR) { continue; }
        else { break; }
    }
    close(fds[0]);
    int status = 0;
    // Collects the child so that it does not stay a zombie. The status is not examined: a command
    // that fails shows up as empty or short output.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return out;
}

void ProfilerClient::request_symbol_table()
{
    std::printf("ProfilerClient::request_symbol_table\n");
    send_cache();
    std::printf("ProfilerClient::request_symbol_table execing nm\n");
    // -P prints "name type value size" on each line and -t d makes the numbers decimal, which is
    // what parse_line() expects. The "--" keeps a path that begins with a dash from being read as
    // an option.
    const std::string out = exec({"/usr/bin/nm", "-P", "-t", "d", "--", _module_path});
    std::printf("ProfilerClient::request_symbol_table parsing nm\n");
    parse(out);
    std::printf("ProfilerClient::request_symbol_table sending nm\n");
    std::printf("ProfilerClient::request_symbol_table OK\n");
}

void ProfilerClient::parse(const std::string& nm_output)
{
    std::string line;
    for (const char c : nm_output)
    {
        // A "\r\n" pair yields an extra empty line, which parse_line() drops because it has no
        // space.
        if (c == '\r' || c == '\n')
        {
            parse_line(line);
            line.clear();
        }
        else { line.push_back(c); }
    }
}

std::string ProfilerClient::demangle(const std::string& name)
{
    int   status = 0;
    // The result is allocated with malloc(), hence free() on both paths. A plain C name such as
    // "main" fails here and gives an empty string, which makes parse_line() skip it.
    char* out    = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (out == nullptr || status != 0)
    {
        std::free(out);
        return std::string();
    }
    std::string res(out);
    std::free(out);
    return res;
}

void ProfilerClient::parse_line(const std::string& line)
{
    const size_t b1 = line.find(' ');
    if (b1 == std::string::npos) { return; }
    const size_t b2 = line.find(' ', b1 + 1);
    if (b2 == std::string::npos) { return; }
    const std::string name  = line.substr(0, b1);
    const std::string type  = line.substr(b1 + 1, b2 - b1 - 1);
    // The line "_Z3foov T 4096 32" gives the name "_Z3foov", the type "T" and the value "4096 32".
    // strtoull() stops at the space, so the address is 4096 and the size is ignored.
    const std::string value = line.substr(b2 + 1);
    if (type != "S" && type != "T" && type != "s") { return; }
    if (contains(name, ".eh") || contains(name, "__gnu_cxx")) { return; }
    const uint64_t addr = std::strtoull(value.c_str(), nullptr, 10);
    // ELF names carry no leading underscore to drop.
    const std::string dem = demangle(name);
    if (dem.empty() || starts_with(dem, "std::") || starts_with(dem, "void std") ||
        starts_with(dem, "bool std"))
    {
        return;
    }
    static const char* const excluded[] = {"__PRETTY_FUNCTION__",
                                           "virtual",
                                           "vtable",
                                           "VTT for",
                                           "typeinfo ",
                                           "std::fill",
                                           "std::__fill",
                                           "std::copy",
                                           "std::__copy",
                                           "std::uninitialized",
                                           "std::__uninitialized",
                                           "_M_allocate_and_copy",
                                           "guard variable",
                                           "__static_initialization",
                                           "global constructors"};
    // The words match anywhere in the demangled name, so a function called virtual_size() is left
    // out as well.
    for (const char* e : excluded)
    {
        if (contains(dem, e)) { return; }
    }
    // For "foo()" the payload is 8 + 4 + 5 + 4 = 21 bytes: address, string length, characters and
    // a closing 32-bit zero.
    if (!write_cache_protocol(Code_SYMBOL, 8 + 4 + long(dem.size()) + 4)) { return; }
    write_cache_64(addr);
    write_cache_str(dem.c_str());
    write_cache_32(0);
    write_end_cache_protocol();
    send_cache();
}

}  // namespace zel::zdbg

// Code built with -finstrument-functions calls this at the start of each instrumented function.
// What the hook itself calls must not be instrumented, or it would re-enter itself without end.
void __cyg_profile_func_enter(void* fnc_ptr, void* /*call_site_ptr*/)
{
    if (zel::zdbg::profile != 0)
    {
        zel::zdbg::ProfilerClient::use_instance(nullptr, 0, 0)
            .notify_func_enter(fnc_ptr, zel::zdbg::ProfilerClient::get_abs_time());
    }
}

// Runs as an instrumented function returns and reports the same address as the enter hook, so the
// two events can be paired.
void __cyg_profile_func_exit(void* fnc_ptr, void* /*call_site_ptr*/)
{
    if (zel::zdbg::profile != 0)
    {
        zel::zdbg::ProfilerClient::use_instance(nullptr, 0, 0)
            .notify_func_exit(fnc_ptr, zel::zdbg::ProfilerClient::get_abs_time());
    }
}
