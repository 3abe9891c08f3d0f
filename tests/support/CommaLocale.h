#pragma once

namespace tvx::test
{

// Switches the process's numeric locale to one whose decimal mark is ',' while it lives, so that
// tests show number texts do not follow the host's locale. When no such locale is installed, one
// is compiled (localedef) into a temporary folder of the process, removed when it ends, and found
// through LOCPATH; is_active() tells whether that worked.
class CommaLocale
{
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&)            = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool is_active() const noexcept { return _active; }

private:
    char _prev[64] = {};
    bool _active   = false;
};

}  // namespace tvx::test
