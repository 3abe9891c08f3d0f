#pragma once

#include "rtas/RtasHostApi.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace host
{

// Exit code of a render that played without some of its samples.
inline constexpr int EXIT_MISSING_SAMPLES = 3;
// Exit code when the plug-in failed to answer which samples it played without.
inline constexpr int EXIT_QUESTION_FAILED = 1;

// What an instance said about the samples it played without.
struct SampleReport
{
    struct Sample
    {
        int32_t     oscillator = 0;  // from 1; 0 when not known
        std::string name;
    };

    bool                known_flag  = false;  // false: the plug-in cannot say
    bool                failed_flag = false;  // not known because the question failed
    std::string         reason;               // why not, when not known
    int32_t             count = 0;            // may pass samples.size()
    std::vector<Sample> samples;
};

// Whether the plug-in's table holds get_missing_samples (a shorter one is older).
bool has_missing_sample_call(const RtasEntryTable& api) noexcept;

// Asks the instance, on the main thread while no render runs. Never throws for the plug-in's
// answer: a missing call or a failed one gives a report that is not known.
SampleReport ask_missing_samples(const RtasEntryTable& api, RtasInstance* inst_ptr);

// Names each missing sample on err, then answers the exit code: EXIT_MISSING_SAMPLES unless
// allow_flag (then the lines are warnings) or nothing is missing. A plug-in that cannot say
// (older, or keeping no track) is a warning, exit 0: the render may well be whole. A question
// that failed is an error, EXIT_QUESTION_FAILED, unless allow_flag. out_path: the WAV written,
// empty for none.
int report_missing_samples(const SampleReport& rep, bool allow_flag, const std::string& out_path,
                           std::ostream& err);

}  // namespace host
