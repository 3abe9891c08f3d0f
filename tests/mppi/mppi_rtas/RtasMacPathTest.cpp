// Folder paths in colon notation over the stand-in catalogue, and the length-prefixed text
// helpers.
#include "mppi/mppi_rtas/RtasMacProcess.h"
#include "rtas/Catalog.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Proc = mppi::RtasMacProcess;

// The first byte holds the length and the text follows without a terminator, so the end comes from
// p[0] alone.
std::string text_of(const unsigned char* p) { return std::string(p + 1, p + 1 + p[0]); }

struct PStr
{
    // Takes at most 255 characters: the length must fit into one byte, and the buffer has room for
    // that byte and 255 more.
    explicit PStr(const std::string& s)
    {
        buf[0] = static_cast<unsigned char>(s.size());
        s.copy(reinterpret_cast<char*>(buf + 1), s.size());
    }
    unsigned char buf[256] = {};
};

class FolderPath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The arguments are volume, folder id, parent id and name. The chain is 31 in 20 in 2, and
        // folder 2 is the root of the volume.
        rtas::add_catalog_dir(-1, 2, 1, "Disk");
        rtas::add_catalog_dir(-1, 20, 2, "Library");
        rtas::add_catalog_dir(-1, 31, 20, "Plug-Ins");
    }
    // The catalogue outlives the fixture, so folders left in it would still be known to the next
    // test.
    void TearDown() override { rtas::clear_catalog(); }
};

TEST_F(FolderPath, WalksUpToTheVolumeOrTheFirstFailedQuery)
{
    struct Case
    {
        const char* name;
        long        dir_id;
        short       vol;
        std::string expected;
    };
    const Case cases[] = {
        {"plug-ins folder", 31, -1, "Disk:Library:Plug-Ins:"},
        {"the root", 2, -1, "Disk:"},
        {"unknown folder", 99, -1, ""},
        {"other volume", 31, -2, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Left uninitialised on purpose: the cases expecting an empty text pass only if the call
        // itself writes a length of 0.
        unsigned char path[256];
        Proc::pathname_from_dirid(c.dir_id, c.vol, path);
        EXPECT_EQ(text_of(path), c.expected);
    }
    unsigned char path[256];
    Proc::pathname_from_dirid(31, -1, path);
    // 5 for "Disk:", 8 for "Library:" and 9 for "Plug-Ins:".
    EXPECT_EQ(path[0], 22);

    // A parent the catalogue does not know ends the walk with what was built.
    rtas::add_catalog_dir(-1, 40, 77, "Stray");
    Proc::pathname_from_dirid(40, -1, path);
    EXPECT_EQ(text_of(path), "Stray:");
}

TEST_F(FolderPath, StopsBeforePassing255Characters)
{
    const std::string long_name(100, 'x');
    rtas::add_catalog_dir(-1, 50, 2, long_name);
    rtas::add_catalog_dir(-1, 51, 50, long_name);
    rtas::add_catalog_dir(-1, 52, 51, long_name);
    unsigned char path[256];
    Proc::pathname_from_dirid(52, -1, path);
    // Each name takes 101 characters with its colon. Two make 202 and a third would make 303, so
    // the walk ends there with whole names only and never reaches "Disk:".
    EXPECT_EQ(text_of(path), long_name + ":" + long_name + ":");
    EXPECT_EQ(path[0], 202);

    // A cycle in the catalogue ends at the length limit too.
    rtas::add_catalog_dir(-1, 60, 60, "Loop");
    // Folder 60 is its own parent, so no query fails and only the length limit can end the walk.
    Proc::pathname_from_dirid(60, -1, path);
    EXPECT_LE(path[0], 255);
    EXPECT_EQ(text_of(path).substr(0, 10), "Loop:Loop:");
}

TEST(PascalText, CatAndInsertAddTheLengthsAndCutAt255)
{
    PStr a("Disk:");
    PStr b("Library:");
    Proc::pstrcat(a.buf, b.buf);
    EXPECT_EQ(text_of(a.buf), "Disk:Library:");
    EXPECT_EQ(a.buf[0], 13);

    PStr c("Plug-Ins:");
    PStr d("Disk:");
    // The second text goes in front of the first, and the result stays in the first buffer.
    Proc::pstrinsert(c.buf, d.buf);
    EXPECT_EQ(text_of(c.buf), "Disk:Plug-Ins:");
    EXPECT_EQ(c.buf[0], 14);

    PStr big(std::string(250, 'a'));
    PStr ten("0123456789");
    Proc::pstrcat(big.buf, ten.buf);
    EXPECT_EQ(big.buf[0], 255);
    // 250 + 10 exceeds 255, so five characters are cut from the end. Appending loses half of the
    // digits; inserting keeps all ten and loses the last five letters of the old text.
    EXPECT_EQ(text_of(big.buf), std::string(250, 'a') + "01234");
    PStr big2(std::string(250, 'a'));
    Proc::pstrinsert(big2.buf, ten.buf);
    EXPECT_EQ(big2.buf[0], 255);
    EXPECT_EQ(text_of(big2.buf), "0123456789" + std::string(245, 'a'));
}

}  // namespace
