/*
 * The writer is tested on real files, each test in a temporary folder below the scratch directory.
 * libsndfile reads a written WAV back as an independent check of the format. The failure tests
 * look at the message and also at the disk, since files that were there before must keep their
 * content. The reader for description files is tested for a missing, an oversized and a good file.
 */
#include "samples/SampleWriter.h"

#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Files the tests write stay in the build tree.
std::string scratch()
{
    // Does nothing when the folder exists, so each test can call it.
    fs::create_directories(TVX_TEST_SCRATCH);
    return TVX_TEST_SCRATCH;
}

samplegen::SampleDesc tiny_cycle()
{
    samplegen::SampleDesc d;
    d.name                 = "Saw";
    d.kind                 = samplegen::Kind::CYCLE;
    // 64 periods a second times middle C gives 16744 after rounding, so this is one tuned cycle.
    // In mono it fills 64 x 2 = 128 bytes.
    d.frames               = 64;
    d.rate                 = 16744;
    d.channels             = 1;
    d.spectrum_arr[0].type = samplegen::Spectrum::Type::SAW;
    return d;
}

}  // namespace

TEST(SampleWriter, WritesWhatLibsndfileReadsBack)
{
    tvx::test::TempDir              tmp("wav", scratch());
    const std::string               path = tmp.get_path() + "/s.wav";
    // Three stereo frames with both ends of the 16-bit range, where a wrong sign or byte order
    // would show.
    const std::vector<std::int16_t> out  = {0, -32768, 32767, 1, -1, 12345};
    std::string                     err;
    ASSERT_TRUE(samplegen::write_wav(path, 133952, 2, out, err)) << err;
    SF_INFO  info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(nullptr, f);
    std::vector<std::int16_t> in(out.size());
    // libsndfile counts frames here, so 3 fills all six values.
    EXPECT_EQ(3, sf_readf_short(f, in.data(), 3));
    sf_close(f);
    EXPECT_EQ(133952, info.samplerate);
    EXPECT_EQ(2, info.channels);
    EXPECT_EQ(SF_FORMAT_WAV | SF_FORMAT_PCM_16, info.format);
    EXPECT_EQ(out, in);
    // A single entry in the folder shows that no temporary file stays after a successful write.
    EXPECT_EQ(1u, std::distance(fs::directory_iterator(tmp.get_path()), fs::directory_iterator()));
}

// The disk fills up while the new file is written: the old file stays as it was and no temporary
// file is left beside it.
TEST(SampleWriter, FailedWriteKeepsTheOldFile)
{
    tvx::test::TempDir tmp("wav", scratch());
    const std::string  path = tmp.get_path() + "/s.wav";
    tvx::test::write_file(path, "old bytes");
    std::string err;
    {
        // The block limits the lifetime of the size limit to this one write. The 1000 values need
        // 2000 bytes of data, so the write fails partway.
        const tvx::test::FileSizeLimit limit(1000);
        EXPECT_FALSE(samplegen::write_wav(path, 44100, 1, std::vector<std::int16_t>(1000), err));
    }
    EXPECT_EQ("cannot write " + path + ": File too large", err);
    EXPECT_EQ("old bytes", tvx::test::read_file(path));
    EXPECT_EQ(1u, std::distance(fs::directory_iterator(tmp.get_path()), fs::directory_iterator()));
}

TEST(SampleWriter, SetReplacesLeftOverWavFilesOnly)
{
    tvx::test::TempDir tmp("set", scratch());
    // Neither b nor its subfolder c exists yet; the call has to create both levels.
    const std::string  a = tmp.get_path() + "/a", b = tmp.get_path() + "/b/c";
    fs::create_directory(a);
    tvx::test::write_file(a + "/Gone.wav", "renamed entry");
    tvx::test::write_file(a + "/notes.txt", "kept");
    std::string err;
    ASSERT_TRUE(samplegen::write_sample_set({tiny_cycle()}, {a, b}, err)) << err;
    // Saw is the only name in the set, so this WAV is left over and goes, while the text file
    // beside it stays.
    EXPECT_FALSE(fs::exists(a + "/Gone.wav"));
    EXPECT_EQ("kept", tvx::test::read_file(a + "/notes.txt"));
    const std::string bytes = tvx::test::read_file(a + "/Saw.wav");
    // A header of 44 bytes and 128 bytes of data.
    EXPECT_EQ(44u + 128u, bytes.size());
    EXPECT_EQ(bytes, tvx::test::read_file(b + "/Saw.wav"));
}

TEST(SampleWriter, FolderThatCannotBeMadeIsReported)
{
    tvx::test::TempDir tmp("set", scratch());
    tvx::test::write_file(tmp.get_path() + "/file", "x");
    std::string err;
    // The path runs through a plain file, so no folder can be made there, and the file must
    // survive the attempt.
    EXPECT_FALSE(samplegen::write_sample_set({tiny_cycle()}, {tmp.get_path() + "/file/sub"}, err));
    EXPECT_NE(std::string::npos, err.find("cannot create the folder")) << err;
    EXPECT_EQ("x", tvx::test::read_file(tmp.get_path() + "/file"));
}

TEST(SampleWriter, DescriptionFileIsBounded)
{
    tvx::test::TempDir tmp("desc", scratch());
    std::string        text, err;
    EXPECT_FALSE(samplegen::read_text_file(tmp.get_path() + "/missing.txt", text, err));
    EXPECT_NE(std::string::npos, err.find("cannot open"));
    // One byte above 1048576, the smallest size that must be refused.
    tvx::test::write_file(tmp.get_path() + "/big.txt", std::string((1 << 20) + 1, '#'));
    EXPECT_FALSE(samplegen::read_text_file(tmp.get_path() + "/big.txt", text, err));
    EXPECT_NE(std::string::npos, err.find("longer than 1 MB"));
    tvx::test::write_file(tmp.get_path() + "/ok.txt", "# nothing\n");
    EXPECT_TRUE(samplegen::read_text_file(tmp.get_path() + "/ok.txt", text, err));
    EXPECT_EQ("# nothing\n", text);
}
