// The WAV writer and the output files shared by tvx-host and the tools.
#include "WavFile.h"
#include "OutputFile.h"

#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Keeps the bytes it takes; from fail_at bytes on it fails as a full disk does.
class TestSink : public host::ByteSink
{
public:
    // The default of SIZE_MAX amounts to no limit, so a test that wants no failure passes nothing.
    explicit TestSink(size_t fail_at = SIZE_MAX) : _fail_at(fail_at) {}
    // A write is taken whole or refused whole: the length is checked before anything is appended,
    // so a refused write leaves _bytes as it was. Reaching the limit exactly still passes.
    void write(const void* data_ptr, size_t len) override
    {
        if (_bytes.size() + len > _fail_at) { throw host::HostError("test sink: full"); }
        const auto* p = static_cast<const uint8_t*>(data_ptr);
        _bytes.insert(_bytes.end(), p, p + len);
    }
    std::vector<uint8_t> _bytes;

private:
    size_t _fail_at;
};

// Takes ints so that letters, decimal and hex values can stand side by side in an expected layout;
// each must fit in a byte, as the conversion would cut it silently.
std::vector<uint8_t> bytes_of(std::initializer_list<int> v)
{
    return std::vector<uint8_t>(v.begin(), v.end());
}

TEST(WavWriter, HeadersHoldTheExactLayout)
{
    TestSink        pcm;
    // The frame count is promised here, before any data, since the header's sizes are worked out
    // from it. One frame of 2 channels at 2 bytes is 4 data bytes; the RIFF size is 44 + 4 less
    // the 8 bytes of its own id and size, which gives 40.
    host::WavWriter w(pcm, 44100, 2, 1, host::WavFormat::PCM16);
    const int16_t   frame[2] = {1, -2};
    w.write(frame, 1);
    w.finish();
    // RIFF 40, fmt 16: PCM, 2 channels, 44100 Hz, 176400 bytes/s, 4-byte frames, 16 bits; data 4.
    EXPECT_EQ(pcm._bytes, bytes_of({'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W', 'A', 'V',  'E',
                                    'f',  'm',  't', ' ', 16,   0,    0, 0, 1,   0,   2,    0,
                                    0x44, 0xAC, 0,   0,   0x10, 0xB1, 2, 0, 4,   0,   16,   0,
                                    'd',  'a',  't', 'a', 4,    0,    0, 0, 1,   0,   0xFE, 0xFF}));

    TestSink        flt;
    // No frame is written in this half: the constructor alone puts out the whole header. The
    // chunks start at 12 (fmt, 8 + 18 bytes), 38 (fact, 8 + 4) and 50 (data), so samples would
    // start at 58.
    host::WavWriter f(flt, 48000, 1, 3, host::WavFormat::FLOAT32);
    // fmt 18 (IEEE float, cbSize 0), fact with the frame count, then the data.
    ASSERT_EQ(flt._bytes.size(), 58u);
    EXPECT_EQ(flt._bytes[16], 18);
    EXPECT_EQ(flt._bytes[20], 3);
    EXPECT_EQ(std::string(flt._bytes.begin() + 38, flt._bytes.begin() + 42), "fact");
    EXPECT_EQ(flt._bytes[46], 3);  // frames
    EXPECT_EQ(std::string(flt._bytes.begin() + 50, flt._bytes.begin() + 54), "data");
    // 3 frames of 1 channel at 4 bytes. The values checked here are below 256, so the low byte of
    // each little-endian field is enough.
    EXPECT_EQ(flt._bytes[54], 12);
    EXPECT_EQ(flt._bytes[4], 50 + 12);
}

TEST(WavWriter, DataBeyondFourGigabytesMakesAnRf64File)
{
    // The data would be 2^33 + 8 bytes, too much for a 32-bit size field. Only the header is made,
    // so the test needs 94 bytes of memory and not 8 GB.
    const int64_t   frames = (int64_t(1) << 30) + 1;  // 2 channels of floats: 8 GB and 8 bytes
    TestSink        sink;
    host::WavWriter w(sink, 192000, 2, frames, host::WavFormat::FLOAT32);
    const auto&     b = sink._bytes;
    ASSERT_EQ(b.size(), 94u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RF64");
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "ds64");
    // The 64-bit sizes follow the ds64 id and length, at 20, 28 and 36. They are copied out with
    // memcpy because a cast pointer could be misaligned; the comparison expects a little-endian
    // machine.
    uint64_t riff = 0, data = 0, count = 0;
    std::memcpy(&riff, &b[20], 8);
    std::memcpy(&data, &b[28], 8);
    std::memcpy(&count, &b[36], 8);
    EXPECT_EQ(data, uint64_t(frames) * 8);
    EXPECT_EQ(riff, data + 94 - 8);
    EXPECT_EQ(count, uint64_t(frames));
    EXPECT_EQ(std::string(b.end() - 8, b.end() - 4), "data");
    // The top byte of the 32-bit data size, which RF64 fills with ones to point the reader to
    // ds64. A size merely cut to 32 bits would be 8 and leave 0 here.
    EXPECT_EQ(b.back(), 0xFF);
    // The size must be known without writing a header, and agree with the 94 bytes the constructor
    // has just put out.
    EXPECT_EQ(host::WavWriter::get_header_size(host::WavFormat::FLOAT32, 2, frames), 94);
    EXPECT_EQ(host::WavWriter::get_header_size(host::WavFormat::PCM16, 1, 10), 44);
}

TEST(WavWriter, FailuresAndWrongLengthsThrow)
{
    const std::vector<float> inter(200, 0.5f);
    // The 58 bytes of header go through, so the constructor succeeds; the 100 frames written next
    // need 800 bytes and must fail.
    TestSink                 full(58 + 100);  // the header and 25 frames fit
    host::WavWriter          w(full, 48000, 2, 100, host::WavFormat::FLOAT32);
    EXPECT_THROW(w.write(inter.data(), 100), host::HostError);

    TestSink        sink;
    host::WavWriter short_w(sink, 48000, 2, 100, host::WavFormat::FLOAT32);
    short_w.write(inter.data(), 99);
    // One frame is missing, so finish() refuses. That must not close the writer, as the lines
    // below go on with it.
    EXPECT_THROW(short_w.finish(), host::HostError);
    // 99 + 2 frames would pass the promised 100. The refused call must not count towards the
    // total, or the single frame after it would no longer fit.
    EXPECT_THROW(short_w.write(inter.data(), 2), host::HostError);
    short_w.write(inter.data(), 1);
    EXPECT_NO_THROW(short_w.finish());
    const int16_t pcm[2] = {};
    // With no frames to write, this throw cannot come from the frame count.
    EXPECT_THROW(short_w.write(pcm, 0), host::HostError);  // float file

    // Too small for the header, so the constructor itself has to throw.
    TestSink header_only(10);
    EXPECT_THROW(host::WavWriter(header_only, 48000, 2, 1, host::WavFormat::FLOAT32),
                 host::HostError);
}

class OutputFileTest : public ::testing::Test
{
protected:
    std::string path(const std::string& name) const { return _dir.get_path() + "/" + name; }
    // Counts what lies directly in the folder, links and leftover temporary files included; that
    // is how the tests notice a file that was not cleaned up.
    size_t      nbr_entries() const
    {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(_dir.get_path()))
        {
            ++n;
        }
        return n;
    }
    tvx::test::TempDir _dir{"tvx_output_file"};
};

TEST_F(OutputFileTest, WrittenFilesReadBackAndKeepTheirMode)
{
    tvx::test::write_file(path("a.wav"), "old");
    // An unusual mode on the old file, so that a new file with default rights put in its place
    // would show.
    ASSERT_EQ(::chmod(path("a.wav").c_str(), 0640), 0);
    host::AudioData d;
    d.sample_rate = 96000;
    d.nbr_frames  = 3000;  // more than one of the writer's chunks
    d.chn_arr     = {std::vector<float>(3000), std::vector<float>(3000)};
    for (int i = 0; i < 3000; ++i)
    {
        // The channels differ in sign and scale, so swapped channels or shifted frames cannot
        // compare equal.
        d.chn_arr[0][size_t(i)] = float(i) / 3000.f;
        d.chn_arr[1][size_t(i)] = -float(i) / 7000.f;
    }
    host::write_wav_float(path("a.wav"), d);
    const host::AudioData back = host::read_audio_file(path("a.wav"));
    EXPECT_EQ(back.sample_rate, 96000);
    // Compared exactly: 32-bit floats are stored as they are, with no rounding to allow for.
    EXPECT_EQ(back.chn_arr, d.chn_arr);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path("a.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    host::write_wav(path("b.wav"), 44100, 1, std::vector<int16_t>{0, 32767, -32768});
    const host::AudioData pcm = host::read_audio_file(path("b.wav"));
    ASSERT_EQ(pcm.chn_arr.size(), 1u);
    // 16-bit samples are divided by 32768, so -32768 gives exactly -1 while 32767 stays just below
    // 1.
    EXPECT_EQ(pcm.chn_arr[0], (std::vector<float>{0.f, 32767.f / 32768.f, -1.f}));
    EXPECT_EQ(nbr_entries(), 2u);
}

TEST_F(OutputFileTest, UncommittedOrFailedWritesKeepTheOldFile)
{
    tvx::test::write_file(path("a"), "old");
    {
        host::OutputFile f(path("a"));
        f.write("new", 3);
    }  // never committed
    EXPECT_EQ(tvx::test::read_file(path("a")), "old");
    {
        // Declared before the output file and so destroyed after it: the limit still holds while
        // the failed file is cleaned up.
        const tvx::test::FileSizeLimit limit(1000);
        host::OutputFile               f(path("a"));
        const std::string              big(2000, 'x');
        try
        {
            f.write(big.data(), big.size());
            FAIL() << "a write past the limit went through";
        }
        catch (const host::HostError& e)
        {
            // The message must name the path the caller asked for, not that of a temporary file.
            EXPECT_EQ(std::string(e.what()), "cannot write " + path("a") + ": File too large");
        }
    }
    EXPECT_EQ(tvx::test::read_file(path("a")), "old");
    EXPECT_EQ(nbr_entries(), 1u);
}

TEST_F(OutputFileTest, LinksAreFollowedAndKept)
{
    ASSERT_EQ(::mkdir(path("sub").c_str(), 0700), 0);
    // The chain is l1, sub/one, sub/two. The last does not exist yet, so writing through l1 has to
    // create it there.
    ASSERT_EQ(::symlink("sub/one", path("l1").c_str()), 0);
    ASSERT_EQ(::symlink("two", path("sub/one").c_str()), 0);  // relative to its own folder
    host::write_file_safely(path("l1"), "abc", 3);
    EXPECT_EQ(tvx::test::read_file(path("sub/two")), "abc");
    EXPECT_EQ(host::OutputFile::resolve_links(path("l1")), path("sub/two"));
    struct stat st
    {
    };
    // lstat looks at the link itself; stat would follow it and hide that a regular file had taken
    // its place.
    ASSERT_EQ(::lstat(path("l1").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::lstat(path("sub/one").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // A loop of links is no file: the last name is refused as what it is.
    ASSERT_EQ(::symlink("loop_b", path("loop_a").c_str()), 0);
    ASSERT_EQ(::symlink("loop_a", path("loop_b").c_str()), 0);
    EXPECT_THROW(host::OutputFile f(path("loop_a")), host::HostError);
}

// Made on the first write, a file is checked at once as one made at once is (the same refusals,
// word for word), yet nothing lies beside it until then; what is written keeps the old file's
// mode, and one finished without a write is put in place empty.
TEST_F(OutputFileTest, FileMadeOnTheFirstWriteIsCheckedAtOnceAndMadeOnlyThen)
{
    using Create = host::OutputFile::Create;
    ASSERT_EQ(::mkdir(path("sub").c_str(), 0700), 0);
    tvx::test::write_file(path("file"), "x");
    // A folder, a missing folder, a file used as a folder, and a place where no file can be
    // created.
    for (const std::string& bad :
         {path("sub"), path("none/a.wav"), path("file/a.wav"), std::string("/proc/a.wav")})
    {
        std::string at_once, later;
        try
        {
            host::OutputFile f(bad, Create::AT_ONCE);
        }
        catch (const host::HostError& e)
        {
            at_once = e.what();
        }
        try
        {
            host::OutputFile f(bad, Create::ON_FIRST_WRITE);
        }
        catch (const host::HostError& e)
        {
            later = e.what();
        }
        // Without this check two empty strings, meaning that neither way refused, would pass as
        // equal.
        EXPECT_FALSE(at_once.empty()) << bad;
        EXPECT_EQ(later, at_once) << bad;
    }

    tvx::test::write_file(path("a.wav"), "old");
    ASSERT_EQ(::chmod(path("a.wav").c_str(), 0640), 0);
    const size_t before = nbr_entries();
    {
        host::OutputFile f(path("a.wav"), Create::ON_FIRST_WRITE);
        EXPECT_FALSE(f.is_direct());
        EXPECT_EQ(f.get_folder(), _dir.get_path() + "/");
        EXPECT_EQ(nbr_entries(), before);
        f.write("new", 3);
        EXPECT_EQ(nbr_entries(), before + 1);  // the temporary file
        f.commit();
    }
    EXPECT_EQ(tvx::test::read_file(path("a.wav")), "new");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path("a.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    {
        host::OutputFile f(path("b.wav"), Create::ON_FIRST_WRITE);
        f.commit();
    }
    EXPECT_EQ(tvx::test::read_file(path("b.wav")), "");
    {
        host::OutputFile f(path("c.wav"), Create::ON_FIRST_WRITE);
    }  // never written
    EXPECT_FALSE(std::filesystem::exists(path("c.wav")));
    // a.wav was replaced, b.wav is new and c.wav was never made, hence one more than before.
    EXPECT_EQ(nbr_entries(), before + 1);
}

TEST_F(OutputFileTest, DevicesAreWrittenInPlace)
{
    // On Linux these numbers are those of /dev/null and /dev/full. Making nodes takes rights a
    // normal user lacks, hence the skip.
    if (!tvx::test::make_device_node(path("null"), 1, 3) ||
        !tvx::test::make_device_node(path("full"), 1, 7))
    {
        GTEST_SKIP() << "device nodes cannot be made here";
    }
    {
        host::OutputFile f(path("null"));
        EXPECT_TRUE(f.is_direct());
        f.write("abc", 3);
        f.commit();
    }
    host::OutputFile f(path("full"));
    // The full device refuses each write for lack of space, and the error must come from write()
    // and not wait for commit().
    EXPECT_THROW(f.write("abc", 3), host::HostError);
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(path("null").c_str(), &st), 0);
    // Still a character device: a commit that renamed a temporary file over it would have left a
    // regular file.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(nbr_entries(), 2u);
}

}  // namespace
