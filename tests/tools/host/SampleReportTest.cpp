// What tvx-host makes of an instance's answer about its samples, with entry tables made here.
#include "SampleReport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace sample_report_test
{
namespace
{

// What the fake call answers.
struct Answer
{
    int32_t                     ret   = 0;
    // Kept apart from the size of arr, so a test can report more samples than it describes.
    int32_t                     count = 0;
    std::vector<RtasSampleInfo> arr;
};
// Shared by the tests because the table holds a plain function pointer, which leaves the fake no
// other way to get its data. Set it before asking.
Answer answer;

// Fills at most max entries, and no more than arr holds, but reports the count in full, so the
// caller can tell how many were left out. The instance is not looked at, which is why the tests
// can pass nullptr for it.
int32_t fake_missing(RtasInstance*, RtasSampleInfo* arr_ptr, int32_t max, int32_t* count_ptr)
{
    for (int32_t i = 0; i < max && size_t(i) < answer.arr.size(); ++i)
    {
        arr_ptr[i] = answer.arr[size_t(i)];
    }
    *count_ptr = answer.count;
    return answer.ret;
}

RtasSampleInfo info(int32_t osc, const char* name_0)
{
    RtasSampleInfo s{};
    s.oscillator = osc;
    // The struct starts zeroed and the last byte is left alone, so even a name cut short ends with
    // a zero.
    std::strncpy(s.name, name_0, sizeof(s.name) - 1);
    return s;
}

RtasEntryTable table_with_call()
{
    // The other calls in the table stay null; only the question about samples can be asked through
    // it.
    RtasEntryTable t{};
    t.api_version         = RTAS_HOST_API_VERSION;
    t.table_size          = uint32_t(sizeof(RtasEntryTable));
    t.get_missing_samples = &fake_missing;
    return t;
}

struct ReportRun
{
    // Starts at a value no test expects.
    int         code = -1;
    std::string err;
};

ReportRun report(bool allow_flag, const std::string& out_path = "/o/song.wav")
{
    const RtasEntryTable t = table_with_call();
    std::ostringstream   err;
    ReportRun            r;
    // Both steps in a row: the table's answer becomes a SampleReport, which is then turned into
    // lines on err and an exit code.
    r.code = host::report_missing_samples(host::ask_missing_samples(t, nullptr), allow_flag,
                                          out_path, err);
    r.err  = err.str();
    return r;
}

class SampleReport : public ::testing::Test
{
protected:
    // Clears what the test before left in the shared answer.
    void SetUp() override { answer = Answer{}; }
};

// A plug-in built before the call (shorter table), or one whose table leaves it empty, cannot
// say: a warning, never "all loaded" and never a failure.
TEST_F(SampleReport, TableWithoutTheCallIsNotKnown)
{
    RtasEntryTable old        = table_with_call();
    // The size ends just before the field, so the call counts as absent although its pointer is
    // still set. The size has to be checked before the pointer is read.
    old.table_size            = uint32_t(offsetof(RtasEntryTable, get_missing_samples));
    RtasEntryTable empty      = table_with_call();
    // The opposite case: the table is long enough, but the pointer is null.
    empty.get_missing_samples = nullptr;
    answer.count              = 1;  // would be taken if the call were made
    for (const RtasEntryTable* t : {&old, &empty})
    {
        EXPECT_FALSE(host::has_missing_sample_call(*t));
        const host::SampleReport rep = host::ask_missing_samples(*t, nullptr);
        EXPECT_FALSE(rep.known_flag);
        std::ostringstream err;
        // The code is 0 even though missing samples are not allowed here: not knowing is no
        // failure.
        EXPECT_EQ(host::report_missing_samples(rep, false, "x.wav", err), 0);
        EXPECT_EQ(err.str(), "tvx-host: warning: the plug-in cannot say whether its samples "
                             "loaded: its interface predates the question\n");
    }
    EXPECT_TRUE(host::has_missing_sample_call(table_with_call()));
}

TEST_F(SampleReport, AnswersGiveTheirLinesAndExitCode)
{
    struct Row
    {
        const char*                 name;
        int32_t                     ret;
        int32_t                     count;
        std::vector<RtasSampleInfo> arr;
        // Stands for --allow-missing-samples: missing samples, or a question that failed, then
        // give warnings and code 0.
        bool                        allow_flag;
        int                         code;
        // The whole text expected, compared exactly, so a change of wording in the report must be
        // made here too.
        const char*                 err;
    };
    // Names lose their folders, so "/folder/" leaves nothing and prints as "(no name)". Oscillator
    // 0 gets no suffix, as b.wav shows. A control character becomes one question mark, whether it
    // is a single byte such as \x1b or \233 or the two-byte UTF-8 form \302\233. An octal escape
    // takes at most three digits, so "\23331m" is the byte \233 followed by "31m". Any code other
    // than 0 and ERR_NOT_TOLD counts as a failed question, even the positive 5, and the sample
    // that came with it is not listed.
    const Row rows[] = {
        {"NothingMissing", 0, 0, {}, false, 0, ""},
        {"OneMissing",
         0,
         1,
         {info(1, "/lib/samples/Square Chorus.wav")},
         false,
         host::EXIT_MISSING_SAMPLES,
         "tvx-host: sample did not load: Square Chorus.wav (oscillator 1)\n"
         "tvx-host: the instance played without 1 sample; /o/song.wav holds what it played "
         "(--allow-missing-samples accepts this)\n"},
        {"AllowedAreWarnings",
         0,
         2,
         {info(1, "a.wav"), info(0, "b.wav")},
         true,
         0,
         "tvx-host: warning: sample did not load: a.wav (oscillator 1)\n"
         "tvx-host: warning: sample did not load: b.wav\n"},
        {"ControlCharactersAndNoName",
         0,
         2,
         {info(1, "Red\x1b[31m\n.wav"), info(1, "/folder/")},
         true,
         0,
         "tvx-host: warning: sample did not load: Red?[31m?.wav (oscillator 1)\n"
         "tvx-host: warning: sample did not load: (no name) (oscillator 1)\n"},
        {"CannotSay",
         rtas::ERR_NOT_TOLD,
         0,
         {},
         false,
         0,
         "tvx-host: warning: the plug-in cannot say whether its samples loaded: it does not keep "
         "track of them\n"},
        {"CallFailed",
         rtas::ERR_EXCEPTION,
         0,
         {},
         false,
         1,
         "tvx-host: the plug-in failed to say whether its samples loaded: the question failed "
         "(plug-in code -20030)\n"},
        {"CallFailedAllowed",
         rtas::ERR_EXCEPTION,
         0,
         {},
         true,
         0,
         "tvx-host: warning: the plug-in cannot say whether its samples loaded: the question "
         "failed (plug-in code -20030)\n"},
        {"PositiveCodeIsNoAnswer",
         5,
         1,
         {info(1, "a.wav")},
         false,
         1,
         "tvx-host: the plug-in failed to say whether its samples loaded: the question failed "
         "(plug-in code 5)\n"},
        {"C1ControlsToo",
         0,
         2,
         {info(1, "Red\302\23331m.wav"), info(2, "Raw\23331m.wav")},
         true,
         0,
         "tvx-host: warning: sample did not load: Red?31m.wav (oscillator 1)\n"
         "tvx-host: warning: sample did not load: Raw?31m.wav (oscillator 2)\n"},
    };
    for (const Row& row : rows)
    {
        // All three fields are set for each row, because SetUp runs once for the whole test and
        // not between rows.
        answer.ret        = row.ret;
        answer.count      = row.count;
        answer.arr        = row.arr;
        const ReportRun r = report(row.allow_flag);
        EXPECT_EQ(r.code, row.code) << row.name;
        EXPECT_EQ(r.err, row.err) << row.name;
    }
}

// More samples than the host asks names of: the rest are counted.
TEST_F(SampleReport, SamplesPastTheNamedOnesAreCounted)
{
    answer.count = 70;
    // The array holds all 70 entries, so it is the host's own limit that stops the names at 64.
    answer.arr.assign(70, info(2, "a.wav"));
    const ReportRun r = report(false);
    EXPECT_EQ(r.code, host::EXIT_MISSING_SAMPLES);
    std::string expected;
    for (int i = 0; i < 64; ++i)
    {
        expected += "tvx-host: sample did not load: a.wav (oscillator 2)\n";
    }
    // 70 less the 64 named leaves 6, while the closing line gives the full 70.
    expected += "tvx-host: and 6 more samples did not load\n"
                "tvx-host: the instance played without 70 samples; /o/song.wav holds what it "
                "played (--allow-missing-samples accepts this)\n";
    EXPECT_EQ(r.err, expected);
}

// A name that fills its field without a zero is read to the field's end, not past it.
TEST_F(SampleReport, NameWithoutItsZeroStopsAtTheFieldsEnd)
{
    // Built by hand because info() keeps a zero in the last byte, and this case needs a name
    // without one.
    RtasSampleInfo full{};
    full.oscillator = 1;
    std::memset(full.name, 'z', sizeof(full.name));
    answer.count                 = 1;
    answer.arr                   = {full};
    // Asked without the report step, so the name is compared as it was read from the field.
    const host::SampleReport rep = host::ask_missing_samples(table_with_call(), nullptr);
    ASSERT_EQ(rep.samples.size(), 1u);
    EXPECT_EQ(rep.samples[0].name, std::string(sizeof(full.name), 'z'));
}

}  // namespace
}  // namespace sample_report_test
