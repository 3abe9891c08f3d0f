#pragma once

#include <memory>
#include <string>

namespace zel::sys
{

class RemoteMessagePortImpl;

// Sending end of a named local message port served by another process: a Unix-domain datagram
// socket in the abstract namespace. The constructor throws when no process serves the name.
class RemoteMessagePort
{
public:
    // send() results
    enum Err : int
    {
        Err_SEND_TIMEOUT    = -1,
        Err_IS_INVALID      = -3,
        Err_TRANSPORT_ERROR = -4
    };

    explicit RemoteMessagePort(const std::string& name);
    virtual ~RemoteMessagePort();

    // 0, or a negative code; blocks at most timeout_s seconds. [any]
    int send(const unsigned char* data_ptr, long len, double timeout_s) noexcept;

private:
    std::unique_ptr<RemoteMessagePortImpl> _impl_ptr;
};

}  // namespace zel::sys
