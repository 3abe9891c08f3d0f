#pragma once

#include "SmfReader.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace host
{

class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct NoteSpec
{
    int    key      = 60;
    double start_s  = 0;
    double length_s = 0;
    int    velocity = 100;
    int    channel  = 1;  // 1 to 16
};

struct AutomationSpec
{
    int32_t control = 0;  // the library's control index, from 1
    double  time_s  = 0;
    double  value   = 0;  // continuous value, or the discrete value
};

struct ChunkFileSpec
{
    uint32_t    id = 0;
    std::string path;
};

struct HostOptions
{
    std::string                 bundle_path;
    bool                        list_flag = false;
    std::string                 type_sel;  // type identifier or position; empty: the first type
    int32_t                     sample_rate = 48000;
    std::string                 out_path;
    std::string                 in_path;
    double                      length_s    = -1;  // < 0: from the MIDI's end plus the tail
    double                      tail_s      = -1;  // < 0: until the output is silent (TailWatch)
    int                         block_len   = 512;
    bool                        random_flag = false;
    uint32_t                    random_seed = 0;
    int                         random_max  = 64;
    std::string                 midi_path;
    std::vector<NoteSpec>       notes;
    std::vector<AutomationSpec> automation;
    bool                        tempo_flag             = false;
    double                      tempo                  = 120;
    bool                        midi_log_in_fails_flag = false;
    std::vector<ChunkFileSpec>  load_chunks;
    std::vector<ChunkFileSpec>  save_chunks;
    int                         preroll_ticks   = 6;
    int                         editor_ticks    = -1;  // -1: the editor is not attached
    bool                        concurrent_flag = false;
    bool                        window_flag     = false;  // the editor in a window of its own
    // The Malvarin key zone set in the plug-in's state: unset, off, or the octave of its lowest
    // key (0 for keys 0-11; the option and the editor count from 1).
    static constexpr int        ZONE_UNSET = -2;
    static constexpr int        ZONE_OFF   = -1;
    int                         zone       = ZONE_UNSET;
    std::string                 bank;          // factory bank name or bank file; empty: the instance's
    int                         program = -1;  // program of the bank from 0; -1: none chosen
    bool                        allow_missing_samples_flag = false;  // warn, exit 0
    // The options given, in order, for check_option_use.
    std::vector<std::string>    given;
};

// Throws UsageError with the reason.
HostOptions parse_args(const std::vector<std::string>& args);
// Throws UsageError naming the first option that would do nothing in the mode chosen: without
// --out (or with --list) nothing is rendered; --window renders through its own commands.
void check_option_use(const HostOptions& opt);
// Throws UsageError when an output would replace an input (the bundle, --midi, --in,
// --load-chunk, a bank file) or another output.
void check_file_roles(const HostOptions& opt);
// Throws UsageError, listing the bundle's factory banks, when --bank names none of them.
void check_bank_name(const HostOptions& opt);
// Whether --bank names a file rather than a factory bank of the bundle.
bool        is_bank_path(const std::string& bank);
const char* get_usage_text() noexcept;

// Helpers shared with the tests.
uint32_t               parse_four_cc(const std::string& txt);  // four characters
std::string            four_cc_text(uint32_t id);
std::vector<MidiEvent> notes_to_events(const std::vector<NoteSpec>& notes);

// Host block lengths: fixed, or drawn from a seeded generator that often gives 0 and 1.
class BlockSchedule
{
public:
    static BlockSchedule fixed(int len);
    static BlockSchedule random(uint32_t seed, int max_len);

    int next();

private:
    bool     _random_flag = false;
    int      _len         = 512;
    uint64_t _state       = 0;
};

}  // namespace host
