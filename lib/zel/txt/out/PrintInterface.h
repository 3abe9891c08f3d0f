#pragma once

#include "zel/txt/out/DevInterface.h"

#include <cstdint>

namespace zel::txt::out
{

// Formatter with numbered placeholders ("%1%", "%2X%", ...; at most 64). print(format) starts a
// text, each arg() adds the next argument, and the text goes to the device as soon as the last
// argument the format needs has arrived; cat() appends another formatted piece. The format and
// text arguments are referenced, not copied: they must outlive the text's production.
// Nothing here allocates.
class PrintInterface : public DevInterface
{
public:
    static constexpr int MAX_NBR_ARGS = 64;

    class ArgInfo
    {
    public:
        enum Type : int
        {
            Type_INT    = 0,
            Type_FLOAT  = 1,
            Type_STRING = 2
        };

        Type _type = Type_INT;
        union
        {
            int64_t     _int;
            long double _flt;
            const char* _str;
        } _val             = {0};
        long _param_arr[4] = {};
    };

    PrintInterface()                                 = default;
    PrintInterface(const PrintInterface&)            = delete;
    PrintInterface& operator=(const PrintInterface&) = delete;

    PrintInterface& print(const char* format_ptr);
    PrintInterface& cat(const char* format_ptr);

    PrintInterface& arg(const char* const& val, long p0 = 0, long p1 = 0, long p2 = 0, long p3 = 0);
    PrintInterface& arg(const double& val, long p0 = 0, long p1 = 0, long p2 = 0, long p3 = 0);
    PrintInterface& arg(const long double& val, long p0 = 0, long p1 = 0, long p2 = 0, long p3 = 0);
    PrintInterface& arg(const void* val, long p0 = 0, long p1 = 0, long p2 = 0, long p3 = 0);
    PrintInterface& arg(const int& val, long p0 = 0, long p1 = 0, long p2 = 0, long p3 = 0);
    PrintInterface& arg(const long& val, long p0 = 0, long p1 = 0, long p2 = 0, long p3 = 0);
    PrintInterface& arg(const unsigned int& val, long p0 = 0, long p1 = 0, long p2 = 0,
                        long p3 = 0);
    PrintInterface& arg(const unsigned long& val, long p0 = 0, long p1 = 0, long p2 = 0,
                        long p3 = 0);
    PrintInterface& arg(const long long& val, long p0 = 0, long p1 = 0, long p2 = 0, long p3 = 0);
    // Values from 2^63 up print as negative numbers.
    PrintInterface& arg(const unsigned long long& val, long p0 = 0, long p1 = 0, long p2 = 0,
                        long p3 = 0);

    // As arg(double), but an infinity or a NaN prints as the text "inf", "-inf" or "nan" instead
    // of throwing: for log calls, which must not fail on a bad value.
    PrintInterface& arg_guard(const double& val, long p0 = 0, long p1 = 0, long p2 = 0,
                              long p3 = 0);

    void reset();
    bool is_truncated() const { return do_is_truncated(); }
    long get_string_len() const { return do_get_string_len(); }

protected:
    virtual void do_reset()                = 0;
    virtual bool do_is_truncated() const   = 0;
    virtual long do_get_string_len() const = 0;

    void arg_generic(const void* val_ptr, long size, ArgInfo::Type type, long p0, long p1, long p2,
                     long p3);
    // Without output: the highest placeholder number, or -1 for an unterminated placeholder.
    long scan_format_string(bool output_flag);
    long find_higher_arg_in_format_string();
    void write_arg(int index, long opt_pos, long opt_len);
    void write_if_complete();
    void print_common(const char* format_ptr);

private:
    void clear_state();

    const char* _format_ptr   = nullptr;
    long        _nbr_expected = 0;
    long        _nbr_received = 0;
    ArgInfo     _arg_arr[MAX_NBR_ARGS];
    bool        _append_flag  = false;
    bool        _started_flag = false;
};

}  // namespace zel::txt::out
