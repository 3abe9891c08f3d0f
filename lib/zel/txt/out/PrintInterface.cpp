/*
 * Turns a format with numbered placeholders and separately supplied arguments into characters for
 * a derived device. print and cat first scan the format without output to learn the highest
 * placeholder number; each arg overload then stores its value through arg_generic. When the stored
 * count equals the expected one, the same scanner runs again, sending plain text to print_char and
 * placeholders to write_arg. Arguments therefore have to follow the print or cat they belong to,
 * in the order of their numbers.
 */
#include "zel/txt/out/PrintInterface.h"

#include "zel/txt/out/ArgFloat.h"
#include "zel/txt/out/ArgInt.h"
#include "zel/txt/out/ArgString.h"
#include "zel/txt/out/FmtInfo.h"

#include <cmath>
#include <cstring>

namespace zel::txt::out
{

namespace
{

// Placeholder numbers above this cannot be valid; saturating keeps the count from overflowing.
constexpr long NUMBER_CAP = 1000000;

}  // namespace

// The stored arguments keep their old contents; with _nbr_received at 0, write_arg refuses every
// index, so none of them can be read.
void PrintInterface::clear_state()
{
    _format_ptr   = nullptr;
    _nbr_expected = 0;
    _nbr_received = 0;
    _append_flag  = false;
    _started_flag = false;
}

void PrintInterface::reset()
{
    clear_state();
    do_reset();
}

// The reset clears both flags, so the next complete text opens with print_begin even if the
// previous one was still waiting for arguments.
PrintInterface& PrintInterface::print(const char* format_ptr)
{
    reset();
    print_common(format_ptr);
    return *this;
}

PrintInterface& PrintInterface::cat(const char* format_ptr)
{
    // Earlier text stays on the device. A cat with nothing before it still gets its print_begin,
    // because _started_flag is false then.
    _append_flag = true;
    print_common(format_ptr);
    return *this;
}

void PrintInterface::print_common(const char* format_ptr)
{
    _format_ptr         = (format_ptr != nullptr) ? format_ptr : "";
    _nbr_received       = 0;
    const long nbr_args = find_higher_arg_in_format_string();
    // The cast turns the -1 of an unterminated placeholder into a huge value, so one test refuses
    // it together with numbers above 64, such as "%65%". The reset leaves _format_ptr null, so
    // arguments that follow are stored but print nothing.
    if (static_cast<unsigned long>(nbr_args) > MAX_NBR_ARGS)
    {
        reset();
        return;
    }
    _nbr_expected = nbr_args;
    // A format without placeholders expects 0 arguments and is written at once.
    write_if_complete();
}

long PrintInterface::find_higher_arg_in_format_string() { return scan_format_string(false); }

// Counting and printing share this state machine, so both passes agree on where a placeholder
// ends. In "a%2X%" the digit sets number to 2, the X fixes opt_pos at 3, and the closing percent
// sign passes index 1 and one option character to write_arg.
long PrintInterface::scan_format_string(bool output_flag)
{
    enum class State
    {
        TEXT,
        PERCENT,
        NUMBER,
        OPTIONS
    };
    State       state   = State::TEXT;
    long        highest = 0;
    long        number  = 0;
    long        opt_pos = 0;
    const char* f       = _format_ptr;
    for (long pos = 0; f[pos] != '\0'; ++pos)
    {
        const char c = f[pos];
        switch (state)
        {
        case State::TEXT:
            if (c == '%') { state = State::PERCENT; }
            else if (output_flag) { print_char(c); }
            break;
        case State::PERCENT:
            if (c >= '0' && c <= '9')
            {
                number = c - '0';
                state  = State::NUMBER;
            }
            else
            {
                // A percent sign without a digit after it is literal: "%%" gives one, while "%d"
                // comes out unchanged.
                if (output_flag)
                {
                    print_char('%');
                    if (c != '%') { print_char(c); }
                }
                state = State::TEXT;
            }
            break;
        case State::NUMBER:
            if (c >= '0' && c <= '9')
            {
                number = number * 10 + (c - '0');
                if (number > NUMBER_CAP) { number = NUMBER_CAP; }
                break;
            }
            // The highest number counts, not how many placeholders there are: "%3%" alone waits
            // for three arguments, "%1% %1%" for one.
            if (number > highest) { highest = number; }
            if (c == '%')
            {
                if (output_flag) { write_arg(int(number - 1), pos, 0); }
                state = State::TEXT;
            }
            else
            {
                opt_pos = pos;
                state   = State::OPTIONS;
            }
            break;
        case State::OPTIONS:
            if (c == '%')
            {
                if (output_flag) { write_arg(int(number - 1), opt_pos, pos - opt_pos); }
                state = State::TEXT;
            }
            break;
        }
    }
    return (state == State::TEXT) ? highest : -1;
}

void PrintInterface::write_arg(int index, long opt_pos, long opt_len)
{
    // "%0%" names no argument and prints nothing.
    if (index < 0 || index >= _nbr_received) { return; }
    const ArgInfo& info = _arg_arr[index];
    FmtInfo        fmt;
    // Options that fail to parse drop this argument; the rest of the text still prints.
    if (fmt.parse_options(_format_ptr + opt_pos, opt_len, info._param_arr, 4) != 0) { return; }
    switch (info._type)
    {
    case ArgInfo::Type_INT:
    {
        ArgInt          a(*this, fmt);
        const long long v = info._val._int;
        a.print(v);
        break;
    }
    case ArgInfo::Type_FLOAT:
    {
        ArgFloat a(*this, fmt);
        a.print(info._val._flt);
        break;
    }
    case ArgInfo::Type_STRING:
    {
        ArgString a(*this, fmt);
        a.print(info._val._str);
        break;
    }
    default: break;
    }
}

void PrintInterface::write_if_complete()
{
    // Tests for equality, so that an argument beyond the expected number does not print the text a
    // second time.
    if (_format_ptr == nullptr || _nbr_received != _nbr_expected) { return; }
    // Only a cat that continues started output skips print_begin, which would discard the earlier
    // text on devices that empty themselves there.
    if (!(_started_flag && _append_flag))
    {
        print_begin();
        _started_flag = true;
    }
    scan_format_string(true);
    print_end();
}

void PrintInterface::arg_generic(const void* val_ptr, long size, ArgInfo::Type type, long p0,
                                 long p1, long p2, long p3)
{
    // Keeps the index inside _arg_arr; a 65th argument is dropped.
    if (_nbr_received >= MAX_NBR_ARGS) { return; }
    ArgInfo& info = _arg_arr[_nbr_received];
    info._type    = type;
    info._val     = {0};
    if (size > long(sizeof(info._val))) { size = long(sizeof(info._val)); }
    std::memcpy(&info._val, val_ptr, size_t(size));
    info._param_arr[0] = p0;
    info._param_arr[1] = p1;
    info._param_arr[2] = p2;
    info._param_arr[3] = p3;
    ++_nbr_received;
    write_if_complete();
}

PrintInterface& PrintInterface::arg(const char* const& val, long p0, long p1, long p2, long p3)
{
    const char* s = (val != nullptr) ? val : "";
    arg_generic(&s, sizeof(s), ArgInfo::Type_STRING, p0, p1, p2, p3);
    return *this;
}

PrintInterface& PrintInterface::arg(const double& val, long p0, long p1, long p2, long p3)
{
    // Widened because write_arg reads each Type_FLOAT value as a long double.
    const long double v = val;
    arg_generic(&v, sizeof(v), ArgInfo::Type_FLOAT, p0, p1, p2, p3);
    return *this;
}

PrintInterface& PrintInterface::arg(const long double& val, long p0, long p1, long p2, long p3)
{
    arg_generic(&val, sizeof(val), ArgInfo::Type_FLOAT, p0, p1, p2, p3);
    return *this;
}

PrintInterface& PrintInterface::arg(const void* val, long p0, long p1, long p2, long p3)
{
    const int64_t v = int64_t(reinterpret_cast<intptr_t>(val));
    arg_generic(&v, sizeof(v), ArgInfo::Type_INT, p0, p1, p2, p3);
    return *this;
}

PrintInterface& PrintInterface::arg(const int& val, long p0, long p1, long p2, long p3)
{
    const int64_t v = val;
    arg_generic(&v, sizeof(v), ArgInfo::Type_INT, p0, p1, p2, p3);
    return *this;
}

PrintInterface& PrintInterface::arg(const long& val, long p0, long p1, long p2, long p3)
{
    const int64_t v = val;
    arg_generic(&v, sizeof(v), ArgInfo::Type_INT, p0, p1, p2, p3);
    return *this;
}

PrintInterface& PrintInterface::arg(const unsigned int& val, long p0, long p1, long p2, long p3)
{
    const int64_t v = int64_t(uint64_t(val));
    arg_generic(&v, sizeof(v), ArgInfo::Type_INT, p0, p1, p2, p3);
    return *this;
}

PrintInterface& PrintInterface::arg(const unsigned long& val, long p0, long p1, long p2, long p3)
{
    // Where long has 64 bits, values from 2^63 up wrap to negative ones.
    const int64_t v = int64_t(uint64_t(val));
    arg_generic(&v, sizeof(v), ArgInfo::Type_INT, p0, p1, p2, p3);
    return *this;
}

PrintInterface& PrintInterface::arg(const long long& val, long p0, long p1, long p2, long p3)
{
    const int64_t v = val;
    arg_generic(&v, sizeof(v), ArgInfo::Type_INT, p0, p1, p2, p3);
    return *this;
}

PrintInterface& PrintInterface::arg(const unsigned long long& val, long p0, long p1, long p2,
                                    long p3)
{
    const int64_t v = int64_t(val);
    arg_generic(&v, sizeof(v), ArgInfo::Type_INT, p0, p1, p2, p3);
    return *this;
}

PrintInterface& PrintInterface::arg_guard(const double& val, long p0, long p1, long p2, long p3)
{
    // These words take the string overload; being literals, they outlive any wait for further
    // arguments.
    if (std::isnan(val)) { return arg("nan", p0, p1, p2, p3); }
    if (std::isinf(val)) { return arg((val < 0) ? "-inf" : "inf", p0, p1, p2, p3); }
    return arg(val, p0, p1, p2, p3);
}

}  // namespace zel::txt::out
