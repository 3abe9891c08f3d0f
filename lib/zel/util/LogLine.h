#pragma once

namespace zel::util
{

// One cached log record. Texts are cut to 1023 characters and always terminated.
class LogLine
{
public:
    static constexpr int TXT_LEN = 1024;

    LogLine() = default;
    LogLine(const LogLine& other) noexcept;
    LogLine& operator=(const LogLine& other) noexcept;
    virtual ~LogLine() = default;

    void set_log(long ord, double date, const char* msg_ptr, const char* scope_ptr,
                 long line_nbr) noexcept;

    long        get_ord() const noexcept { return _ord; }
    double      get_date() const noexcept { return _date; }
    const char* get_msg() const noexcept { return _msg; }
    const char* get_scope() const noexcept { return _scope; }
    long        get_line_nbr() const noexcept { return _line_nbr; }

private:
    char   _scope[TXT_LEN] = {};
    char   _msg[TXT_LEN]   = {};
    double _date           = -1.0;  // seconds since the log writer was created
    long   _ord            = -1;
    long   _line_nbr       = -1;  // written after the scope when > 0
};

}  // namespace zel::util
