/*
 * Runs ZdmPresetMgr on doubles of the editor, host, DSP, panel and browser, with bank resources
 * written to a temporary bundle. init() reads a resource into the editor bank, hands the result to
 * the host and initialises the panel and browser managers; restore() undoes this. Banks also
 * arrive later, from the DSP through set_bank_from_dsp() or from the editor through set_bank(),
 * and the tests check which of these paths send a bank on to the host. The doubles record what
 * they receive, and the tests compare those records with the manager's own bank.
 */
#include "presets/mgr/ZdmPresetMgr.h"

#include "presets/PresetEditorDoubles.h"
#include "presets/ZdmProgMaker.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "sys/ResourceManager.h"
#include "sys/VarMac.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <string>

namespace tvx::test
{
namespace
{

// Size of the editor bank. The resources used below hold fewer, as many and more programs than
// this, to cover filling, exact fit and cutting off.
constexpr int NBR_PRESETS = 12;

// Joins the names in bank order, each followed by a semicolon, so that one comparison covers both
// content and order.
std::string names_of(const mppi::BankManager& bank)
{
    std::string res;
    for (int i = 0; i < bank.get_nbr_prog(); ++i) { res += std::string(bank[i].get_name()) + ";"; }
    return res;
}

bool same_prog(const mppi::ProgramSlot& a, const mppi::ProgramSlot& b)
{
    // One side is made a std::string so that the names are compared as text and not as pointers.
    return std::string(a.get_name()) == b.get_name() && values_of(a) == values_of(b) &&
           extra_of(a) == extra_of(b);
}

// A bundle of its own with bank resources: each resource gets a name used nowhere else in the
// process, since the resource manager keeps what it read by name.
class PresetMgrRig : public ::testing::Test
{
protected:
    PresetMgrRig()
    {
        const std::string bundle = _dir.get_path() + "/T.bundle";
        // Listed from the outside in, because mkdir creates one level at a time and needs the
        // parent to exist.
        for (const std::string& d : {bundle, bundle + "/Contents", bundle + "/Contents/Resources",
                                     bundle + "/Contents/Resources/vtpb"})
        {
            ::mkdir(d.c_str(), 0700);
        }
        // Both settings live in process-wide singletons, so the fixture sets them again for each
        // test, before any init() looks for a resource.
        sys::VarMac::use_instance().set_plugin_path(bundle);
        sys::ResourceManager::use_instance().set_resource_method(
            sys::ResourceManager::ResourceMethod_BUNDLE_INDIVIDUAL_FILES);
        auto pane_uptr    = std::make_unique<PanePresetMgrDouble>();
        auto browser_uptr = std::make_unique<BrowserPresetMgrDouble>();
        // The plain pointers are taken before ownership moves to the manager. They let the tests
        // inspect the doubles and are valid only as long as mgr lives.
        pane              = pane_uptr.get();
        browser           = browser_uptr.get();
        mgr               = std::make_unique<ZdmPresetMgr>(NBR_PRESETS, std::move(pane_uptr),
                                             std::move(browser_uptr));
        gui.dsp_ptr       = &dsp;
        gui.host_ptr      = &host;
    }

    // A fresh resource name holding these bytes.
    std::string add_rsrc(const std::string& bytes)
    {
        // Static, so the count runs on across tests in the process: bank_1, bank_2 and so on.
        static std::atomic<int> counter{0};
        const std::string       name = "bank_" + std::to_string(++counter);
        write_file(vtpb_dir() + name + ".vtpb", bytes);
        return name;
    }
    std::string add_rsrc(const mppi::BankManager& bank)
    {
        // The empty write only reserves a fresh name; save_bank() then fills the file with the
        // real bank. The check is an EXPECT because ASSERT cannot be used in a function that
        // returns a value.
        const std::string name = add_rsrc(std::string());
        EXPECT_EQ(mppi::VtpbFileOp::save_bank((vtpb_dir() + name + ".vtpb").c_str(), bank), 0);
        return name;
    }
    std::string vtpb_dir() const { return _dir.get_path() + "/T.bundle/Contents/Resources/vtpb/"; }

    // Members are destroyed in reverse order, so the manager goes before the GUI, host and DSP
    // doubles it works with, and the directory goes last.
    TempDir                       _dir{"tvx_pmgr"};
    ProgDsp                       dsp{std::string(ZDM_NBR_PARAM, 'c')};
    RecHostGui                    host;
    GuiDouble                     gui;
    PanePresetMgrDouble*          pane    = nullptr;
    BrowserPresetMgrDouble*       browser = nullptr;
    std::unique_ptr<ZdmPresetMgr> mgr;
    // Untouched programs to compare with wherever the editor bank should not have been written.
    const mppi::BankManager       defaults{NBR_PRESETS};
};

// A null resource name is not an error: init() returns 0, the bank grows from one program to
// NBR_PRESETS defaults, and the host is sent nothing.
TEST_F(PresetMgrRig, InitWithoutResourceKeepsDefaultProgramsAndStillFinishes)
{
    EXPECT_EQ(mgr->use_bank().get_nbr_prog(), 1);
    EXPECT_FALSE(mgr->is_init());

    EXPECT_EQ(mgr->init(gui, nullptr), 0);
    ASSERT_EQ(mgr->use_bank().get_nbr_prog(), NBR_PRESETS);
    for (int i = 0; i < NBR_PRESETS; ++i)
    {
        EXPECT_TRUE(same_prog(mgr->use_bank()[i], defaults[i]));
    }
    EXPECT_TRUE(host.bank_arr.empty());
    EXPECT_EQ(mgr->use_stld_mgr().get_author(), "Stal version");
    EXPECT_TRUE(mgr->is_init());
    EXPECT_EQ(mgr->get_nbr_presets(), NBR_PRESETS);

    // Both managers got the editor, the store/load manager and the shared preset data.
    for (const auto* calls : {&pane->init_arr, &browser->init_arr})
    {
        // Fatal, because front() on an empty list would be undefined behaviour.
        ASSERT_EQ(calls->size(), 1u);
        EXPECT_EQ(calls->front().gui_ptr, &gui);
        EXPECT_EQ(calls->front().mgr_ptr, &mgr->use_stld_mgr());
        EXPECT_EQ(calls->front().data_ptr, &mgr->use_stld_data());
    }
    // The store/load manager works on the editor bank, the DSP part and the host.
    EXPECT_EQ(&mgr->use_stld_mgr().use_bank_man(), &mgr->use_bank());
    EXPECT_EQ(&mgr->use_stld_mgr().use_dsp(), &dsp);
    EXPECT_EQ(&mgr->use_stld_mgr().use_host(), &host);
    EXPECT_EQ(&mgr->use_stld_mgr().use_interpolator(), &mgr->use_interpolator());
}

struct BadRsrcCase
{
    const char* label;
    // When false, no file is written and init() gets a name that does not exist.
    bool        exists;
    std::string bytes;
    int         expected;
};

class PresetMgrBadRsrc : public PresetMgrRig, public ::testing::WithParamInterface<BadRsrcCase>
{
};

// A resource that cannot be read changes only the return value of init(). The manager still ends
// up initialised, with default programs and nothing sent to the host.
TEST_P(PresetMgrBadRsrc, LeavesBothBanksAndStillFinishes)
{
    const BadRsrcCase& c    = GetParam();
    const std::string  name = c.exists ? add_rsrc(c.bytes) : "no_such_bank";
    EXPECT_EQ(mgr->init(gui, name.c_str()), c.expected);
    ASSERT_EQ(mgr->use_bank().get_nbr_prog(), NBR_PRESETS);
    for (int i = 0; i < NBR_PRESETS; ++i)
    {
        EXPECT_TRUE(same_prog(mgr->use_bank()[i], defaults[i]));
    }
    EXPECT_TRUE(host.bank_arr.empty());
    EXPECT_EQ(mgr->use_stld_mgr().get_author(), "Stal version");
    EXPECT_TRUE(mgr->is_init());
}

// The byte strings are built with an explicit length, since they contain zero bytes at which a
// plain literal would end. A missing file and an empty one give the same code, -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetMgrBadRsrc,
    ::testing::Values(BadRsrcCase{"Missing", false, "", -1}, BadRsrcCase{"Empty", true, "", -1},
                      BadRsrcCase{"WrongMagic", true, std::string("VTPX\0\0\0\x08", 8) + "12345678",
                                  -1010},
                      BadRsrcCase{"HeaderOnly", true, std::string("VTPB\0\0\0\0", 8), -1007},
                      // Claims 1000 programs of 64 bytes each and holds none.
                      BadRsrcCase{"DamagedImage", true,
                                  std::string("VTPB\0\0\0\x08\0\0\x03\xE8\0\0\0\x40", 16), -1007}),
    [](const auto& info) { return std::string(info.param.label); });

struct GoodRsrcCase
{
    const char* label;
    int         nbr_prog;
};

class PresetMgrGoodRsrc : public PresetMgrRig, public ::testing::WithParamInterface<GoodRsrcCase>
{
};

TEST_P(PresetMgrGoodRsrc, FillsTheEditorBankAndHandsAllOfItToTheDsp)
{
    const int               nbr  = GetParam().nbr_prog;
    const mppi::BankManager file = make_zdm_bank(nbr, 1);
    EXPECT_EQ(mgr->init(gui, add_rsrc(file).c_str()), 0);

    const mppi::BankManager& bank = mgr->use_bank();
    ASSERT_EQ(bank.get_nbr_prog(), NBR_PRESETS);
    for (int i = 0; i < NBR_PRESETS; ++i)
    {
        // With five programs in the resource, slots 0 to 4 come from it and 5 to 11 stay at their
        // defaults; with twenty, the last eight are dropped.
        EXPECT_TRUE(same_prog(bank[i], (i < nbr) ? file[i] : defaults[i])) << i;
    }
    // The host gets the editor bank at its full size, defaults included, and not the resource as
    // it was read.
    ASSERT_EQ(host.bank_arr.size(), 1u);
    ASSERT_EQ(host.bank_arr[0].get_nbr_prog(), NBR_PRESETS);
    for (int i = 0; i < NBR_PRESETS; ++i) { EXPECT_TRUE(same_prog(host.bank_arr[0][i], bank[i])); }
    EXPECT_EQ(mgr->use_stld_mgr().get_author(), "Stal version");
}

INSTANTIATE_TEST_SUITE_P(Cases, PresetMgrGoodRsrc,
                         ::testing::Values(GoodRsrcCase{"Twenty", 20}, GoodRsrcCase{"Five", 5},
                                           GoodRsrcCase{"Twelve", 12}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PresetMgrRig, BankFromDspCopiesWhatFitsAndNothingFromAnEmptyBank)
{
    ASSERT_EQ(mgr->init(gui, add_rsrc(make_zdm_bank(12, 1)).c_str()), 0);
    // A copy, since use_bank() gives access to the live bank that the next calls change.
    const mppi::BankManager before = mgr->use_bank();

    mgr->set_bank_from_dsp(mppi::BankManager(0));
    EXPECT_EQ(names_of(mgr->use_bank()), names_of(before));

    // Programs 40 to 42 replace the first three slots, while slots 3 to 11 keep what the resource
    // gave them.
    mgr->set_bank_from_dsp(make_zdm_bank(3, 40));
    EXPECT_EQ(names_of(mgr->use_bank()), "Prog 40;Prog 41;Prog 42;Prog 4;Prog 5;Prog 6;Prog 7;"
                                         "Prog 8;Prog 9;Prog 10;Prog 11;Prog 12;");
    EXPECT_TRUE(same_prog(mgr->use_bank()[2], make_zdm_prog(42)));

    // Thirteen programs are numbered 60 to 72; the last one does not fit, so slot 11 holds number
    // 71.
    mgr->set_bank_from_dsp(make_zdm_bank(13, 60));
    ASSERT_EQ(mgr->use_bank().get_nbr_prog(), NBR_PRESETS);
    EXPECT_STREQ(mgr->use_bank()[11].get_name(), "Prog 71");
    // Only the resource went to the DSP part: its own bank never returns there.
    EXPECT_EQ(host.bank_arr.size(), 1u);

    // Unlike set_bank_from_dsp(), this goes on to the host, as the whole editor bank and not just
    // the two programs passed in.
    mgr->set_bank(make_zdm_bank(2, 80));
    ASSERT_EQ(host.bank_arr.size(), 2u);
    EXPECT_EQ(names_of(host.bank_arr[1]), names_of(mgr->use_bank()));
    EXPECT_STREQ(host.bank_arr[1][1].get_name(), "Prog 81");
}

// A bank the host restored into the DSP part before the editor was built must survive it.
TEST_F(PresetMgrRig, BankReportedBeforeInitIsNotReplacedByTheResource)
{
    mgr->set_bank_from_dsp(make_zdm_bank(12, 30));
    ASSERT_EQ(mgr->use_bank().get_nbr_prog(), NBR_PRESETS);
    // The resource is skipped without an error, and the host is sent nothing because its bank is
    // the one being kept.
    EXPECT_EQ(mgr->init(gui, add_rsrc(make_zdm_bank(12, 1)).c_str()), 0);
    EXPECT_STREQ(mgr->use_bank()[0].get_name(), "Prog 30");
    EXPECT_STREQ(mgr->use_bank()[11].get_name(), "Prog 41");
    EXPECT_TRUE(host.bank_arr.empty());
    EXPECT_EQ(mgr->use_stld_mgr().get_author(), "Stal version");
}

TEST_F(PresetMgrRig, InitWithoutDspOrHostChangesNothing)
{
    // init() must give up before it touches the panel or browser manager, so both lists of
    // recorded calls stay empty.
    gui.host_ptr = nullptr;
    EXPECT_EQ(mgr->init(gui, nullptr), -1);
    EXPECT_FALSE(mgr->is_init());
    EXPECT_TRUE(pane->init_arr.empty());
    EXPECT_TRUE(browser->init_arr.empty());
    mgr->set_bank(make_zdm_bank(2, 1));  // no host to hand it to
    EXPECT_STREQ(mgr->use_bank()[1].get_name(), "Prog 2");
}

TEST_F(PresetMgrRig, RestoreActsOnceAndOnlyAfterInit)
{
    // Before init() there is nothing to undo, so no path may be saved.
    mgr->restore();
    EXPECT_EQ(browser->nbr_path_saves, 0);

    ASSERT_EQ(mgr->init(gui, nullptr), 0);
    // Started so that restore() has a running interpolation to stop.
    mgr->use_interpolator().start_interpolation(make_zdm_prog(1), 1.f);
    ASSERT_TRUE(mgr->use_interpolator().is_interpolating());

    mgr->restore();
    EXPECT_FALSE(mgr->use_interpolator().is_interpolating());
    EXPECT_EQ(browser->nbr_path_saves, 1);
    EXPECT_FALSE(mgr->is_init());

    mgr->restore();
    EXPECT_EQ(browser->nbr_path_saves, 1);
}

TEST_F(PresetMgrRig, RestoreSavesNoPathForABrowserThatWasNotInitialised)
{
    // The browser double then stays uninitialised after init(), and restore() must not ask it to
    // save a path.
    browser->init_sets_flag = false;
    ASSERT_EQ(mgr->init(gui, nullptr), 0);
    mgr->restore();
    EXPECT_EQ(browser->nbr_path_saves, 0);
    EXPECT_FALSE(mgr->is_init());
}

// The directory is passed on at once, without init() having been called.
TEST_F(PresetMgrRig, BankDirGoesToTheBrowser)
{
    mgr->set_bank_dir("/banks/mine");
    ASSERT_EQ(browser->bank_dir_arr.size(), 1u);
    EXPECT_EQ(browser->bank_dir_arr[0], "/banks/mine");
    EXPECT_EQ(mgr->use_browser_mgr(), browser);
    EXPECT_EQ(mgr->use_pane_mgr(), pane);
}

// Until the editor hands its panel and browser managers in, the manager works without them.
TEST_F(PresetMgrRig, AbsentManagersAreSkipped)
{
    ZdmPresetMgr bare(NBR_PRESETS, nullptr, nullptr);
    EXPECT_EQ(bare.use_pane_mgr(), nullptr);
    EXPECT_EQ(bare.use_browser_mgr(), nullptr);
    // Null managers do not make init() fail, unlike a missing host; set_bank_dir() and restore()
    // must also cope without them.
    ASSERT_EQ(bare.init(gui, nullptr), 0);
    EXPECT_TRUE(bare.is_init());
    bare.set_bank_dir("/banks/mine");
    bare.restore();
    EXPECT_FALSE(bare.is_init());
}

}  // namespace
}  // namespace tvx::test
