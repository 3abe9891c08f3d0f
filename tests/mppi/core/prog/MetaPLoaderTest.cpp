/*
 * Runs the meta-patch loader from folder scan to installed bank, with real bank files in temporary
 * folders and a fake DSP and host. A scan request fills the program map on an idle pass. A program
 * change then moves in steps that must come in order: an idle pass loads the mapped file, the
 * audio side's post_load_check() notes that a bank waits, a second idle pass installs it through
 * the host, and a render takes it. The later tests cover the file name rules, the map's form in
 * the settings, and the same path with three threads at once.
 */
#include "mppi/core/prog/MetaPLoader.h"

#include "FakeDsp.h"
#include "basic/conf/ConfKeyData.h"
#include "basic/conf/ConfKeyMulti.h"
#include "mppi/core/prog/BankConverterInterface.h"
#include "mppi/core/prog/FileNamePredicateCi.h"
#include "mppi/core/prog/MetaPDirScanner.h"
#include "mppi/core/prog/MetaPProgChangeDspPart.h"
#include "mppi/core/setting/SettingDspMixin.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "mppi/support/TestHost.h"
#include "sys/ResourceManager.h"
#include "sys/VarMac.h"

#include "support/AllocGuard.h"
#include "support/LogCapture.h"
#include "support/MsgBoxPictures.h"
#include "support/ScriptedMsgBox.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

using mppi::BankManager;
using mppi::MetaPLoader;
using ProgMap = mppi::MetaPDirScanner::ProgMap;

// Refuses banks whose first program is called "Refuse"; throws on "Throw".
class NameConverter : public mppi::BankConverterInterface
{
public:
    bool convert_bank(BankManager& bank) override
    {
        // bank[0] is read only if the bank has a program; an empty bank gets an empty name and is
        // accepted.
        const std::string name = (bank.get_nbr_prog() > 0) ? bank[0].get_name() : "";
        if (name == "Throw") { throw std::runtime_error("converter"); }
        return name != "Refuse";
    }
    bool convert_prog(mppi::ProgramSlot&) override { return true; }
};

// The DSP part with the meta-patch and settings mix-ins, a converter and its loader as
// background part.
class MetaDsp : public tvx::test::FakeDsp,
                public mppi::MetaPProgChangeDspPart,
                public mppi::SettingDspMixin
{
public:
    MetaDsp() : FakeDsp(4)
    {
        init_prog_change("zdm");
        set_bkg(*use_metapatch_loader_bkg());
    }
    mppi::SettingMgr&       use_settings() override { return SettingDspMixin::use_settings(); }
    const mppi::SettingMgr& use_settings() const override
    {
        return SettingDspMixin::use_settings();
    }
    // The requester is the loader object itself seen through an interface, so the cast gives the
    // tests its map and its MIDI filter.
    MetaPLoader& use_loader() { return static_cast<MetaPLoader&>(*use_metapatch_loader_req()); }

    bool                  _conv_throw_flag = false;
    // mutable because do_get_converter() is const but hands out a pointer to a converter that is
    // not.
    mutable NameConverter _conv;

protected:
    mppi::BankConverterInterface* do_get_converter() const override
    {
        if (_conv_throw_flag) { throw std::runtime_error("no converter"); }
        return &_conv;
    }
};

// A bank of two programs of 4 values whose first program carries the name.
void write_bank(const std::string& path, const std::string& name)
{
    BankManager bank(2);
    for (int p = 0; p < 2; ++p)
    {
        bank[p].set_nbr_param(4);
        // Value i of program p is (i + p) / 8, so the first program holds 0, 0.125, 0.25 and
        // 0.375. The program-change test expects the last of these in parameter 3.
        for (int i = 0; i < 4; ++i) { bank[p][i] = 0.125f * float(i + p); }
    }
    bank[0].set_name(name);
    ASSERT_EQ(mppi::VtpbFileOp::save_bank(path.c_str(), bank), 0);
}

std::string msg_line(const std::string& title, const std::string& text)
{
    return "SimpleMessageBoxImpl::do_ask '" + title + "' | '" + text + "'";
}

// The message box's pictures in a bundle of their own, and a scripted window that records the
// boxes' titles and text lines.
class ScriptedBoxes
{
public:
    ScriptedBoxes()
    {
        const std::string png = _dir.get_path() + "/T.bundle/Contents/Resources/png";
        std::string       cur = _dir.get_path();
        for (const char* part_0 : {"/T.bundle", "/Contents", "/Resources", "/png"})
        {
            cur += part_0;
            mkdir(cur.c_str(), 0700);
        }
        uint8_t shade = 10;
        for (const char* name_0 :
             {"background", "OK_off", "OK_over", "OK_on", "Cancel_off", "Cancel_over", "Cancel_on",
              "Yes_off", "Yes_over", "Yes_on", "No_off", "No_over", "No_on"})
        {
            tvx::test::write_file(png + "/" + name_0 + ".png", tvx::test::make_flat_png(shade));
            shade += 10;
        }
        sys::VarMac::use_instance().set_plugin_path(_dir.get_path() + "/T.bundle");
        sys::ResourceManager::use_instance().set_resource_method(
            sys::ResourceManager::ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES);
    }
    // Title and drawn text lines of every box shown, in order.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> res;
        for (const auto& rec : _box._record_arr)
        {
            std::string line = rec._title;
            for (const std::string& d : rec._draw_arr)
            {
                // rfind() from position 0 is a prefix test: records that are not text are left
                // out, while a text record keeps the numbers behind its string, as in "text Scan
                // failed 134 36".
                if (d.rfind("text ", 0) == 0) { line += " | " + d; }
            }
            res.push_back(line);
        }
        return res;
    }

private:
    tvx::test::TempDir        _dir{"tvx_metap_box"};
    tvx::test::ScriptedMsgBox _box;
};

class MetaPLoaderFixture : public ::testing::Test
{
protected:
    MetaPLoaderFixture()
    {
        _host.start_bkg_thread();
        // The first render hands over the host's factory bank: out of the way.
        _host.render();
        _dsp._nbr_bank_taken = 0;
    }

    std::string root() const { return _dir.get_path() + "/banks"; }
    void        mkdir_p(const std::string& rel) const
    {
        // Makes a single level: the parent must exist already, and a folder that is already there
        // fails the assertion.
        ASSERT_EQ(mkdir((_dir.get_path() + "/" + rel).c_str(), 0755), 0);
    }
    // The example folder: two valid banks that differ in case, a text file, a subfolder.
    void make_example() const
    {
        mkdir_p("banks");
        mkdir_p("banks/Sub");
        write_bank(root() + "/b.zdm", "b");
        write_bank(root() + "/A.ZDM", "A");
        tvx::test::write_file(root() + "/notes.txt", "not a bank");
        write_bank(root() + "/Sub/c.zdm", "c");
    }
    void scan(const std::string& path)
    {
        // The request is only posted here; the idle pass serves it, so the map may be read as soon
        // as this function returns.
        _dsp.use_metapatch_loader_req()->dir_scan_req(path);
        _host.idle();
    }
    void prog_change(int chn, long prog)
    {
        // CONSUMED only says that the filter took the event. Whether the program has a loadable
        // file shows later, so 127 is consumed too with three files mapped.
        EXPECT_EQ(_dsp.use_loader().use_midi_filter().send_midi_program_change(chn, prog),
                  mppi::MidiReceiverInterface::Result_CONSUMED);
    }
    // One audio block: the loader's check first, then the host's own bank hand-over.
    void block()
    {
        _dsp.use_metapatch_loader_dsp()->post_load_check();
        _host.render();
    }

    tvx::test::TempDir  _dir{"tvx_metap"};
    MetaDsp             _dsp;
    tvx::test::TestHost _host{_dsp};
};

}  // namespace

TEST_F(MetaPLoaderFixture, ScanNumbersFilesByNameIgnoringCaseThenSubfolders)
{
    make_example();
    ScriptedBoxes boxes;
    scan(root());
    const ProgMap expected{
        {0, root() + "/A.ZDM"}, {1, root() + "/b.zdm"}, {2, root() + "/Sub/c.zdm"}};
    EXPECT_EQ(_dsp.use_loader().use_prog_map(), expected);
    EXPECT_EQ(boxes.shown(),
              std::vector<std::string>{"Mapping done | text 3 meta patches mapped. 134 36"});
}

TEST_F(MetaPLoaderFixture, FilesThatDoNotLoadGetNoNumber)
{
    make_example();
    // By name, the three files added here fall between A.ZDM and b.zdm, yet b.zdm stays number 1:
    // a file that is left out makes no gap in the numbering.
    write_bank(root() + "/a1.zdm", "Refuse");                     // refused by the converter
    tvx::test::write_file(root() + "/a2.zdm", "VTPB\0\0\0\x54");  // damaged
    write_bank(root() + "/a3.zdm.bak", "x");
    scan(root());
    const ProgMap expected{
        {0, root() + "/A.ZDM"}, {1, root() + "/b.zdm"}, {2, root() + "/Sub/c.zdm"}};
    EXPECT_EQ(_dsp.use_loader().use_prog_map(), expected);
}

TEST_F(MetaPLoaderFixture, NamesCompareInUnicodeUpperCase)
{
    mkdir_p("banks");
    // Bytes put "\xC3\x85" (Å) first; upper case puts Ä (U+00C4) before Å (U+00C5).
    write_bank(root() + "/\xC3\x85.zdm", "A ring");
    write_bank(root() + "/\xC3\xA4.zdm", "a umlaut");
    tvx::test::LogCapture log;  // no window: the box only logs and never waits
    scan(root() + "/");         // a trailing delimiter changes nothing
    const ProgMap expected{{0, root() + "/\xC3\xA4.zdm"}, {1, root() + "/\xC3\x85.zdm"}};
    EXPECT_EQ(_dsp.use_loader().use_prog_map(), expected);
    EXPECT_EQ(log.count("INFO", msg_line("Mapping done", "2 meta patches mapped.")), 1);
}

TEST_F(MetaPLoaderFixture, ScanSkipsLinkedFoldersAndStopsAtDepthThirtyTwo)
{
    make_example();
    // Following Link would map c.zdm a second time, and following Loop would lead back to the root
    // again and again.
    ASSERT_EQ(symlink((root() + "/Sub").c_str(), (root() + "/Link").c_str()), 0);
    ASSERT_EQ(symlink(root().c_str(), (root() + "/Sub/Loop").c_str()), 0);
    std::string deep = "banks/Sub";
    for (int depth = 2; depth <= 33; ++depth)
    {
        deep += "/d";
        mkdir_p(deep);
        // Depths 32 and 33 each get a file, one on either side of the limit, so the map must end
        // with four entries: three from the example and the file at depth 32.
        if (depth >= 32) { write_bank(_dir.get_path() + "/" + deep + "/x.zdm", "deep"); }
    }
    scan(root());
    const ProgMap& map = _dsp.use_loader().use_prog_map();
    ASSERT_EQ(map.size(), 4u);
    EXPECT_EQ(map.at(2), root() + "/Sub/c.zdm");
    // Sub is depth 1, so the file at depth 32 is the deepest mapped.
    EXPECT_EQ(map.at(3).size(), (root() + "/Sub").size() + 31 * 2 + 6);
}

TEST_F(MetaPLoaderFixture, MissingFolderMapsNothingAndFailuresKeepTheMap)
{
    make_example();
    scan(root());
    ASSERT_EQ(_dsp.use_loader().use_prog_map().size(), 3u);
    const ProgMap before = _dsp.use_loader().use_prog_map();

    ScriptedBoxes boxes;
    // z.zdm sits beside files that load, so a scan that has gathered some entries and then fails
    // must drop them and leave the map alone.
    write_bank(root() + "/Sub/z.zdm", "Throw");  // the converter throws inside the scan
    scan(root());
    EXPECT_EQ(_dsp.use_loader().use_prog_map(), before);

    _dsp._conv_throw_flag = true;  // asking for the converter throws
    scan(root());
    EXPECT_EQ(_dsp.use_loader().use_prog_map(), before);
    _dsp._conv_throw_flag = false;

    // A folder that does not exist counts as a scan that found nothing: it ends as done with 0
    // files and empties the map, unlike the two failures above.
    scan(root() + "/none");
    EXPECT_TRUE(_dsp.use_loader().use_prog_map().empty());
    const std::vector<std::string> expected{"Mapping failed | text Scan failed 134 36",
                                            "Mapping failed | text Scan raised an exception 134 36",
                                            "Mapping done | text 0 meta patches mapped. 134 36"};
    EXPECT_EQ(boxes.shown(), expected);
}

TEST_F(MetaPLoaderFixture, ProgramChangeInstallsBankAndProgramFromTheIdlePass)
{
    make_example();
    scan(root());
    // The three channels ask for the same program: each event is accepted, and together they lead
    // to one load and one host call.
    for (int chn : {0, 9, 15}) { prog_change(chn, 1); }
    ASSERT_TRUE(_host.idle());  // loads b.zdm into the hand-over
    EXPECT_TRUE(_host._program_call_arr.empty());

    {
        // The audio side only notes that a bank waits: no host call, no allocation.
        tvx::test::AllocGuard guard;
        _dsp.use_metapatch_loader_dsp()->post_load_check();
        EXPECT_EQ(guard.get_count(), 0u);
    }
    EXPECT_TRUE(_host._program_call_arr.empty());
    EXPECT_FALSE(_host.use_shared_bank().has_new_data());

    _host.idle();  // installs
    ASSERT_EQ(_host._program_call_arr.size(), 1u);
    EXPECT_EQ(_host._program_call_arr[0]._priority, 125);
    EXPECT_EQ(_dsp.get_program_name(), "b");
    // Value 3 of the first program, 0.125 * 3, already shows in the DSP's parameters, before the
    // render below hands over the bank itself.
    EXPECT_FLOAT_EQ(_dsp.get_param_ref(3).get_val(), 0.375f);
    _host.render();
    EXPECT_EQ(_dsp._nbr_bank_taken, 1);
    EXPECT_STREQ(_dsp._bank[0].get_name(), "b");

    // Nothing more pending: later blocks and idle passes do nothing.
    block();
    _host.idle();
    EXPECT_EQ(_host._program_call_arr.size(), 1u);
}

TEST_F(MetaPLoaderFixture, OnlyTheNewestProgramChangeLoads)
{
    make_example();
    scan(root());
    // Both changes arrive before an idle pass, so the second replaces the first and A.ZDM is never
    // installed. The first block notes the loaded bank, the next idle pass installs it, and the
    // second block's render takes it.
    prog_change(3, 0);
    prog_change(3, 2);
    _host.idle();
    block();
    _host.idle();
    block();
    ASSERT_EQ(_host._program_call_arr.size(), 1u);
    EXPECT_EQ(_dsp._nbr_bank_taken, 1);
    EXPECT_STREQ(_dsp._bank[0].get_name(), "c");
}

TEST_F(MetaPLoaderFixture, ProgramWithoutLoadableFileChangesNothing)
{
    make_example();
    scan(root());
    ASSERT_EQ(unlink((root() + "/b.zdm").c_str()), 0);
    // Program 1 is still mapped but its file is gone, 3 is the first number past the map of 0 to
    // 2, and 127 is the highest MIDI program. The idle, block, idle sequence would be enough to
    // install a bank if one had loaded.
    for (long prog : {1L, 3L, 127L})
    {
        prog_change(0, prog);
        _host.idle();
        block();
        _host.idle();
    }
    EXPECT_TRUE(_host._program_call_arr.empty());
    EXPECT_EQ(_dsp._nbr_bank_taken, 0);
}

TEST(MetaPFilterProgChange, WithoutRequesterLeavesTheEvent)
{
    // A filter built on its own has nobody to pass a program change to, so it reports the event as
    // not taken; a note gets the same answer.
    mppi::MetaPFilterProgChange filter;
    EXPECT_EQ(filter.send_midi_program_change(0, 5), mppi::MidiReceiverInterface::Result_IGNORED);
    EXPECT_EQ(filter.send_midi_note_on(0, 60, 60.f, 0.f, 1.f, true),
              mppi::MidiReceiverInterface::Result_IGNORED);
}

TEST(MetaPDirScanner, ExtensionAndCaseFreeComparison)
{
    struct Row
    {
        const char* _name;
        int         _expected;
    };
    // check_file_name() gives 0 for a match and -1 otherwise. The extension is what follows the
    // last dot, compared without case: ".zdm" matches with nothing before the dot, "zdm" has no
    // dot, and "a.zdm.bak" ends in another extension.
    const Row row_arr[] = {{"a.zdm", 0}, {"A.ZDM", 0},   {"x.tar.zdm", 0},
                           {".zdm", 0},  {"zdm", -1},    {"a.zdm.bak", -1},
                           {"a.zd", -1}, {"a.zdmx", -1}, {"a.", -1}};
    for (const Row& r : row_arr)
    {
        EXPECT_EQ(mppi::MetaPDirScanner::check_file_name(r._name, "zdm"), r._expected) << r._name;
    }
    EXPECT_EQ(mppi::MetaPDirScanner::keep_extension_only("a.b.Zdm"), "Zdm");
    EXPECT_EQ(mppi::MetaPDirScanner::keep_extension_only("noext"), "");

    EXPECT_LT(mppi::FileNamePredicateCi::compare_ci("abc", "ABD"), 0);
    EXPECT_LT(mppi::FileNamePredicateCi::compare_ci("ab", "AB c"), 0);  // shorter first
    EXPECT_EQ(mppi::FileNamePredicateCi::compare_ci("\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"), 0);
    EXPECT_GT(mppi::FileNamePredicateCi::compare_ci("b", "A"), 0);
    // Bytes that are not UTF-8 compare as themselves.
    EXPECT_GT(mppi::FileNamePredicateCi::compare_ci("\xFF", "z"), 0);
}

class MetaPSettingsFixture : public ::testing::Test
{
protected:
    static basic::ConfKeyMulti
    make_root(const std::vector<std::pair<std::string, std::string>>& entry_arr)
    {
        basic::ConfKeyMulti map_key(MetaPLoader::_map_key_name_0);
        for (const auto& [name, val] : entry_arr)
        {
            map_key.push_back(basic::ConfKeyData(name, val));
        }
        // Its name is a valid number, so only its kind can keep 9 out of the map.
        map_key.push_back(basic::ConfKeyMulti("9"));  // a block, not a data key
        basic::ConfKeyMulti root("Tessaron_VX_config_section");
        root.push_back(map_key);
        return root;
    }

    MetaPLoader _loader;
};

TEST_F(MetaPSettingsFixture, LoadSkipsBadNamesAndKeepsTheLastDuplicate)
{
    // Entries with a negative number, a leading letter or a number too big for 32 bits are
    // dropped. "7abc" counts as 7 because its leading digits are read, and the second "3" replaces
    // "/a" with "/a2".
    const basic::ConfKeyMulti root = make_root({{"3", "/a"},
                                                {"-1", "/neg"},
                                                {"x5", "/letter"},
                                                {"7abc", "/seven"},
                                                {"99999999999", "/huge"},
                                                {"3", "/a2"},
                                                {"12", "/twelve"}});
    ASSERT_EQ(_loader.load_settings(root), 0);
    const ProgMap expected{{3, "/a2"}, {7, "/seven"}, {12, "/twelve"}};
    EXPECT_EQ(_loader.use_prog_map(), expected);

    // Without the key the map stays.
    ASSERT_EQ(_loader.load_settings(basic::ConfKeyMulti("Tessaron_VX_config_section")), 0);
    EXPECT_EQ(_loader.use_prog_map(), expected);

    // Saved in ascending order, replacing an older key of the same name.
    basic::ConfKeyMulti out("root");
    // A data key already stands under the map's name. After saving there must be a single key, now
    // a block, which is what makes the static_cast below valid.
    out.push_back(basic::ConfKeyData(MetaPLoader::_map_key_name_0, "old"));
    ASSERT_EQ(_loader.save_settings(out), 0);
    ASSERT_EQ(out.get_nbr_keys(), 1);
    const auto& saved = static_cast<const basic::ConfKeyMulti&>(out.use_key(0L));
    ASSERT_EQ(saved.get_nbr_keys(), 3);
    // The order is by number: sorted as text, "12" would come before "3".
    const char* const name_arr[] = {"3", "7", "12"};
    const char* const val_arr[]  = {"/a2", "/seven", "/twelve"};
    for (long k = 0; k < 3; ++k)
    {
        EXPECT_EQ(saved.use_key(k).get_name(), name_arr[k]);
        EXPECT_EQ(out.get_key_str(std::string(MetaPLoader::_map_key_name_0) + "/" + name_arr[k]),
                  val_arr[k]);
    }
}

// The audio thread sends program changes and runs blocks, the editor asks for scans and the
// main thread runs the idle pass, all at once.
TEST(MetaPLoaderConcurrency, RequestsAndHandOverCrossThreadsWithoutLocks)
{
    tvx::test::TempDir dir{"tvx_metap_conc"};
    for (const char* name_0 : {"a.zdm", "b.zdm", "c.zdm"})
    {
        write_bank(dir.get_path() + "/" + name_0, name_0);
    }
    MetaDsp             dsp;
    tvx::test::TestHost host{dsp};
    host.start_bkg_thread();
    dsp.use_metapatch_loader_req()->dir_scan_req(dir.get_path());
    host.idle();
    ASSERT_EQ(dsp.use_loader().use_prog_map().size(), 3u);

    std::atomic<bool> stop_flag{false};
    std::thread       audio(
        [&]
        {
            // A loaded machine may start this thread late: it still sends its share.
            for (int i = 0; i < 200 || !stop_flag.load(); ++i)
            {
                // i & 15 runs through all sixteen channels and i % 3 through the three mapped
                // programs, so each change asks for a file that exists.
                dsp.use_loader().use_midi_filter().send_midi_program_change(i & 15, i % 3);
                dsp.use_metapatch_loader_dsp()->post_load_check();
                host.render();
            }
        });
    std::thread editor(
        [&]
        {
            for (int i = 0; i < 20; ++i)
            {
                dsp.use_metapatch_loader_req()->dir_scan_req(dir.get_path());
                std::this_thread::yield();
            }
        });
    for (int i = 0; i < 300; ++i) { host.idle(); }
    editor.join();
    host.idle();  // the last scan
    // Set only after the last scan, so the audio thread stays active through it. The join has to
    // come before the checks, which read what that thread wrote.
    stop_flag.store(true);
    audio.join();
    // With the other threads gone, the rest of the path is walked by hand: load, note, install,
    // render. A change left over from the audio thread is finished this way before the counts are
    // checked.
    host.idle();
    dsp.use_metapatch_loader_dsp()->post_load_check();
    host.idle();
    host.render();
    EXPECT_EQ(dsp.use_loader().use_prog_map().size(), 3u);
    EXPECT_FALSE(host._program_call_arr.empty());
    EXPECT_GT(dsp._nbr_bank_taken, 0);
    for (const auto& call : host._program_call_arr) { EXPECT_EQ(call._priority, 125); }
}
