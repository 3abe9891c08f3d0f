/*
 * Builds blocks of tagged chunks by hand and checks what PresetChunkPreformated makes of them: the
 * return code, and the pointers and lengths it hands out. A chunk is a four-byte identifier, a
 * big-endian 32-bit size and the data. The view copies nothing and points into the parsed block,
 * so the block must outlive any use of the pointers. In these cases 0 is success, -1 a chunk that
 * runs out of the block, -3 a repeated chunk and -4 a missing or foreign PIID.
 */
#include "presets/codec/PresetChunkPreformated.h"

#include "basic/BigEndian.h"
#include "basic/IffChunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

// A negative size stands for the real length of the data. Any other value goes into the header as
// given, which lets a case lie: chunk("MISC", Bytes(14), 16) makes 22 bytes that claim 16 bytes of
// data.
Bytes chunk(const char* id, const Bytes& data, long size = -1)
{
    Bytes buf(8 + data.size());
    std::memcpy(buf.data(), id, 4);
    basic::write_be_u32(buf.data() + 4, uint32_t(size < 0 ? long(data.size()) : size));
    std::copy(data.begin(), data.end(), buf.begin() + 8);
    return buf;
}

Bytes text(const char* txt) { return Bytes(txt, txt + std::strlen(txt)); }

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes buf;
    for (const Bytes& part : parts) buf.insert(buf.end(), part.begin(), part.end());
    return buf;
}

// Must stay above parse_case_arr, which copies it: globals of one source file that need code to
// run are initialised in order of definition.
const Bytes piid = chunk("PIID", text("VZDM"));

int parse(PresetChunkPreformated& view, const Bytes& block)
{
    return view.parse_chunk(basic::IffChunk::from(block.data()), long(block.size()));
}

bool all_null(const PresetChunkPreformated& view)
{
    return view.use_sample_set() == nullptr && view.use_misc() == nullptr &&
           view.use_midi_mod_set() == nullptr && view.use_lfo_phase_set() == nullptr &&
           view.use_author_name() == nullptr;
}

struct ParseCase
{
    const char* name;
    Bytes       block;
    int         result;
};

class PresetChunkPreformatedParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(PresetChunkPreformatedParse, ResultAndNoPointerOutsideTheBlock)
{
    const ParseCase&       c = GetParam();
    PresetChunkPreformated view;
    // Exact-size copy, so a read past the end shows under the address sanitizer.
    const Bytes block = c.block;
    EXPECT_EQ(parse(view, block), c.result);
    const unsigned char* const ptr_arr[] = {view.use_sample_set(), view.use_misc(),
                                            view.use_midi_mod_set(), view.use_lfo_phase_set(),
                                            view.use_author_name()};
    const long                 len_arr[] = {view.get_sample_set_len(), view.get_misc_len(),
                                            view.get_midi_mod_set_len(), view.get_lfo_phase_set_len(),
                                            view.get_author_name_len()};
    for (int k = 0; k < 5; ++k)
    {
        // -1 must leave no pointer behind, not even to chunks found before the bad one.
        if (c.result == -1) { EXPECT_EQ(ptr_arr[k], nullptr); }
        if (ptr_arr[k] == nullptr) { continue; }
        // Data can start no earlier than behind the first 8-byte header, and may end exactly at
        // the end of the block.
        EXPECT_GE(ptr_arr[k], block.data() + 8);
        EXPECT_LE(ptr_arr[k] + len_arr[k], block.data() + block.size());
    }
}

// The walk goes on to the end before the identifier is judged, so a foreign PIID followed by a
// second one gives -3, not -4. Fewer than 8 bytes left over cannot hold a header and are ignored.
// A PIID whose data is short or runs past the end counts as missing.
const ParseCase parse_case_arr[] = {
    {"SevenBytes", Bytes(7, 0), -4},
    {"LonePiid", piid, 0},
    {"OtherPlugin", chunk("PIID", text("VZDX")), -4},
    {"OtherPluginThenDuplicate", cat({chunk("PIID", text("ABCD")), piid}), -3},
    {"SecondPiid", cat({piid, piid}), -3},
    {"SecondSpls", cat({piid, chunk("SPLS", Bytes(4)), chunk("SPLS", Bytes(4))}), -3},
    // The duplicate is reported before its own (impossible) size is looked at.
    {"DuplicateWithHugeSize", cat({piid, chunk("MISC", Bytes(4)), chunk("MISC", {}, 0x7FFFFFF0)}),
     -3},
    {"LastChunkTwoBytesPastEnd", cat({piid, chunk("MISC", Bytes(14), 16)}), -1},
    {"NegativeSize", cat({piid, chunk("XXXX", Bytes(8), 0x80000000L)}), -1},
    {"FiveSpareBytes", cat({piid, chunk("AUTN", Bytes(4)), Bytes(5, 0xEE)}), 0},
    {"UnknownChunkSkipped", cat({chunk("zzzz", Bytes(6)), piid}), 0},
    {"PiidTooShort", cat({chunk("PIID", text("VZ")), chunk("MISC", Bytes(16))}), -4},
    {"PiidDataPastEnd", Bytes{'P', 'I', 'I', 'D', 0, 0, 0, 5, 'V', 'Z', 'D', 'M'}, -4},
    // Odd size: the step lands on the end, but the data runs one byte past it.
    {"OddSizeDataPastEnd", cat({piid, chunk("AUTN", Bytes(4), 5)}), 0},
    {"SpareBytesOnly", cat({Bytes(8, 0)}), -4},
};

INSTANTIATE_TEST_SUITE_P(Blocks, PresetChunkPreformatedParse, ::testing::ValuesIn(parse_case_arr),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PresetChunkPreformated, SmallBlocksLeaveEveryPointerNull)
{
    PresetChunkPreformated view;
    EXPECT_EQ(parse(view, Bytes(7, 0)), -4);
    EXPECT_TRUE(all_null(view));
    EXPECT_EQ(parse(view, piid), 0);
    EXPECT_TRUE(all_null(view));
    // A null chunk is turned down whatever length comes with it.
    EXPECT_EQ(view.parse_chunk(nullptr, 100), -4);
}

TEST(PresetChunkPreformated, ChunkOutsideTheBlockIsNotPointedAt)
{
    PresetChunkPreformated view;
    // The block has 24 bytes and the AUTN data starts at 20, so a size of 5 would end at 25. The
    // parse succeeds but the pointer stays null. The block is a temporary, so nothing may be read
    // through the view afterwards.
    EXPECT_EQ(parse(view, cat({piid, chunk("AUTN", Bytes(4), 5)})), 0);
    EXPECT_EQ(view.use_author_name(), nullptr);
}

TEST(PresetChunkPreformated, OutOfBlockClearsPointersFoundBefore)
{
    PresetChunkPreformated view;
    // SPLS is whole and comes first; MISC then claims 10 bytes and has 2.
    EXPECT_EQ(parse(view, cat({piid, chunk("SPLS", Bytes(4)), chunk("MISC", Bytes(2), 10)})), -1);
    EXPECT_TRUE(all_null(view));
}

TEST(PresetChunkPreformated, PointsAtDataInAnyOrder)
{
    const Bytes spls = chunk("SPLS", text("spls"));
    const Bytes misc = chunk("MISC", text("misc01"));
    const Bytes mmst = chunk("MMST", text("mmst0123"));
    const Bytes lpst = chunk("LPST", text("lp"));
    const Bytes autn = chunk("AUTN", text("author"));
    const Bytes fwd  = cat({piid, spls, misc, mmst, lpst, autn});
    const Bytes rev  = cat({autn, lpst, mmst, misc, spls, piid});

    PresetChunkPreformated view_fwd;
    PresetChunkPreformated view_rev;
    ASSERT_EQ(parse(view_fwd, fwd), 0);
    ASSERT_EQ(parse(view_rev, rev), 0);
    // Forward: 12 bytes of PIID and the 8-byte SPLS header. Backward: SPLS and PIID, 12 bytes
    // each, are last in 78 bytes, so the data starts at 78 - 24 + 8 = 62.
    EXPECT_EQ(view_fwd.use_sample_set(), fwd.data() + 12 + 8);
    EXPECT_EQ(view_rev.use_sample_set(), rev.data() + rev.size() - 12 - 12 + 8);

    struct Ptr
    {
        const unsigned char* fwd;
        const unsigned char* rev;
        long                 len_fwd;
        long                 len_rev;
        const char*          data;
    };
    const Ptr ptr_arr[] = {
        {view_fwd.use_sample_set(), view_rev.use_sample_set(), view_fwd.get_sample_set_len(),
         view_rev.get_sample_set_len(), "spls"},
        {view_fwd.use_misc(), view_rev.use_misc(), view_fwd.get_misc_len(), view_rev.get_misc_len(),
         "misc01"},
        {view_fwd.use_midi_mod_set(), view_rev.use_midi_mod_set(), view_fwd.get_midi_mod_set_len(),
         view_rev.get_midi_mod_set_len(), "mmst0123"},
        {view_fwd.use_lfo_phase_set(), view_rev.use_lfo_phase_set(),
         view_fwd.get_lfo_phase_set_len(), view_rev.get_lfo_phase_set_len(), "lp"},
        {view_fwd.use_author_name(), view_rev.use_author_name(), view_fwd.get_author_name_len(),
         view_rev.get_author_name_len(), "author"},
    };
    for (const Ptr& p : ptr_arr)
    {
        const long len = long(std::strlen(p.data));
        ASSERT_NE(p.fwd, nullptr) << p.data;
        ASSERT_NE(p.rev, nullptr) << p.data;
        EXPECT_EQ(p.len_fwd, len);
        EXPECT_EQ(p.len_rev, len);
        EXPECT_EQ(std::memcmp(p.fwd, p.data, size_t(len)), 0);
        EXPECT_EQ(std::memcmp(p.rev, p.data, size_t(len)), 0);
    }

    view_fwd.clear();
    EXPECT_TRUE(all_null(view_fwd));
    // Lengths go back to 0 along with the pointers.
    EXPECT_EQ(view_fwd.get_misc_len(), 0);
}

}  // namespace
