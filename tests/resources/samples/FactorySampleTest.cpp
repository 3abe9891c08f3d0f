// Reads every file of the generated factory set back through libsndfile and measures it; the
// expectations come from the description, the measurements from the files alone.
#include "dsp/osc/SplLoadObjInfo.h"
#include "presets/samples/SampleLoadObj.h"
#include "presets/samples/SampleLoader.h"
#include "presets/samples/SplBkgProcInterface.h"
#include "presets/samples/SplPathTweakerInterface.h"
#include "presets/samples/TotalSampleObject.h"
#include "presets/samples/ZDMalvarinBkg.h"
#include "samples/SampleDesc.h"
#include "support/DftBins.h"
#include "support/TempDir.h"
#include "sys/FileOp.h"
#include "zel/sys/FileRefFactory.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// Declared here for posix_spawn in run(), which hands the test's own environment on to the child.
extern char** environ;

namespace samplegen
{
// Test names and messages show the file, not the object's bytes.
void PrintTo(const SampleDesc& d, std::ostream* os) { *os << d.name; }
}  // namespace samplegen

namespace
{

namespace fs = std::filesystem;
using samplegen::Kind;
using samplegen::SampleDesc;

const std::vector<SampleDesc>& get_set()
{
    // Parsed once, on the first call, so it works whether a test or the parameter lists at the end
    // of the file ask first. The vector lives until the program ends, which lets tests keep
    // references and pointers to its entries.
    static const std::vector<SampleDesc> desc_arr = []
    {
        std::string             text = tvx::test::read_file(TVX_SAMPLE_DESC);
        std::vector<SampleDesc> arr;
        std::string             err;
        samplegen::read_sample_desc(text, arr, err);
        return arr;
    }();
    return desc_arr;
}

std::vector<SampleDesc> select(bool pitched)
{
    std::vector<SampleDesc> arr;
    for (const auto& d : get_set())
    {
        // Compares two truth values: true selects everything except noise, false selects noise
        // alone.
        if ((d.kind != Kind::NOISE) == pitched) { arr.push_back(d); }
    }
    return arr;
}

std::string file_name(const SampleDesc& d) { return d.name + ".wav"; }

// Files the tests write stay in the build tree.
std::string scratch()
{
    fs::create_directories(TVX_TEST_SCRATCH);
    return TVX_TEST_SCRATCH;
}

struct Audio
{
    // Must start zeroed: for reading, libsndfile wants the format field to be 0 unless the file is
    // raw.
    SF_INFO                          info{};
    // Indexed by channel first, then by frame.
    std::vector<std::vector<double>> chn_arr;
};

// Whole file as doubles per channel; an unreadable file leaves channels empty.
Audio load(const std::string& path)
{
    Audio    a;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &a.info);
    if (f == nullptr) { return a; }
    std::vector<double> inter(std::size_t(a.info.frames * a.info.channels));
    const sf_count_t    got = sf_readf_double(f, inter.data(), a.info.frames);
    sf_close(f);
    // A short read counts as unreadable, so a cut-off file isn't measured as if it were whole.
    // FactoryFile::SetUp turns the empty channel list into a failure.
    if (got != a.info.frames) { return a; }
    a.chn_arr.assign(std::size_t(a.info.channels), std::vector<double>(std::size_t(got)));
    for (std::size_t i = 0; i < std::size_t(got); ++i)
    {
        for (std::size_t c = 0; c < a.chn_arr.size(); ++c)
        {
            // libsndfile delivers the channels interleaved: in a stereo file, frame 5 of channel 1
            // is inter[11].
            a.chn_arr[c][i] = inter[i * a.chn_arr.size() + c];
        }
    }
    return a;
}

// DFT magnitudes of bins lo..hi over the whole file (the file is one period of its loop).
std::vector<double> magnitudes(const std::vector<double>& x, std::int64_t lo, std::int64_t hi)
{
    const std::int64_t  n = std::int64_t(x.size());
    // One period of cosine and sine over n points; dft_bins gets both tables along with the
    // samples.
    std::vector<double> c(static_cast<std::size_t>(n)), s(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
    {
        c[std::size_t(i)] = std::cos(2.0 * std::numbers::pi * double(i) / double(n));
        s[std::size_t(i)] = std::sin(2.0 * std::numbers::pi * double(i) / double(n));
    }
    std::vector<double> mag_arr;
    // The factor 2 / n makes a sine that falls on a bin come out at its amplitude. Callers take
    // entry i as bin lo + i, which relies on the bins being reported one by one upwards from lo.
    tvx::test::dft_bins(x.data(), n, c.data(), s.data(), lo, hi,
                        [&](std::int64_t, double re, double im)
                        { mag_arr.push_back(std::hypot(re, im) * 2.0 / double(n)); });
    return mag_arr;
}

// Runs a program to its end and returns its exit code, or -1 if it can't be started, can't be
// waited for or is ended by a signal. The first entry must be a path, as posix_spawn does not
// search PATH.
int run(const std::vector<std::string>& arg_arr)
{
    std::vector<char*> argv;
    // The pointers refer to the strings in arg_arr, which outlive the call. The argument list must
    // end with a null pointer.
    for (const auto& a : arg_arr) { argv.push_back(const_cast<char*>(a.c_str())); }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) { return -1; }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
    {
        // A signal may interrupt the wait while the child is still running; only then is the wait
        // repeated.
        if (errno != EINTR) { return -1; }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::set<std::string> wav_files(const std::string& folder)
{
    // Holds every entry of the folder, whatever its extension, so a stray file spoils the
    // comparison too. With ec, a missing folder gives an empty set instead of an exception.
    std::set<std::string> name_arr;
    std::error_code       ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
    {
        name_arr.insert(e.path().filename().string());
    }
    return name_arr;
}

// Sets TVX_LOCAL_LIBRARY for the life of the object, then puts back what was there.
class LocalLibraryScope
{
public:
    explicit LocalLibraryScope(const char* dir_0)
    {
        const char* old_ptr = std::getenv("TVX_LOCAL_LIBRARY");
        // The flag tells an unset variable from one set to an empty string, so each is put back as
        // it was. The value is copied because setenv may invalidate the pointer from getenv.
        _had_old_flag       = (old_ptr != nullptr);
        if (_had_old_flag) { _old = old_ptr; }
        ::setenv("TVX_LOCAL_LIBRARY", dir_0, 1);
    }
    ~LocalLibraryScope()
    {
        if (_had_old_flag) { ::setenv("TVX_LOCAL_LIBRARY", _old.c_str(), 1); }
        else { ::unsetenv("TVX_LOCAL_LIBRARY"); }
    }
    // A copy would restore the variable a second time, at the wrong moment.
    LocalLibraryScope(const LocalLibraryScope&)            = delete;
    LocalLibraryScope& operator=(const LocalLibraryScope&) = delete;

private:
    bool        _had_old_flag = false;
    std::string _old;
};

// The sample loader looks nowhere else for these tests.
class NoTweaker : public SplPathTweakerInterface
{
protected:
    bool do_tweak_path(std::string&, const int&) override { return false; }
};

struct Report
{
    long           id;
    SplStatus      status;
    SampleLoadObj* obj_ptr;
};

// Stands in for the processing side: it stores each status report, and the test empties the list
// after each pass.
class RecordingProc : public SplBkgProcInterface
{
public:
    std::vector<Report> _report_arr;

protected:
    void do_report_sample_status(long id, SplStatus status, SampleLoadObj* obj_ptr) override
    {
        _report_arr.push_back({id, status, obj_ptr});
    }
    // Nothing to keep: the test calls the SplProcBkgInterface side of the background object
    // itself.
    void do_connect_proc_to_bkg_interface(SplProcBkgInterface&) override {}
};

// The mip mapper's 16-bit value of a sample read as a float.
short to_16_bit(double x)
{
    // Adding 0.5 before floor rounds to the nearest step: 0.5 becomes 16384. Full scale 1.0 would
    // become 32768, one more than a short holds, so it is clamped to 32767.
    const double v = std::floor(double(float(x)) * 32768.0 + 0.5);
    return short(std::clamp(v, -32768.0, 32767.0));
}

}  // namespace

TEST(FactorySet, HoldsTwentyFourToThirtyTwoFilesUnderSixteenMegabytes)
{
    const auto& set = get_set();
    ASSERT_GE(set.size(), 24u);
    ASSERT_LE(set.size(), 32u);
    std::uintmax_t total = 0;
    // file_size throws for a missing file, so an absent sample fails the test instead of counting
    // as 0 bytes.
    for (const auto& d : set) { total += fs::file_size(TVX_LOCAL_SAMPLE_DIR "/" + file_name(d)); }
    EXPECT_LT(total, 16u * 1024u * 1024u);
}

TEST(FactorySet, NamesArePlainAsciiAndDistinctIgnoringCase)
{
    std::set<std::string> lower_arr;
    for (const auto& d : get_set())
    {
        for (const char c : d.name)
        {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can have for non-ASCII bytes.
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-')
                << d.name;
        }
        // Both characters occur in portable paths, as the "^/" expected in
        // MissingFolderFindsEachFileInTheFactoryFolder shows, so neither may be part of a name.
        EXPECT_EQ(std::string::npos, d.name.find_first_of("/^")) << d.name;
        // Stored sample paths use the portable form; the name must come back from it as it was.
        const std::string port =
            sys::FileOp::conv_path_sys_to_port(TVX_LOCAL_SAMPLE_DIR "/" + file_name(d));
        EXPECT_EQ(file_name(d), sys::FileOp::extract_filename_port(port)) << d.name;
        EXPECT_EQ(file_name(d), sys::FileOp::conv_path_sys_to_port(file_name(d))) << d.name;
        EXPECT_FALSE(d.about.empty()) << d.name;
        std::string lower = d.name;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        // insert reports false for a name already there, so "Pad" and "pad" would fail: on a file
        // system that ignores case they would be one file.
        EXPECT_TRUE(lower_arr.insert(lower).second) << d.name;
    }
}

// The bundle payload and the build-tree factory folder hold exactly the set, file for file.
TEST(FactorySet, BothFoldersHoldExactlyTheSet)
{
    std::set<std::string> expected;
    for (const auto& d : get_set()) { expected.insert(file_name(d)); }
    // Comparing whole sets catches both a missing and an extra file, and the failure prints both
    // lists.
    EXPECT_EQ(expected, wav_files(TVX_BUNDLE_WAVE_DIR));
    EXPECT_EQ(expected, wav_files(TVX_LOCAL_SAMPLE_DIR));
    for (const auto& name : expected)
    {
        EXPECT_EQ(tvx::test::read_file(TVX_BUNDLE_WAVE_DIR "/" + name),
                  tvx::test::read_file(TVX_LOCAL_SAMPLE_DIR "/" + name))
            << name;
    }
}

// With the local Library moved into the build tree, the product's folder lookup leads to the set.
TEST(FactorySet, LocalLibraryLookupFindsTheSet)
{
    const char*       old_ptr = std::getenv("TVX_LOCAL_LIBRARY");
    const std::string old     = old_ptr ? old_ptr : "";
    ::setenv("TVX_LOCAL_LIBRARY", TVX_BUILD_LOCAL_LIBRARY, 1);
    // The folder is fetched while the variable points to the build tree; the old value is back
    // before any file is checked.
    std::string dir =
        zel::sys::FileRefFactory::find_folder(zel::sys::FileRefFactory::Folder_LOCAL_LIBRARY);
    if (old_ptr != nullptr) { ::setenv("TVX_LOCAL_LIBRARY", old.c_str(), 1); }
    else { ::unsetenv("TVX_LOCAL_LIBRARY"); }
    if (!dir.empty() && dir.back() != '/') { dir += '/'; }
    for (const auto& d : get_set())
    {
        EXPECT_TRUE(fs::is_regular_file(dir + "Vantrel/TessaronVX/samples/" + file_name(d)))
            << d.name;
    }
}

// A stored sample path whose folder is gone: the background part finds each file by its name in
// lookup folder 1, the plug-in directory's "samples" folder, here in the build-tree local Library.
TEST(FactorySet, MissingFolderFindsEachFileInTheFactoryFolder)
{
    std::string plugin_dir;
    {
        // The variable is changed only for the lookup. After this block the test works with the
        // path it obtained, in the original environment.
        LocalLibraryScope scope(TVX_BUILD_LOCAL_LIBRARY);
        plugin_dir =
            zel::sys::FileRefFactory::find_folder(zel::sys::FileRefFactory::Folder_LOCAL_LIBRARY);
    }
    if (!plugin_dir.empty() && plugin_dir.back() != '/') { plugin_dir += '/'; }
    plugin_dir += "Vantrel/TessaronVX";
    const std::string factory = sys::FileOp::conv_path_sys_to_port(plugin_dir + "/samples");

    ZDMalvarinBkg     bkg;
    TotalSampleObject total(bkg);
    RecordingProc     proc;
    // The two objects refer to each other: total was built on bkg, and bkg now uses total's
    // loader. Hence bkg is declared first and total second.
    bkg.set_spl_loader(total.use_spl_loader());
    bkg.connect_bkg_to_proc_interface(proc);
    // One object is driven from both ends: gui sets the lookup folder and makes the keys, port
    // asks for the loads and passes the results on to proc.
    SplGuiBkgInterface&  gui  = bkg;
    SplProcBkgInterface& port = bkg;
    gui.set_preset_path(ZDMalvarinBkg::PresetDirLookup_FACTORY, factory.c_str());

    const auto&                       set = get_set();
    std::map<long, const SampleDesc*> id_map;
    for (const auto& d : set)
    {
        // Nothing creates the "gone" folder, so the stored path leads nowhere and only the file
        // name can help.
        const std::string stored = sys::FileOp::conv_path_sys_to_port(
            std::string(TVX_TEST_SCRATCH) + "/gone/" + file_name(d));
        const long id = gui.make_key(stored.c_str(), 0);
        // Reports carry just the id, so this map leads back to the description. The pointers stay
        // good because get_set() keeps its vector.
        id_map[id]    = &d;
        port.load(id, stored.c_str(), 0);
    }
    std::map<long, SampleLoadObj*> done_map;
    // Loading is spread over passes: process() and then check_events(). The limit of 100 keeps a
    // file that never arrives from hanging the test; the count after the loop then fails.
    for (int pass = 0; pass < 100 && done_map.size() < set.size(); ++pass)
    {
        bkg.process();
        port.check_events();
        for (const Report& r : proc._report_arr)
        {
            if (r.status == SplStatus_FAILED) { ADD_FAILURE() << id_map[r.id]->name; }
            if (r.status == SplStatus_AVAILABLE) { done_map[r.id] = r.obj_ptr; }
        }
        // Cleared after each pass, so no report is handled twice.
        proc._report_arr.clear();
    }
    ASSERT_EQ(set.size(), done_map.size());
    for (const auto& [id, obj_ptr] : done_map)
    {
        const SampleDesc& d = *id_map[id];
        // The path must be the one in the factory folder and not the stored one, which proves that
        // the lookup found the file.
        EXPECT_EQ(factory + "^/" + file_name(d), obj_ptr->get_pathname()) << d.name;
        EXPECT_EQ(float(d.rate), obj_ptr->get_sample_freq()) << d.name;
        EXPECT_EQ(d.frames, obj_ptr->use_sample_data().get_len(0)) << d.name;
    }
    // Called at the end of the body, while total and proc, both known to bkg, still exist.
    bkg.restore();
}

TEST(FactorySet, TwoRunsWriteIdenticalBytes)
{
    tvx::test::TempDir tmp("samples", scratch());
    const std::string  a = tmp.get_path() + "/a", b = tmp.get_path() + "/b";
    // The two runs get a folder each, so the second can't pass on files left by the first. Neither
    // folder is made here; that is up to the generator.
    ASSERT_EQ(0, run({TVX_SAMPLEGEN, TVX_SAMPLE_DESC, a}));
    ASSERT_EQ(0, run({TVX_SAMPLEGEN, TVX_SAMPLE_DESC, b}));
    for (const auto& d : get_set())
    {
        const std::string bytes = tvx::test::read_file(a + "/" + file_name(d));
        // Two empty strings would compare equal below, so the content has to be checked first.
        EXPECT_FALSE(bytes.empty()) << d.name;
        EXPECT_EQ(bytes, tvx::test::read_file(b + "/" + file_name(d))) << d.name;
        // Also ties the fresh output to the files the other tests measure.
        EXPECT_EQ(bytes, tvx::test::read_file(TVX_LOCAL_SAMPLE_DIR "/" + file_name(d))) << d.name;
    }
}

// Rates like 133952 Hz are far from the usual ones: each must survive a write and a read.
TEST(FactorySet, LibsndfileRoundTripsEveryRateUsed)
{
    // The set drops repeats, so each pair of rate and channel count is tried once however many
    // files use it.
    std::set<std::pair<int, int>> format_arr;
    for (const auto& d : get_set()) { format_arr.insert({d.rate, d.channels}); }
    tvx::test::TempDir tmp("rates", scratch());
    for (const auto& [rate, channels] : format_arr)
    {
        // Mono and stereo at the same rate share this name, which works because each file is read
        // back before the next one is written.
        const std::string path = tmp.get_path() + "/r" + std::to_string(rate) + ".wav";
        SF_INFO           info{};
        info.samplerate = rate;
        info.channels   = channels;
        info.format     = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        ASSERT_TRUE(sf_format_check(&info)) << rate;
        std::vector<short> out(std::size_t(1000 * channels));
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            // A steep ramp that wraps within the 16-bit range: it starts at -32768, reaches 32691
            // at i = 67 and goes on at -31868, so large values of both signs are covered.
            out[i] = short(int(i * 977) % 65536 - 32768);
        }
        SNDFILE* w = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(nullptr, w) << rate;
        EXPECT_EQ(1000, sf_writef_short(w, out.data(), 1000));
        // Closing comes before reading, as it completes the file, including the lengths in the WAV
        // header.
        ASSERT_EQ(0, sf_close(w));

        SF_INFO  back{};
        SNDFILE* r = sf_open(path.c_str(), SFM_READ, &back);
        ASSERT_NE(nullptr, r) << rate;
        std::vector<short> in(out.size());
        EXPECT_EQ(1000, sf_readf_short(r, in.data(), 1000));
        sf_close(r);
        EXPECT_EQ(rate, back.samplerate);
        EXPECT_EQ(channels, back.channels);
        EXPECT_EQ(1000, back.frames);
        EXPECT_EQ(out, in) << rate;
    }
}

class FactoryFile : public ::testing::TestWithParam<SampleDesc>
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests may index the
    // channels without checking them again.
    void SetUp() override
    {
        _audio = load(TVX_LOCAL_SAMPLE_DIR "/" + file_name(GetParam()));
        ASSERT_EQ(std::size_t(GetParam().channels), _audio.chn_arr.size()) << GetParam().name;
    }
    Audio _audio;
};

// A suite of its own, so that the pitch test runs only for samples with a pitch. It shares the
// loading in SetUp.
class FactoryPitchedFile : public FactoryFile
{
};

std::string param_name(const ::testing::TestParamInfo<SampleDesc>& info)
{
    std::string out;
    for (const char c : info.param.name)
    {
        // GoogleTest accepts only letters, digits and underscores in test names, so "Soft Pad-2"
        // becomes SoftPad2. Two samples that differ only in blanks or hyphens would end up with
        // the same name, which GoogleTest refuses.
        if (std::isalnum(static_cast<unsigned char>(c))) { out += c; }
    }
    return out;
}

TEST_P(FactoryFile, ReadsBackAsDescribed)
{
    const SampleDesc& d = GetParam();
    // The mask leaves the container type and drops the sample encoding, which shares the same
    // field.
    EXPECT_EQ(SF_FORMAT_WAV, _audio.info.format & SF_FORMAT_TYPEMASK);
    EXPECT_EQ(d.rate, _audio.info.samplerate);
    EXPECT_EQ(d.channels, _audio.info.channels);
    EXPECT_EQ(d.frames, _audio.info.frames);
    // A single cycle is far shorter than a second, so only the other kinds must last 1 to 4
    // seconds.
    if (d.kind != Kind::CYCLE)
    {
        EXPECT_GE(double(d.frames) / d.rate, 1.0);
        EXPECT_LE(double(d.frames) / d.rate, 4.0);
    }
}

TEST_P(FactoryFile, PeakIsMinusOneDbfsAndDcIsNegligible)
{
    for (const auto& x : _audio.chn_arr)
    {
        double peak = 0.0, sum = 0.0;
        for (const double v : x)
        {
            peak = std::max(peak, std::fabs(v));
            sum += v;
        }
        // -1 dBFS is a peak of about 0.891, and the tolerance admits roughly 0.881 to 0.902. A
        // silent channel gives minus infinity and fails.
        EXPECT_NEAR(-1.0, 20.0 * std::log10(peak), 0.1);
        // The mean must stay below 0.0001 of full scale, about three steps of a 16-bit sample.
        EXPECT_LT(std::fabs(sum / double(x.size())), 1e-4);
    }
}

TEST_P(FactoryFile, WrapIsNoLargerThanTheLargestStepInside)
{
    for (const auto& x : _audio.chn_arr)
    {
        double inside = 0.0;
        for (std::size_t i = 1; i < x.size(); ++i)
        {
            inside = std::max(inside, std::fabs(x[i] - x[i - 1]));
        }
        // In a loop the first sample follows the last. A jump there larger than any inside the
        // file would be heard as a click on each round.
        EXPECT_LE(std::fabs(x.front() - x.back()), inside);
    }
}

// Each channel the oscillators may ask for loads through the product's own loader with the
// file's rate, length and channel count, and holds that channel's values.
TEST_P(FactoryFile, LoadsThroughTheProductLoader)
{
    const SampleDesc& d = GetParam();
    const std::string port =
        sys::FileOp::conv_path_sys_to_port(TVX_LOCAL_SAMPLE_DIR "/" + file_name(d));
    {
        SampleLoader loader;
        loader.set_info(port.c_str(), 0);
        ASSERT_TRUE(loader.is_opened_correctly()) << d.name;
        EXPECT_EQ(d.channels, loader.get_nbr_channels());
        EXPECT_EQ(d.rate, loader.get_info().samplerate);
    }
    NoTweaker tweaker;
    for (int chn = 0; chn < d.channels; ++chn)
    {
        dsp::SplLoadObjInfo info;
        info.set_info(chn + 1, port.c_str(), chn);
        SampleLoadObj               obj(info, tweaker);
        basic::BkgLoadObjInterface& bkg_obj = obj;
        bkg_obj.load();
        ASSERT_EQ(basic::BkgLoadObjInterface::AVAILABLE, bkg_obj.get_state()) << d.name << chn;
        EXPECT_EQ(float(d.rate), obj.get_sample_freq());
        ASSERT_EQ(d.frames, obj.use_sample_data().get_len(0));
        const short* table = obj.use_sample_data().use_table(0);
        const auto&  x     = _audio.chn_arr[std::size_t(chn)];
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            // The expected value comes from libsndfile's own reading of the file, converted by
            // to_16_bit, so loader and test reach it separately. ASSERT ends at the first wrong
            // frame.
            ASSERT_EQ(to_16_bit(x[i]), table[i]) << d.name << " channel " << chn << " frame " << i;
        }
    }
}

// A single cycle sounds at rate / frames and holds nothing at its Nyquist bin; a loop's
// fundamental is the bin nearest middle C and is the strongest bin within 10 % of it.
TEST_P(FactoryPitchedFile, SoundsMiddleCWithinATenthOfACent)
{
    const SampleDesc&  d = GetParam();
    const std::int64_t n = _audio.info.frames;
    if (d.kind == Kind::CYCLE)
    {
        // One cycle fills the file, so its pitch is rate / frames: 133952 Hz over 512 frames gives
        // 261.625 Hz, less than a hundredth of a cent from middle C at A = 440 Hz.
        EXPECT_NEAR(0.0, samplegen::cents_from_middle_c(double(d.rate) / double(n)), 0.1);
        for (const auto& x : _audio.chn_arr)
        {
            // Bin 1 comes first and bin n / 2 last: 256 entries for 512 frames. An empty bin 1
            // would mean that the waveform repeats within the file and sounds higher than rate /
            // frames says.
            const auto   mag_arr = magnitudes(x, 1, n / 2);
            const double top     = *std::max_element(mag_arr.begin(), mag_arr.end());
            EXPECT_GT(mag_arr.front(), 0.01 * top);  // the period is the whole file
            EXPECT_LT(mag_arr.back(), 1e-3 * top);   // nothing at the Nyquist frequency
        }
        return;
    }
    // The number of whole periods nearest to middle C. The length has to suit it: exactly 2
    // seconds hold 523.25 periods, and bin 523 is 261.5 Hz, about 0.8 cent flat, which the next
    // line would refuse.
    const std::int64_t k = std::llround(samplegen::kMiddleC * double(n) / d.rate);
    EXPECT_NEAR(0.0, samplegen::cents_from_middle_c(double(k) * d.rate / double(n)), 0.1);
    // Both ends are cut to whole bins: k = 523 gives 470 to 575. Stronger partials outside this
    // range don't matter.
    const std::int64_t lo = std::int64_t(double(k) * 0.9), hi = std::int64_t(double(k) * 1.1);
    for (const auto& x : _audio.chn_arr)
    {
        const auto mag_arr = magnitudes(x, lo, hi);
        // The position of the maximum plus lo is its bin number, so a detuned loop shows up as a
        // neighbouring bin.
        EXPECT_EQ(k, lo + (std::max_element(mag_arr.begin(), mag_arr.end()) - mag_arr.begin()));
    }
}

INSTANTIATE_TEST_SUITE_P(Set, FactoryFile, ::testing::ValuesIn(get_set()), param_name);
// TEST_P cases belong to the suite they name, so the tests of FactoryFile aren't repeated for this
// derived fixture.
INSTANTIATE_TEST_SUITE_P(Set, FactoryPitchedFile, ::testing::ValuesIn(select(true)), param_name);
