/*
 * Sends datagrams to a named local port through a connected Unix socket. The constructor builds
 * the address and connects, so a live object has a usable descriptor; send() then sets the
 * timeout, passes the message on and maps errno to the Err codes.
 */
#include "zel/sys/RemoteMessagePort.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace zel::sys
{

class RemoteMessagePortImpl
{
public:
    explicit RemoteMessagePortImpl(const std::string& name)
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // Abstract address: a leading NUL, then the name; nothing appears in the file system.
        if (name.empty() || name.size() + 1 > sizeof(addr.sun_path))
        {
            throw std::runtime_error("Could not create message port");
        }
        std::memcpy(addr.sun_path + 1, name.data(), name.size());
        // In the abstract namespace every byte within the length belongs to the name, so the
        // length must stop exactly after it; padding NULs would name another port.
        const socklen_t len = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        _fd                 = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (_fd < 0 || connect(_fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0)
        {
            // The destructor does not run when a constructor throws, so the descriptor has to be
            // closed here.
            if (_fd >= 0) { close(_fd); }
            throw std::runtime_error("Could not create message port");
        }
    }
    virtual ~RemoteMessagePortImpl() { close(_fd); }

    int send(const unsigned char* data_ptr, long len, double timeout_s) noexcept
    {
        timeval tv{};
        if (timeout_s > 0 && std::isfinite(timeout_s))
        {
            // Splits the time into whole seconds and microseconds: 1.25 gives 1 and 250000.
            tv.tv_sec  = time_t(timeout_s);
            tv.tv_usec = suseconds_t((timeout_s - double(tv.tv_sec)) * 1e6);
        }
        setsockopt(_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
        // MSG_NOSIGNAL makes a broken connection come back as an error instead of raising SIGPIPE,
        // which would end the process by default.
        const ssize_t n = ::send(_fd, data_ptr, size_t(len), MSG_NOSIGNAL);
        if (n == ssize_t(len)) { return 0; }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            return RemoteMessagePort::Err_SEND_TIMEOUT;
        }
        if (n < 0 && (errno == ECONNREFUSED || errno == ENOTCONN))
        {
            return RemoteMessagePort::Err_IS_INVALID;
        }
        // Other errors end here, such as a message too long for one datagram.
        return RemoteMessagePort::Err_TRANSPORT_ERROR;
    }

private:
    int _fd = -1;
};

RemoteMessagePort::RemoteMessagePort(const std::string& name)
    : _impl_ptr(std::make_unique<RemoteMessagePortImpl>(name))
{
}

RemoteMessagePort::~RemoteMessagePort() = default;

int RemoteMessagePort::send(const unsigned char* data_ptr, long len, double timeout_s) noexcept
{
    return _impl_ptr->send(data_ptr, len, timeout_s);
}

}  // namespace zel::sys
