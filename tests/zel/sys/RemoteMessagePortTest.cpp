/*
 * Checks that a RemoteMessagePort can be opened only while someone serves its name, and that
 * send() delivers its bytes as one datagram. TestPortServer plays the receiving process within the
 * test.
 */
#include "zel/sys/RemoteMessagePort.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace
{

// A receiving port on an abstract local socket name, as the other process would serve it.
class TestPortServer
{
public:
    explicit TestPortServer(const std::string& name)
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // Byte 0 of the path stays zero, which on Linux selects the abstract namespace: no file is
        // created, and the name vanishes with the socket.
        std::memcpy(addr.sun_path + 1, name.data(), name.size());
        _fd = socket(AF_UNIX, SOCK_DGRAM, 0);
        // The length stops right after the name, because further zero bytes would count as part of
        // an abstract name.
        bind(_fd, reinterpret_cast<const sockaddr*>(&addr),
             socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size()));
    }
    ~TestPortServer() { close(_fd); }

    // Blocks until a datagram arrives; an error or an empty datagram gives an empty string.
    std::string receive()
    {
        char          buf[4096];
        const ssize_t n = recv(_fd, buf, sizeof(buf), 0);
        return (n > 0) ? std::string(buf, size_t(n)) : std::string();
    }

private:
    int _fd = -1;
};

TEST(RemoteMessagePort, NameNobodyServesThrows)
{
    try
    {
        zel::sys::RemoteMessagePort port("tvx.test.nobody." + std::to_string(getpid()));
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Could not create message port");
    }
}

TEST(RemoteMessagePort, SendsOneDatagram)
{
    const std::string           name = "tvx.test.port." + std::to_string(getpid());
    // The server must be bound first, since the port's constructor throws when nobody serves the
    // name.
    TestPortServer              server(name);
    zel::sys::RemoteMessagePort port(name);
    const unsigned char         data[] = {0, 1, 2, 'x'};
    EXPECT_EQ(port.send(data, 4, 1.0), 0);
    // The explicit length is needed because the data begins with a zero byte.
    EXPECT_EQ(server.receive(), std::string("\0\1\2x", 4));
}

}  // namespace
