#include "SampleReport.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace host
{

namespace
{

constexpr int32_t MAX_NAMED = 64;

// The UTF-8 character at pos: its length when it is well formed and no control character, or
// minus the length to skip for one '?' (a control character: C0, DEL, C1; a malformed byte).
// The host links nothing of the plug-in's, its text codec included.
int printable_len(const std::string& txt, size_t pos)
{
    const auto          at   = [&](size_t i) { return static_cast<unsigned char>(txt[i]); };
    const unsigned char lead = at(pos);
    if (lead < 0x80) { return (lead >= 0x20 && lead != 0x7F) ? 1 : -1; }
    const int len = (lead >= 0xC2 && lead <= 0xDF)   ? 2
                    : (lead >= 0xE0 && lead <= 0xEF) ? 3
                    : (lead >= 0xF0 && lead <= 0xF4) ? 4
                                                     : 0;
    if (len == 0 || txt.size() - pos < size_t(len)) { return -1; }
    for (int i = 1; i < len; ++i)
    {
        if ((at(pos + size_t(i)) & 0xC0) != 0x80) { return -1; }
    }
    // U+0080 to U+009F, CSI among them.
    return (lead == 0xC2 && at(pos + 1) < 0xA0) ? -len : len;
}

// A plug-in's text goes to a terminal: no control sequence gets through.
std::string printable(const std::string& txt)
{
    std::string res;
    for (size_t pos = 0; pos < txt.size();)
    {
        const int len = printable_len(txt, pos);
        if (len < 0) { res += '?'; }
        else { res.append(txt, pos, size_t(len)); }
        pos += size_t(std::abs(len));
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
    if (ret != rtas::NO_ERR || count < 0)
    {
        rep.failed_flag = true;
        rep.reason      = "the question failed (plug-in code " + std::to_string(ret) + ")";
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
        if (rep.failed_flag && !allow_flag)
        {
            err << "tvx-host: the plug-in failed to say whether its samples loaded: " << rep.reason
                << "\n";
            return EXIT_QUESTION_FAILED;
        }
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
