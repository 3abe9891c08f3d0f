/*
 * Drives the load and save operations of BankFileStLd against real bank files, with doubles for
 * the DSP, the host and the browser toolkit. The fixture wires the preset manager, the
 * interpolator and the toolkit together, and each test then looks at the results: programs and
 * banks sent to the host, the editor bank, LED resets, message boxes, tree updates and the files
 * on disk. Test programs are made from seeds, so names and sample ids show where each part of a
 * merged program came from. Loading a program starts a transition that has to be finished by hand
 * before its final values can be checked.
 */
#include "presets/banks/BankFileStLd.h"

#include "mppi/core/prog/PresetGuiInterpolator.h"
#include "mppi/core/prog/PresetStLdData.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "pengui/menu/TextBox.h"
#include "pengui/win/KeyboardMessage.h"
#include "presets/PresetEditorDoubles.h"
#include "presets/ZdmProgMaker.h"
#include "presets/mgr/ZdmPresetStLdMgr.h"
#include "presets/samples/ZDMalvarinBkg.h"
#include "sys/ResourceManager.h"
#include "sys/VarMac.h"

#include "support/ManualClock.h"
#include "support/MsgBoxPictures.h"
#include "support/ScriptedMsgBox.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace tvx::test
{
namespace
{

constexpr int  NBR_PROG  = 12;
// As an exclusion filter, this bit keeps the samples of the destination and lets the other data
// through.
constexpr long F_SAMPLES = 0x2000;

std::vector<std::string> names_of(const mppi::BankManager& bank)
{
    std::vector<std::string> res;
    for (int i = 0; i < bank.get_nbr_prog(); ++i) { res.emplace_back(bank[i].get_name()); }
    return res;
}

// Entries come in the order of readdir, which is unspecified, so compare the result only with
// lists of one name or sort it first. A folder that cannot be opened gives an empty list.
std::vector<std::string> list_dir(const std::string& path)
{
    std::vector<std::string> res;
    if (DIR* d = ::opendir(path.c_str()))
    {
        while (const dirent* e = ::readdir(d))
        {
            const std::string name = e->d_name;
            if (name != "." && name != "..") { res.push_back(name); }
        }
        ::closedir(d);
    }
    return res;
}

// The browser's bank-file operations on a DSP double with a real background part, an editor bank
// of 12 programs (seeds 1..12), bank files in a temporary folder and scripted message boxes.
class BankFileStLdRig : public ::testing::Test
{
protected:
    static constexpr double T0 = 1000.0;

    BankFileStLdRig()
    {
        // The pictures for the message boxes are written before the resource manager is pointed at
        // the bundle, so they are in place when a test shows its first box.
        write_msg_box_pictures(_dir.get_path() + "/T.bundle");
        sys::VarMac::use_instance().set_plugin_path(_dir.get_path() + "/T.bundle");
        sys::ResourceManager::use_instance().set_resource_method(
            sys::ResourceManager::ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES);
        ::mkdir(banks.c_str(), 0700);

        dsp.set_bkg(bkg);
        // Seed 7 gives the running program sample sets 701 and 702, following 100 * seed + 1 and +
        // 2.
        dsp.cur = make_zdm_prog(7);
        interp.init(dsp, host, handler);
        mgr.set_bank_man(editor_bank);
        mgr.set_dsp(dsp);
        mgr.set_host(host);
        mgr.set_interpolator(interp);
        // The author name that saves stamp into the programs they write.
        mgr.init("Me");
        toolkit.set_stld_mgr(mgr);
        toolkit.set_stld_data(data);
        // The tree is rooted at the banks folder created above, so each test starts with an empty
        // folder already scanned.
        toolkit.tree_listener.tree.set_root_and_rescan(banks);
        stld.set_toolkit(toolkit);
        stld.set_cur_preset_name_tb(name_tb);
    }
    // The destructor body runs before the members are destroyed, so a transition still under way
    // is stopped while the DSP, the host and the timer handler exist.
    ~BankFileStLdRig() override { interp.stop_interpolation(); }

    // Uses EXPECT because gtest's ASSERT macros need a function returning void. The path is
    // therefore returned even when the write failed.
    std::string write_bank(const std::string& name, const mppi::BankManager& bank)
    {
        const std::string path = banks + "/" + name;
        EXPECT_EQ(mppi::VtpbFileOp::save_bank(path.c_str(), bank), 0);
        return path;
    }
    // Reads without a converter, so the result is what the file holds and not what the product
    // would accept or change.
    static mppi::BankManager read_bank(const std::string& path)
    {
        mppi::BankManager bank;
        EXPECT_EQ(mppi::VtpbFileOp::load_bank(path.c_str(), bank, nullptr, false), 0);
        return bank;
    }
    // The transition to a loaded preset ends at its first tick.
    void finish_transition()
    {
        // Acts as the interpolator's own timer and passes a time later than the start of the
        // transition. The manual clock is not moved.
        pengui::Notify n(interp.get_timer_id(), T0 + 0.1);
        interp.send_message(n);
    }
    // The first program of a transition carries the target's name and extra bytes, the last
    // one its values.
    const mppi::ProgramSlot& first_sent() const { return host.prog_arr.front().prog; }
    // Like first_sent, needs at least one program to have been sent, as front and back of an empty
    // vector are undefined.
    const mppi::ProgramSlot& last_sent() const { return host.prog_arr.back().prog; }

    // Title, then each text line, of every box shown.
    std::vector<std::vector<std::string>> boxes() const { return box.get_boxes(); }
    // The complete expected box, the blank line before the code included, since the tests compare
    // every line.
    static std::vector<std::string>       load_error(const std::string& path, int code)
    {
        return {"Error", "Can't load bank file", path, "", "Code " + std::to_string(code)};
    }

    // Declared first because banks is built from it, and so that it is destroyed after everything
    // that may still use the folder.
    TempDir           _dir{"tvx_bankstld"};
    const std::string banks = _dir.get_path() + "/banks";
    ManualClock       clock{T0};
    ScriptedMsgBox    box;
    // Stepped parameters reach their target values exactly at the end of a transition.
    ProgDsp                     dsp{std::string(ZDM_NBR_PARAM, 'd')};
    ZDMalvarinBkg               bkg;
    RecHostGui                  host;
    TimerHandler                handler;
    mppi::PresetGuiInterpolator interp;
    // Program i is made from seed i + 1, so editor program 4 is "Prog 5" with first sample set
    // 501.
    mppi::BankManager           editor_bank = make_zdm_bank(NBR_PROG, 1);
    ZdmPresetStLdMgr            mgr;
    mppi::PresetStLdData        data{NBR_PROG};
    BrowserToolkitDouble        toolkit;
    pengui::TextBox             name_tb;
    BankFileStLd                stld;
};

TEST_F(BankFileStLdRig, PresetWithoutFilterBecomesTheCurrentProgramWhole)
{
    // Seeds start at 21, so program 3 of the file has seed 24 and the name "Prog 24".
    const mppi::BankManager file = make_zdm_bank(NBR_PROG, 21);
    const std::string       path = write_bank("Pads.zdm", file);
    EXPECT_EQ(stld.load_bank_preset(path, 3), 0);
    finish_transition();

    // One program is sent when the transition starts and one at the tick that ends it.
    ASSERT_EQ(host.prog_arr.size(), 2u);
    EXPECT_STREQ(first_sent().get_name(), "Prog 24");
    EXPECT_EQ(extra_of(first_sent()), extra_of(file[3]));
    EXPECT_EQ(values_of(last_sent()), values_of(file[3]));
    EXPECT_EQ(name_tb.get_text(), "Prog 24");
    // Loading a single preset leaves the bank LEDs alone, unlike loading a bank.
    EXPECT_TRUE(toolkit.led.reset_arr.empty());
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(bkg.get_lookup_sample_dir(0), banks);
}

TEST_F(BankFileStLdRig, PresetKeepingSamplesKeepsTheCurrentSamplesAndName)
{
    toolkit.filter.set_exclusion_filter(F_SAMPLES);
    const mppi::BankManager file = make_zdm_bank(NBR_PROG, 21);
    EXPECT_EQ(stld.load_bank_preset(write_bank("Pads.zdm", file), 3), 0);
    finish_transition();

    ASSERT_EQ(host.prog_arr.size(), 2u);
    // With the samples kept, the name of the running program is kept too, although all values come
    // from the file.
    EXPECT_STREQ(first_sent().get_name(), "Running");
    EXPECT_EQ(values_of(last_sent()), values_of(file[3]));
    const ZdmPreset got = decode_zdm(first_sent());
    // 701 belongs to the running program of seed 7. The samples of the file's program 3 would have
    // given 2401.
    EXPECT_EQ(got.get_spl_set(0).get_id(), 701);
    EXPECT_EQ(got.get_spl_set(1).get_id(), 702);
    // The filter works on parts of the chunk data: polyphony and modulations arrive from the file
    // while the sample sets stay.
    EXPECT_EQ(got.get_polyphony(), decode_zdm(file[3]).get_polyphony());
    EXPECT_EQ(got.get_nbr_midi_mod(), decode_zdm(file[3]).get_nbr_midi_mod());
    EXPECT_EQ(name_tb.get_text(), "Running");
}

struct BankLoadCase
{
    const char*      label;
    bool             load_first;
    // Expected LED resets: -1 when the bank is loaded without starting a program, 0 when program 0
    // is loaded with it.
    std::vector<int> leds;
};

class BankFileStLdBankLoad : public BankFileStLdRig,
                             public ::testing::WithParamInterface<BankLoadCase>
{
};

TEST_P(BankFileStLdBankLoad, ReplacesTheEditorBankAndSetsTheLeds)
{
    const BankLoadCase&     c    = GetParam();
    const mppi::BankManager file = make_zdm_bank(NBR_PROG, 41);
    EXPECT_EQ(stld.load_bank(write_bank("Keys.zdm", file), c.load_first), 0);

    EXPECT_EQ(names_of(editor_bank), names_of(file));
    for (int i = 0; i < NBR_PROG; ++i) { EXPECT_EQ(values_of(editor_bank[i]), values_of(file[i])); }
    // The host gets the new bank once, as a whole, and not one update per program.
    ASSERT_EQ(host.bank_arr.size(), 1u);
    EXPECT_EQ(names_of(host.bank_arr[0]), names_of(file));
    EXPECT_EQ(toolkit.led.reset_arr, c.leds);
    if (c.load_first)
    {
        finish_transition();
        EXPECT_EQ(values_of(last_sent()), values_of(file[0]));
        EXPECT_EQ(name_tb.get_text(), "Prog 41");
    }
    else
    {
        // Without load_first the running program must go on undisturbed: nothing is sent, no
        // transition starts and the displayed name does not change.
        EXPECT_TRUE(host.prog_arr.empty());
        EXPECT_FALSE(interp.is_interpolating());
        EXPECT_EQ(name_tb.get_text(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BankFileStLdBankLoad,
                         ::testing::Values(BankLoadCase{"LoadFirstOff", false, {-1}},
                                           BankLoadCase{"LoadFirstOn", true, {0}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(BankFileStLdRig, BankLoadThroughTheFilterKeepsEditorNames)
{
    toolkit.filter.set_exclusion_filter(F_SAMPLES);
    const mppi::BankManager file = make_zdm_bank(NBR_PROG, 41);
    EXPECT_EQ(stld.load_bank(write_bank("Keys.zdm", file), false), 0);
    // Editor program 4 has seed 5 and the file's has seed 45. The name and sample set 501 stay
    // from the editor, and only the values are those of the file.
    EXPECT_STREQ(editor_bank[4].get_name(), "Prog 5");
    EXPECT_EQ(values_of(editor_bank[4]), values_of(file[4]));
    EXPECT_EQ(decode_zdm(editor_bank[4]).get_spl_set(0).get_id(), 501);
}

TEST_F(BankFileStLdRig, CurrentProgramSavedIntoProgramFiveGivesAllItsExtraBytes)
{
    const mppi::BankManager file         = make_zdm_bank(NBR_PROG, 21);
    const std::string       path         = write_bank("Pads.zdm", file);
    const int               tree_updates = toolkit.tree_listener.nbr_view_updates;
    EXPECT_EQ(stld.save_cur_preset(path, 5), 0);

    const mppi::BankManager got = read_bank(path);
    ASSERT_EQ(got.get_nbr_prog(), NBR_PROG);
    for (int i = 0; i < NBR_PROG; ++i)
    {
        // Program 5 is the target and is checked separately below. The others must keep their
        // names and values.
        if (i == 5) { continue; }
        EXPECT_STREQ(got[i].get_name(), file[i].get_name()) << i;
        EXPECT_EQ(values_of(got[i]), values_of(file[i])) << i;
    }
    EXPECT_STREQ(got[5].get_name(), "Running");
    EXPECT_EQ(values_of(got[5]), values_of(dsp.cur));
    // Extra bytes are shared by the whole bank on saving: those written for program 5 replace the
    // ones of every other program. Program 0 thus ends up with sample set 701 in place of its own
    // 2101.
    for (int i = 0; i < NBR_PROG; ++i) { EXPECT_EQ(extra_of(got[i]), extra_of(got[5])) << i; }
    EXPECT_EQ(author_of(decode_zdm(got[5])), "Me");
    EXPECT_EQ(decode_zdm(got[0]).get_spl_set(0).get_id(), 701);

    // The file existed, so the user was asked first; Return answered Yes.
    const std::vector<std::vector<std::string>> expected{
        {"Overwrite File?", "the bank you are saving to already exists.", " Overwrite?"}};
    EXPECT_EQ(boxes(), expected);
    EXPECT_EQ(toolkit.tree_listener.nbr_view_updates, tree_updates + 1);
    // Written beside the old file and renamed over it: nothing else is left in the folder.
    EXPECT_EQ(list_dir(banks), std::vector<std::string>{"Pads.zdm"});
}

TEST_F(BankFileStLdRig, BankSaveMergesTheEditorBankStampedWithTheAuthor)
{
    toolkit.filter.set_exclusion_filter(F_SAMPLES);
    const mppi::BankManager file = make_zdm_bank(NBR_PROG, 21);
    const std::string       path = write_bank("Pads.zdm", file);
    EXPECT_EQ(stld.save_bank(path), 0);

    const mppi::BankManager got = read_bank(path);
    // When saving, the file is the destination, so the filter protects the file's names and
    // samples while the values come from the editor bank.
    EXPECT_EQ(names_of(got), names_of(file));
    for (int i = 0; i < NBR_PROG; ++i)
    {
        EXPECT_EQ(values_of(got[i]), values_of(editor_bank[i])) << i;
        const ZdmPreset p = decode_zdm(got[i]);
        // The file's program i was made from seed 21 + i, so the ids run from 2101 to 3201. The
        // editor bank would have given 101 to 1201.
        EXPECT_EQ(p.get_spl_set(0).get_id(), 100 * (21 + i) + 1) << i;
        EXPECT_EQ(author_of(p), "Me") << i;
    }
}

// The ways of refusing the overwrite: the No button, or closing the box by the window manager.
struct RefuseCase
{
    const char* name;
    bool        close_flag;
};

// Lets gtest print the row by name in its messages. It is found by argument-dependent lookup, so
// it has to stay in the namespace of RefuseCase.
void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }

class BankFileStLdRefuse : public BankFileStLdRig, public ::testing::WithParamInterface<RefuseCase>
{
};

TEST_P(BankFileStLdRefuse, RefusedOverwriteWritesNothing)
{
    const std::string path         = write_bank("Pads.zdm", make_zdm_bank(NBR_PROG, 21));
    const std::string before       = read_file(path);
    const int         tree_updates = toolkit.tree_listener.nbr_view_updates;
    // The answer is queued before the save, because the box is shown and closed within that call.
    if (GetParam().close_flag) { box.push(sys::MsgBoxEvent::Type_CLOSE, 0, 0, false); }
    else { box.click(250, 210); }  // the left button: No
    EXPECT_EQ(stld.save_bank(path), -1);
    EXPECT_EQ(read_file(path), before);
    // Only the question appears: a refusal is the user's choice and is not reported as an error.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0][0], "Overwrite File?");
    // The tree is updated even though nothing was written.
    EXPECT_EQ(toolkit.tree_listener.nbr_view_updates, tree_updates + 1);
}

const RefuseCase refuse_case_arr[] = {{"NoButton", false}, {"ClosedByTheWindowManager", true}};
INSTANTIATE_TEST_SUITE_P(Rows, BankFileStLdRefuse, ::testing::ValuesIn(refuse_case_arr),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadFileCase
{
    const char* label;
    const char* file_name;  // null: no file at the path
    // Built when the case runs: every start of the test program registers the cases.
    std::string (*make_bytes)();
    // Expected both as the return value and in the text of the error box.
    int         code;
};

class BankFileStLdBadFile : public BankFileStLdRig,
                            public ::testing::WithParamInterface<BadFileCase>
{
};

TEST_P(BankFileStLdBadFile, SaveShowsTheLoadErrorWritesNothingAndRebuildsTheTree)
{
    const BadFileCase& c     = GetParam();
    const std::string  path  = banks + "/" + (c.file_name ? c.file_name : "missing.zdm");
    // Empty for the missing file, and used below as the expected content for both kinds of row.
    const std::string  bytes = c.make_bytes();
    if (c.file_name) { write_file(path, bytes); }
    const int tree_updates = toolkit.tree_listener.nbr_view_updates;

    EXPECT_EQ(stld.save_cur_preset(path, 2), c.code);
    // The error is the only box. Saving one program needs the rest of the bank from the file, so a
    // file that cannot be read ends the save before the overwrite question.
    EXPECT_EQ(boxes(), (std::vector<std::vector<std::string>>{load_error(path, c.code)}));
    EXPECT_EQ(read_file(path), bytes);
    // A missing file and an empty one could both read as no bytes, so this shows that the failed
    // save did not create the file.
    EXPECT_EQ(access(path.c_str(), F_OK) == 0, c.file_name != nullptr);
    EXPECT_EQ(toolkit.tree_listener.nbr_view_updates, tree_updates + 1);
    // The folder of the sample lookup changed all the same.
    EXPECT_EQ(bkg.get_lookup_sample_dir(0), banks);
}

TEST_P(BankFileStLdBadFile, LoadShowsTheErrorAndLeavesTheEditorBank)
{
    const BadFileCase& c    = GetParam();
    const std::string  path = banks + "/" + (c.file_name ? c.file_name : "missing.zdm");
    if (c.file_name) { write_file(path, c.make_bytes()); }
    const std::vector<std::string> before = names_of(editor_bank);

    // Even with load_first set, a failed read must reach neither the host, the LEDs nor the editor
    // bank.
    EXPECT_EQ(stld.load_bank(path, true), c.code);
    EXPECT_EQ(boxes(), (std::vector<std::vector<std::string>>{load_error(path, c.code)}));
    EXPECT_EQ(names_of(editor_bank), before);
    EXPECT_TRUE(host.bank_arr.empty());
    EXPECT_TRUE(host.prog_arr.empty());
    EXPECT_TRUE(toolkit.led.reset_arr.empty());
}

// Builds the file in a folder of its own, so it does not depend on the fixture and leaves nothing
// in the banks folder. The bytes are read into the result before dir goes out of scope.
std::string bank_bytes(int nbr_prog)
{
    TempDir           dir{"tvx_bankbytes"};
    const std::string path = dir.get_path() + "/b.zdm";
    mppi::VtpbFileOp::save_bank(path.c_str(), make_zdm_bank(nbr_prog, 60));
    return read_file(path);
}

// The rows fail at successive stages: no file, a wrong four-character magic on otherwise complete
// data, a file of three bytes, a bank cut after 5000 bytes, and complete banks with a count other
// than 12. All wrong counts share one code.
INSTANTIATE_TEST_SUITE_P(
    Cases, BankFileStLdBadFile,
    ::testing::Values(
        BadFileCase{"Missing", nullptr, [] { return std::string(); }, -1002},
        BadFileCase{"WrongMagic", "Magic.zdm", [] { return "ZDMB" + bank_bytes(12).substr(4); },
                    -1010},
        BadFileCase{"ShortHeader", "Short.zdm", [] { return std::string("VTP"); }, -1005},
        BadFileCase{"Truncated", "Cut.zdm", [] { return bank_bytes(12).substr(0, 5000); }, -1009},
        BadFileCase{"ElevenPrograms", "Eleven.zdm", [] { return bank_bytes(11); }, -1011},
        BadFileCase{"ThirteenPrograms", "Thirteen.zdm", [] { return bank_bytes(13); }, -1011},
        BadFileCase{"OneProgram", "One.zdm", [] { return bank_bytes(1); }, -1011}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BankFileStLdRig, ErrorTextsTakeThePathLiterally)
{
    // Holds printf and positional format sequences. If the path were ever used as a format string,
    // they would be replaced or would ask for arguments that do not exist, and the box text would
    // differ from the path.
    const std::string dir = banks + "/%s%n%1%%d";
    ::mkdir(dir.c_str(), 0700);
    const std::string path = dir + "/missing %2%.zdm";
    EXPECT_EQ(stld.load_bank(path, false), -1002);
    EXPECT_EQ(boxes(), (std::vector<std::vector<std::string>>{load_error(path, -1002)}));
    // The lookup folder moves to the folder of the requested file even though the load failed.
    EXPECT_EQ(bkg.get_lookup_sample_dir(0), dir);
}

TEST_F(BankFileStLdRig, FailedWriteKeepsTheOldFileAndShowsTheSaveError)
{
    const std::string path   = write_bank("Pads.zdm", make_zdm_bank(NBR_PROG, 21));
    const std::string before = read_file(path);
    // Files may not grow past 4 KiB: the new bank cannot be written.
    rlimit old_lim{};
    ::getrlimit(RLIMIT_FSIZE, &old_lim);
    // Exceeding the limit raises SIGXFSZ, whose default action ends the process. When it is
    // ignored, the write fails with an error that the code under test can report.
    const auto old_sig = std::signal(SIGXFSZ, SIG_IGN);
    rlimit     lim     = old_lim;
    // Only the soft limit is lowered, since an unprivileged process could not raise the hard limit
    // again.
    lim.rlim_cur       = 4096;
    ::setrlimit(RLIMIT_FSIZE, &lim);
    // The limit covers the whole process, so it is in force for this call alone and is lifted
    // before any check can write output.
    const int ret = stld.save_cur_preset(path, 0);
    ::setrlimit(RLIMIT_FSIZE, &old_lim);
    std::signal(SIGXFSZ, old_sig);

    EXPECT_EQ(ret, -1008);
    EXPECT_EQ(read_file(path), before);
    // The partly written new file must be gone as well as the old one kept.
    EXPECT_EQ(list_dir(banks), std::vector<std::string>{"Pads.zdm"});
    const auto shown = boxes();
    // The user agreed to overwrite first, and the write failed only afterwards, hence two boxes.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0][0], "Overwrite File?");
    EXPECT_EQ(shown[1],
              (std::vector<std::string>{"Error", "Can't save bank file", path, "", "Code -1008"}));
}

TEST_F(BankFileStLdRig, InvalidPresetNumbersAreIgnored)
{
    const mppi::BankManager file   = make_zdm_bank(NBR_PROG, 21);
    const std::string       path   = write_bank("Pads.zdm", file);
    const std::string       before = read_file(path);

    // A negative number is declined by both operations. The number 12, one past the last program,
    // is declined by a save, whereas a load reads the file and returns 0 without loading a
    // program.
    EXPECT_EQ(stld.load_bank_preset(path, -1), BankFileStLd::DECLINED);
    EXPECT_EQ(stld.save_cur_preset(path, -1), BankFileStLd::DECLINED);
    EXPECT_EQ(stld.save_cur_preset(path, NBR_PROG), BankFileStLd::DECLINED);
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(stld.load_bank_preset(path, NBR_PROG), 0);  // read, nothing loaded

    mppi::BankManager bank = file;
    // The methods that work on a bank in memory check the number themselves, so calling them
    // directly is covered too.
    stld.do_load_preset(bank, -1, true);
    stld.do_save_cur_preset(bank, -1);
    stld.do_save_cur_preset(bank, NBR_PROG);
    EXPECT_EQ(names_of(bank), names_of(file));
    EXPECT_EQ(extra_of(bank[0]), extra_of(file[0]));
    EXPECT_TRUE(host.prog_arr.empty());
    EXPECT_TRUE(toolkit.led.reset_arr.empty());
    // Not even the overwrite question appears, so a save is declined before the user is asked.
    EXPECT_TRUE(boxes().empty());
}

TEST_F(BankFileStLdRig, LookupFolderFollowsTheLastBankFileRead)
{
    const std::string other = _dir.get_path() + "/other";
    ::mkdir(other.c_str(), 0700);
    EXPECT_EQ(stld.load_bank(write_bank("A.zdm", make_zdm_bank(NBR_PROG, 1)), false), 0);
    EXPECT_EQ(bkg.get_lookup_sample_dir(0), banks);
    // Written directly through the file operation, bypassing stld, so the lookup folder can change
    // only with the load that follows.
    EXPECT_EQ(mppi::VtpbFileOp::save_bank((other + "/B.zdm").c_str(), make_zdm_bank(NBR_PROG, 1)),
              0);
    // Loading a single preset moves the lookup folder just as loading a bank does.
    EXPECT_EQ(stld.load_bank_preset(other + "/B.zdm", 2), 0);
    EXPECT_EQ(bkg.get_lookup_sample_dir(0), other);
}

TEST_F(BankFileStLdRig, ForeignToolkitIsRefusedBeforeAnythingChanges)
{
    // The base toolkit class has a manager and data but none of the browser parts. set_toolkit
    // accepts it, and the mismatch appears as std::bad_cast at the first load or save.
    mppi::PresetListenerToolkitBase plain;
    plain.set_stld_mgr(mgr);
    plain.set_stld_data(data);
    BankFileStLd      other;
    const std::string path = write_bank("Pads.zdm", make_zdm_bank(NBR_PROG, 21));
    other.set_toolkit(plain);
    EXPECT_THROW(other.load_bank(path, true), std::bad_cast);
    EXPECT_THROW(other.save_bank(path), std::bad_cast);
    // Still empty, so the exception came before the lookup folder was set, which otherwise happens
    // even for a file that cannot be read.
    EXPECT_EQ(bkg.get_lookup_sample_dir(0), "");
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(host.bank_arr.empty());
}

}  // namespace
}  // namespace tvx::test
