/*
 * Runs the library's process, effect type, group and custom view classes through subclasses that
 * add little or nothing, so the answers seen are mostly the library's defaults. A group creates
 * its types on Initialize, a type gives its name, channel counts and a process made by an attached
 * creator, and a process numbers its controls from one and passes control changes to host
 * callbacks. The current resource file and the list of view creators outlive a single object, so
 * the tests that change them restore or clear them before they end.
 */
#include "rtas/CProcess.h"
#include "rtas/CEffectType.h"
#include "rtas/CPlugInView.h"
#include "rtas/CProcessGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Overrides nothing, so every answer a test gets from it is the base class's own.
class PlainProcess : public CEffectProcessMIDI
{
};

TEST(CProcess, ControlsAreNumberedFromOneInTheOrderAdded)
{
    PlainProcess                 proc;
    std::vector<CPluginControl*> added;
    for (int i = 0; i < 3; ++i)
    {
        added.push_back(
            new CPluginControl_OnOff(make_os_type("ctl0") + OSType(i), "c", false, true));
        EXPECT_EQ(proc.AddControl(added.back()), i + 1);
    }
    // A null control is answered with 0, which is no valid index, and takes no number: the count
    // below is still 3.
    EXPECT_EQ(proc.AddControl(nullptr), 0);
    ASSERT_EQ(proc.GetNumControls(), 3);
    for (int i = 0; i < 3; ++i) { EXPECT_EQ(proc.GetControl(i + 1), added[size_t(i)]); }
    // Both neighbours of the valid range 1 to 3 and the integer limits must give null rather than
    // reach into the list.
    for (int32_t absent : {0, -1, 4, INT32_MAX, INT32_MIN})
    {
        EXPECT_EQ(proc.GetControl(absent), nullptr);
    }
}

// Collects the host callbacks as text in the order they arrive, so one comparison checks calls,
// arguments and order together.
struct Report
{
    std::vector<std::string> calls;
};

TEST(CProcess, TouchSetAndReleaseReachTheHostOnlyForExistingControls)
{
    PlainProcess proc;
    proc.AddControl(new CPluginControl_Linear(make_os_type("gain"), "Gain", 0, 1, 0.01, 0, true));
    Report            rep;
    // The callbacks are lambdas without captures, as plain function pointers need. The report
    // therefore travels as the first member and comes back to each callback as its void pointer.
    RtasHostCallbacks cb{
        &rep,
        [](void* d, int32_t i)
        { static_cast<Report*>(d)->calls.push_back("touch " + std::to_string(i)); },
        [](void* d, int32_t i, int32_t v) {
            static_cast<Report*>(d)->calls.push_back("set " + std::to_string(i) + " " +
                                                     std::to_string(v));
        },
        [](void* d, int32_t i)
        { static_cast<Report*>(d)->calls.push_back("release " + std::to_string(i)); }};
    proc.SetHostCallbacks(&cb);
    EXPECT_EQ(proc.TouchControl(1), rtas::NO_ERR);
    EXPECT_EQ(proc.SetControlValue(1, 12345), rtas::NO_ERR);
    EXPECT_EQ(proc.ReleaseControl(1), rtas::NO_ERR);
    EXPECT_EQ(proc.TouchControl(2), rtas::ERR_BAD_PARAM);
    EXPECT_EQ(proc.SetControlValue(0, 1), rtas::ERR_BAD_PARAM);
    EXPECT_EQ(proc.ReleaseControl(2), rtas::ERR_BAD_PARAM);
    // Three entries only: the calls with index 2 and 0 were refused before any callback was made.
    EXPECT_EQ(rep.calls, (std::vector<std::string>{"touch 1", "set 1 12345", "release 1"}));
    EXPECT_EQ(proc.GetControl(1)->GetValue(), 12345);
}

TEST(CProcess, DefaultChunkOperationsAnswerChunkNotFound)
{
    PlainProcess    proc;
    // Preset to a value no call would give, to show that a refused size request leaves the
    // caller's variable alone.
    int32_t         size = 99;
    SFicPlugInChunk rec{};
    EXPECT_EQ(proc.GetChunkSize(make_os_type("VTOC"), &size), rtas::ERR_CHUNK_NOT_FOUND);
    EXPECT_EQ(size, 99);
    EXPECT_EQ(proc.GetChunk(make_os_type("VTOC"), &rec), rtas::ERR_CHUNK_NOT_FOUND);
    EXPECT_EQ(proc.SetChunk(make_os_type("VTOC"), &rec), rtas::ERR_CHUNK_NOT_FOUND);
}

// The library's own answers about controls, for a process that does not give its own.
TEST(CProcess, DefaultControlTextsPointAndHighlight)
{
    PlainProcess proc;
    proc.AddControl(new CPluginControl_OnOff(make_os_type("bypa"), "Bypass", false, true));
    auto* lin_ptr = new CPluginControl_Linear(make_os_type("gain"), "Gain", 0, 2, 0.01, 0, true);
    proc.AddControl(lin_ptr);
    proc.AddControl(new CPluginControl_Discrete(make_os_type("mode"), "Mode", 0, 9, 3, true));
    char txt[8];
    EXPECT_EQ(proc.MapControlValToString(1, 1, txt, sizeof(txt)), rtas::NO_ERR);
    EXPECT_STREQ(txt, "on");
    EXPECT_EQ(proc.MapControlValToString(1, 0, txt, sizeof(txt)), rtas::NO_ERR);
    EXPECT_STREQ(txt, "off");
    // The buffer is given as 4 bytes, just enough for the three characters of "1.5" and the
    // closing zero.
    EXPECT_EQ(proc.MapControlValToString(2, lin_ptr->ConvertContinuousToControl(1.5), txt, 4),
              rtas::NO_ERR);
    EXPECT_STREQ(txt, "1.5");
    // The value is far above the 9 given at creation, yet its own digits are printed, so the text
    // is not made from a clamped value.
    EXPECT_EQ(proc.MapControlValToString(3, 123456, txt, 4), rtas::NO_ERR);
    EXPECT_STREQ(txt, "123");  // cut to the buffer
    EXPECT_EQ(proc.MapControlValToString(4, 0, txt, sizeof(txt)), rtas::ERR_BAD_PARAM);
    EXPECT_EQ(proc.MapControlValToString(1, 0, txt, 0), rtas::ERR_BAD_PARAM);

    // Starts at 7 so that the 0 below must have been written by the call; 0 stands for no control,
    // as indices start at one.
    int32_t index = 7;
    EXPECT_EQ(proc.ChooseControl(Point{10, 10}, &index), rtas::NO_ERR);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(proc.SetControlHighliteInfo(2, 1, 0), rtas::NO_ERR);
}

TEST(CProcess, ChunksAreListedInTheOrderDeclared)
{
    PlainProcess proc;
    proc.AddChunk(make_os_type("VTOC"), "Vantrel object chunk", -152);
    proc.AddChunk(make_os_type("ABCD"), "Other", 0);
    ASSERT_EQ(proc.GetChunkList().size(), 2u);
    EXPECT_EQ(proc.GetChunkList()[0].id, make_os_type("VTOC"));
    EXPECT_EQ(proc.GetChunkList()[0].name, "Vantrel object chunk");
    EXPECT_EQ(proc.GetChunkList()[0].flags, -152);
}

struct StemCase
{
    const char* name;
    int32_t     in_format;
    int32_t     out_format;
    int32_t     nbr_in;
    int32_t     nbr_out;
};

class EffectTypeStems : public ::testing::TestWithParam<StemCase>
{
};

TEST_P(EffectTypeStems, GiveTheChannelCounts)
{
    const StemCase& c = GetParam();
    CEffectTypeRTAS type(make_os_type("mmRT"), make_os_type("TSRN"), 0x800);
    type.DefineStemFormats(c.in_format, c.out_format, ePlugIn_StemFormat_Mono);
    EXPECT_EQ(type.GetNumInputs(), c.nbr_in);
    EXPECT_EQ(type.GetNumOutputs(), c.nbr_out);
    PlainProcess proc;
    // Without a type the process has no channels; the counts below come from the type set on it.
    EXPECT_EQ(proc.GetNumOutputs(), 0);
    proc.SetProcessType(&type);
    EXPECT_EQ(proc.GetNumInputs(), c.nbr_in);
    EXPECT_EQ(proc.GetNumOutputs(), c.nbr_out);
}

// Format 0 gives one channel and format 1 gives two. 5 and -1 are not known to the type and give 0
// instead of an error.
INSTANTIATE_TEST_SUITE_P(Rtas, EffectTypeStems,
                         ::testing::Values(StemCase{"MonoToMono", 0, 0, 1, 1},
                                           StemCase{"MonoToStereo", 0, 1, 1, 2},
                                           StemCase{"StereoToStereo", 1, 1, 2, 2},
                                           StemCase{"Unknown", 5, -1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CEffectType, TypeNameIsLengthPrefixedAndCut)
{
    struct Row
    {
        std::string names;
        int32_t     max_len;
        std::string expected;
    };
    const std::string long_name(100, 'x');
    // The name is the part before the first line break, cut to the smaller of the caller's limit
    // and 63 characters. The limit 4 leaves "Tess", -1 leaves an empty name, and 200 still cuts
    // the 100 characters to 63.
    const Row         rows[] = {
                {"TessaronVX", 63, "TessaronVX"},
                {"TessaronVX\nTVX", 63, "TessaronVX"},
                {"TessaronVX", 4, "Tess"},
                {"TessaronVX", -1, ""},
                {long_name, 200, std::string(63, 'x')},
    };
    for (const Row& r : rows)
    {
        CEffectTypeRTAS type(make_os_type("mmRT"), make_os_type("TSRN"), 0x800);
        type.DefineTypeNames(r.names.c_str());
        unsigned char buf[256];
        // A known fill makes a write behind the name visible in the check further down.
        std::fill(std::begin(buf), std::end(buf), 0xAA);
        type.GetProcessTypeName(r.max_len, buf);
        ASSERT_EQ(buf[0], r.expected.size()) << r.names;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf + 1), buf[0]), r.expected);
        EXPECT_EQ(buf[1 + buf[0]], 0xAA);  // nothing written past the name
        // Source and target are the same buffer, so the conversion has to work in place: 4,T,e,s,s
        // becomes T,e,s,s,0.
        p2cstrcpy(reinterpret_cast<char*>(buf), buf);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)), r.expected);
    }
}

TEST(CEffectType, ProcessCreatorIsCalledOnRequest)
{
    // Static, because the creator below has no captures and could not reach a local variable.
    static int      calls = 0;
    CEffectTypeRTAS type(make_os_type("mmRT"), make_os_type("TSRN"), 0x800);
    EXPECT_EQ(type.CreateProcess(), nullptr);
    type.AttachEffectProcessCreator(
        []() -> CEffectProcess*
        {
            ++calls;
            return nullptr;
        },
        nullptr);
    // The creator answers null too, so only the call count tells this case from the one with no
    // creator attached.
    EXPECT_EQ(type.CreateProcess(), nullptr);
    EXPECT_EQ(calls, 1);
    type.AddGestalt(8);
    type.AddGestalt(48);
    EXPECT_TRUE(type.HasGestalt(48));
    EXPECT_FALSE(type.HasGestalt(14));
}

class OrderGroup : public CEffectGroupMIDI
{
public:
    std::vector<std::string> log;

protected:
    void CreateEffectTypes() override
    {
        // One entry for each run of the hook, so the test can tell that Initialize ran it exactly
        // once.
        log.push_back("create");
        for (OSType id : {make_os_type("mmRT"), make_os_type("msRT"), make_os_type("ssRT")})
        {
            AddEffectType(new CEffectTypeRTAS(id, make_os_type("TSRN"), 0x800));
        }
    }
};

TEST(CEffectGroup, InitializeCreatesTheTypesInOrder)
{
    OrderGroup group;
    group.DefinePlugInNamesAndVersion("TessaronVX", 123);
    group.DefineManufacturerNamesAndID("Vantrel\nVntl\n", make_os_type("Vntl"));
    group.AddGestalt(14);
    // Building the group and naming it creates no types; they appear only with Initialize.
    EXPECT_EQ(group.GetNumTypes(), 0);
    CProcessGroupInterface& as_interface = group;
    as_interface.Initialize();
    EXPECT_EQ(group.log, std::vector<std::string>{"create"});
    ASSERT_EQ(group.GetNumTypes(), 3);
    EXPECT_EQ(group.GetType(0)->GetTypeID(), make_os_type("mmRT"));
    EXPECT_EQ(group.GetType(2)->GetTypeID(), make_os_type("ssRT"));
    EXPECT_EQ(group.GetType(3), nullptr);
    EXPECT_EQ(group.GetType(-1), nullptr);
    // Cuts the list "Vantrel\nVntl\n" at its first line break.
    EXPECT_EQ(CEffectGroup::first_name(group.GetManufacturerNames()), "Vantrel");
    EXPECT_EQ(group.GetVersion(), 123);
    EXPECT_TRUE(group.HasGestalt(14));
}

TEST(CProcessGroup, ResourceFileSwitchesAndComesBack)
{
    ASSERT_EQ(rtas::get_current_resource_file(), rtas::HOST_RESOURCE_FILE);
    // The caller keeps the previous file, as it is what RestoreResourceFile must be given at the
    // end.
    const short prev = CProcessGroup::UseResourceFile();
    EXPECT_EQ(prev, rtas::HOST_RESOURCE_FILE);
    EXPECT_EQ(rtas::get_current_resource_file(), rtas::PLUGIN_RESOURCE_FILE);
    EXPECT_EQ(CProcessGroup::UseResourceFile(), rtas::PLUGIN_RESOURCE_FILE);  // nested use
    // Restoring sets the file it is given and does not count uses: one call goes back to the
    // host's file after two switches.
    CProcessGroup::RestoreResourceFile(prev);
    EXPECT_EQ(rtas::get_current_resource_file(), rtas::HOST_RESOURCE_FILE);
}

class NamedView : public CCustomView
{
};

TEST(CCustomView, CreatorsAreFoundByTheirName)
{
    static int made = 0;
    CCustomView::AddNewViewProc("CBigOneControl",
                                []() -> CCustomView*
                                {
                                    ++made;
                                    return new NamedView;
                                });
    std::unique_ptr<CCustomView> view(CCustomView::CreateView("CBigOneControl"));
    EXPECT_NE(dynamic_cast<NamedView*>(view.get()), nullptr);
    // An unknown name gives null without running the creator, so the count below stays at 1.
    EXPECT_EQ(CCustomView::CreateView("Other"), nullptr);
    EXPECT_EQ(made, 1);
    // Empties the list, so that this creator is not left registered for later tests.
    CCustomView::ClearViewProcs();
    EXPECT_EQ(CCustomView::CreateView("CBigOneControl"), nullptr);
}

}  // namespace
