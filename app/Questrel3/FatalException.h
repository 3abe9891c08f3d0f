#pragma once

#include <string>

// The one way the installer stops on an error: two user-facing texts for the stop alert. Longer
// texts are cut to the fields' 999 characters.
class FatalException
{
public:
    static constexpr int TXT_LEN = 1000;

    FatalException(const std::string& error, const std::string& explanation) noexcept;
    virtual ~FatalException() = default;

    // A stop the user asked for (a cancelled choice), not an error.
    static FatalException cancel(const std::string& error, const std::string& explanation) noexcept;

    const char* get_error_0() const noexcept { return _error_0; }
    const char* get_explanation_0() const noexcept { return _explanation_0; }
    bool        is_cancel() const noexcept { return _cancel_flag; }

private:
    bool _cancel_flag = false;
    char _error_0[TXT_LEN];
    char _explanation_0[TXT_LEN];
};
