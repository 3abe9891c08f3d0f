/*
 * Reads the text of a factory bank into program records and refuses text whose layout does not
 * hold. read_file fetches the text and parse cuts it into trimmed lines: a header opens a program,
 * and the lines after it fill that program until the next header. The lower-case keys are checked
 * and stored in fields of their own; other keys are kept as parameter lines for BankBuilder, which
 * has the DSP object to judge them. Faults are thrown as Error, and those found by parse carry the
 * bank, the program if known, and the line.
 */
#include "dsprun/BankSource.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace dsprun
{

namespace
{

// Stripping '\r' lets a source with Windows line ends read like any other. Text of blanks alone
// gives an empty string.
std::string trim(const std::string& txt)
{
    const auto beg = txt.find_first_not_of(" \t\r");
    if (beg == std::string::npos) { return {}; }
    const auto end = txt.find_last_not_of(" \t\r");
    return txt.substr(beg, end - beg + 1);
}

// The whole text must be one finite number: "0.5x" leaves characters unread, "1e999" sets errno,
// and "inf" or "nan" fail isfinite(). errno is cleared first because strtod() does not reset it.
// val may be changed even when the result is false.
bool read_double(const std::string& txt, double& val)
{
    if (txt.empty()) { return false; }
    char* end_ptr = nullptr;
    errno         = 0;
    val           = std::strtod(txt.c_str(), &end_ptr);
    return errno == 0 && end_ptr == txt.c_str() + txt.size() && std::isfinite(val);
}

bool read_int(const std::string& txt, int& val)
{
    double d = 0;
    // Whole numbers in other spellings pass, "8.0" as 8 and "1e1" as 10, while "8.5" fails. The
    // limit of a million keeps the conversion to int in range.
    if (!read_double(txt, d) || d != std::floor(d) || std::fabs(d) > 1e6) { return false; }
    val = int(d);
    return true;
}

// "a | b | c | d" into its trimmed fields.
std::vector<std::string> split_fields(const std::string& txt)
{
    std::vector<std::string> field_arr;
    std::string::size_type   pos = 0;
    while (true)
    {
        const auto bar = txt.find('|', pos);
        // For the last field bar is npos; the length is then far too large and substr() cuts it at
        // the end of the text. Empty fields are kept, so "a||b" gives three, and the caller can
        // tell that one is missing.
        field_arr.push_back(trim(txt.substr(pos, bar - pos)));
        if (bar == std::string::npos) { break; }
        pos = bar + 1;
    }
    return field_arr;
}

}  // namespace

std::string BankSource::make_msg(const std::string& bank_name, const std::string& prog_name,
                                 int line, const std::string& what)
{
    std::string msg = "bank \"" + bank_name + "\"";
    // The program part is left out for faults found before the first header.
    if (!prog_name.empty()) { msg += ", program \"" + prog_name + "\""; }
    msg += ", line " + std::to_string(line) + ": " + what;
    return msg;
}

BankSource BankSource::parse(const std::string& bank_name, const std::string& text)
{
    BankSource src;
    src._bank_name = bank_name;
    // The keys are forgotten at each header, as two programs may set the same key; the names are
    // kept for the whole bank.
    std::set<std::string> key_set;
    std::set<std::string> name_set;
    Program*              prog_ptr = nullptr;

    auto fail = [&](int line, const std::string& what)
    { throw Error(make_msg(bank_name, (prog_ptr != nullptr) ? prog_ptr->_name : "", line, what)); };
    // Runs when a program ends, at the next header or at the end of the text, so the line in the
    // message is the one where the gap was noticed.
    auto check_complete = [&](int line)
    {
        if (prog_ptr == nullptr) { return; }
        if (prog_ptr->_category.empty()) { fail(line, "no category"); }
        if (prog_ptr->_description.empty()) { fail(line, "no description"); }
    };

    int                    line_nbr = 0;
    std::string::size_type pos      = 0;
    while (pos < text.size())
    {
        auto eol = text.find('\n', pos);
        // A last line without a line end is still read; pos then passes the size and the loop
        // stops.
        if (eol == std::string::npos) { eol = text.size(); }
        const std::string line = trim(text.substr(pos, eol - pos));
        pos                    = eol + 1;
        // Blank and comment lines count too, so the number matches what a text editor shows.
        ++line_nbr;
        // '#' opens a comment only at the start of a line; later in a line it is part of the
        // value.
        if (line.empty() || line[0] == '#') { continue; }

        if (line.front() == '[')
        {
            // Called while prog_ptr still points to the program before this header, so the message
            // names the one that is incomplete.
            check_complete(line_nbr);
            // The length test refuses "[" and "[]"; "[ ]" gets past it and is caught below as an
            // empty name.
            if (line.back() != ']' || line.size() < 3) { fail(line_nbr, "bad program header"); }
            const std::string name = trim(line.substr(1, line.size() - 2));
            if (name.empty()) { fail(line_nbr, "empty program name"); }
            // Tested before the program is added: 12 are accepted and the 13th header fails.
            if (int(src._prog_arr.size()) >= MAX_NBR_PROG)
            {
                fail(line_nbr, "more than " + std::to_string(MAX_NBR_PROG) + " programs");
            }
            if (!name_set.insert(name).second)
            {
                // Cleared so that the message does not put the blame on the program before this
                // header.
                prog_ptr = nullptr;
                fail(line_nbr, "program name \"" + name + "\" used twice");
            }
            src._prog_arr.emplace_back();
            // Taken anew after each append, because a growing vector may move its elements and
            // leave an older pointer dangling.
            prog_ptr        = &src._prog_arr.back();
            prog_ptr->_name = name;
            prog_ptr->_line = line_nbr;
            key_set.clear();
            continue;
        }

        if (prog_ptr == nullptr) { fail(line_nbr, "setting before the first program"); }
        // The first '=' divides the line, so a value may contain more of them, but a parameter
        // name may not.
        const auto eq = line.find('=');
        if (eq == std::string::npos) { fail(line_nbr, "expected \"name = value\""); }
        const std::string key = trim(line.substr(0, eq));
        const std::string val = trim(line.substr(eq + 1));
        if (key.empty()) { fail(line_nbr, "no name before '='"); }
        // MIDI modulations may repeat; everything else is set once.
        if (key != "midi mod" && !key_set.insert(key).second)
        {
            fail(line_nbr, "\"" + key + "\" given twice");
        }
        if (val.empty()) { fail(line_nbr, "no value for \"" + key + "\""); }

        Program& prog = *prog_ptr;
        if (key == "category") { prog._category = val; }
        else if (key == "description") { prog._description = val; }
        else if (key == "polyphony")
        {
            // The test for 1 also keeps a source from writing -1, which stands for "not given".
            if (!read_int(val, prog._polyphony) || prog._polyphony < 1)
            {
                fail(line_nbr, "unreadable polyphony \"" + val + "\"");
            }
            prog._poly_line = line_nbr;
        }
        else if (key == "malvarin mode")
        {
            if (!read_int(val, prog._malv_mode) || prog._malv_mode < 0)
            {
                fail(line_nbr, "unreadable Malvarin mode \"" + val + "\"");
            }
        }
        else if (key == "morph time")
        {
            if (!read_double(val, prog._malv_time) || prog._malv_time < 0)
            {
                fail(line_nbr, "unreadable morph time \"" + val + "\"");
            }
        }
        else if (key == "sensitivity")
        {
            if (!read_double(val, prog._malv_sens) || prog._malv_sens < 0)
            {
                fail(line_nbr, "unreadable sensitivity \"" + val + "\"");
            }
        }
        else if (key == "sample 0" || key == "sample 1")
        {
            // The builder appends this name to a folder, so it has to be a plain file name without
            // any path.
            if (val.find('/') != std::string::npos || val == "." || val == "..")
            {
                fail(line_nbr, "sample \"" + val + "\" is not a factory file name");
            }
            // The key is one of the two tested above, so its last character gives index 0 or 1.
            prog._spl_arr[key.back() - '0'] = SampleSlot{val, line_nbr};
        }
        else if (key == "unpitched" || key == "decays")
        {
            // A flag would hide what a factory check skips, and "no" would read as yes.
            std::string low;
            for (char c : val) { low += char(std::tolower(static_cast<unsigned char>(c))); }
            for (const char* flag_0 : {"yes", "no", "true", "false", "on", "off", "1", "0"})
            {
                // The whole value is compared, in lower case: "No" is refused, while "no clear
                // pitch" is a reason and passes.
                if (low == flag_0)
                {
                    fail(line_nbr, "\"" + key + "\" takes the reason, not \"" + val + "\"");
                }
            }
            std::string& reason = (key == "decays") ? prog._decays : prog._unpitched;
            int&         at     = (key == "decays") ? prog._decays_line : prog._unpitched_line;
            reason              = val;
            at                  = line_nbr;
        }
        else if (key == "range")
        {
            const auto dots = val.find("..");
            // "36..84" gives 36 and 84, with blanks allowed around the dots. The last three tests
            // together keep both notes within 0 to 127; "60..60" fails, as the range must span at
            // least two notes.
            if (dots == std::string::npos || !read_int(trim(val.substr(0, dots)), prog._range_lo) ||
                !read_int(trim(val.substr(dots + 2)), prog._range_hi) || prog._range_lo < 0 ||
                prog._range_hi > 127 || prog._range_lo >= prog._range_hi)
            {
                fail(line_nbr,
                     "expected \"range = lowest..highest\", notes 0 to 127, got \"" + val + "\"");
            }
            prog._range_line = line_nbr;
        }
        else if (key == "midi mod")
        {
            const auto field_arr = split_fields(val);
            MidiMod    mod;
            mod._line = line_nbr;
            // Only the form is checked here: four fields, the last two numeric. Whether the
            // parameter, source and curve exist is for BankBuilder, which gets the line number for
            // its message.
            if (field_arr.size() != 4 || field_arr[0].empty() || field_arr[1].empty() ||
                !read_int(field_arr[2], mod._curve) || !read_double(field_arr[3], mod._lvl))
            {
                fail(line_nbr, "expected \"midi mod = parameter | source | curve | level\"");
            }
            mod._param = field_arr[0];
            mod._src   = field_arr[1];
            prog._mod_arr.push_back(mod);
        }
        else { prog._param_arr.push_back(Line{key, val, line_nbr}); }
    }
    // The last program has no header after it to trigger this check.
    check_complete(line_nbr);
    // Reached with text that is empty or holds nothing but blanks and comments.
    if (src._prog_arr.empty()) { fail(line_nbr, "no program"); }
    return src;
}

std::string BankSource::read_file(const std::string& path)
{
    constexpr std::streamsize MAX_LEN = 4 << 20;
    struct stat               st
    {
    };
    if (::stat(path.c_str(), &st) != 0)
    {
        throw Error("cannot read \"" + path + "\": " + std::strerror(errno));
    }
    // Refuses folders, pipes and devices before opening; opening a pipe could wait for a writer
    // that never comes.
    if (!S_ISREG(st.st_mode)) { throw Error("cannot read \"" + path + "\": not a file"); }
    std::ifstream is(path, std::ios::binary);
    // One byte more than the limit is asked for, so a file of exactly 4194304 bytes passes and a
    // longer one shows by a count of 4194305.
    std::string   text(size_t(MAX_LEN) + 1, '\0');
    is.read(text.data(), MAX_LEN + 1);
    // A file shorter than the buffer sets the fail bit as well as the end bit, so fail() would
    // refuse ordinary files; bad() tells of real read errors.
    if (is.bad() || !is.is_open()) { throw Error("cannot read \"" + path + "\""); }
    if (is.gcount() > MAX_LEN) { throw Error("\"" + path + "\" is longer than 4 MB"); }
    // Drops the unused zero bytes, which parse would otherwise take as text.
    text.resize(size_t(is.gcount()));
    return text;
}

}  // namespace dsprun
