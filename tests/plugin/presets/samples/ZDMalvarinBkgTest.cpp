/*
 * Tests the background part that turns a sample key and path into a loaded sample object and
 * reports each state change back to the DSP side. A request travels in steps: load() queues it
 * with a description, process() runs one loader pass that answers into a ring, and check_events()
 * drains that ring into the recording DSP side. Nothing is reported until both later steps have
 * run, so the order and number of these calls decide what each test may expect. Other tests cover
 * the folder tables, the stored user folder, path keys, and audio and loader work on separate
 * threads.
 */
#include "presets/samples/ZDMalvarinBkg.h"

#include "dsp/osc/SplLoadMono.h"
#include "presets/samples/SampleLoadObj.h"
#include "presets/samples/SplBkgProcInterface.h"
#include "presets/samples/TotalSampleObject.h"
#include "sys/FileOp.h"
#include "sys/PersistentKeyList.h"

#include "SoundFileWriter.h"
#include "mppi/support/PluginInternalDouble.h"
#include "support/AllocGuard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Msg   = basic::BkgLoadMsg;
using State = basic::BkgLoadObjInterface::State;

// Compares by all three fields, so a matching report also means the very same sample object, not
// just one with equal content.
struct Report
{
    long           id;
    SplStatus      status;
    SampleLoadObj* obj_ptr;

    bool operator==(const Report&) const = default;
};

// Records what the background part reports, in a buffer reserved beforehand so the audio side
// of the tests allocates nothing.
class RecordingProc : public SplBkgProcInterface
{
public:
    // The buffer is also what keeps references into the array valid across later pushes, and
    // clear() keeps its capacity. The busiest test expects 150 requests times 3 reports, 450
    // entries, well under 4096.
    RecordingProc() { _report_arr.reserve(4096); }

    std::vector<Report>  _report_arr;
    SplProcBkgInterface* _bkg_ptr = nullptr;

    // Filters by id and keeps arrival order, so a result reads as the history of one sample since
    // the last clear(). It builds a new vector, so it must stay out of any stretch where
    // allocations are counted.
    std::vector<SplStatus> statuses_of(long id) const
    {
        std::vector<SplStatus> arr;
        for (const Report& r : _report_arr)
        {
            if (r.id == id) { arr.push_back(r.status); }
        }
        return arr;
    }

protected:
    void do_report_sample_status(long id, SplStatus status, SampleLoadObj* obj_ptr) override
    {
        // The object pointer is borrowed: it may dangle once the sample is released and a loader
        // pass has run. There is no lock, so reports must be read on the thread that calls
        // check_events(), or after that thread has been joined.
        _report_arr.push_back({id, status, obj_ptr});
    }
    void do_connect_proc_to_bkg_interface(SplProcBkgInterface& bkg) override { _bkg_ptr = &bkg; }
};

// Fills a rising ramp that repeats every 64 frames at half scale: i = 0 gives -0.5, i = 63 gives
// 31/64, about 0.484, and i = 64 falls back to -0.5. The length must not be negative, since the
// cast to size_t would turn it into a huge size.
std::vector<float> sine_frames(long len)
{
    std::vector<float> arr(static_cast<size_t>(len));
    for (long i = 0; i < len; ++i) { arr[size_t(i)] = float((i % 64) - 32) / 64.f; }
    return arr;
}

std::string port(const std::string& sys_path)
{
    return sys::FileOp::conv_path_sys_to_port(sys_path);
}

// The background part wired as the DSP object wires it, with a recording DSP side.
class ZDMalvarinBkgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The loader belongs to the total object, so that object has to exist before the loader
        // can be linked on the next line.
        _total = std::make_unique<TotalSampleObject>(_bkg);
        _bkg.set_spl_loader(_total->use_spl_loader());
        _bkg.connect_bkg_to_proc_interface(_proc);
    }
    void TearDown() override
    {
        // Unlinks the loader and the recording side while both are still alive; resetting the
        // total object first would leave the background part linked to a destroyed loader.
        _bkg.restore();
        _total.reset();
    }

    // Writes a mono 16-bit file under the temporary folder, creating subfolders named in rel, and
    // returns its path in port form, ready for load(). A failed write marks the test as failed but
    // still returns the path.
    std::string write(const std::string& rel, long len = 256, int rate = 44100)
    {
        const std::string path = _dir.get_path() + "/" + rel;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(tvx::test::write_sound_file(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 1,
                                                sine_frames(len)));
        return port(path);
    }
    SplProcBkgInterface&     proc_port() { return _bkg; }
    SplGuiBkgInterface&      gui_port() { return _bkg; }
    SplPathTweakerInterface& tweaker() { return _bkg; }

    // Members are destroyed in reverse order: the total object, built on a reference to the
    // background part, goes before it, and the folder with the sound files goes last.
    tvx::test::TempDir                 _dir{"tvx_bkg"};
    ZDMalvarinBkg                      _bkg;
    RecordingProc                      _proc;
    std::unique_ptr<TotalSampleObject> _total;
};

TEST_F(ZDMalvarinBkgTest, FirstRequestIsSeenMissingLoadingThenAvailable)
{
    // The rate differs from the helper's default of 44100, so the check on 32000 below shows that
    // the value was read from this file.
    const std::string path = write("a.wav", 256, 32000);
    const auto*       info = proc_port().load(11, path.c_str(), 0);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(11, info->get_key());
    EXPECT_EQ(path, info->get_pathname());
    EXPECT_EQ(0, info->get_chn_info());
    proc_port().check_events();
    EXPECT_TRUE(_proc._report_arr.empty());  // nothing happens before the loader's pass

    _bkg.process();
    proc_port().check_events();
    ASSERT_EQ(3u, _proc._report_arr.size());
    EXPECT_EQ((Report{11, SplStatus_MISSING, nullptr}), _proc._report_arr[0]);
    EXPECT_EQ((Report{11, SplStatus_LOADING, nullptr}), _proc._report_arr[1]);
    // This reference is used again after a fourth report is pushed, which is only valid because
    // the reserved buffer does not reallocate.
    const Report& last = _proc._report_arr[2];
    EXPECT_EQ(SplStatus_AVAILABLE, last.status);
    ASSERT_NE(nullptr, last.obj_ptr);
    EXPECT_EQ(32000.f, last.obj_ptr->get_sample_freq());
    EXPECT_EQ(256, last.obj_ptr->use_sample_data().get_len(0));

    // Asked again, the loaded sample comes with its object at once.
    proc_port().load(11, path.c_str(), 0);
    _bkg.process();
    proc_port().check_events();
    ASSERT_EQ(4u, _proc._report_arr.size());
    EXPECT_EQ((Report{11, SplStatus_AVAILABLE, last.obj_ptr}), _proc._report_arr[3]);
}

TEST_F(ZDMalvarinBkgTest, MissingFileFailsAndARescanTriesAgain)
{
    proc_port().load(5, port(_dir.get_path() + "/none.wav").c_str(), 0);
    _bkg.process();
    proc_port().check_events();
    EXPECT_EQ((std::vector<SplStatus>{SplStatus_MISSING, SplStatus_LOADING, SplStatus_FAILED}),
              _proc.statuses_of(5));

    // The file appears; a rescan with the same id finds it.
    const std::string path = write("none.wav");
    // The id was not disposed, so the second request meets the same sample object. Its first
    // report gives the state found at that moment, FAILED rather than MISSING, and then the load
    // is tried again.
    _proc._report_arr.clear();
    proc_port().load(5, path.c_str(), 0);
    _bkg.process();
    proc_port().check_events();
    EXPECT_EQ((std::vector<SplStatus>{SplStatus_FAILED, SplStatus_LOADING, SplStatus_AVAILABLE}),
              _proc.statuses_of(5));
}

TEST_F(ZDMalvarinBkgTest, AtMostTwoLoadsPerPass)
{
    for (long id = 1; id <= 3; ++id)
    {
        proc_port().load(id, write("s" + std::to_string(id) + ".wav").c_str(), 0);
    }
    _bkg.process();
    proc_port().check_events();
    EXPECT_EQ((std::vector<SplStatus>{SplStatus_MISSING, SplStatus_LOADING, SplStatus_AVAILABLE}),
              _proc.statuses_of(1));
    EXPECT_EQ((std::vector<SplStatus>{SplStatus_MISSING, SplStatus_LOADING, SplStatus_AVAILABLE}),
              _proc.statuses_of(2));
    // The third request is answered in the first pass, hence MISSING, but its load waits for the
    // next one: the limit applies to loads, not to messages handled.
    EXPECT_EQ((std::vector<SplStatus>{SplStatus_MISSING}), _proc.statuses_of(3));
    _bkg.process();
    proc_port().check_events();
    // The reports were not cleared between the passes, so this list joins MISSING from the first
    // pass with LOADING and AVAILABLE from the second.
    EXPECT_EQ((std::vector<SplStatus>{SplStatus_MISSING, SplStatus_LOADING, SplStatus_AVAILABLE}),
              _proc.statuses_of(3));
}

TEST_F(ZDMalvarinBkgTest, DisposeEndsTheUse)
{
    const std::string path = write("a.wav");
    proc_port().load(3, path.c_str(), 0);
    proc_port().load(3, path.c_str(), 0);
    _bkg.process();
    proc_port().check_events();
    proc_port().dispose(3);  // one release ends however many uses
    // The release needs a pass of its own here. If the next load() were queued before this pass,
    // the sample would be kept and the request answered AVAILABLE at once.
    _bkg.process();
    _proc._report_arr.clear();
    proc_port().load(3, path.c_str(), 0);
    _bkg.process();
    proc_port().check_events();
    // A new object: first seen MISSING again.
    EXPECT_EQ((std::vector<SplStatus>{SplStatus_MISSING, SplStatus_LOADING, SplStatus_AVAILABLE}),
              _proc.statuses_of(3));
}

TEST_F(ZDMalvarinBkgTest, RepliesAboutAFreedSampleNeverReachTheDspSide)
{
    const std::string path = write("a.wav");
    proc_port().load(3, path.c_str(), 0);
    _bkg.process();          // loaded: its replies wait in the ring
    proc_port().dispose(3);  // released before the DSP side read them
    _bkg.process();          // the loader frees the sample here
    // The waiting AVAILABLE reply carries a pointer to the object freed by the pass above. Handing
    // it on would give the DSP side a dangling pointer, so all three replies must be dropped here.
    proc_port().check_events();
    EXPECT_TRUE(_proc.statuses_of(3).empty());

    // Asked for again: the new sample's replies come through.
    proc_port().load(3, path.c_str(), 0);
    _bkg.process();
    proc_port().check_events();
    EXPECT_EQ((std::vector<SplStatus>{SplStatus_MISSING, SplStatus_LOADING, SplStatus_AVAILABLE}),
              _proc.statuses_of(3));
}

TEST_F(ZDMalvarinBkgTest, ReleaseAndUseInOnePassKeepTheSampleAndItsReplies)
{
    const std::string path = write("a.wav");
    proc_port().load(3, path.c_str(), 0);
    _bkg.process();
    proc_port().check_events();
    ASSERT_EQ(SplStatus_AVAILABLE, _proc._report_arr.back().status);
    // Kept before the array is cleared, to prove below that the object survived.
    SampleLoadObj* const obj_ptr = _proc._report_arr.back().obj_ptr;
    _proc._report_arr.clear();

    proc_port().dispose(3);
    proc_port().load(3, path.c_str(), 0);
    _bkg.process();
    proc_port().check_events();
    // One report instead of MISSING, LOADING, AVAILABLE, and with the same pointer: the sample was
    // neither freed nor loaded again.
    EXPECT_EQ((std::vector<Report>{{3, SplStatus_AVAILABLE, obj_ptr}}), _proc._report_arr);
}

TEST_F(ZDMalvarinBkgTest, FileMissingAtItsPathIsFoundInTheFactoryFolder)
{
    write("factory/samples/Saw.wav");
    const std::string factory = port(_dir.get_path() + "/factory/samples");
    gui_port().set_preset_path(ZDMalvarinBkg::PresetDirLookup_FACTORY, factory.c_str());
    // The folder in this path does not exist; only the file name is carried over to the factory
    // folder.
    proc_port().load(8, port(_dir.get_path() + "/gone/Saw.wav").c_str(), 1);
    _bkg.process();
    proc_port().check_events();
    ASSERT_EQ(SplStatus_AVAILABLE, _proc._report_arr.back().status);
    // The object reports the path where the file was found, not the one that was asked for.
    EXPECT_EQ(factory + "^/Saw.wav", std::string(_proc._report_arr.back().obj_ptr->get_pathname()));
}

// The reply handlers, fed directly.
TEST_F(ZDMalvarinBkgTest, RepliesBecomeReportsByType)
{
    // An arbitrary non-null address that is only passed through and compared. It must not be
    // dereferenced, so no sample object is needed.
    SampleLoadObj* const obj_ptr = reinterpret_cast<SampleLoadObj*>(intptr_t(0x1000));
    const intptr_t       handle  = reinterpret_cast<intptr_t>(obj_ptr);
    _bkg.process_msg_ack_use({1, State::LOADING, 0});
    _bkg.process_msg_ack_use({2, State::AVAILABLE, handle});
    _bkg.process_msg_ack_use({3, State::FAILED, 0});
    // The one message of the seven that gives no report. It carries no object handle, so AVAILABLE
    // could not be passed on with its object; the ready message for id 7 does carry one and is
    // reported.
    _bkg.process_msg_ack_state_obj({4, State::AVAILABLE});
    _bkg.process_msg_ack_state_obj({5, State::FAILED});
    // A state outside the known values is still reported, as INVALID, rather than dropped.
    _bkg.process_msg_ack_state_obj({6, State(7)});
    _bkg.process_msg_svr_ready({7, handle});
    const std::vector<Report> expected = {
        {1, SplStatus_LOADING, nullptr}, {2, SplStatus_AVAILABLE, obj_ptr},
        {3, SplStatus_FAILED, nullptr},  {5, SplStatus_FAILED, nullptr},
        {6, SplStatus_INVALID, nullptr}, {7, SplStatus_AVAILABLE, obj_ptr}};
    EXPECT_EQ(expected, _proc._report_arr);
}

TEST_F(ZDMalvarinBkgTest, CheckEventsSkipsOtherMessages)
{
    auto& ring = _total->use_spl_loader().use_port(0).use_svr_to_cli();
    // A release is a client's message and has no meaning in the ring towards the client. It must
    // be passed over without stopping the drain, so that the state message behind it still
    // arrives.
    ring.push(Msg::make_cli_release(4));
    ring.push(Msg::make_svr_state_obj(9, State::LOADING));
    proc_port().check_events();
    EXPECT_EQ((std::vector<Report>{{9, SplStatus_LOADING, nullptr}}), _proc._report_arr);
}

TEST(ZDMalvarinBkg, ConvertsLoaderStates)
{
    // States 0 to 3 each have their own status; the rows at -1, 4 and -7 check that values on
    // either side of that range become INVALID.
    const std::pair<int, SplStatus> rows[] = {{-1, SplStatus_INVALID}, {0, SplStatus_MISSING},
                                              {1, SplStatus_LOADING},  {2, SplStatus_AVAILABLE},
                                              {3, SplStatus_FAILED},   {4, SplStatus_INVALID},
                                              {-7, SplStatus_INVALID}};
    for (const auto& [state, status] : rows)
    {
        EXPECT_EQ(status, ZDMalvarinBkg::convert_state(State(state))) << state;
    }
}

TEST(ZDMalvarinBkg, TweakWalksPresetThenSearchFolders)
{
    ZDMalvarinBkg            bkg;
    SplGuiBkgInterface&      gui = bkg;
    SplPathTweakerInterface& tw  = bkg;
    gui.set_preset_path(0, "");
    gui.set_preset_path(1, "F");
    gui.set_preset_path(2, "U");
    gui.add_search_path("S1");
    gui.add_search_path("");
    gui.add_search_path("S2");
    // The index counts only folders that are not empty, preset paths first and then search paths.
    // Preset entry 0 is empty, so index 0 gives F from entry 1; the empty search path is passed
    // over too, so index 3 gives S2.
    const char* const expected[] = {"F^/a.wav", "U^/a.wav", "S1^/a.wav", "S2^/a.wav"};
    for (int index = 0; index < 4; ++index)
    {
        std::string path = "^/old^/a.wav";
        EXPECT_TRUE(tw.tweak_path(path, index)) << index;
        EXPECT_EQ(expected[index], path) << index;
    }
    // Four usable folders make 0 to 3 the valid range. Outside it the call returns false and
    // leaves the path as it was, so a caller can count up until it fails.
    for (int index : {4, 5, -1})
    {
        std::string path = "^/old^/a.wav";
        EXPECT_FALSE(tw.tweak_path(path, index)) << index;
        EXPECT_EQ("^/old^/a.wav", path);
    }
    // With no file name after the last separator, the result is the bare folder, without a
    // trailing separator.
    std::string bare = "^/old^/";
    EXPECT_TRUE(tw.tweak_path(bare, 2));
    EXPECT_EQ("S1", bare);
}

TEST(ZDMalvarinBkg, PresetPathTableGrowsToTheIndex)
{
    ZDMalvarinBkg       bkg;
    SplGuiBkgInterface& gui = bkg;
    gui.set_preset_path(-1, "^/p");
    EXPECT_TRUE(bkg.use_preset_path_list().empty());
    // Writing entry 5 of an empty table makes it 6 long and fills entries 0 to 4 with empty
    // strings, while the negative index above is ignored.
    gui.set_preset_path(5, "^/p^/q");
    ASSERT_EQ(6u, bkg.use_preset_path_list().size());
    for (int i = 0; i < 5; ++i) { EXPECT_EQ("", bkg.use_preset_path_list()[size_t(i)]); }
    EXPECT_EQ("", bkg.get_lookup_sample_dir(3));
    // The table holds port form and the getter returns system form, so ^/p^/q reads back as /p/q.
    // Indexes outside the table give an empty string, just as unset entries do.
    EXPECT_EQ("/p/q", bkg.get_lookup_sample_dir(5));
    EXPECT_EQ("", bkg.get_lookup_sample_dir(6));
    EXPECT_EQ("", bkg.get_lookup_sample_dir(-1));
    // Writing a lower entry replaces it in place and does not shorten the table.
    gui.set_preset_path(2, "^/u");
    EXPECT_EQ(6u, bkg.use_preset_path_list().size());
    EXPECT_EQ("/u", bkg.get_lookup_sample_dir(2));
}

// Search folders are for finding files only; the lookup folders are the preset-path table's.
TEST(ZDMalvarinBkg, LookupFoldersIgnoreSearchFolders)
{
    ZDMalvarinBkg       bkg;
    SplGuiBkgInterface& gui = bkg;
    gui.add_search_path("^/s1");
    gui.add_search_path("^/s2");
    EXPECT_EQ("", bkg.get_lookup_sample_dir(0));
    EXPECT_EQ("", bkg.get_lookup_sample_dir(1));
    gui.set_preset_path(1, "^/f");
    EXPECT_EQ("/f", bkg.get_lookup_sample_dir(1));
}

TEST(ZDMalvarinBkg, KeysComeFromThePathDatabase)
{
    ZDMalvarinBkg       bkg;
    SplGuiBkgInterface& gui = bkg;
    EXPECT_EQ(0x21A620D4, gui.make_key("abc", 0));
    // Letter case does not change the key, so both spellings share one id.
    EXPECT_EQ(0x21A620D4, gui.make_key("ABC", 0));
    const long id = gui.make_key("^/a.wav", 1);
    // Moves an existing id to a new path, so that asking for the new path gives the old id instead
    // of making another one.
    gui.update_path(id, "^/b.wav", 1);
    EXPECT_EQ(id, gui.make_key("^/b.wav", 1));
    // One id for abc in either case and one for the moved path; neither the update nor the lookup
    // after it adds a third.
    EXPECT_EQ(2, bkg.use_path_db().get_nbr_ids());
}

TEST_F(ZDMalvarinBkgTest, OverlongPathIsSentEmpty)
{
    // 1023 characters is the longest path kept. One more and the whole path is replaced by an
    // empty one rather than cut short, since a shortened path could name a different file.
    const std::string ok(1023, 'a');
    EXPECT_EQ(ok, proc_port().load(1, ok.c_str(), 0)->get_pathname());
    const std::string too_long(1024, 'a');
    const auto*       info = proc_port().load(2, too_long.c_str(), 0);
    EXPECT_STREQ("", info->get_pathname());
    EXPECT_EQ(2, info->get_key());
    // The key survives, so the request still runs and ends in FAILED instead of leaving the DSP
    // side waiting. Both ids fit in this one pass, which allows two loads.
    _bkg.process();
    proc_port().check_events();
    EXPECT_EQ(SplStatus_FAILED, _proc.statuses_of(2).back());
}

// 64 requests between two loader passes fill the ring: a 65th is dropped rather than overwrite
// a description whose message still waits; after the pass the first description is free again.
TEST_F(ZDMalvarinBkgTest, QueuedDescriptionsAreNeverReused)
{
    const std::string path = port(_dir.get_path() + "/none.wav");
    for (long id = 1; id <= 64; ++id)
    {
        // Descriptions are handed out in order, so id 1 gets slot 0 and id 64 gets slot 63.
        EXPECT_EQ(&_bkg.use_use_info(int(id - 1)), proc_port().load(id, path.c_str(), 0));
    }
    // Even a dropped request returns a filled description, but one outside the 64 queued slots, so
    // the caller can read it like any other.
    const auto* extra = proc_port().load(65, path.c_str(), 1);
    EXPECT_EQ(65, extra->get_key());
    for (int i = 0; i < 64; ++i) { EXPECT_NE(&_bkg.use_use_info(i), extra); }
    EXPECT_EQ(1, _bkg.use_use_info(0).get_key());

    _bkg.process();
    proc_port().check_events();
    for (long id = 1; id <= 64; ++id)
    {
        ASSERT_FALSE(_proc.statuses_of(id).empty()) << id;
        // Only two loads fit in a pass, yet all 64 requests are answered in it, which is what
        // frees their descriptions.
        EXPECT_EQ(SplStatus_MISSING, _proc.statuses_of(id).front()) << id;
    }
    // The dropped request was not queued for later either: its id gets no report at all.
    EXPECT_TRUE(_proc.statuses_of(65).empty());

    // The dropped 65th request did not advance the slot count, so the next one wraps round to slot
    // 0.
    EXPECT_EQ(&_bkg.use_use_info(0), proc_port().load(66, path.c_str(), 0));
    EXPECT_EQ(66, _bkg.use_use_info(0).get_key());
}

TEST_F(ZDMalvarinBkgTest, AudioSideAllocatesNothing)
{
    const std::string path = write("a.wav");
    proc_port().load(1, path.c_str(), 0);
    _bkg.process();
    // The path string, the file and the loading pass all allocate, so they come before the guard.
    // From here on only calls made by the audio side run, including the delivery of the three
    // waiting reports.
    tvx::test::AllocGuard guard;
    proc_port().check_events();
    proc_port().load(2, path.c_str(), 1);
    proc_port().dispose(1);
    proc_port().check_events();
    EXPECT_EQ(0u, guard.get_count());
}

TEST_F(ZDMalvarinBkgTest, RestoreEmptiesEverythingButThePrefPath)
{
    gui_port().set_preset_path(1, "^/f");
    gui_port().add_search_path("^/s");
    gui_port().make_key("abc", 0);
    proc_port().load(1, "^/x", 0);
    proc_port().load(2, "^/y", 0);
    mppi::BkgContainer& container = _bkg;
    RecordingProc       other;
    ZDMalvarinBkg       inner;
    // The container refers to a local object that ends with this test body, while the fixture's
    // background part lives on until TearDown, so restore() has to let go of it.
    container.push(inner);
    // TearDown calls restore() once more, so it must also work on an object that is already
    // emptied.
    _bkg.restore();
    EXPECT_TRUE(_bkg.use_preset_path_list().empty());
    EXPECT_TRUE(_bkg.use_search_path_list().empty());
    EXPECT_EQ(0, _bkg.use_path_db().get_nbr_ids());
    EXPECT_EQ(0, container.get_nbr_bkg());
    // The two requests above filled descriptions 0 and 1; both must be blank again, and numbering
    // starts over at slot 0.
    EXPECT_EQ(0, _bkg.use_use_info(0).get_key());
    EXPECT_STREQ("", _bkg.use_use_info(1).get_pathname());
    // Unlinked: requests go nowhere, reports reach no one.
    EXPECT_EQ(&_bkg.use_use_info(0), proc_port().load(3, "^/z", 0));
    _bkg.process();
    proc_port().check_events();
    EXPECT_TRUE(_proc._report_arr.empty());
}

// Keeps a user sample folder in the persistent key store of a Preferences folder of its own.
class ZDMalvarinBkgPrefs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* old_ptr = std::getenv("XDG_CONFIG_HOME");
        _had_old_flag       = (old_ptr != nullptr);
        // Copied into a string because the pointer from getenv may no longer be valid once setenv
        // changes the variable.
        if (_had_old_flag) { _old = old_ptr; }
        std::filesystem::create_directories(_dir.get_path() + "/prefs");
        ::setenv("XDG_CONFIG_HOME", (_dir.get_path() + "/prefs").c_str(), 1);
    }
    void TearDown() override
    {
        // A variable that was unset before must be removed again, not set to an empty string,
        // since the two differ for code that tests for its presence.
        if (_had_old_flag) { ::setenv("XDG_CONFIG_HOME", _old.c_str(), 1); }
        else { ::unsetenv("XDG_CONFIG_HOME"); }
    }
    // Opens the store afresh, so the result shows what was really saved and not what an object
    // still holds. The marker text keeps a missing key apart from one stored with an empty value.
    static std::string read_key(const std::string& rel)
    {
        std::string val;
        return (sys::PersistentKeyList(rel, true).get_key("sample_path", val) == 0) ? val
                                                                                    : "<none>";
    }

    tvx::test::TempDir              _dir{"tvx_bkgpref"};
    bool                            _had_old_flag = false;
    std::string                     _old;
    tvx::test::PluginInternalDouble _dsp;
    RecordingProc                   _proc;
};

TEST_F(ZDMalvarinBkgPrefs, StoredFolderBecomesLookupFolderTwoOnceLinked)
{
    ASSERT_EQ(0, sys::PersistentKeyList("Vantrel/Tessaron VX", true)
                     .set_key("sample_path", "/data/my samples"));
    ZDMalvarinBkg     bkg;
    TotalSampleObject total(bkg);
    // Linking the DSP object supplies the preferences path. The stored folder is read later, when
    // the second of the loader and DSP-side links is made.
    bkg.set_dsp(_dsp);
    EXPECT_EQ("Vantrel/Tessaron VX", bkg.get_pref_path());
    bkg.set_spl_loader(total.use_spl_loader());
    EXPECT_EQ("", bkg.get_lookup_sample_dir(2));  // not before both links
    bkg.connect_bkg_to_proc_interface(_proc);
    EXPECT_EQ("/data/my samples", bkg.get_lookup_sample_dir(2));
    // The store keeps the system form and the table the port form, so the value is converted on
    // reading.
    EXPECT_EQ("^/data^/my samples", bkg.use_preset_path_list()[2]);
    // The total object is declared after the background part and so destroyed before it; restore()
    // must unlink its loader first.
    bkg.restore();
    EXPECT_EQ("Vantrel/Tessaron VX", bkg.get_pref_path());
}

TEST_F(ZDMalvarinBkgPrefs, ChosenFolderIsStoredInSystemForm)
{
    ZDMalvarinBkg bkg;
    bkg.set_dsp(_dsp);
    bkg.set_user_defined_sample_dir("/home/u/samples^1");
    // In port form a separator is written ^/ and a literal ^ is doubled. Without the doubling, the
    // ^ in samples^1 could not be told from the start of a separator, and the way back would not
    // give the same name.
    EXPECT_EQ("^/home^/u^/samples^^1", bkg.use_preset_path_list()[2]);
    EXPECT_EQ("/home/u/samples^1", bkg.get_lookup_sample_dir(2));
    EXPECT_EQ("/home/u/samples^1", read_key("Vantrel/Tessaron VX"));
}

TEST_F(ZDMalvarinBkgPrefs, MissingKeyLeavesFolderTwo)
{
    ZDMalvarinBkg     bkg;
    TotalSampleObject total(bkg);
    // Set before the links are made, so that a failed key read which cleared or replaced entry 2
    // would show.
    bkg.set_preset_path(2, "^/kept");
    bkg.set_dsp(_dsp);
    bkg.set_spl_loader(total.use_spl_loader());
    bkg.connect_bkg_to_proc_interface(_proc);
    EXPECT_EQ("/kept", bkg.get_lookup_sample_dir(2));
    // Looking for a missing key must not create it.
    EXPECT_EQ("<none>", read_key("Vantrel/Tessaron VX"));
    bkg.restore();
}

TEST(ZDMalvarinBkg, ProcessRunsPushedPartsThenTheLoader)
{
    struct CountingBkg : mppi::BkgInterface
    {
        int                 _nbr = 0;
        void                do_process() override { ++_nbr; }
        mppi::DspInterface* do_get_dsp() const override { return nullptr; }
        void                do_set_dsp(mppi::DspInterface&) override {}
    } part;
    ZDMalvarinBkg bkg;
    bkg.push(part);
    bkg.process();  // no loader yet: only the pushed part
    EXPECT_EQ(1, part._nbr);
    bkg.restore();
}

// The audio thread asks for loads and drains replies while the main thread runs loader passes;
// descriptions are reused many times over.
TEST(ZDMalvarinBkgConcurrency, AudioRequestsWhileTheLoaderRuns)
{
    tvx::test::TempDir dir("tvx_bkgconc");
    const std::string  wav = port(dir.get_path() + "/a.wav");
    // Stops the test early if the file could not be written, as every fifth request depends on it.
    ASSERT_TRUE(tvx::test::write_sound_file(
        dir.get_path() + "/a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, sine_frames(64)));
    const std::string none = port(dir.get_path() + "/none.wav");

    ZDMalvarinBkg     bkg;
    TotalSampleObject total(bkg);
    RecordingProc     proc;
    bkg.set_spl_loader(total.use_spl_loader());
    bkg.connect_bkg_to_proc_interface(proc);
    SplProcBkgInterface& port_ref = bkg;

    constexpr long    nbr_req = 150;  // the ring of 64 descriptions goes round twice
    std::atomic<bool> done{false};
    std::thread       audio(
        [&]
        {
            for (long id = 1; id <= nbr_req; ++id)
            {
                // Ids divisible by 5, 30 of the 150, ask for the real file and end AVAILABLE; the
                // others name a missing file and end FAILED. A description overwritten while still
                // in use would show as a wrong result for some id.
                port_ref.load(id, ((id % 5) == 0 ? wav : none).c_str(), int(id % 2));
                for (;;)
                {
                    port_ref.check_events();
                    const auto& r = proc._report_arr;
                    // The id is compared as well as the status, because the last report may still
                    // be the final one of the previous request.
                    if (!r.empty() && r.back().id == id &&
                        (r.back().status == SplStatus_AVAILABLE ||
                         r.back().status == SplStatus_FAILED))
                    {
                        break;
                    }
                    std::this_thread::yield();
                }
                // Released only after its final report, since replies about a sample already
                // released and freed are dropped and the wait above would not end.
                port_ref.dispose(id);
            }
            done = true;
        });
    // Passes run on this thread until the last request is done; without them the audio thread
    // would wait forever for its replies.
    while (!done) { bkg.process(); }
    // Joining first makes the unlocked report array safe to read from this thread.
    audio.join();

    for (long id = 1; id <= nbr_req; ++id)
    {
        const auto statuses = proc.statuses_of(id);
        // Exactly MISSING, LOADING and a final state for each id: a lost, repeated or misdirected
        // reply would change the count.
        ASSERT_EQ(3u, statuses.size()) << id;
        EXPECT_EQ(((id % 5) == 0) ? SplStatus_AVAILABLE : SplStatus_FAILED, statuses.back()) << id;
    }
    bkg.restore();
}

}  // namespace
