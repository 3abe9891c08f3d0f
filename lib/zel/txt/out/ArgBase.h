#pragma once

#include "zel/txt/out/DevInterface.h"
#include "zel/txt/out/FmtInfo.h"

namespace zel::txt::out
{

// Renders one argument under the options of its placeholder. Built on the stack per
// placeholder; references the device and the options, owns nothing.
class ArgBase
{
public:
    ArgBase(DevInterface& dev, const FmtInfo& fmt) noexcept : _dev(dev), _fmt(fmt) {}
    virtual ~ArgBase() = default;

    DevInterface&  use_output() noexcept { return _dev; }
    const FmtInfo& use_fmt() const noexcept { return _fmt; }
    void           set_displayable(bool flag) noexcept { _displayable_flag = flag; }
    bool           is_displayable() const noexcept { return _displayable_flag; }
    // '#' characters in place of a value that does not fit its max length.
    void print_not_displayable_value();

protected:
    void print_repeat(char c, long n);

private:
    DevInterface&  _dev;
    const FmtInfo& _fmt;
    bool           _displayable_flag = true;
};

}  // namespace zel::txt::out
