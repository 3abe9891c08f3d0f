// The effect group: its identity, the probe that decides the effect types, and its failures.
#include "mppi/mppi_rtas/RtasMacProcessGroup.h"
#include "ProbeDoubles.h"
#include "RtasTestRoots.h"
#include "mppi/mppi_rtas/CBigOneControl.h"
#include "mppi/mppi_rtas/RtasMacProcessAS.h"
#include "rtas/CEffectType.h"
#include "rtas/CPlugInView.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using tvx::test::first_missing_in_order;
using tvx::test::log_texts;
using tvx::test::ProbeSetup;
using StrList = std::vector<std::string>;

constexpr uint32_t TSRN = make_os_type("TSRN");

// The protected operations, for tests that drive the probe without the library's start-up.
class OpenGroup : public mppi::RtasMacProcessGroup
{
public:
    using mppi::RtasMacProcessGroup::CreateEffectTypes;
    using mppi::RtasMacProcessGroup::RtasMacProcessGroup;
};

// The fixed arguments are the identity that TypesCarryTheGroupsIdentity reads back: name, product
// id, category 0x800, plug-in folder and the MIDI flag. Without a second argument the background
// factory is the one that works, so a test names only the part it wants to fail.
std::unique_ptr<OpenGroup>
make_group(mppi::RtasMacProcessGroup::DspFactory dsp_factory,
           mppi::RtasMacProcessGroup::BkgFactory bkg_factory = &tvx::test::probe_bkg_factory)
{
    return std::make_unique<OpenGroup>("TessaronVX", int32_t(TSRN), dsp_factory, bkg_factory,
                                       nullptr, 0x800u, "Vantrel/TessaronVX", true);
}

// Gives the registered ids in order, separated by spaces, or an empty text for a group without
// types. One comparison thus checks number, order and identity.
std::string type_ids(const CEffectGroup& group)
{
    std::string ids;
    for (int i = 0; i < group.GetNumTypes(); ++i)
    {
        const OSType id = group.GetType(i)->GetTypeID();
        if (!ids.empty()) { ids += ' '; }
        // Takes the highest byte first, so the id reads as its four characters.
        for (int shift = 24; shift >= 0; shift -= 8) { ids += char((id >> shift) & 0xFF); }
    }
    return ids;
}

class GroupFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Setup and trace are shared by all tests, and the factories are plain functions that can
        // reach nothing else. Without this reset, a count such as nbr_made would include objects
        // of earlier tests.
        tvx::test::use_probe_setup()  = ProbeSetup{};
        tvx::test::use_probe_trace() = tvx::test::ProbeTrace{};
    }
    // The registered view creators are static and outlive the group, so they are removed here
    // before the next test registers its own.
    void TearDown() override { CCustomView::ClearViewProcs(); }

    // Counts the records of one level whose whole text is equal to the given one; a record that
    // merely contains it does not count.
    int count(const char* level_0, const std::string& text) const
    {
        int n = 0;
        for (const std::string& t : log_texts(_capture, level_0)) { n += (t == text) ? 1 : 0; }
        return n;
    }

    tvx::test::RtasTestRoots _roots;
    tvx::test::LogCapture    _capture;
};

struct ProbeCase
{
    // The fields up to out_chn describe the part being probed. The last two are the results:
    // whether it is asked about mono at all, and the types expected, in the order they are added.
    const char* name;
    int         nbr_in_pin;
    int         in_chn;
    double      can_mono;
    int         out_chn;
    bool        mono_asked;
    const char* types;
};

class GroupProbe : public GroupFixture, public ::testing::WithParamInterface<ProbeCase>
{
};

TEST_P(GroupProbe, RegistersTheTypesThePartCanDo)
{
    const ProbeCase& c                     = GetParam();
    tvx::test::use_probe_setup().nbr_in_pin = c.nbr_in_pin;
    tvx::test::use_probe_setup().in_chn     = c.in_chn;
    tvx::test::use_probe_setup().can_mono   = c.can_mono;
    tvx::test::use_probe_setup().out_chn    = c.out_chn;
    auto group                             = make_group(&tvx::test::probe_dsp_factory);
    // Initialize runs CreateEffectTypes, which makes a temporary part, queries it, adds the types
    // and deletes the part again.
    group->Initialize();

    EXPECT_EQ(type_ids(*group), c.types);
    const std::string t        = c.types;
    // The expected records are derived from the expected types, so a case states its result only
    // once. The capabilities are logged with stereo first, whereas the types are added with mono
    // first.
    const bool        mm       = t.find("mmRT") != std::string::npos;
    const bool        ms       = t.find("msRT") != std::string::npos;
    const bool        ss       = t.find("ssRT") != std::string::npos;
    const std::string p        = "RtasMacProcessGroup::CreateEffectTypes ";
    StrList           expected = {p + "can_stereo_to_stereo = " + (ss ? "1" : "0"),
                                  p + "can_mono_to_mono = " + (mm ? "1" : "0"),
                                  p + "can_mono_to_stereo = " + (ms ? "1" : "0")};
    if (mm) { expected.push_back(p + "mono to mono..."); }
    if (ms) { expected.push_back(p + "mono to stereo..."); }
    if (ss) { expected.push_back(p + "stereo to stereo..."); }
    if (mm) { expected.push_back(p + "adding mono to mono..."); }
    if (ms) { expected.push_back(p + "adding mono to stereo..."); }
    if (ss) { expected.push_back(p + "adding stereo to stereo..."); }
    expected.insert(expected.end(), {p + "dsp restore...", p + "deleting...", p + "end"});
    // An empty result means that every expected record was found in this order. Other records may
    // stand between them.
    EXPECT_EQ(first_missing_in_order(log_texts(_capture, "INFO"), expected), "");
    EXPECT_TRUE(log_texts(_capture, "ERROR").empty());

    // A part without an input pin is not asked about mono, since there is no input that could be
    // reduced to one channel.
    EXPECT_EQ(tvx::test::use_probe_trace().nbr_mono_asked > 0, c.mono_asked);
    // One part serves the whole probe, whatever the number of types, and it is deleted exactly
    // once.
    EXPECT_EQ(tvx::test::use_probe_trace().nbr_made, 1);
    EXPECT_EQ(tvx::test::use_probe_trace().nbr_deleted, 1);
    EXPECT_TRUE(tvx::test::use_probe_trace().bkg_linked);
    EXPECT_EQ(count("INFO", "HostDspRtasMac::dtor called"), 1);
    // The probe must leave the host's resource file current again, because the host goes on
    // working with it after the call.
    EXPECT_EQ(rtas::get_current_resource_file(), rtas::HOST_RESOURCE_FILE);
}

// NaN is unequal to every number and fails every ordered comparison. The probe must treat it as
// mono capable, which a test such as "greater than 0" would not do.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// With no input the outputs alone decide: two channels allow all three types, one allows only mono
// to mono. With a stereo input both mono types also need a nonzero answer to the mono question, so
// 0.0 with two outputs leaves only ssRT and with one output nothing. With a mono input the mono
// types stand even if the answer is 0.0, and stereo to stereo is ruled out.
INSTANTIATE_TEST_SUITE_P(
    Pins, GroupProbe,
    ::testing::Values(ProbeCase{"NoInputStereoOut", 0, 2, 0.0, 2, false, "mmRT msRT ssRT"},
                      ProbeCase{"NoInputMonoOut", 0, 2, 0.0, 1, false, "mmRT"},
                      ProbeCase{"StereoInMonoCapableStereoOut", 1, 2, 1.0, 2, true,
                                "mmRT msRT ssRT"},
                      ProbeCase{"StereoInNotMonoStereoOut", 1, 2, 0.0, 2, true, "ssRT"},
                      ProbeCase{"StereoInMonoCapableMonoOut", 1, 2, 1.0, 1, true, "mmRT"},
                      ProbeCase{"StereoInNotMonoMonoOut", 1, 2, 0.0, 1, true, ""},
                      ProbeCase{"MonoInStereoOut", 1, 1, 0.0, 2, true, "mmRT msRT"},
                      ProbeCase{"MonoInMonoOut", 2, 1, 1.0, 1, true, "mmRT"},
                      ProbeCase{"NanCountsAsMonoCapable", 1, 2, NaN, 2, true, "mmRT msRT ssRT"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupFixture, TypesCarryTheGroupsIdentity)
{
    auto group = make_group(&tvx::test::probe_dsp_factory);
    group->Initialize();
    ASSERT_EQ(group->GetNumTypes(), 3);
    // Channel counts in the order of registration: mono to mono, mono to stereo, stereo to stereo.
    const int32_t ins[3]  = {1, 1, 2};
    const int32_t outs[3] = {1, 2, 2};
    for (int i = 0; i < 3; ++i)
    {
        const CEffectType& t = *group->GetType(i);
        EXPECT_EQ(t.GetProductID(), TSRN);
        EXPECT_EQ(t.GetCategory(), 0x800u);
        EXPECT_EQ(t.GetTypeNames(), "TessaronVX");
        EXPECT_EQ(t.GetSampleRateSupport(), 6);
        EXPECT_EQ(t.GetNumInputs(), ins[i]);
        EXPECT_EQ(t.GetNumOutputs(), outs[i]);
        EXPECT_EQ(t.GetThirdStemFormat(), ePlugIn_StemFormat_Mono);
        EXPECT_TRUE(t.HasGestalt(8));
        EXPECT_TRUE(t.HasGestalt(48));
        // CreateProcess hands over ownership, so the unique_ptr deletes each process at the end of
        // its turn, while the group still exists.
        std::unique_ptr<CEffectProcess> proc(t.CreateProcess());
        EXPECT_NE(dynamic_cast<mppi::RtasMacProcessAS*>(proc.get()), nullptr);
    }
    EXPECT_EQ(group->GetPlugInNames(), "TessaronVX");
    EXPECT_EQ(group->GetVersion(), 123);
    EXPECT_EQ(group->GetManufacturerNames(), "Vantrel\nVntl\n");
    EXPECT_EQ(group->GetManufacturerID(), make_os_type("Vntl"));
    EXPECT_TRUE(group->HasGestalt(14));
    // The group makes itself reachable through a static pointer. ConstructionAndDestructionRecords
    // checks that the pointer is null again after the group's destruction.
    EXPECT_EQ(mppi::RtasMacProcessGroup::get_process_group_ptr(), group.get());
    EXPECT_EQ(mppi::RtasMacProcessGroup::get_rel_plugin_dir(), "Vantrel/TessaronVX");
    EXPECT_TRUE(group->is_midi_enabled());
    std::unique_ptr<CCustomView> view(CCustomView::CreateView("CBigOneControl"));
    // A null result ends the test here, which makes the static_cast on the next line valid.
    ASSERT_NE(dynamic_cast<CBigOneControl*>(view.get()), nullptr);
    EXPECT_EQ(static_cast<CBigOneControl*>(view.get())->get_win_ptr(), nullptr);
}

TEST_F(GroupFixture, ConstructionAndDestructionRecords)
{
    {
        auto group = make_group(&tvx::test::probe_dsp_factory);
        group->Initialize();
    }
    const std::string p = "RtasMacProcessGroup::";
    // The group is already destroyed at this point, so its destructor record can be checked as the
    // last one. The list also fixes the order inside the probe: the background is linked before
    // the part's init, restore comes before the deletion, and the objects made first are released
    // last.
    EXPECT_EQ(first_missing_in_order(log_texts(_capture, "INFO"),
                                     {p + "RtasMacProcessGroup begin",
                                      p + "RtasMacProcessGroup DefinePlugInNamesAndVersion...",
                                      p + "RtasMacProcessGroup DefineManufacturerNamesAndID...",
                                      p + "RtasMacProcessGroup pluginGestalt_IsCacheable...",
                                      p + "ctor end",
                                      p + "RtasMacProcessGroup end",
                                      p + "Initialize begin",
                                      p + "CreateEffectTypes begin",
                                      p + "CreateEffectTypes dummy dsp",
                                      "HostDspRtasMac::ctor called",
                                      "RtasMacProcess::ctor called",
                                      p + "CreateEffectTypes dummy bkg",
                                      p + "CreateEffectTypes linking...",
                                      p + "CreateEffectTypes dsp init...",
                                      "RtasMacProcess::start_bkg_thread called",
                                      "RtasMacProcess::get_plugin_dir begin",
                                      p + "CreateEffectTypes dsp restore...",
                                      "RtasMacProcess::stop_bkg_thread called",
                                      p + "CreateEffectTypes deleting...",
                                      "RtasMacProcess::dtor begin",
                                      "RtasMacProcess::dtor end",
                                      "HostDspRtasMac::dtor called",
                                      p + "CreateEffectTypes end",
                                      p + "Initialize end",
                                      p + "~RtasMacProcessGroup called"}),
              "");
    EXPECT_EQ(mppi::RtasMacProcessGroup::get_process_group_ptr(), nullptr);
}

struct FailCase
{
    const char*                           name;
    mppi::RtasMacProcessGroup::DspFactory dsp_factory;
    mppi::RtasMacProcessGroup::BkgFactory bkg_factory;
    // 0 lets init succeed, 1 makes it throw a std::exception, and 2 makes it throw something of
    // another type.
    int                                   throw_in_init;
    bool                                  throw_in_restore;
    const char*                           error;
    // The types that must remain after the failure, which depends on whether it comes before or
    // after the registration.
    const char*                           types;
};

class GroupProbeFailure : public GroupFixture, public ::testing::WithParamInterface<FailCase>
{
};

// Whatever fails, the group keeps the types added before, the host's resources are current again,
// every object of the probe is released once, and the end record is written.
TEST_P(GroupProbeFailure, KeepsWhatWasAddedAndReleasesTheProbe)
{
    const FailCase& c                            = GetParam();
    tvx::test::use_probe_setup().throw_in_init    = c.throw_in_init;
    tvx::test::use_probe_setup().throw_in_restore = c.throw_in_restore;
    auto group                                   = make_group(c.dsp_factory, c.bkg_factory);
    group->Initialize();

    EXPECT_EQ(type_ids(*group), c.types);
    // Exactly one error is logged for each failure, so neither a second report nor a silent
    // failure passes.
    EXPECT_EQ(log_texts(_capture, "ERROR"), StrList{c.error});
    const StrList info = log_texts(_capture, "INFO");
    ASSERT_GE(info.size(), 2u);
    // The end record of CreateEffectTypes must be written on the failure path too, and Initialize
    // must return normally after it.
    EXPECT_EQ(info[info.size() - 2], "RtasMacProcessGroup::CreateEffectTypes end");
    EXPECT_EQ(info.back(), "RtasMacProcessGroup::Initialize end");
    EXPECT_EQ(rtas::get_current_resource_file(), rtas::HOST_RESOURCE_FILE);
    const tvx::test::ProbeTrace& trace = tvx::test::use_probe_trace();
    // Both counts are 0 when the factory makes no part. Comparing them, rather than expecting 1,
    // covers failures before and after the part exists.
    EXPECT_EQ(trace.nbr_deleted, trace.nbr_made);
    EXPECT_EQ(count("INFO", "HostDspRtasMac::dtor called"),
              count("INFO", "HostDspRtasMac::ctor called"));
    // A failure may come before the host object is made, so none is allowed as well as one.
    EXPECT_LE(count("INFO", "HostDspRtasMac::dtor called"), 1);
    EXPECT_EQ(count("INFO", "RtasMacProcess::dtor begin"),
              count("INFO", "RtasMacProcess::ctor called"));
}

// A null part and a missing factory end in the same record as a thrown object that is not a
// std::exception; a std::exception adds its own text. A failing init leaves no types because they
// are added after it. A failing restore comes after the registration, so all three stay. The
// record's spelling must match the text logged by the group.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupProbeFailure,
    ::testing::Values(
        FailCase{"DspFactoryGivesNull", &tvx::test::null_dsp_factory, &tvx::test::probe_bkg_factory,
                 0, false, "RtasMacProcessGroup::CreateEffectTypes unkown exception", ""},
        FailCase{"NoDspFactory", nullptr, &tvx::test::probe_bkg_factory, 0, false,
                 "RtasMacProcessGroup::CreateEffectTypes unkown exception", ""},
        FailCase{"BkgFactoryThrowsBeforeTheHostIsLinked", &tvx::test::probe_dsp_factory,
                 &tvx::test::throwing_bkg_factory, 0, false,
                 "RtasMacProcessGroup::CreateEffectTypes exception : no background", ""},
        FailCase{"InitThrowsStdException", &tvx::test::probe_dsp_factory,
                 &tvx::test::probe_bkg_factory, 1, false,
                 "RtasMacProcessGroup::CreateEffectTypes exception : init failed", ""},
        FailCase{"InitThrowsSomethingElse", &tvx::test::probe_dsp_factory,
                 &tvx::test::probe_bkg_factory, 2, false,
                 "RtasMacProcessGroup::CreateEffectTypes unkown exception", ""},
        FailCase{"RestoreThrowsAfterTheRegistration", &tvx::test::probe_dsp_factory,
                 &tvx::test::probe_bkg_factory, 0, true,
                 "RtasMacProcessGroup::CreateEffectTypes exception : restore failed",
                 "mmRT msRT ssRT"}),
    [](const auto& info) { return std::string(info.param.name); });

// Running out of memory at each allocation of the probe in turn: nothing escapes, the types
// added before the failure stay, in their order, and the host's resources are current again.
TEST_F(GroupFixture, OutOfMemoryAnywhereInTheProbeKeepsTheTypesAddedBefore)
{
    // One entry for each possible number of types, 0 to 3.
    std::vector<bool> seen(4, false);
    // Each turn allows one more allocation before the failure, so the failure moves through the
    // whole probe. The upper limit only keeps the loop finite.
    for (size_t nbr_ok = 0; nbr_ok < 100000; ++nbr_ok)
    {
        // Made before the failure is armed, so only allocations of the probe are counted.
        auto group       = make_group(&tvx::test::probe_dsp_factory);
        bool failed_flag = false;
        {
            tvx::test::AllocFailure failure(nbr_ok);
            group->CreateEffectTypes();
            // Read while the failure object still exists. It is gone before the checks below,
            // which allocate strings themselves.
            failed_flag = failure.has_failed();
        }
        const std::string ids = type_ids(*group);
        // Tests that the ids found are a prefix of the full list. An empty text and "mmRT msRT"
        // pass, whereas "msRT" alone would mean that a type was skipped.
        ASSERT_EQ(std::string("mmRT msRT ssRT").compare(0, ids.size(), ids), 0) << ids;
        ASSERT_EQ(rtas::get_current_resource_file(), rtas::HOST_RESOURCE_FILE);
        seen[size_t(group->GetNumTypes())] = true;
        // No allocation was refused, so the probe ran to its end with all it needed. All three
        // types must be there, and further turns would only repeat this one.
        if (!failed_flag)
        {
            EXPECT_EQ(ids, "mmRT msRT ssRT");
            break;
        }
    }
    EXPECT_EQ(seen, std::vector<bool>(4, true));  // failures before, between and after additions
    // The trace is reset once per test and not per turn, so this compares the totals over all
    // turns.
    EXPECT_EQ(tvx::test::use_probe_trace().nbr_deleted, tvx::test::use_probe_trace().nbr_made);
}

// A constructor that runs out of memory half-way still leaves a group, named by its record.
TEST_F(GroupFixture, OutOfMemoryInTheConstructorIsLoggedAndTheGroupStillMade)
{
    int nbr_logged = 0;
    for (size_t nbr_ok = 0; nbr_ok < 1000; ++nbr_ok)
    {
        std::unique_ptr<OpenGroup> group;
        bool                       failed_flag = false;
        {
            tvx::test::AllocFailure failure(nbr_ok);
            // The allocations made outside the constructor's own handling, such as the one for the
            // object itself, can still throw to the caller. The group pointer then stays null and
            // the turn is not counted.
            try
            {
                group = make_group(&tvx::test::probe_dsp_factory);
            }
            catch (const std::bad_alloc&)
            {
            }
            failed_flag = failure.has_failed();
        }
        // A group that exists although an allocation was refused has handled the failure inside
        // its constructor. The capture gathers records over all turns, so only the last one of
        // each level belongs to this group.
        if (group != nullptr && failed_flag)
        {
            ++nbr_logged;
            EXPECT_EQ(log_texts(_capture, "ERROR").back(),
                      "RtasMacProcessGroup::ctor exception : std::bad_alloc");
            EXPECT_EQ(log_texts(_capture, "INFO").back(),
                      "RtasMacProcessGroup::RtasMacProcessGroup end");
        }
        if (!failed_flag) { break; }
    }
    // Without this the test would pass even if no failure had ever been handled inside the
    // constructor.
    EXPECT_GT(nbr_logged, 0);
}

TEST_F(GroupFixture, AudioProcessCreatorGivesAProcessOrNull)
{
    std::unique_ptr<CEffectProcess> proc(mppi::NewRtasMacProcessAS());
    ASSERT_NE(proc, nullptr);
    // Casting to a reference throws if the object has another type, so no separate check is
    // needed. A process fresh from the creator has neither a working DSP part nor a MIDI
    // interface.
    auto& as = dynamic_cast<mppi::RtasMacProcessAS&>(*proc);
    EXPECT_FALSE(as.is_dsp_ok());
    EXPECT_EQ(as.use_midi_interface(), nullptr);
    // Destroyed before the records are counted, so those of its destructor do not disturb the
    // comparison at the end.
    proc.reset();

    const size_t    before     = _capture.get_lines().size();
    CEffectProcess* failed_ptr = nullptr;
    {
        // With 0 allowed, the very first allocation fails. The creator must return null instead of
        // letting the exception reach the host. The result is kept in a plain pointer and checked
        // after the scope, where the test macros may allocate again.
        tvx::test::AllocFailure failure(0);
        failed_ptr = mppi::NewRtasMacProcessAS();
    }
    EXPECT_EQ(failed_ptr, nullptr);
    EXPECT_EQ(_capture.get_lines().size(), before);  // no record
}

}  // namespace
