#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace dsprun
{

// The readable source of one factory bank. A program starts with "[Name]"; then one setting a
// line, "key = value". The lower-case keys below describe the program; every other key names a
// parameter as the editor shows it and its value is that parameter's own text. '#' starts a
// comment line. The reader only checks the layout: names and values are judged by whoever
// applies the program, with the line kept for the message.
class BankSource
{
public:
    struct Line
    {
        std::string _key;
        std::string _val;
        int         _line = 0;
    };
    struct SampleSlot
    {
        std::string _file;  // factory file name; empty: none
        int         _line = 0;
    };
    struct MidiMod
    {
        std::string _param;  // parameter name
        std::string _src;    // source short name
        int         _curve = 0;
        double      _lvl   = 0;
        int         _line  = 0;
    };
    struct Program
    {
        std::string          _name;
        std::string          _category;
        std::string          _description;
        int                  _line = 0;  // of the "[Name]" header
        std::vector<Line>    _param_arr;
        SampleSlot           _spl_arr[2];
        int                  _polyphony = -1;  // -1: the default state's
        int                  _poly_line = 0;
        int                  _malv_mode = -1;
        double               _malv_time = -1;
        double               _malv_sens = -1;
        std::vector<MidiMod> _mod_arr;
        // Why the program has no pitch to tune; empty: it is pitched.
        std::string _unpitched;
        int         _unpitched_line = 0;
        // Why a held note fades out; empty: it holds while the key is down.
        std::string _decays;
        int         _decays_line = 0;
        // The notes the program is voiced for, lowest and highest; -1: not given.
        int _range_lo   = -1;
        int _range_hi   = -1;
        int _range_line = 0;
    };

    // The message names the bank, the program and the line.
    class Error : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    static constexpr int MAX_NBR_PROG = 12;

    // Throws Error on a layout fault: text before the first program, a line without " = ", a
    // key given twice, a number that does not read, a missing name, category or description,
    // more than MAX_NBR_PROG programs, two programs of one name, "unpitched" or "decays" given
    // a flag ("yes", "no", ...) instead of the reason, or a "range" that is not
    // "<lowest note>..<highest note>" with 0 <= lowest < highest <= 127.
    static BankSource parse(const std::string& bank_name, const std::string& text);
    // The source file of a bank, at most 4 MB; throws Error naming the file and the reason.
    static std::string read_file(const std::string& path);

    static std::string make_msg(const std::string& bank_name, const std::string& prog_name,
                                int line, const std::string& what);

    const std::string&          get_bank_name() const noexcept { return _bank_name; }
    const std::vector<Program>& use_prog_arr() const noexcept { return _prog_arr; }

private:
    std::string          _bank_name;
    std::vector<Program> _prog_arr;
};

}  // namespace dsprun
