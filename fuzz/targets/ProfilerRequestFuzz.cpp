// Requests from a profiling server, read by pump() from its connection: any byte stream is
// served or skipped without reading memory the client did not send and without running the
// symbol-table program more than once per pump(). The program is replaced by a fixed listing.
#include "zel/zdbg/ProfilerClient.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

class Client : public zel::zdbg::ProfilerClient
{
public:
    explicit Client(int fd) { _fd = fd; }
    void request_symbol_table() override
    {
        if (++_nbr_tables > _nbr_pumps) { std::abort(); }
        parse("_ZN1A1fEv T 4096 16\n_ZTV1A S 20 8\n_ZN1C1kEv s 50 8\n");
    }
    void pump_counted()
    {
        ++_nbr_pumps;
        pump();
    }

private:
    int _nbr_tables = 0;
    int _nbr_pumps  = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds) != 0) { return 0; }
    {
        Client            client(fds[0]);  // closes its end when it goes
        static const char txt[] = "text the client sent";
        client.write_cache(zel::zdbg::Debugger::Level_INFO, txt, nullptr, nullptr, 1, nullptr,
                           nullptr);
        std::size_t  sent = 0;
        std::uint8_t sink[4096];
        // Enough rounds for every byte to arrive at the bounded share per pump().
        const long rounds = long(size) / zel::zdbg::ProfilerClient::RECV_PER_PUMP + 3;
        for (long r = 0; r < rounds; ++r)
        {
            if (sent < size)
            {
                const ssize_t n = send(fds[1], data + sent, size - sent, MSG_DONTWAIT);
                if (n > 0) { sent += std::size_t(n); }
            }
            client.pump_counted();
            while (recv(fds[1], sink, sizeof(sink), MSG_DONTWAIT) > 0) {}
        }
    }
    close(fds[1]);
    return 0;
}
