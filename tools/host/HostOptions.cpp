/*
 * Turns the command line into a HostOptions, refuses combinations that make no sense and supplies
 * the block lengths of a render. parse_args reads words from left to right and also keeps the
 * options' names in given, which check_conflicts and check_option_use go by afterwards. The checks
 * of bank name and file roles look at the disk, so they are separate calls on the parsed result.
 * Wrong input is reported by throwing UsageError with a one-line message that names the culprit.
 */
#include "HostOptions.h"

#include "FileRoles.h"
#include "HostSession.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace host
{

namespace
{

// Kept by hand: nothing ties this text to parse_args, so a changed range, default or option name
// must be changed here too.
const char usage_text[] =
    "usage: tvx-host BUNDLE [options]\n"
    "Loads BUNDLE (<name>.bundle, holding Contents/Linux-x86_64/<name>.so), prints its group and\n"
    "effect types and, with --out, renders one instance to a WAV file.\n"
    "  --list                        print the group and its types, then stop\n"
    "  --type ID|N                   effect type by identifier (e.g. msRT) or position from 0\n"
    "  --rate HZ                     sample rate (default 48000)\n"
    "  --out FILE.wav                output: 32-bit float, one channel per output; a file is\n"
    "                                replaced once complete, a link is written through, a\n"
    "                                device or FIFO is written directly\n"
    "  --in FILE.wav                 input signal for the type's inputs (default silence)\n"
    "  --length SECONDS              render length (default: end of the MIDI plus the tail)\n"
    "  --tail SECONDS                time rendered after the last MIDI event (default: until the\n"
    "                                output stays below -90 dBFS for 0.1 s, at most 30 s)\n"
    "  --block N                     fixed host block length (default 512)\n"
    "  --random-blocks SEED[:MAX]    seeded random block lengths from 0 to MAX (default 64)\n"
    "  --midi FILE.mid               Standard MIDI File, format 0 or 1\n"
    "  --note KEY,START,LEN,VEL,CH   one note; times in seconds, channel 1 to 16 (repeatable)\n"
    "  --tempo BPM                   the host's tempo (default with --midi: the file's tempo map,\n"
    "                                120 where it has none)\n"
    "  --auto CTRL,TIME,VALUE        host control change, taken at the first block from TIME on\n"
    "  --midi-log-in-fails           the host refuses the plug-in's MIDI log-in\n"
    "  --load-chunk ID=FILE          restore a chunk record before rendering (repeatable)\n"
    "  --save-chunk ID=FILE          save a chunk record after rendering (repeatable); the\n"
    "                                files and the WAV are put in place only once all are written\n"
    "  --bank NAME|FILE.vtpb         play a program of this bank: a factory bank of the bundle\n"
    "                                (static_presets, default_preset_bank) or a bank file\n"
    "  --program N                   play program N (from 0) of --bank, or of the instance's own\n"
    "                                bank (a fresh instance holds static_presets and plays its\n"
    "                                program 0); restored into the instance as a host does\n"
    "  --zone off|N                  the Malvarin key zone: off (every key plays notes) or N from\n"
    "                                1 to 10 as the editor shows it (keys 12 x (N - 1) to\n"
    "                                12 x (N - 1) + 11). By default zone 4, keys 36-47 (C2-B2):\n"
    "                                they play no notes but switch, morph or mutate the program\n"
    "  --bank, --program and --zone change the plug-in's state after --load-chunk; with\n"
    "  --window all of it happens before the editor opens, as a host reopens a project.\n"
    "  --allow-missing-samples       after the render (or --window), each sample the instance\n"
    "                                played without is named on stderr ('tvx-host: sample did\n"
    "                                not load: FILE (oscillator N)') and tvx-host exits with 3;\n"
    "                                the WAV is written all the same. With this option they are\n"
    "                                warnings and the exit code stays 0\n"
    "  --preroll N                   idle ticks before the first block (default 6), then more\n"
    "                                while the plug-in loads samples, for at most 30 s\n"
    "  --editor N                    after the pre-roll, attach the editor to a host window,\n"
    "                                click its centre, run N idle ticks and detach it\n"
    "  --mode offline|concurrent     offline: deliver, render and idle in turn (default);\n"
    "                                concurrent: MIDI, audio and idle on their own threads\n"
    "  --window                      open the editor in a window on $DISPLAY, render on an\n"
    "                                audio thread meanwhile and take commands on standard\n"
    "                                input, one a line, each answered by a line 'ok ...' or\n"
    "                                'error ...'; closing the window or the input quits:\n"
    "      render FILE SECONDS [KEY [VELOCITY [HOLD]]]  record the output, with a note\n"
    "      param N                   control N and its value as the plug-in words it\n"
    "      screenshot FILE           the window as a binary PPM picture\n"
    "      sync                      answers once the editor has seen the input sent before\n"
    "      window                    the window's X id and size\n"
    "      quit                      close the editor, stop audio, delete the instance\n"
    "Options that would do nothing in the mode chosen are refused, and so are options that would\n"
    "override one another (one given twice, --tail with --length, --block with --random-blocks)\n"
    "and an output that would replace an input or another output. Ctrl-C (SIGTERM, SIGHUP)\n"
    "stops a render, leaves the old output as it was and exits with 130 (143, 129).\n"
    "Exit codes: 0 done, 1 failed, 2 wrong options, 3 played without some samples, 130 (143,\n"
    "129) interrupted.\n";

// Takes the whole text or nothing: "1.5s" is refused because strtod stops before the "s". Leading
// white space passes, as strtod skips it.
double parse_double(const std::string& txt, const std::string& what)
{
    if (txt.empty()) { throw UsageError(what + ": number expected"); }
    // strtod sets errno on a range error but never clears it, so an old value would look like a
    // failure here.
    errno      = 0;
    char*  end = nullptr;
    double v   = std::strtod(txt.c_str(), &end);
    // strtod also reads "inf" and "nan" without an error, which is why the value itself is tested
    // as well.
    if (end != txt.c_str() + txt.size() || errno != 0 || !std::isfinite(v))
    {
        throw UsageError(what + ": '" + txt + "' is not a finite number");
    }
    return v;
}

// Both bounds are included. Callers narrow the result to int, int32_t or uint32_t, so lo and hi
// must fit the type they cast to.
long parse_int(const std::string& txt, const std::string& what, long lo, long hi)
{
    if (txt.empty()) { throw UsageError(what + ": whole number expected"); }
    errno     = 0;
    char* end = nullptr;
    // Base 10 is fixed: "010" is ten, and "0x10" is refused since reading stops at the "x".
    long  v   = std::strtol(txt.c_str(), &end, 10);
    if (end != txt.c_str() + txt.size() || errno != 0)
    {
        throw UsageError(what + ": '" + txt + "' is not a whole number");
    }
    // A number too large for long was already refused above through errno, so v is the number as
    // typed.
    if (v < lo || v > hi)
    {
        throw UsageError(what + ": " + txt + " is outside " + std::to_string(lo) + " to " +
                         std::to_string(hi));
    }
    return v;
}

// Keeps empty parts, so "a,,b" gives three and an empty text gives one empty part. The result thus
// has at least one element, and callers can count the fields exactly.
std::vector<std::string> split(const std::string& txt, char sep)
{
    std::vector<std::string> parts;
    size_t                   start = 0;
    while (true)
    {
        const size_t pos = txt.find(sep, start);
        // At the last part pos is npos and the length becomes huge; substr cuts it at the end of
        // the text.
        parts.push_back(txt.substr(start, pos - start));
        if (pos == std::string::npos) { return parts; }
        start = pos + 1;
    }
}

// 0 and 3600 are both accepted. NaN, which would slip through these comparisons, cannot arrive, as
// parse_double refuses it.
double parse_time(const std::string& txt, const std::string& what)
{
    const double t = parse_double(txt, what);
    if (t < 0 || t > 3600) { throw UsageError(what + ": time outside 0 to 3600 seconds"); }
    return t;
}

ChunkFileSpec parse_chunk_file(const std::string& txt, const std::string& what)
{
    // The first "=" separates, so a file name may hold more of them: "ABCD=a=b.bin" means the
    // identifier ABCD and the file "a=b.bin".
    const size_t pos = txt.find('=');
    if (pos == std::string::npos || pos + 1 == txt.size())
    {
        throw UsageError(what + ": ID=FILE expected");
    }
    // An identifier that is missing or not four characters long is refused by parse_four_cc.
    return ChunkFileSpec{parse_four_cc(txt.substr(0, pos)), txt.substr(pos + 1)};
}

// Options that would override one another: a value option given twice, or two that set the same
// thing. The last would win without a word, so neither is taken.
void check_conflicts(const std::vector<std::string>& given)
{
    // Options that add to a list (--note, --auto, --load-chunk, --save-chunk) are left out because
    // they may be repeated, and plain flags because a second one changes nothing. A new option
    // that takes a single value belongs here.
    static const char* const once_opts[] = {"--type",    "--rate",    "--out",    "--in",
                                            "--length",  "--tail",    "--block",  "--random-blocks",
                                            "--midi",    "--tempo",   "--zone",   "--bank",
                                            "--program", "--preroll", "--editor", "--mode"};
    static const char* const pairs[][3]  = {
         {"--tail", "--length", "both set the render's length"},
         {"--block", "--random-blocks", "both set the block lengths"}};
    // Looks at the names as typed and not at the parsed values, since a value equal to its default
    // would not show that the option was given.
    const auto has = [&](const char* opt_0)
    { return std::find(given.begin(), given.end(), opt_0) != given.end(); };
    for (const char* opt_0 : once_opts)
    {
        if (std::count(given.begin(), given.end(), opt_0) > 1)
        {
            throw UsageError(std::string(opt_0) + " is given more than once: give it once");
        }
    }
    for (const auto& p : pairs)
    {
        if (has(p[0]) && has(p[1]))
        {
            // Reads, for example, "--tail and --length both set the render's length: give one".
            throw UsageError(std::string(p[0]) + " and " + p[1] + " " + p[2] + ": give one");
        }
    }
}

}  // namespace

const char* get_usage_text() noexcept { return usage_text; }

// Packs the characters with the first in the highest byte: "msRT" becomes 0x6D735254. Case and
// spaces count, as the bytes are taken as they are.
uint32_t parse_four_cc(const std::string& txt)
{
    if (txt.size() != 4) { throw UsageError("identifier '" + txt + "' is not four characters"); }
    uint32_t id = 0;
    // Without the cast to uint8_t, a character above 0x7F could be negative as a char, and its
    // sign bits would overwrite the characters packed before it.
    for (char c : txt) { id = (id << 8) | uint8_t(c); }
    return id;
}

// The reverse of parse_four_cc, for display: a byte outside printable ASCII becomes "?", so such a
// text does not parse back to the same identifier.
std::string four_cc_text(uint32_t id)
{
    std::string txt;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const char c = char((id >> shift) & 0xFFu);
        txt += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return txt;
}

// Gives two events for each note, in the order of the notes and not of time: with overlapping
// notes, the end of the first stands before the start of the second although it comes later.
// Whoever needs time order must sort.
std::vector<MidiEvent> notes_to_events(const std::vector<NoteSpec>& notes)
{
    std::vector<MidiEvent> events;
    for (const NoteSpec& n : notes)
    {
        // Channels count from 1 on the command line and from 0 in the status byte, so channel 1
        // gives 0x90 and channel 16 gives 0x9F.
        const uint8_t ch = uint8_t(n.channel - 1);
        events.push_back(
            MidiEvent{n.start_s, {uint8_t(0x90u | ch), uint8_t(n.key), uint8_t(n.velocity)}});
        // A note of key 60 from 1 s for 0.5 s ends with 0x80, 60, 0 at 1.5 s.
        events.push_back(
            MidiEvent{n.start_s + n.length_s, {uint8_t(0x80u | ch), uint8_t(n.key), 0}});
    }
    return events;
}

// Opens no file and checks one option at a time; what depends on several options waits until the
// loop is done, so their order on the command line does not matter there. Throws UsageError at the
// first word it cannot take.
HostOptions parse_args(const std::vector<std::string>& args)
{
    HostOptions opt;
    size_t      pos      = 0;
    // Steps pos onto the value, so the loop does not read that word as an option. A value may
    // therefore start with "-", as a negative control value does.
    auto        value_of = [&](const std::string& name) -> std::string
    {
        if (pos + 1 >= args.size()) { throw UsageError(name + " needs a value"); }
        return args[++pos];
    };
    for (; pos < args.size(); ++pos)
    {
        // The reference stays on the option's own word while value_of moves pos on, so the
        // messages below name the option and not its value.
        const std::string& a = args[pos];
        // Only words standing in an option's place get here, never values. The name is noted
        // before it is recognised; an unknown one ends the parsing further down anyway.
        if (a.size() > 2 && a[0] == '-' && a[1] == '-') { opt.given.push_back(a); }
        if (a == "--list") { opt.list_flag = true; }
        else if (a == "--type") { opt.type_sel = value_of(a); }
        else if (a == "--rate")
        {
            opt.sample_rate = int32_t(parse_int(value_of(a), a, 1, 1536000));
        }
        else if (a == "--out")
        {
            opt.out_path = value_of(a);
            // An empty out_path later means that no --out was given and nothing is rendered, so an
            // empty value must not pass for that.
            if (opt.out_path.empty()) { throw UsageError(a + ": empty path"); }
        }
        else if (a == "--zone")
        {
            const std::string z = value_of(a);
            // Stored from 0 while the user counts from 1: "4" becomes 3, whose keys start at 12 x
            // 3 = 36.
            opt.zone = (z == "off") ? HostOptions::ZONE_OFF : int(parse_int(z, a, 1, 10)) - 1;
        }
        else if (a == "--bank")
        {
            opt.bank = value_of(a);
            // An empty bank stands for no --bank at all, just as with --out.
            if (opt.bank.empty()) { throw UsageError(a + ": empty name"); }
        }
        else if (a == "--program") { opt.program = int(parse_int(value_of(a), a, 0, 1023)); }
        else if (a == "--in") { opt.in_path = value_of(a); }
        else if (a == "--length") { opt.length_s = parse_time(value_of(a), a); }
        else if (a == "--tail") { opt.tail_s = parse_time(value_of(a), a); }
        else if (a == "--block")
        {
            opt.block_len   = int(parse_int(value_of(a), a, 1, 65536));
            opt.random_flag = false;
        }
        else if (a == "--random-blocks")
        {
            // "7:32" gives seed 7 and lengths up to 32; "7" alone leaves the default maximum.
            // parts[0] is there even for an empty value, which parse_int then refuses.
            const auto parts = split(value_of(a), ':');
            if (parts.size() > 2) { throw UsageError(a + ": SEED[:MAX] expected"); }
            opt.random_seed = uint32_t(parse_int(parts[0], a, 0, 4294967295L));
            if (parts.size() == 2) { opt.random_max = int(parse_int(parts[1], a, 1, 65536)); }
            opt.random_flag = true;
        }
        else if (a == "--midi") { opt.midi_path = value_of(a); }
        else if (a == "--note")
        {
            const auto p = split(value_of(a), ',');
            // The count is checked first, as the fields below are read by index.
            if (p.size() != 5) { throw UsageError(a + ": KEY,START,LEN,VEL,CH expected"); }
            NoteSpec n;
            n.key      = int(parse_int(p[0], "note key", 0, 127));
            n.start_s  = parse_time(p[1], "note start");
            n.length_s = parse_time(p[2], "note length");
            // Starts at 1 because a MIDI note-on with velocity 0 counts as a note-off.
            n.velocity = int(parse_int(p[3], "note velocity", 1, 127));
            n.channel  = int(parse_int(p[4], "note channel", 1, 16));
            opt.notes.push_back(n);
        }
        else if (a == "--tempo")
        {
            opt.tempo = parse_double(value_of(a), a);
            if (!(opt.tempo > 0)) { throw UsageError(a + ": the tempo must be above 0"); }
            // Tells a tempo that was asked for from the default one, which the number alone
            // cannot.
            opt.tempo_flag = true;
        }
        else if (a == "--auto")
        {
            const auto p = split(value_of(a), ',');
            if (p.size() != 3) { throw UsageError(a + ": CTRL,TIME,VALUE expected"); }
            AutomationSpec s;
            s.control = int32_t(parse_int(p[0], "control index", 1, 1000000));
            s.time_s  = parse_time(p[1], "control time");
            s.value   = parse_double(p[2], "control value");
            opt.automation.push_back(s);
        }
        else if (a == "--midi-log-in-fails") { opt.midi_log_in_fails_flag = true; }
        else if (a == "--allow-missing-samples") { opt.allow_missing_samples_flag = true; }
        else if (a == "--load-chunk")
        {
            opt.load_chunks.push_back(parse_chunk_file(value_of(a), a));
        }
        else if (a == "--save-chunk")
        {
            opt.save_chunks.push_back(parse_chunk_file(value_of(a), a));
        }
        else if (a == "--preroll")
        {
            opt.preroll_ticks = int(parse_int(value_of(a), a, 0, 100000));
        }
        else if (a == "--editor")
        {
            opt.editor_ticks = int(parse_int(value_of(a), a, 0, 100000));
        }
        else if (a == "--window") { opt.window_flag = true; }
        else if (a == "--mode")
        {
            const std::string m = value_of(a);
            if (m == "offline") { opt.concurrent_flag = false; }
            else if (m == "concurrent") { opt.concurrent_flag = true; }
            else { throw UsageError(a + ": offline or concurrent expected, not '" + m + "'"); }
        }
        else if (!a.empty() && a[0] == '-') { throw UsageError("unknown option " + a); }
        else if (opt.bundle_path.empty()) { opt.bundle_path = a; }
        else { throw UsageError("more than one bundle given: " + a); }
    }
    if (opt.bundle_path.empty()) { throw UsageError("no bundle given"); }
    // Needs the complete list of names, hence after the loop.
    check_conflicts(opt.given);
    // Puts the changes in time order whatever their order on the command line. The sort is stable,
    // so of two changes at the same time the one typed first stays first.
    std::stable_sort(opt.automation.begin(), opt.automation.end(),
                     [](const AutomationSpec& x, const AutomationSpec& y)
                     { return x.time_s < y.time_s; });
    return opt;
}

// Goes by the names in given, so it needs options that came from parse_args. The modes are tried
// in the order window, list, then neither with no --out; a run with --out passes whatever it was
// given.
void check_option_use(const HostOptions& opt)
{
    // What each mode reads besides the bundle.
    static const char* const window_opts[] = {"--window",
                                              "--type",
                                              "--rate",
                                              "--block",
                                              "--tempo",
                                              "--preroll",
                                              "--allow-missing-samples",
                                              "--load-chunk",
                                              "--bank",
                                              "--program",
                                              "--zone"};
    for (const std::string& g : opt.given)
    {
        if (opt.window_flag)
        {
            // The list names what is allowed, so a new option is refused with --window until it is
            // added here. --list and --out are refused this way too.
            if (std::find(std::begin(window_opts), std::end(window_opts), g) ==
                std::end(window_opts))
            {
                throw UsageError(g + " does nothing with --window");
            }
        }
        else if (opt.list_flag && g != "--list")
        {
            throw UsageError(g + " does nothing with --list");
        }
        else if (!opt.list_flag && opt.out_path.empty() && g != "--list")
        {
            // A bundle with no options at all has an empty given and passes; its types are then
            // printed and nothing more.
            throw UsageError("no --out given: nothing is rendered, so " + g + " does nothing");
        }
    }
}

// Decides by the text alone, without looking at the disk. "mybank" is taken as a factory bank's
// name, while "./mybank" and "mybank.vtpb" are files. The bare ".vtpb" has no name before its
// ending and is not a path by this test.
bool is_bank_path(const std::string& bank)
{
    return bank.find('/') != std::string::npos ||
           (bank.size() > 5 && bank.compare(bank.size() - 5, 5, ".vtpb") == 0);
}

// Catches a mistyped factory bank before the plug-in is loaded and lists the names that would
// work. A bank file's path is not checked here.
void check_bank_name(const HostOptions& opt)
{
    if (opt.bank.empty() || is_bank_path(opt.bank)) { return; }
    const std::string folder = opt.bundle_path + "/Contents/Resources/vtpb";
    DIR*              d      = ::opendir(folder.c_str());
    // A bundle without its banks fails where the bank is read, with the system's reason.
    if (d == nullptr) { return; }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d))
    {
        // Copied, because the next readdir may overwrite the entry it points to.
        const std::string name = e->d_name;
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vtpb") == 0)
        {
            // The ending is dropped, as the user types the bank's name without it.
            names.push_back(name.substr(0, name.size() - 5));
        }
    }
    ::closedir(d);
    if (std::find(names.begin(), names.end(), opt.bank) != names.end()) { return; }
    // readdir gives no particular order; sorting keeps the message the same from run to run.
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& n : names) { list += (list.empty() ? "" : ", ") + n; }
    throw UsageError("--bank: '" + opt.bank + "' is not a factory bank of the bundle (" +
                     (list.empty() ? std::string("it has none") : list) +
                     ") nor a bank file's path");
}

// Hands over each file the options name, then asks once for a clash. The wording passed with a
// path is what the user reads in the message, so it must tell them which option to change.
void check_file_roles(const HostOptions& opt)
{
    FileRoles roles;
    // Added as a folder, so an output anywhere below the bundle is refused, factory banks
    // included.
    roles.add_input_folder("the bundle", opt.bundle_path);
    // The shared object itself, should the bundle's folder be reached through another name.
    try
    {
        roles.add_input("the bundle's plug-in", PlugInModule::so_path_of(opt.bundle_path));
    }
    catch (const HostError&)
    {
        // Not a bundle's name: loading it says so.
    }
    roles.add_input("--midi", opt.midi_path);
    roles.add_input("--in", opt.in_path);
    for (const ChunkFileSpec& c : opt.load_chunks) { roles.add_input("--load-chunk", c.path); }
    // A factory bank's name is not a path; taken as one, it would be looked up in the current
    // folder.
    if (is_bank_path(opt.bank)) { roles.add_input("--bank", opt.bank); }
    roles.add_output("--out", opt.out_path);
    // As outputs these are also compared with one another and with --out, so two chunks saved to
    // the same file are refused.
    for (const ChunkFileSpec& c : opt.save_chunks) { roles.add_output("--save-chunk", c.path); }
    if (const std::string clash = roles.find_clash(); !clash.empty()) { throw UsageError(clash); }
}

// Every call of next then gives len, and no state moves.
BlockSchedule BlockSchedule::fixed(int len)
{
    BlockSchedule s;
    s._len = len;
    return s;
}

// max_len is itself a possible length. Two schedules made with the same arguments give the same
// sequence, which lets a render be repeated.
BlockSchedule BlockSchedule::random(uint32_t seed, int max_len)
{
    BlockSchedule s;
    s._random_flag = true;
    s._len         = max_len;
    s._state       = seed;
    return s;
}

// Advances the state on each random call, so the sequence depends on how many lengths were taken
// before. A caller must cope with a length of 0, which the random schedule gives on purpose.
int BlockSchedule::next()
{
    if (!_random_flag) { return _len; }
    // splitmix64: the same lengths for a seed on every machine.
    _state += 0x9E3779B97F4A7C15ull;
    // The mixing works on a copy; _state itself only moves by the fixed step, which keeps the
    // sequence going.
    uint64_t z = _state;
    z          = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z          = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Two of the eight cases are set aside for the lengths 0 and 1, so these edge cases turn up
    // often even when the maximum is large.
    switch (z % 8)
    {
    case 0: return 0;
    case 1: return 1;
    // The shift drops the low bits that chose the case. The + 1 makes the maximum reachable and
    // keeps the divisor above 0: with a maximum of 64, a shifted value of 200 gives 200 % 65 = 5.
    default: return int((z >> 8) % uint64_t(_len + 1));
    }
}

}  // namespace host
