/*
 * Parses a text that describes audio samples into checked SampleDesc entries, or gives one message
 * with the line at fault. The reader walks the text line by line: a [Name] header opens an entry,
 * and key = value lines fill the newest one through the spectrum, change and number parsers. Keys
 * may come in any order, so rules that tie fields together wait until the entry is closed, at the
 * next header or at the end of the text. Helpers report errors by throwing, and the reader catches
 * that and turns it into false plus a message. The caller's list is filled only when the whole
 * text has passed.
 */
#include "samples/SampleDesc.h"

#include <charconv>
#include <cmath>
#include <set>
#include <sstream>

namespace samplegen
{

namespace
{

// Several of these limits are also spelled out in error messages, such as "more than 64 samples"
// and "1 to 256 partials", so a change here needs a change there.
constexpr std::size_t kMaxTextLen    = 1 << 20;
constexpr std::size_t kMaxEntries    = 64;
constexpr std::size_t kMaxAboutLen   = 100;
constexpr std::size_t kMaxPartials   = 256;
constexpr std::size_t kMaxVowels     = 8;
constexpr std::size_t kMaxFormants   = 8;
constexpr std::size_t kMaxVoices     = 16;
constexpr int         kMinRate       = 8000;
constexpr int         kMaxRate       = 1000000;
constexpr int         kMaxChangeRate = 64;

// Used only inside this file to leave nested parsers at once. read_sample_desc catches this type
// alone; other exceptions, such as a failed allocation, pass through to its caller.
class ParseError
{
public:
    std::string _msg;
};

[[noreturn]] void fail(int line, const std::string& msg)
{
    throw ParseError{"line " + std::to_string(line) + ": " + msg};
}

// Also strips the carriage return, so text with Windows line ends parses the same. A blank string
// comes back empty.
std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) { return {}; }
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Empty parts are kept: "2:" gives "2" and "". Callers rely on this to notice a missing number or
// an empty vowel group instead of silently skipping it.
std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> part_arr;
    std::string              cur;
    for (const char c : s)
    {
        if (c == sep)
        {
            part_arr.push_back(cur);
            cur.clear();
        }
        else { cur += c; }
    }
    part_arr.push_back(cur);
    return part_arr;
}

// Unlike split, this treats a run of blanks as one separator and never yields an empty word.
std::vector<std::string> words(const std::string& s)
{
    std::vector<std::string> w_arr;
    std::istringstream       in(s);
    std::string              w;
    while (in >> w) { w_arr.push_back(w); }
    return w_arr;
}

double to_double(int line, const std::string& s)
{
    double     v   = 0.0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // Parsing must use up the whole string, so "1.5x" fails. from_chars also accepts "inf" and
    // "nan", which the finite test turns away. It ignores the locale, so the decimal sign is
    // always a point.
    if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v))
    {
        fail(line, "\"" + s + "\" is not a number");
    }
    return v;
}

std::int64_t to_int(int line, const std::string& s, std::int64_t lo, std::int64_t hi)
{
    std::int64_t v   = 0;
    const auto   res = std::from_chars(s.data(), s.data() + s.size(), v);
    // A number too large for 64 bits fails here as "not a whole number", before the range test. So
    // does "48000.0", because parsing stops at the point.
    if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size())
    {
        fail(line, "\"" + s + "\" is not a whole number");
    }
    if (v < lo || v > hi)
    {
        fail(line, s + " is out of range " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    return v;
}

double in_range(int line, double v, double lo, double hi, const char* what_ptr)
{
    // Both ends are allowed. Written as a negated "inside" test, so a NaN would fail as well.
    if (!(v >= lo && v <= hi)) { fail(line, std::string(what_ptr) + " out of range"); }
    return v;
}

void want_args(int line, const std::vector<std::string>& w_arr, std::size_t n)
{
    // The first word is the keyword itself, hence n + 1. The list must not be empty, since the
    // message quotes that word; both parsers check this first.
    if (w_arr.size() != n + 1)
    {
        fail(line, "\"" + w_arr[0] + "\" takes " + std::to_string(n) + " value(s)");
    }
}

// The first word selects the type and the rest are its values. Only single-field limits are
// checked here; whether the spectrum suits the kind, rate and change is left to check_channel.
Spectrum parse_spectrum(int line, const std::string& value)
{
    const auto w_arr = words(value);
    if (w_arr.empty()) { fail(line, "empty spectrum"); }
    Spectrum          sp;
    const std::string t = w_arr[0];
    if (t == "sine" || t == "saw" || t == "square" || t == "triangle" || t == "white" ||
        t == "pink")
    {
        want_args(line, w_arr, 0);
        // Triangle is the fallback of this chain. A new word added to the condition above but not
        // here would quietly become a triangle.
        sp.type = (t == "sine")     ? Spectrum::Type::SINE
                  : (t == "saw")    ? Spectrum::Type::SAW
                  : (t == "square") ? Spectrum::Type::SQUARE
                  : (t == "white")  ? Spectrum::Type::WHITE
                  : (t == "pink")   ? Spectrum::Type::PINK
                                    : Spectrum::Type::TRIANGLE;
    }
    else if (t == "pulse" || t == "softsaw")
    {
        want_args(line, w_arr, 1);
        sp.type  = (t == "pulse") ? Spectrum::Type::PULSE : Spectrum::Type::SOFTSAW;
        // The same 0.01 to 0.99 limits return in check_channel, where the pulse width plus and
        // minus the pwm depth must still fit.
        sp.value = in_range(line, to_double(line, w_arr[1]), 0.01, 0.99, "width or roll-off");
    }
    else if (t == "dense")
    {
        want_args(line, w_arr, 1);
        sp.type  = Spectrum::Type::DENSE;
        sp.value = in_range(line, to_double(line, w_arr[1]), 0.0, 4.0, "slope");
    }
    else if (t == "breath")
    {
        want_args(line, w_arr, 1);
        sp.type  = Spectrum::Type::BREATH;
        sp.value = double(to_int(line, w_arr[1], 1, 64));
    }
    else if (t == "band")
    {
        want_args(line, w_arr, 2);
        sp.type = Spectrum::Type::BAND;
        sp.lo   = in_range(line, to_double(line, w_arr[1]), 20.0, 20000.0, "band edge");
        sp.hi   = in_range(line, to_double(line, w_arr[2]), 20.0, 20000.0, "band edge");
        // The upper edge must be more than 5 percent above the lower: with 1000 as the lower edge,
        // 1050 is about the limit. This also rejects equal and swapped edges.
        if (sp.hi <= sp.lo * 1.05) { fail(line, "band edges must rise"); }
    }
    else if (t == "partials")
    {
        sp.type = Spectrum::Type::PARTIALS;
        if (w_arr.size() < 2 || w_arr.size() > kMaxPartials + 1)
        {
            fail(line, "1 to 256 partials");
        }
        for (std::size_t i = 1; i < w_arr.size(); ++i)
        {
            // "2:0.5" is a partial at ratio 2 with amplitude 0.5. Amplitudes may be negative,
            // ratios may not.
            const auto f_arr = split(w_arr[i], ':');
            if (f_arr.size() != 2) { fail(line, "a partial is ratio:amplitude"); }
            Spectrum::Partial p;
            p.ratio = in_range(line, to_double(line, f_arr[0]), 0.25, 4096.0, "ratio");
            p.amp   = in_range(line, to_double(line, f_arr[1]), -4.0, 4.0, "amplitude");
            sp.partial_arr.push_back(p);
        }
    }
    else if (t == "formants")
    {
        sp.type = Spectrum::Type::FORMANTS;
        // Works on the raw value rather than the words, because a bar may stand with or without
        // blanks around it. The 8 skips the keyword; "formants 700:80:1 | 1200:90:0.5" then gives
        // two vowels with one formant each.
        for (const auto& group : split(value.substr(value.find("formants") + 8), '|'))
        {
            std::vector<Spectrum::Formant> f_arr;
            for (const auto& w : words(group))
            {
                const auto v_arr = split(w, ':');
                if (v_arr.size() != 3) { fail(line, "a formant is centre:bandwidth:gain"); }
                Spectrum::Formant f;
                f.freq  = in_range(line, to_double(line, v_arr[0]), 50.0, 20000.0, "centre");
                f.width = in_range(line, to_double(line, v_arr[1]), 10.0, 5000.0, "bandwidth");
                f.gain  = in_range(line, to_double(line, v_arr[2]), 0.0, 4.0, "gain");
                f_arr.push_back(f);
            }
            // The empty case arises from a bare keyword, a doubled bar or a bar at the end.
            if (f_arr.empty() || f_arr.size() > kMaxFormants)
            {
                fail(line, "a vowel has 1 to 8 formants");
            }
            sp.vowel_arr.push_back(f_arr);
        }
        if (sp.vowel_arr.size() > kMaxVowels) { fail(line, "at most 8 vowels"); }
    }
    else { fail(line, "unknown spectrum \"" + t + "\""); }
    return sp;
}

// Works like parse_spectrum: the first word selects the type, and the fit with the spectrum and
// kind is judged later. "none" returns the newly made Change untouched.
Change parse_change(int line, const std::string& value)
{
    const auto w_arr = words(value);
    if (w_arr.empty()) { fail(line, "empty change"); }
    Change            ch;
    const std::string t = w_arr[0];
    if (t == "none") { want_args(line, w_arr, 0); }
    else if (t == "detune")
    {
        ch.type = Change::Type::DETUNE;
        if (w_arr.size() < 2 || w_arr.size() > kMaxVoices + 1) { fail(line, "1 to 16 voices"); }
        for (std::size_t i = 1; i < w_arr.size(); ++i)
        {
            // Offsets count bins from the fundamental, as check_channel adds them to the
            // fundamental bin. Zero and repeated offsets are accepted.
            ch.offset_arr.push_back(int(to_int(line, w_arr[i], -32, 32)));
        }
    }
    else if (t == "pwm" || t == "drift" || t == "gust")
    {
        want_args(line, w_arr, 2);
        ch.type = (t == "pwm")     ? Change::Type::PWM
                  : (t == "drift") ? Change::Type::DRIFT
                                   : Change::Type::GUST;
        // A pulse width may lie between 0.01 and 0.99, so the widest swing, around 0.5, is 0.49.
        // Drift and gust have no such bound and go up to 1.
        ch.depth =
            in_range(line, to_double(line, w_arr[1]), 0.0, (t == "pwm") ? 0.49 : 1.0, "depth");
        ch.rate = int(to_int(line, w_arr[2], 1, kMaxChangeRate));
    }
    else if (t == "morph" || t == "sweep")
    {
        want_args(line, w_arr, 1);
        ch.type = (t == "morph") ? Change::Type::MORPH : Change::Type::SWEEP;
        ch.rate = int(to_int(line, w_arr[1], 1, kMaxChangeRate));
    }
    else { fail(line, "unknown change \"" + t + "\""); }
    return ch;
}

// Breath does not count as noise here: it belongs to kind loop. A new spectrum for kind noise must
// be added, or check_channel will refuse it.
bool is_noise(const Spectrum& sp)
{
    return sp.type == Spectrum::Type::WHITE || sp.type == Spectrum::Type::PINK ||
           sp.type == Spectrum::Type::BAND;
}

// Judges one channel's spectrum and change against each other and against the entry. It needs
// frames and rate already checked by check_entry. Errors carry the header's line, since the
// conflict may lie between several keys.
void check_channel(const SampleDesc& d, const Spectrum& sp, const Change& ch)
{
    const int line = d.line;
    // Comparing the two truth values rejects both mismatches at once: kind noise with a tonal
    // spectrum, and a noise spectrum with another kind.
    if ((d.kind == Kind::NOISE) != is_noise(sp))
    {
        fail(line, "noise spectra go with kind noise, and only they");
    }
    if (sp.type == Spectrum::Type::BREATH && d.kind != Kind::LOOP)
    {
        fail(line, "breath needs kind loop");
    }
    if (d.kind == Kind::CYCLE && ch.type != Change::Type::NONE)
    {
        fail(line, "a single cycle cannot change");
    }
    const std::int64_t nyquist_bin = d.frames / 2;  // partials stay strictly below it
    const std::int64_t fund        = d.get_fundamental_bin();
    if (sp.type == Spectrum::Type::PARTIALS)
    {
        for (const auto& p : sp.partial_arr)
        {
            // A partial lands on the nearest whole bin. With the fundamental in bin 523, ratio 1.5
            // gives 784.5 and rounds to 785. The limits are tested on the rounded bin.
            const double bin = p.ratio * double(fund);
            // A cycle's fundamental is bin 1, so a fractional ratio would fall between bins and
            // rounding would change its pitch.
            if (d.kind == Kind::CYCLE && p.ratio != std::floor(p.ratio))
            {
                fail(line, "a single cycle holds whole harmonics only");
            }
            if (std::llround(bin) < 1 || std::llround(bin) >= nyquist_bin)
            {
                fail(line, "partial at or above the Nyquist frequency");
            }
        }
    }
    // At a rate of 44100 the upper edge must stay below 19845. Since parse_spectrum caps edges at
    // 20000, this matters only for rates up to 44444.
    if (sp.type == Spectrum::Type::BAND && sp.hi >= d.rate * 0.45)
    {
        fail(line, "band above 0.45 of the rate");
    }
    // Together with the morph case below this ties the two: several vowels require morph, and
    // morph requires several vowels.
    if (sp.type == Spectrum::Type::FORMANTS && sp.vowel_arr.size() > 1 &&
        ch.type != Change::Type::MORPH)
    {
        fail(line, "several vowels need change morph");
    }
    switch (ch.type)
    {
    case Change::Type::NONE: break;
    case Change::Type::DETUNE:
        for (const int o : ch.offset_arr)
        {
            if (fund + o < 1) { fail(line, "detune below the first bin"); }
        }
        break;
    case Change::Type::PWM:
        // Width 0.3 with depth 0.25 swings from 0.05 to 0.55 and passes; depth 0.3 would reach 0
        // and fails.
        if (sp.type != Spectrum::Type::PULSE || sp.value - ch.depth < 0.01 ||
            sp.value + ch.depth > 0.99)
        {
            fail(line, "pwm needs a pulse whose width stays within 0.01 to 0.99");
        }
        break;
    case Change::Type::MORPH:
        if (sp.type != Spectrum::Type::FORMANTS || sp.vowel_arr.size() < 2)
        {
            fail(line, "morph needs formants with two vowels or more");
        }
        break;
    case Change::Type::DRIFT:
        if (d.kind != Kind::LOOP) { fail(line, "drift needs kind loop"); }
        break;
    case Change::Type::SWEEP:
        if (sp.type != Spectrum::Type::BAND) { fail(line, "sweep needs a band"); }
        break;
    case Change::Type::GUST:
        if (d.kind != Kind::NOISE) { fail(line, "gust needs kind noise"); }
        break;
    }
}

// Runs when an entry is closed, after the right channel has been given its values, because both
// channels are checked. The order inside matters: frames and rate are tested before the
// calculations that divide by them.
void check_entry(SampleDesc& d, const std::set<std::string>& seen_arr)
{
    const int line = d.line;
    // Zero can only mean that the key was not given, since the parser refuses zero for all three
    // numbers. Kind, spectrum and seed have no such mark, so close_entry looks for their keys
    // instead.
    if (d.about.empty() || d.frames == 0 || d.rate == 0 || d.channels == 0)
    {
        fail(line, "\"" + d.name + "\" needs about, kind, frames, rate, channels, spectrum, seed");
    }
    if (d.kind == Kind::CYCLE)
    {
        // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64
        // and fails.
        if (d.frames < 64 || d.frames > 4096 || (d.frames & (d.frames - 1)) != 0)
        {
            fail(line, "a single cycle has a power of two from 64 to 4096 frames");
        }
        // One cycle fills the whole buffer, so it sounds at rate / frames. For middle C, 256
        // frames need a rate of 66976.
        if (d.rate != std::llround(double(d.frames) * kMiddleC))
        {
            fail(line, "a single cycle's rate is frames x 261.6256 rounded, here " +
                           std::to_string(std::llround(double(d.frames) * kMiddleC)));
        }
    }
    else if (d.frames < d.rate || d.frames > 4 * std::int64_t(d.rate))
    {
        // Noise comes through this branch too. At a rate of 48000 the allowed range is 48000 to
        // 192000 frames.
        fail(line, "a loop lasts 1 to 4 s");
    }
    if (d.kind == Kind::LOOP)
    {
        // The loop must hold whole periods, so its real pitch follows from the rounded bin. At
        // 48000, 96000 frames give bin 523 and 261.5 Hz, about 0.83 cent flat and refused; 95954
        // frames give about 261.6254 Hz and pass.
        const double f0 = double(d.get_fundamental_bin()) * d.rate / double(d.frames);
        if (std::fabs(cents_from_middle_c(f0)) > kMaxCents)
        {
            fail(line, "the loop's fundamental is more than 0.1 cent from middle C");
        }
    }
    std::string lower;
    // Names that differ only in case count as the same. close_entry folds names in the same way
    // before storing them, and the two must stay alike or duplicates slip through.
    for (const char c : d.name) { lower += char((c >= 'A' && c <= 'Z') ? c + 32 : c); }
    if (seen_arr.count(lower) != 0) { fail(line, "\"" + d.name + "\" is named twice"); }
    // For a mono entry only index 0 is checked.
    for (int c = 0; c < d.channels; ++c) { check_channel(d, d.spectrum_arr[c], d.change_arr[c]); }
}

}  // namespace

// The number of whole periods of the fundamental in the buffer, which is also its bin number: one
// for a cycle, none for noise, the nearest whole number to middle C for a loop. A rate not yet set
// gives 0 instead of a division by zero.
std::int64_t SampleDesc::get_fundamental_bin() const
{
    if (kind == Kind::CYCLE) { return 1; }
    if (kind == Kind::NOISE || rate <= 0) { return 0; }
    return std::llround(kMiddleC * double(frames) / double(rate));
}

// A 44-byte header and two bytes for each value of each channel: 48000 stereo frames make 192044
// bytes.
std::int64_t SampleDesc::get_wav_bytes() const { return 44 + frames * channels * 2; }

// An octave is 1200 cents; a sharp pitch is positive and a flat one negative. The frequency must
// be above zero.
double cents_from_middle_c(double freq) { return 1200.0 * std::log2(freq / kMiddleC); }

bool is_valid_sample_name(const std::string& name)
{
    if (name.empty() || name.size() > 27) { return false; }
    const auto is_alnum = [](char c)
    { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    for (const char c : name)
    {
        if (!is_alnum(c) && c != ' ' && c != '-') { return false; }
    }
    // Blanks and hyphens may stand only inside a name, so "-" or "Pad " fails. The empty name is
    // turned away above, before front and back are read.
    return is_alnum(name.front()) && is_alnum(name.back());
}

// On failure the list is left empty and err holds the reason; on success err is empty. Old
// contents of both are lost either way.
bool read_sample_desc(const std::string& text, std::vector<SampleDesc>& desc_arr, std::string& err)
{
    desc_arr.clear();
    err.clear();
    try
    {
        if (text.size() > kMaxTextLen) { fail(0, "description longer than 1 MB"); }
        std::vector<SampleDesc> out_arr;
        std::set<std::string>   seen_arr;
        std::set<std::string>   key_arr;  // keys given in the current entry
        bool                    right_spectrum = false;
        bool                    right_change   = false;
        std::int64_t            total_bytes    = 0;
        // Completes the newest entry: missing keys, right channel defaults, checks, then name and
        // size totals. It works on the last element and the current key set, so it must run before
        // a new entry is pushed or the keys are cleared.
        const auto              close_entry    = [&]()
        {
            if (out_arr.empty()) { return; }
            SampleDesc& d = out_arr.back();
            if (key_arr.count("spectrum") == 0 || key_arr.count("seed") == 0 ||
                key_arr.count("kind") == 0)
            {
                fail(d.line, "\"" + d.name +
                                 "\" needs about, kind, frames, rate, channels, spectrum, seed");
            }
            // The right channel takes over whatever was not given for it, each part on its own: a
            // right_spectrum alone still shares the left channel's change. Copying waits until now
            // because the left value may come later in the entry.
            if (!right_spectrum) { d.spectrum_arr[1] = d.spectrum_arr[0]; }
            if (!right_change) { d.change_arr[1] = d.change_arr[0]; }
            if (d.channels == 1 && (right_spectrum || right_change))
            {
                fail(d.line, "right_ fields need two channels");
            }
            // Must come before the name is stored, or the entry would be found as its own
            // duplicate.
            check_entry(d, seen_arr);
            std::string lower;
            for (const char c : d.name) { lower += char((c >= 'A' && c <= 'Z') ? c + 32 : c); }
            seen_arr.insert(lower);
            total_bytes += d.get_wav_bytes();
            // The running sum is tested for every entry, so the message points to the one that
            // reaches the limit. Reaching it exactly already fails.
            if (total_bytes >= kMaxSetBytes) { fail(d.line, "the set passes 16 MB"); }
        };

        int  line = 0;
        auto pos  = std::string::size_type(0);
        // The last line sets pos to one past the size, which ends the loop. An empty text still
        // counts as one blank line, and a final newline adds one more, both skipped below.
        while (pos <= text.size())
        {
            ++line;
            auto end = text.find('\n', pos);
            if (end == std::string::npos) { end = text.size(); }
            const std::string raw = text.substr(pos, end - pos);
            pos                   = end + 1;
            // Runs before comments are skipped, so comment lines must be plain ASCII too.
            for (const char c : raw)
            {
                if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r') ||
                    static_cast<unsigned char>(c) > 0x7E)
                {
                    fail(line, "only printable ASCII is allowed");
                }
            }
            const std::string s = trim(raw);
            if (s.empty() || s[0] == '#') { continue; }
            if (s[0] == '[')
            {
                // A lone "[" fails here, which guarantees at least two characters for the size - 2
                // below.
                if (s.back() != ']') { fail(line, "a header is [Name]"); }
                close_entry();
                if (out_arr.size() == kMaxEntries) { fail(line, "more than 64 samples"); }
                SampleDesc d;
                // The inside of the brackets is not trimmed, so "[ Pad ]" is refused by the name
                // check.
                d.name = s.substr(1, s.size() - 2);
                d.line = line;
                if (!is_valid_sample_name(d.name))
                {
                    fail(line, "\"" + d.name +
                                   "\" is not a sample name (1 to 27 letters, digits, spaces, "
                                   "hyphens)");
                }
                out_arr.push_back(d);
                key_arr.clear();
                right_spectrum = false;
                right_change   = false;
                continue;
            }
            // Splits at the first equals sign only, so an about text may contain more of them.
            const auto eq = s.find('=');
            if (eq == std::string::npos) { fail(line, "expected key = value"); }
            if (out_arr.empty()) { fail(line, "a field before the first [Name]"); }
            const std::string key   = trim(s.substr(0, eq));
            const std::string value = trim(s.substr(eq + 1));
            // Keys are remembered per entry, both to refuse a repeat and to let close_entry see
            // which ones are missing.
            if (!key_arr.insert(key).second) { fail(line, "\"" + key + "\" given twice"); }
            // Fetched anew for each line, because pushing an entry can move the vector's elements.
            SampleDesc& d = out_arr.back();
            if (key == "about")
            {
                if (value.empty() || value.size() > kMaxAboutLen)
                {
                    fail(line, "about is 1 to 100 characters");
                }
                d.about = value;
            }
            else if (key == "kind")
            {
                if (value == "cycle") { d.kind = Kind::CYCLE; }
                else if (value == "loop") { d.kind = Kind::LOOP; }
                else if (value == "noise") { d.kind = Kind::NOISE; }
                else { fail(line, "kind is cycle, loop or noise"); }
            }
            else if (key == "frames") { d.frames = to_int(line, value, 1, 4 * kMaxRate); }
            else if (key == "rate") { d.rate = int(to_int(line, value, kMinRate, kMaxRate)); }
            else if (key == "channels") { d.channels = int(to_int(line, value, 1, 2)); }
            else if (key == "seed") { d.seed = std::uint32_t(to_int(line, value, 0, 0x7FFFFFFF)); }
            else if (key == "spectrum") { d.spectrum_arr[0] = parse_spectrum(line, value); }
            else if (key == "right_spectrum")
            {
                d.spectrum_arr[1] = parse_spectrum(line, value);
                right_spectrum    = true;
            }
            else if (key == "change") { d.change_arr[0] = parse_change(line, value); }
            else if (key == "right_change")
            {
                d.change_arr[1] = parse_change(line, value);
                right_change    = true;
            }
            else { fail(line, "unknown key \"" + key + "\""); }
        }
        // The last entry has no header after it to close it.
        close_entry();
        if (out_arr.empty()) { fail(line, "no sample described"); }
        // Reached only after every entry has passed, so a caller never sees a partly read list.
        desc_arr = std::move(out_arr);
        return true;
    }
    catch (const ParseError& e)
    {
        err = e._msg;
        return false;
    }
}

}  // namespace samplegen
