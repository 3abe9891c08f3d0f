/*
 * Writes small sound files into a temporary folder and reads them back in two ways: block by block
 * through SampleLoader, and whole through SampleLoadObj, whose load ends AVAILABLE or FAILED. An
 * object whose file cannot be opened asks the path tweaker for one candidate after another. Once a
 * file is open and its data proves short, the object fails after that one read and asks nothing.
 * Most files hold a ramp, so an expected value follows from the channel and the frame number
 * alone.
 */
#include "presets/samples/SampleLoader.h"

#include "dsp/osc/SplLoadObjInfo.h"
#include "presets/samples/SampleFactory.h"
#include "presets/samples/SampleLoadObj.h"
#include "presets/samples/SplPathTweakerInterface.h"
#include "presets/samples/TotalSampleObject.h"
#include "sys/FileOp.h"

#include "SampleObjDouble.h"
#include "SoundFileWriter.h"
#include "support/AllocGuard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using tvx::test::write_sound_file;
using State = basic::BkgLoadObjInterface::State;

// Frame i of channel c holds (1000 * (c + 1) + i) / 32768: exact in 16 bits and in float.
std::vector<float> ramp_frames(long nbr_frames, int channels)
{
    std::vector<float> arr;
    for (long i = 0; i < nbr_frames; ++i)
    {
        // Samples are interleaved, frame by frame: frame 3 of channel 1 holds 2003 / 32768. In a
        // 16-bit file the numerator must stay below 32768; the 30000-frame mono files end at
        // 30999.
        for (int c = 0; c < channels; ++c) { arr.push_back(float(1000 * (c + 1) + i) / 32768.f); }
    }
    return arr;
}

// Offers the given folders in turn, as the background part does, and counts the questions.
class ListTweaker : public SplPathTweakerInterface
{
public:
    std::vector<std::string> _dir_arr;  // portable form
    std::vector<int>         _index_arr;

protected:
    bool do_tweak_path(std::string& path, const int& index) override
    {
        // Recorded before the range test, so the question that ends the search counts too: two
        // folders that both fail leave 0, 1, 2.
        _index_arr.push_back(index);
        if (index < 0 || size_t(index) >= _dir_arr.size()) { return false; }
        // Only the folder changes; the file name is carried over from the path that just failed.
        path = _dir_arr[size_t(index)] + "^/" + sys::FileOp::extract_filename_port(path);
        return true;
    }
};

class SampleLoaderTest : public ::testing::Test
{
protected:
    std::string sys_path(const std::string& name) const { return _dir.get_path() + "/" + name; }
    std::string port_path(const std::string& name) const
    {
        return sys::FileOp::conv_path_sys_to_port(sys_path(name));
    }
    std::unique_ptr<SampleLoadObj> make_obj(const std::string& port, int chn, long key = 7)
    {
        dsp::SplLoadObjInfo info;
        info.set_info(key, port.c_str(), chn);
        return std::make_unique<SampleLoadObj>(info, _tweaker);
    }
    // Runs the whole load on the test's own thread, so the final state can be checked as soon as
    // this returns.
    static void  load(SampleLoadObj& obj) { static_cast<basic::BkgLoadObjInterface&>(obj).load(); }
    static State state(const SampleLoadObj& obj)
    {
        return static_cast<const basic::BkgLoadObjInterface&>(obj).get_state();
    }

    tvx::test::TempDir _dir{"tvx_spl"};
    // A member of the fixture, so it outlives the objects that the tests create with it.
    ListTweaker        _tweaker;
};

struct FormatCase
{
    const char* name;
    int         format;
    int         rate;
    int         channels;
    int         chn;       // channel selector
    int         expected;  // channel the sample must hold
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one the fixture already has.
class SampleLoaderFormat : public SampleLoaderTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(SampleLoaderFormat, EndsAvailableWithTheFileRateAndTheChosenChannel)
{
    const FormatCase& c    = GetParam();
    const long        len  = 300;
    const std::string name = std::string(c.name) + ".snd";
    ASSERT_TRUE(write_sound_file(sys_path(name), c.format, c.rate, c.channels,
                                 ramp_frames(len, c.channels)));
    auto obj = make_obj(port_path(name), c.chn);
    load(*obj);
    ASSERT_EQ(State::AVAILABLE, state(*obj));
    EXPECT_EQ(0, obj->get_load_result());
    EXPECT_EQ(float(c.rate), obj->get_sample_freq());
    EXPECT_EQ(port_path(name), obj->get_pathname());
    const dsp::SampleDataMip& d = obj->use_sample_data();
    ASSERT_EQ(len, d.get_len(0));
    // The next mip level has half the frames, rounded up: 150 for 300.
    EXPECT_EQ((len + 1) / 2, d.get_len(1));
    for (long i = 0; i < len; ++i)
    {
        // The table holds 16-bit integers, so the ramp's numerators come back as they are.
        ASSERT_EQ(1000 * (c.expected + 1) + i, d.use_table(0)[i]) << i;
    }
    // The guard zones continue the loop.
    EXPECT_EQ(1000 * (c.expected + 1) + len - 1, d.use_table(0)[-1]);
    // For channel 0 the entry before the start holds 1299, the last frame, and the entry at index
    // 300 holds 1000, the first one again.
    EXPECT_EQ(1000 * (c.expected + 1), d.use_table(0)[len]);
}

// The selector is clamped to the channels the file has: 1 on a mono file and -1 on a stereo file
// give channel 0, and 5 on a stereo file gives channel 1.
INSTANTIATE_TEST_SUITE_P(
    Files, SampleLoaderFormat,
    ::testing::Values(
        FormatCase{"WavMono16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 0, 0},
        FormatCase{"WavMono16Chn1", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 1, 0},
        FormatCase{"WavStereoFloatLeft", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 0, 0},
        FormatCase{"WavStereoFloatRight", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 1, 1},
        FormatCase{"WavStereoChnMinus1", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 96000, 2, -1, 0},
        FormatCase{"AiffMonoFloat", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 133952, 1, 0, 0},
        FormatCase{"AiffStereo16Right", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 32000, 2, 1, 1},
        FormatCase{"AiffStereo16Chn5", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 8000, 2, 5, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A loaded sample's RMS is about its mean, of the chosen channel: morphs compare samples by it.
TEST_F(SampleLoaderTest, RmsOfTheChosenChannelAboutItsMean)
{
    std::vector<float> arr;
    for (long i = 0; i < 400; ++i)
    {
        // The mean is 0.25 and every sample lies 0.5 away from it, so the expected value is 0.5.
        // Measured about zero it would be about 0.559.
        arr.push_back((i % 2 == 0) ? 0.75f : -0.25f);  // left: 0.25 + 0.5 square
        arr.push_back((i % 4 < 2) ? 0.125f : -0.125f);
    }
    ASSERT_TRUE(
        write_sound_file(sys_path("sq.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, arr));
    auto missing = make_obj(port_path("none.wav"), 0);
    // Without data the value is 0, both before a load and after a failed one.
    EXPECT_EQ(0.f, missing->get_rms());
    load(*missing);
    EXPECT_EQ(0.f, missing->get_rms());
    for (const auto& [chn, rms] : {std::pair{0, 0.5f}, std::pair{1, 0.125f}})
    {
        auto obj = make_obj(port_path("sq.wav"), chn);
        load(*obj);
        ASSERT_EQ(State::AVAILABLE, state(*obj));
        EXPECT_NEAR(rms, obj->get_rms(), 1e-6f) << chn;
    }
}

// The level an oscillator's auto-gain follows: the mean of the blocks' peaks, a short last block
// counting as one.
TEST_F(SampleLoaderTest, EnvIsTheMeanOfTheBlocksPeaks)
{
    std::vector<float> arr;
    for (const auto& [len, amp] :
         {std::pair{SampleLoadObj::ENV_BLOCK, 0.5f}, std::pair{SampleLoadObj::ENV_BLOCK, 0.125f},
          std::pair{100L, 0.25f}})
    {
        // The sign alternates, so each block's peak is its amplitude while its mean is about zero.
        for (long i = 0; i < len; ++i) { arr.push_back((i % 2 == 0) ? amp : -amp); }
    }
    ASSERT_TRUE(
        write_sound_file(sys_path("env.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, arr));
    auto obj = make_obj(port_path("env.wav"), 0);
    EXPECT_EQ(0.f, obj->get_env());
    load(*obj);
    ASSERT_EQ(State::AVAILABLE, state(*obj));
    // 0.875 / 3 is about 0.2917. The last block has only 100 frames but weighs as much as a full
    // one.
    EXPECT_NEAR((0.5f + 0.125f + 0.25f) / 3, obj->get_env(), 1e-4f);
}

TEST_F(SampleLoaderTest, RestartCountsNegativePositionsFromTheEnd)
{
    ASSERT_TRUE(write_sound_file(sys_path("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
                                 ramp_frames(100, 1)));
    SampleLoader loader;
    loader.set_info(port_path("a.wav").c_str(), 0);
    ASSERT_TRUE(loader.is_opened_correctly());
    EXPECT_EQ(100, loader.get_length());
    ASSERT_EQ(0, loader.restart(-1));
    // The file position is wrapped, 100 - 1, while get_position() keeps the -1 that was asked for.
    EXPECT_EQ(99, loader.get_file_position());
    EXPECT_EQ(-1, loader.get_position());
    float x[2] = {};
    ASSERT_EQ(0, loader.get_block(x, 2));
    // The block starts on the last frame, 1099, and goes on with the first, 1000, as a loop would.
    EXPECT_EQ(1099.f / 32768.f, x[0]);
    EXPECT_EQ(1000.f / 32768.f, x[1]);
    // More than one length back also wraps: -250 + 3 * 100 is 50.
    ASSERT_EQ(0, loader.restart(-250));
    EXPECT_EQ(50, loader.get_file_position());
}

TEST_F(SampleLoaderTest, ReadsWrapToTheStart)
{
    ASSERT_TRUE(write_sound_file(sys_path("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
                                 ramp_frames(100, 1)));
    SampleLoader loader;
    loader.set_info(port_path("a.wav").c_str(), 0);
    ASSERT_EQ(0, loader.restart(0));
    std::vector<float> x(150);
    ASSERT_EQ(0, loader.get_block(x.data(), 150));
    for (long i = 0; i < 150; ++i)
    {
        EXPECT_EQ(float(1000 + i % 100) / 32768.f, x[size_t(i)]) << i;
    }
    // The running position keeps counting past the end, while the file position starts over: 150 -
    // 100 is 50.
    EXPECT_EQ(150, loader.get_position());
    EXPECT_EQ(50, loader.get_file_position());
}

TEST_F(SampleLoaderTest, LongReadsCrossTheBufferSize)
{
    // Longer than the loader's buffer, so one request has to be served in several fills.
    const long len = SampleLoader::BUF_FRAMES + 1000;
    ASSERT_TRUE(write_sound_file(sys_path("long.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2,
                                 ramp_frames(len, 2)));
    SampleLoader loader;
    loader.set_info(port_path("long.wav").c_str(), 1);
    // Starting at frame 10 also makes the read wrap: its last ten values are frames 0 to 9.
    ASSERT_EQ(0, loader.restart(10));
    std::vector<float> x(static_cast<size_t>(len));
    ASSERT_EQ(0, loader.get_block(x.data(), len));
    for (long i = 0; i < len; ++i)
    {
        ASSERT_EQ(float(2000 + (i + 10) % len) / 32768.f, x[size_t(i)]) << i;
    }
}

TEST_F(SampleLoaderTest, StoreBlockRoundsHalvesUpAndClamps)
{
    const float in[] = {1.f, -1.f, 0.5f / 32768.f, -0.5f / 32768.f, 2.f, -3.f, 0.f, 1.5f / 32768.f};
    // Rounding is the floor of the scaled value plus one half, so 0.5 gives 1 but -0.5 gives 0.
    // Full scale 1.0 would be 32768 and is held at 32767, while -1.0 fits exactly.
    const short out[]  = {32767, -32768, 1, 0, 32767, -32768, 0, 2};
    short       got[8] = {};
    SampleLoader loader;
    // The conversion needs no open file; the loader was given no path here.
    EXPECT_EQ(0, loader.store_block(got, in, 8));
    for (int i = 0; i < 8; ++i) { EXPECT_EQ(out[i], got[i]) << i; }
}

TEST_F(SampleLoaderTest, WithoutAFileEveryCallReportsItsCode)
{
    SampleLoader loader;
    loader.set_info(port_path("none.wav").c_str(), 0);
    EXPECT_FALSE(loader.is_opened_correctly());
    float x[4];
    EXPECT_EQ(SampleLoader::ERR_NO_FILE, loader.restart(0));
    // A different code from restart(): without a successful restart there is no position to read
    // from.
    EXPECT_EQ(SampleLoader::ERR_NOT_READY, loader.get_block(x, 4));
    EXPECT_EQ(-1, loader.get_length());
}

// A path of 1024 bytes or more is refused, never cut to a path that names another file.
TEST_F(SampleLoaderTest, OverlongPathIsRefusedNotCut)
{
    std::string dir = _dir.get_path();
    // The path grows by folders of 60 letters because file systems limit the length of a single
    // name, commonly to 255 bytes.
    while (sys::FileOp::conv_path_sys_to_port(dir).size() < 900)
    {
        dir += "/" + std::string(60, 'd');
    }
    std::filesystem::create_directories(dir);
    std::string port = sys::FileOp::conv_path_sys_to_port(dir) + "^/";
    // At least 902 bytes are used by now, so the file name takes at most 121 letters and fits that
    // limit as well.
    port += std::string(size_t(1023) - port.size(), 'f');
    ASSERT_EQ(1023u, port.size());
    ASSERT_TRUE(write_sound_file(sys::FileOp::conv_path_port_to_sys(port),
                                 SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, ramp_frames(10, 1)));
    SampleLoader exact;
    exact.set_info(port.c_str(), 0);
    EXPECT_TRUE(exact.is_opened_correctly());
    SampleLoader longer;
    // Cut to 1023 bytes this path would name the file that exists, and it would open. The refusal
    // therefore shows that nothing was cut.
    longer.set_info((port + "x").c_str(), 0);
    EXPECT_FALSE(longer.is_opened_correctly());
    EXPECT_STREQ("", longer.get_path());
}

struct BadFileCase
{
    const char* name;
    int         format;
    int         channels;
    long        frames;
};

// Covers files that exist but are rejected on opening, which the object treats like a missing file
// by going on to the next candidate.
class SampleLoaderBadFile : public SampleLoaderTest,
                            public ::testing::WithParamInterface<BadFileCase>
{
};

// Every candidate folder holds the same bad file: each is tried, then the object fails.
TEST_P(SampleLoaderBadFile, FailsAfterEveryCandidate)
{
    const BadFileCase& c = GetParam();
    for (const char* sub : {"a", "b", "c"})
    {
        std::filesystem::create_directories(sys_path(sub));
        ASSERT_TRUE(write_sound_file(sys_path(std::string(sub) + "/bad.snd"), c.format, 44100,
                                     c.channels, ramp_frames(c.frames, c.channels)));
    }
    // The object's own path in folder a comes first and needs no question; these two answer
    // questions 0 and 1, and question 2 is refused.
    _tweaker._dir_arr = {port_path("b"), port_path("c")};
    auto obj          = make_obj(port_path("a/bad.snd"), 0);
    load(*obj);
    EXPECT_EQ(State::FAILED, state(*obj));
    EXPECT_EQ(-1, obj->get_load_result());
    // Rejected before any data was asked for, so no read is counted.
    EXPECT_EQ(0, obj->get_nbr_reads());
    EXPECT_EQ((std::vector<int>{0, 1, 2}), _tweaker._index_arr);
    // The path stays that of the last candidate tried, not the one first given.
    EXPECT_EQ(port_path("c/bad.snd"), obj->get_pathname());
}

// Raw data has no header to recognize, three channels are more than a sample may have, and a file
// without frames leaves nothing to play.
INSTANTIATE_TEST_SUITE_P(
    Files, SampleLoaderBadFile,
    ::testing::Values(BadFileCase{"Raw", SF_FORMAT_RAW | SF_FORMAT_PCM_16, 1, 100},
                      BadFileCase{"ThreeChannels", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 100},
                      BadFileCase{"NoFrames", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SampleLoaderTest, MissingFileIsFoundInALaterCandidate)
{
    std::filesystem::create_directories(sys_path("b"));
    ASSERT_TRUE(write_sound_file(sys_path("b/x.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
                                 ramp_frames(64, 1)));
    // Folder a does not exist, so question 0 leads to a second miss and question 1 finds the file.
    // No question follows a success.
    _tweaker._dir_arr = {port_path("a"), port_path("b")};
    auto obj          = make_obj(port_path("gone/x.wav"), 0);
    load(*obj);
    EXPECT_EQ(State::AVAILABLE, state(*obj));
    EXPECT_EQ(port_path("b/x.wav"), obj->get_pathname());
    EXPECT_EQ((std::vector<int>{0, 1}), _tweaker._index_arr);
}

// Sets the total sample count of a FLAC file's STREAMINFO block (the first block after "fLaC"):
// 36 bits from the low nibble of byte 13 of the block's body.
void patch_flac_total(const std::string& path, std::uint64_t total)
{
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f.good());
    // Four bytes of marker, four of block header and the first 18 of the body, so byte 13 of the
    // body is head[21].
    unsigned char head[26] = {};
    f.read(reinterpret_cast<char*>(head), sizeof(head));
    ASSERT_TRUE(f.good());
    ASSERT_EQ(0, std::memcmp(head, "fLaC", 4));
    // The low seven bits are the block type; the top bit only marks the last block and is masked
    // off.
    ASSERT_EQ(0, head[4] & 0x7F);  // STREAMINFO
    // The upper half of this byte belongs to another field and must survive. A total of 2^30
    // leaves the lower half 0 and makes the next four bytes 0x40, 0, 0, 0.
    head[21] = static_cast<unsigned char>((head[21] & 0xF0) | ((total >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i)
    {
        head[22 + i] = static_cast<unsigned char>(total >> (24 - 8 * i));
    }
    // Goes back to the start so that the changed bytes replace the old ones; a file stream also
    // needs a seek between reading and writing.
    f.seekp(0);
    f.write(reinterpret_cast<const char*>(head), sizeof(head));
    ASSERT_TRUE(f.good());
}

// A few kilobytes whose header announces 2^30 frames: what is allocated follows what the stream
// holds, never the header (the alarm only ends a run that hangs), and a stream that ends before
// its header says is damaged: the load fails, after one read.
TEST_F(SampleLoaderTest, HeaderAnnouncingAHugeLengthAllocatesWhatTheStreamHoldsAndFails)
{
    const long        len  = 5000;
    const std::string path = sys_path("huge.flac");
    ASSERT_TRUE(
        write_sound_file(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, ramp_frames(len, 2)));
    patch_flac_total(path, std::uint64_t(1) << 30);
    {
        // Opens the file with libsndfile first, to be sure that the library accepts the changed
        // header and reports 2^30 frames. Otherwise the load could fail for another reason.
        SF_INFO  info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(nullptr, f);
        sf_close(f);
        ASSERT_EQ(sf_count_t(1) << 30, info.frames);
    }

    ::alarm(5);
    auto        obj  = make_obj(port_path("huge.flac"), 1);
    std::size_t peak = 0;
    {
        // Starts after the object is made, so the peak covers the load alone.
        tvx::test::AllocPeak alloc;
        load(*obj);
        peak = alloc.get_peak();
    }
    ::alarm(0);
    // The limit is 64 MiB. One channel of 2^30 frames would already take 2 GiB as 16-bit samples.
    EXPECT_LT(peak, std::size_t(64) << 20);
    EXPECT_EQ(State::FAILED, state(*obj));
    EXPECT_EQ(SampleLoader::ERR_CUT, obj->get_load_result());
    EXPECT_EQ(1, obj->get_nbr_reads());
}

// One file, whole or cut, with the outcome its load must have.
struct CutCase
{
    const char* name;
    int         format;
    int         channels;
    long        frames;
    long        kept_bytes;  // the file cut after this many bytes; 0: whole
    bool        fails;
};

class SampleLoaderCut : public SampleLoaderTest, public ::testing::WithParamInterface<CutCase>
{
};

// A file whose data ends before its header says is damaged: it fails at once (one read, no other
// folder tried), like a file that cannot be read; a whole file loads as before, frame for frame.
TEST_P(SampleLoaderCut, FileCutShortFailsAWholeOneLoads)
{
    const CutCase&    c    = GetParam();
    const std::string path = sys_path("s.snd");
    ASSERT_TRUE(
        write_sound_file(path, c.format, 44100, c.channels, ramp_frames(c.frames, c.channels)));
    // The cut comes after writing, so the header still announces the full length.
    if (c.kept_bytes > 0) { std::filesystem::resize_file(path, std::uintmax_t(c.kept_bytes)); }
    // Offers the same folder again. A retry would find the file and show up in both counts below,
    // so the empty question list means that the object did not ask.
    _tweaker._dir_arr = {port_path("")};
    auto obj          = make_obj(port_path("s.snd"), 0);
    load(*obj);
    EXPECT_EQ(1, obj->get_nbr_reads());
    EXPECT_TRUE(_tweaker._index_arr.empty());
    if (c.fails)
    {
        EXPECT_EQ(State::FAILED, state(*obj));
        EXPECT_EQ(SampleLoader::ERR_CUT, obj->get_load_result());
        return;
    }
    ASSERT_EQ(State::AVAILABLE, state(*obj));
    const dsp::SampleDataMip& d = obj->use_sample_data();
    ASSERT_EQ(c.frames, d.get_len(0));
    // Compares each frame, so a whole file that lost or repeated a part would be noticed.
    for (long i = 0; i < c.frames; ++i) { ASSERT_EQ(1000 + i, d.use_table(0)[i]) << i; }
}

// The sizes follow from a 44-byte WAV header: 40044 bytes keep 20000 of the 30000 mono frames, and
// 3000 stereo frames take 12044 bytes, so 12043 breaks only the last one. Each whole file shows
// that its format is not taken for a cut one.
INSTANTIATE_TEST_SUITE_P(
    Files, SampleLoaderCut,
    ::testing::Values(
        // A 44-byte header and 28 of its frames: the 100-byte sample the issue found.
        CutCase{"WavCutAfterItsHeader", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 30000, 100, true},
        CutCase{"WavCutInItsData", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 30000, 40044, true},
        CutCase{"StereoWavOneByteShort", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 3000, 12043, true},
        CutCase{"AiffCutInItsData", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 30000, 20000, true},
        CutCase{"WholeWav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 30000, 0, false},
        CutCase{"WholeStereoWav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 3000, 0, false},
        CutCase{"WholeAiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 30000, 0, false},
        CutCase{"WholeFlac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 30000, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A WAV file written as a stream leaves its data size unknown (all ones): it is read to its end
// as before.
TEST_F(SampleLoaderTest, StreamedWavWithoutADataSizeLoadsWhatItHolds)
{
    const long        len  = 3000;
    const std::string path = sys_path("streamed.wav");
    ASSERT_TRUE(
        write_sound_file(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, ramp_frames(len, 1)));
    {
        std::FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(nullptr, f);
        // A second handle does the search, so the position of the one used for writing is not
        // disturbed.
        std::FILE* probe = std::fopen(path.c_str(), "rb");
        ASSERT_NE(nullptr, probe);
        const long long end = SampleLoader::find_declared_data_end(probe);
        std::fclose(probe);
        // The data is the last thing in the file, so the offsets below can be counted back from
        // its end.
        ASSERT_EQ(end, (long long)std::filesystem::file_size(path));
        const unsigned char all_ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        // The size field is the four bytes just before the data, and the data is 2 * 3000 bytes
        // long. With a 44-byte header the end is 6044 and the field starts at 40.
        ASSERT_EQ(0, std::fseek(f, long(end - 2 * len - 4), SEEK_SET));
        ASSERT_EQ(4u, std::fwrite(all_ones, 1, 4, f));
        // Closing flushes the changed field to the file before the load opens it.
        std::fclose(f);
    }
    auto obj = make_obj(port_path("streamed.wav"), 0);
    load(*obj);
    ASSERT_EQ(State::AVAILABLE, state(*obj));
    EXPECT_EQ(len, obj->use_sample_data().get_len(0));
}

// A FLAC file cut in half: whether libsndfile hands out the frames before the cut or reports an
// error, the load fails after one read, never retried.
TEST_F(SampleLoaderTest, CutFlacEndsAfterOneRead)
{
    const std::string path = sys_path("cut.flac");
    ASSERT_TRUE(write_sound_file(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1,
                                 ramp_frames(200000, 1)));
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    _tweaker._dir_arr = {port_path("")};
    auto obj          = make_obj(port_path("cut.flac"), 0);
    load(*obj);
    // The first half is still a valid start of a file, so it opens, and the damage shows only
    // while reading.
    EXPECT_EQ(1, obj->get_nbr_reads());
    EXPECT_TRUE(_tweaker._index_arr.empty());
    EXPECT_EQ(State::FAILED, state(*obj));
    const int ret = obj->get_load_result();
    EXPECT_TRUE(ret == SampleLoader::ERR_SHORT_READ || ret == SampleLoader::ERR_CUT) << ret;
}

// Paths that name no regular file: opening or reading them would wait for a writer for ever.
TEST_F(SampleLoaderTest, FifoStdinPipeAndFolderFailAtOnce)
{
    const std::string fifo = sys_path("fifo.wav");
    // Nobody opens the other end, so a plain open for reading would block here.
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    std::filesystem::create_directories(sys_path("dir.wav"));

    // The standard input becomes a pipe whose write end stays open and silent.
    int pipe_fd[2] = {-1, -1};
    ASSERT_EQ(0, ::pipe(pipe_fd));
    // Keeps the real standard input so that it can be put back after the loads.
    const int saved_stdin = ::dup(0);
    ASSERT_GE(saved_stdin, 0);
    ASSERT_EQ(0, ::dup2(pipe_fd[0], 0));

    ::alarm(5);
    // Results are gathered here and compared after descriptor 0 is restored. An ASSERT inside the
    // loop would return with the standard input still a pipe.
    std::vector<State> states;
    std::vector<int>   reads;
    for (const std::string& port :
         {port_path("fifo.wav"), sys::FileOp::conv_path_sys_to_port("/dev/stdin"),
          port_path("dir.wav")})
    {
        auto obj = make_obj(port, 0);
        load(*obj);
        states.push_back(state(*obj));
        reads.push_back(obj->get_nbr_reads());
        EXPECT_EQ(-1, obj->get_load_result()) << port;
    }
    ::alarm(0);

    ::dup2(saved_stdin, 0);
    ::close(saved_stdin);
    ::close(pipe_fd[0]);
    ::close(pipe_fd[1]);
    EXPECT_EQ(std::vector<State>(3, State::FAILED), states);
    // Each path is turned down before any reading begins.
    EXPECT_EQ(std::vector<int>(3, 0), reads);
}

TEST_F(SampleLoaderTest, RescanTakesTheNewPathAndChannelButKeepsTheKey)
{
    ASSERT_TRUE(write_sound_file(sys_path("s.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                                 ramp_frames(50, 2)));
    // The first load has to fail, so that the second one starts from FAILED and shows that a
    // rescan can leave that state.
    auto obj = make_obj(port_path("none.wav"), 0, 99);
    load(*obj);
    ASSERT_EQ(State::FAILED, state(*obj));
    dsp::SplLoadObjInfo info;
    // The new description carries key 5, but the object must stay 99, the key it was made with.
    info.set_info(5, port_path("s.wav").c_str(), 1);
    static_cast<basic::BkgLoadObjInterface&>(*obj).change_loading_info(info);
    load(*obj);
    EXPECT_EQ(State::AVAILABLE, state(*obj));
    EXPECT_EQ(99, obj->get_key());
    EXPECT_EQ(1, obj->get_chn_info());
    // 2000 is the first frame of channel 1, so the new channel reached the load as well as the
    // getter.
    EXPECT_EQ(2000, obj->use_sample_data().use_table(0)[0]);

    tvx::test::FakeInfo other(3);
    // A description of another type ends in std::bad_cast, the exception of a failed dynamic_cast
    // to a reference.
    EXPECT_THROW(static_cast<basic::BkgLoadObjInterface&>(*obj).change_loading_info(other),
                 std::bad_cast);
}

TEST_F(SampleLoaderTest, FactoryMakesSampleObjectsOnly)
{
    SampleFactory       factory(_tweaker);
    dsp::SplLoadObjInfo info;
    info.set_info(42, "^/x.wav", 1);
    // create() returns a plain pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<basic::BkgLoadObjInterface> obj(factory.create(info));
    auto*                                       spl_ptr = dynamic_cast<SampleLoadObj*>(obj.get());
    ASSERT_NE(nullptr, spl_ptr);
    EXPECT_EQ(42, spl_ptr->get_key());
    EXPECT_STREQ("^/x.wav", spl_ptr->get_pathname());
    EXPECT_EQ(1, spl_ptr->get_chn_info());
    // Creating the object reads nothing; the path here need not exist until a load.
    EXPECT_EQ(State::MISSING, spl_ptr->get_state());
    // The handle is the object's address as an integer, so it means something only while the
    // object lives.
    EXPECT_EQ(reinterpret_cast<intptr_t>(spl_ptr), spl_ptr->get_handle());

    tvx::test::FakeInfo other(3);
    // The factory answers a foreign description with null, where change_loading_info() throws, so
    // its callers must test the pointer.
    EXPECT_EQ(nullptr, factory.create(other));
}

}  // namespace
