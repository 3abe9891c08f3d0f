/*
 * Checks the byte protocol of ProfilerClient from both ends: what its write calls put in the
 * cache, and what it sends and accepts over a socket. The records compared here begin with a
 * 4-byte big-endian length that counts itself, then a code byte and the payload. Cache tests
 * compare the raw bytes of a TestClient. Network tests connect one to a LoopbackServer in the same
 * thread, so the order is connect(), accept_client() and then receive(), which pumps the client
 * while it reads. The rest covers the limits of pump(), running an external command and the
 * function-entry hook, which writes to the process-wide client.
 */
#include "zel/zdbg/ProfilerClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{

using zel::zdbg::Debugger;
using zel::zdbg::ProfilerClient;
using Bytes = std::vector<uint8_t>;

// A client of its own, not the process-wide one.
class TestClient : public ProfilerClient
{
public:
    TestClient() = default;
    using ProfilerClient::write_cache_byte_arr;
    using ProfilerClient::write_cache_protocol;
    using ProfilerClient::write_end_cache_protocol;
    void put_record(uint8_t code, const Bytes& payload)
    {
        write_cache_protocol(code, long(payload.size()));
        write_cache_byte_arr(payload.data(), int(payload.size()));
        write_end_cache_protocol();
    }
};

Bytes cache_of(const ProfilerClient& c)
{
    return Bytes(c.get_cache(), c.get_cache() + c.get_cache_pos());
}

// Most significant byte first, as in the client's records: 0x1000 gives six zeros, 0x10 and 0.
Bytes be64(uint64_t v)
{
    Bytes b;
    for (int i = 7; i >= 0; --i) { b.push_back(uint8_t(v >> (8 * i))); }
    return b;
}

// Loopback server written here: accepts one client, sends and receives raw bytes.
class LoopbackServer
{
public:
    LoopbackServer()
    {
        _listen_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family      = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still 0 here, which lets the system choose a free one; getsockname() then
        // tells which.
        bind(_listen_fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
        // A client's connect() completes against this backlog before accept_client() runs, which
        // lets one thread play both sides.
        listen(_listen_fd, 1);
        socklen_t len = sizeof(sa);
        getsockname(_listen_fd, reinterpret_cast<sockaddr*>(&sa), &len);
        _port = ntohs(sa.sin_port);
    }
    ~LoopbackServer()
    {
        if (_fd >= 0) { close(_fd); }
        close(_listen_fd);
    }
    int  get_port() const { return _port; }
    void accept_client() { _fd = accept(_listen_fd, nullptr, nullptr); }
    // Must return void for ASSERT_EQ to compile; a failed assertion leaves only this helper, not
    // the calling test.
    void send_bytes(const Bytes& b)
    {
        ASSERT_EQ(send(_fd, b.data(), b.size(), 0), ssize_t(b.size()));
    }
    // Everything the client sent while it is pumped, until nothing more comes.
    Bytes receive(ProfilerClient& client, int rounds = 50)
    {
        Bytes out;
        // A quiet round does not end the loop: all rounds are run, each waiting up to 20 ms, so 5
        // rounds with an idle client take about 100 ms. Callers raise the number when the client
        // needs longer to answer.
        for (int i = 0; i < rounds; ++i)
        {
            client.pump();
            pollfd pfd{_fd, POLLIN, 0};
            if (poll(&pfd, 1, 20) <= 0) { continue; }
            uint8_t       buf[65536];
            const ssize_t n = recv(_fd, buf, sizeof(buf), 0);
            if (n > 0) { out.insert(out.end(), buf, buf + n); }
        }
        return out;
    }

private:
    int _listen_fd = -1;
    int _fd        = -1;
    int _port      = 0;
};

TEST(ProfilerClient, FunctionEntryRecordBytes)
{
    TestClient c;
    c.notify_func_enter(reinterpret_cast<const void*>(0x1000), 5);
    // Length 21 = 4 length bytes + 1 code byte + two 8-byte values.
    Bytes expected = {0, 0, 0, 21, 4};
    for (uint8_t b : be64(0x1000)) { expected.push_back(b); }
    for (uint8_t b : be64(5)) { expected.push_back(b); }
    EXPECT_EQ(cache_of(c), expected);
}

TEST(ProfilerClient, ExpandedLogRecordCarriesStringItems)
{
    TestClient c;
    c.write_cache_expand(Debugger::Level_ERROR, "ab", "f", "", 7, "main", "");
    const Bytes b    = cache_of(c);
    const Bytes head = {0,   0,   0,   uint8_t(b.size()),
                        2,   2,   0,   0,
                        0,   2,   'a', 'b',
                        0,   0,   0,   1,
                        'f', 0,   0,   0,
                        0,   0,   0,   0,
                        7,   0,   0,   0,
                        4,   'm', 'a', 'i',
                        'n', 0,   0,   0,
                        0};
    // The head is 37 bytes and the whole record 45; the last 8 bytes are counted here but not
    // compared.
    ASSERT_EQ(b.size(), head.size() + 8);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + long(head.size())), head);
}

TEST(ProfilerClient, ArgumentItemsCloseTheRecord)
{
    TestClient c;
    c.write_cache_protocol(4, 0);
    c.add_arg(static_cast<signed char>(-2));
    c.add_arg("x");
    c.end_arg();
    // 14 = 4 + 1 + 2 + 6 + 1. A signed char item is type 1 and its byte, -2 being 0xFE; a string
    // item is type 15, a 4-byte length and the text; a 0 closes the list.
    EXPECT_EQ(cache_of(c), (Bytes{0, 0, 0, 14, 4, 1, 0xFE, 15, 0, 0, 0, 1, 'x', 0}));
}

// Arguments follow a record written through the public calls; each step keeps the length whole.
TEST(ProfilerClient, ArgumentItemsExtendThePublicRecord)
{
    TestClient c;
    c.add_arg(static_cast<signed char>(3));  // no record yet: nothing to extend
    c.end_arg();
    EXPECT_EQ(c.get_cache_pos(), 0);

    c.notify_func_enter(reinterpret_cast<const void*>(0x1000), 5);
    c.add_arg(static_cast<signed char>(-2));
    // 21 bytes plus the 2-byte item: add_arg() updates the length already stored in the cache.
    Bytes expected = {0, 0, 0, 23, 4};
    for (uint8_t b : be64(0x1000)) { expected.push_back(b); }
    for (uint8_t b : be64(5)) { expected.push_back(b); }
    expected.insert(expected.end(), {1, 0xFE});
    EXPECT_EQ(cache_of(c), expected);

    c.add_arg("x");
    c.end_arg();
    // 23 + 6 for the string item + 1 for the closing zero.
    expected[3] = 30;
    expected.insert(expected.end(), {15, 0, 0, 0, 1, 'x', 0});
    EXPECT_EQ(cache_of(c), expected);

    c.add_arg(static_cast<signed char>(7));  // the arguments are closed
    EXPECT_EQ(cache_of(c), expected);
}

TEST(ProfilerClient, CacheIsNeverWrittenPastItsEnd)
{
    TestClient        c;
    const std::string big(300000, 'z');
    // Ten records ask for over 3,000,000 bytes in total; the position is checked after each one,
    // not just at the end.
    for (int i = 0; i < 10; ++i)
    {
        c.write_cache_expand(Debugger::Level_INFO, big.c_str(), "", "", 0, "", "");
        ASSERT_LE(c.get_cache_pos(), ProfilerClient::CACHE_SIZE);
    }
    const std::string huge(ProfilerClient::CACHE_SIZE, 'h');  // cannot fit: dropped
    c.write_cache_expand(Debugger::Level_INFO, huge.c_str(), "", "", 0, "", "");
    EXPECT_LE(c.get_cache_pos(), ProfilerClient::CACHE_SIZE);
}

TEST(ProfilerClient, SymbolLinesAreFilteredAndDemangled)
{
    LoopbackServer server;
    TestClient     c;
    ASSERT_EQ(c.connect(INADDR_LOOPBACK, server.get_port()), 0);
    server.accept_client();
    // Only A::f() and C::k() come through. The undefined symbol, the std:: function, the vtable,
    // the unmangled name, the line without a size and the unfinished last line give no record.
    // Addresses are read as decimal, and "\r" ends a line just as "\n" does.
    c.parse("_ZN1A1fEv T 4096 16\n"
            "_ZN1A1gEv U 0\n"
            "_ZNSt6vectorIiSaIiEE9push_backERKi T 10 4\n"
            "_ZTV1A S 20 8\n"
            "plain_c_name T 30 4\n"
            "_ZN1B1hEi t 40\n"
            "_ZN1C1kEv s 50 8\r"
            "_ZN1D1mEv T 60");  // no separator after the last line: not parsed
    const Bytes got      = server.receive(c, 10);
    // On a new connection a 5-byte record with code 0 and no payload arrives ahead of the others.
    Bytes       expected = {0, 0, 0, 5, 0};
    auto        add_sym  = [&](uint64_t addr, const std::string& name)
    {
        // Length, code, address, name length, name and four zero bytes: "A::f()" gives 4 + 1 + 8 +
        // 4 + 6 + 4 = 27.
        const uint32_t len = uint32_t(4 + 1 + 8 + 4 + name.size() + 4);
        for (int i = 3; i >= 0; --i) { expected.push_back(uint8_t(len >> (8 * i))); }
        expected.push_back(6);
        for (uint8_t b : be64(addr)) { expected.push_back(b); }
        for (int i = 3; i >= 0; --i) { expected.push_back(uint8_t(name.size() >> (8 * i))); }
        expected.insert(expected.end(), name.begin(), name.end());
        for (int i = 0; i < 4; ++i) { expected.push_back(0); }
    };
    add_sym(4096, "A::f()");
    add_sym(50, "C::k()");
    EXPECT_EQ(got, expected);
}

TEST(ProfilerClient, EndToEndRequests)
{
    LoopbackServer server;
    TestClient     c;
    ASSERT_EQ(c.connect(INADDR_LOOPBACK, server.get_port()), 0);
    server.accept_client();
    // Static storage keeps the text valid: the record carries only its pointer, and the client
    // reads the characters later, when the server asks for them.
    static const char txt[] = "hello";
    c.write_cache(Debugger::Level_INFO, txt, nullptr, nullptr, 3, nullptr, nullptr);
    Bytes got = server.receive(c, 5);
    ASSERT_EQ(got.size(), 5u + 58u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 5), (Bytes{0, 0, 0, 5, 0}));
    // Offset 11 is the 5-byte opening record plus the 6 bytes that precede the text pointer.
    EXPECT_EQ(Bytes(got.begin() + 11, got.begin() + 19), be64(uint64_t(uintptr_t(txt))));

    // A string request split in two: the client waits for the rest of the pointer.
    Bytes req = {3};
    for (uint8_t b : be64(uint64_t(uintptr_t(txt)))) { req.push_back(b); }
    server.send_bytes(Bytes(req.begin(), req.begin() + 4));
    EXPECT_TRUE(server.receive(c, 3).empty());
    // The rest, then a pointer the client never sent, then an unknown request byte.
    Bytes rest(req.begin() + 4, req.end());
    rest.push_back(3);
    for (uint8_t b : be64(0xDEADBEEF)) { rest.push_back(b); }
    rest.push_back(99);
    server.send_bytes(rest);
    got            = server.receive(c, 5);
    // The one reply is 4 + 1 + 8 + 4 + 5 = 22 bytes long; the pointer never sent and the byte 99
    // get no answer.
    Bytes expected = {0, 0, 0, 22, 3};
    for (uint8_t b : be64(uint64_t(uintptr_t(txt)))) { expected.push_back(b); }
    for (uint8_t b : Bytes{0, 0, 0, 5, 'h', 'e', 'l', 'l', 'o'}) { expected.push_back(b); }
    EXPECT_EQ(got, expected);

    // Time base: later timestamps are machine time plus the server's offset.
    const unsigned long long m0       = ProfilerClient::get_abs_time();
    Bytes                    time_req = {7};
    for (uint8_t b : be64(m0 + 1000000000000ull)) { time_req.push_back(b); }
    server.send_bytes(time_req);
    server.receive(c, 3);
    EXPECT_GE(c.get_time_offset(), 1000000000000ull - 1000000000ull);
    EXPECT_LE(c.get_time_offset(), 1000000000000ull);
}

// Counts symbol-table requests instead of running the program.
class CountingClient : public TestClient
{
public:
    using ProfilerClient::_fd;
    void request_symbol_table() override { ++_nbr_tables; }
    int  _nbr_tables = 0;
};

// A peer that floods requests gets a bounded share of each pump() and at most one symbol table
// per call.
TEST(ProfilerClient, PumpReadsABoundedShareAndOneSymbolTable)
{
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);  // as connect() leaves it
    const int sz = 1 << 20;
    // Makes room for the whole flood: fds[1] is blocking and nobody reads before pump(), so a
    // send() that did not fit would hang.
    setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &sz, sizeof(sz));
    CountingClient c;
    c._fd               = fds[0];
    // Two full shares and a rest of 100 bytes, so three pumps find requests and a fourth finds
    // none.
    const long  nbr_req = ProfilerClient::RECV_PER_PUMP * 2 + 100;
    const Bytes req(static_cast<size_t>(nbr_req),
                    static_cast<uint8_t>(ProfilerClient::Request_SYMBOLS));
    ASSERT_EQ(send(fds[1], req.data(), req.size(), 0), ssize_t(req.size()));
    c.pump();
    EXPECT_EQ(c._nbr_tables, 1);
    c.pump();
    EXPECT_EQ(c._nbr_tables, 2);
    c.pump();
    EXPECT_EQ(c._nbr_tables, 3);  // the last 100 bytes
    c.pump();
    EXPECT_EQ(c._nbr_tables, 3);
    close(fds[1]);  // the client closes its own end
}

TEST(ProfilerClient, SymbolTableOfARealBinary)
{
    LoopbackServer server;
    TestClient     c;
    char           exe[4096] = {};
    // readlink() adds no terminator; the zeroed array with one byte held back supplies it.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    c.set_module_path(exe);
    ASSERT_EQ(c.connect(INADDR_LOOPBACK, server.get_port()), 0);
    server.accept_client();
    server.send_bytes(Bytes{6});
    // 100 rounds give the client up to about 2 s to list the symbols of the whole test program.
    const Bytes       got = server.receive(c, 100);
    const std::string s(got.begin(), got.end());
    EXPECT_NE(s.find("zel::zdbg::ProfilerClient::pump()"), std::string::npos);
    EXPECT_EQ(s.find("vtable for"), std::string::npos);
}

TEST(ProfilerClient, CommandWithoutProgramGivesNoOutput)
{
    EXPECT_EQ(ProfilerClient::exec({"/nonexistent/nm", "-P"}), "");
    EXPECT_EQ(ProfilerClient::exec({"/bin/echo", "a;b $(x)"}), "a;b $(x)\n");  // no shell
}

TEST(ProfilerClient, HooksDoNothingWhileProfileIsZero)
{
    auto&      c      = ProfilerClient::use_instance(nullptr, 0, 0);
    const long before = c.get_cache_pos();
    // Relies on profile being 1 here, so that one step down reaches zero; the step back up
    // restores it for later tests.
    --zel::zdbg::profile;
    __cyg_profile_func_enter(reinterpret_cast<void*>(0x10), nullptr);
    EXPECT_EQ(c.get_cache_pos(), before);
    ++zel::zdbg::profile;
    __cyg_profile_func_enter(reinterpret_cast<void*>(0x10), nullptr);
    // 21 bytes is one function-entry record.
    EXPECT_EQ(c.get_cache_pos(), before + 21);
}

}  // namespace
