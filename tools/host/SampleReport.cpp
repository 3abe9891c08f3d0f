#include "SampleReport.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace host
{

namespace
{

constexpr int32_t MAX_NAMED = 64;

// A plug-in's text goes to a terminal: no control sequence gets through.
std::string printable(const std::string& txt)
{
    std::string res = txt;
    for (char& c : res)
    {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) { c = '?'; }
    }
    return res;
}

// The file's name, as the editor names a sample: the folder the plug-in's bank names is only
// the first of the places it looks in.
std::string describe(const SampleReport::Sample& s)
{
    const size_t      slash = s.name.find_last_of('/');
    const std::string file  = (slash == std::string::npos) ? s.name : s.name.substr(slash + 1);
    std::string       txt   = file.empty() ? std::string("(no name)") : printable(file);
    if (s.oscillator > 0) { txt += " (oscillator " + std::to_string(s.oscillator) + ")"; }
    return txt;
}

}  // namespace

bool has_missing_sample_call(const RtasEntryTable& api) noexcept
{
    return api.table_size >=
               offsetof(RtasEntryTable, get_missing_samples) + sizeof(api.get_missing_samples) &&
           api.get_missing_samples != nullptr;
}

SampleReport ask_missing_samples(const RtasEntryTable& api, RtasInstance* inst_ptr)
{
    SampleReport rep;
    if (!has_missing_sample_call(api))
    {
        rep.reason = "its interface predates the question";
        return rep;
    }
    std::vector<RtasSampleInfo> arr(static_cast<size_t>(MAX_NAMED));
    int32_t                     count = 0;
    const int32_t ret = api.get_missing_samples(inst_ptr, arr.data(), MAX_NAMED, &count);
    if (ret == rtas::ERR_NOT_TOLD)
    {
        rep.reason = "it does not keep track of them";
        return rep;
    }
    if (ret < 0 || count < 0)
    {
        rep.reason = "the question failed (plug-in code " + std::to_string(ret) + ")";
        return rep;
    }
    rep.known_flag = true;
    rep.count      = count;
    for (int32_t i = 0; i < std::min(count, MAX_NAMED); ++i)
    {
        const RtasSampleInfo& info = arr[size_t(i)];
        // The plug-in's text ends at its zero or at the field's end, whichever comes first.
        const size_t len = strnlen(info.name, sizeof(info.name));
        rep.samples.push_back({std::max(info.oscillator, 0), std::string(info.name, len)});
    }
    return rep;
}

int report_missing_samples(const SampleReport& rep, bool allow_flag, const std::string& out_path,
                           std::ostream& err)
{
    if (!rep.known_flag)
    {
        err << "tvx-host: warning: the plug-in cannot say whether its samples loaded: "
            << rep.reason << "\n";
        return 0;
    }
    if (rep.count <= 0) { return 0; }
    const char* const lead_0 = allow_flag ? "tvx-host: warning: " : "tvx-host: ";
    for (const SampleReport::Sample& s : rep.samples)
    {
        err << lead_0 << "sample did not load: " << describe(s) << "\n";
    }
    const int32_t unnamed = rep.count - int32_t(rep.samples.size());
    if (unnamed > 0)
    {
        err << lead_0 << "and " << unnamed << " more sample" << (unnamed == 1 ? "" : "s")
            << " did not load\n";
    }
    if (allow_flag) { return 0; }
    err << "tvx-host: the instance played without " << rep.count << " sample"
        << (rep.count == 1 ? "" : "s")
        << (out_path.empty() ? std::string() : "; " + out_path + " holds what it played")
        << " (--allow-missing-samples accepts this)\n";
    return EXIT_MISSING_SAMPLES;
}

}  // namespace host
