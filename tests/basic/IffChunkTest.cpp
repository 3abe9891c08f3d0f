/*
 * Checks a chunk header laid directly over raw bytes, and a walker that steps through a buffer of
 * such chunks. The header tests write through a pointer into a byte vector and then compare the
 * vector itself, which pins down the stored layout. The walker tests build their input with
 * make_chunk and cat, then follow it with next, find and enter. Chunk pointers and walkers look
 * into the vector, so it has to stay alive and unmoved while they are in use.
 */
#include "basic/IffChunk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

TEST(IffChunk, HeaderBytesAndStep)
{
    // The 0xAA fill makes a header byte that the setters fail to write show up in the comparison.
    Bytes            buf(16, 0xAA);
    basic::IffChunk* chunk_ptr = basic::IffChunk::from(buf.data());
    chunk_ptr->set_id("PIID");
    chunk_ptr->set_size(4);
    // The size is stored high byte first after the four id bytes, so 4 becomes 0, 0, 0, 4.
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 8), (Bytes{'P', 'I', 'I', 'D', 0, 0, 0, 4}));
    // 8 header bytes plus 4 data bytes put the next chunk at offset 12.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(chunk_ptr->jump_to_next(1)), buf.data() + 12);
    EXPECT_EQ(chunk_ptr->get_data(), buf.data() + 8);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(chunk_ptr->get_nested_chunk()), buf.data() + 8);

    // 21728 is 0x54E0, which shows the byte order with two different non-zero bytes.
    chunk_ptr->set_size(21728);
    EXPECT_EQ(Bytes(buf.begin() + 4, buf.begin() + 8), (Bytes{0x00, 0x00, 0x54, 0xE0}));
    EXPECT_EQ(chunk_ptr->compute_aligned_size(1), 21728);
    chunk_ptr->set_size(0xFFFFFFFEu);
    EXPECT_EQ(chunk_ptr->get_size(), 0xFFFFFFFEL);
}

TEST(IffChunk, CompareIdOnFirstFourBytes)
{
    Bytes            buf(8, 0);
    basic::IffChunk* chunk_ptr = basic::IffChunk::from(buf.data());
    // Four letters are kept, so "Bankrupt" matches as well, while a change of case does not.
    chunk_ptr->set_id("Banking");
    EXPECT_TRUE(chunk_ptr->compare_id("Bank"));
    EXPECT_TRUE(chunk_ptr->compare_id("Bankrupt"));
    EXPECT_FALSE(chunk_ptr->compare_id("bank"));
}

TEST(IffChunk, OddSizeKeepsStoredRounding)
{
    // Files rely on this arithmetic: with alignment 1 an odd size is rounded down.
    Bytes            buf(8, 0);
    basic::IffChunk* chunk_ptr = basic::IffChunk::from(buf.data());
    chunk_ptr->set_size(5);
    EXPECT_EQ(chunk_ptr->compute_aligned_size(1), 4);
    chunk_ptr->set_size(6);
    EXPECT_EQ(chunk_ptr->compute_aligned_size(1), 6);
}

// Builds the 8-byte header, then appends the data without a padding byte; callers pass data of
// even length. The header is written before the insert because growing the vector may move its
// storage.
Bytes make_chunk(const char* id, const Bytes& data)
{
    Bytes buf(8);
    basic::IffChunk::from(buf.data())->set_id(id);
    basic::IffChunk::from(buf.data())->set_size(long(data.size()));
    buf.insert(buf.end(), data.begin(), data.end());
    return buf;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes res;
    for (const Bytes& p : parts) res.insert(res.end(), p.begin(), p.end());
    return res;
}

TEST(IffWalker, WalksWholeChunksOnly)
{
    // The chunks take 10 and 12 bytes, so the walker stands at 0, 10 and then 22, where the 2
    // bytes left of 24 cannot hold a header.
    const Bytes      buf = cat({make_chunk("AAAA", {1, 2}), make_chunk("BBBB", {3, 4, 5, 6}),
                                Bytes{0x43, 0x43}});  // trailing bytes shorter than a header
    basic::IffWalker walker(buf.data(), buf.size());
    ASSERT_NE(walker.get_chunk(), nullptr);
    EXPECT_TRUE(walker.get_chunk()->compare_id("AAAA"));
    EXPECT_EQ(walker.get_data_len(), 2u);
    walker.next();
    ASSERT_NE(walker.get_chunk(), nullptr);
    EXPECT_TRUE(walker.get_chunk()->compare_id("BBBB"));
    walker.next();
    EXPECT_TRUE(walker.is_end());
    EXPECT_EQ(walker.get_chunk(), nullptr);
    walker.next();  // stays at the end
    EXPECT_EQ(walker.get_offset(), buf.size());
}

TEST(IffWalker, ChunkRunningPastEndIsNotHandedOut)
{
    Bytes buf = make_chunk("AAAA", {1, 2, 3, 4});
    basic::IffChunk::from(buf.data())->set_size(0xFFFFFFF0u);  // hostile size
    basic::IffWalker walker(buf.data(), buf.size());
    // A chunk that claims more data than the buffer holds is a state of its own: not the end yet,
    // but nothing is handed out, even to a find() for its id.
    EXPECT_FALSE(walker.is_end());
    EXPECT_TRUE(walker.is_truncated());
    EXPECT_EQ(walker.get_chunk(), nullptr);
    EXPECT_EQ(walker.get_data_len(), 0u);
    EXPECT_EQ(walker.find("AAAA"), nullptr);
    // The step goes to the end of the buffer instead of adding the stored size to the offset.
    walker.next();
    EXPECT_TRUE(walker.is_end());
    EXPECT_EQ(walker.get_offset(), buf.size());
    EXPECT_TRUE(walker.enter().is_end());
}

TEST(IffWalker, FindAndEnterNested)
{
    const Bytes      inner = cat({make_chunk("in_1", {9, 9}), make_chunk("in_2", {7, 7})});
    const Bytes      buf   = cat({make_chunk("head", {0, 0}), make_chunk("LIST", inner)});
    basic::IffWalker walker(buf.data(), buf.size());
    ASSERT_NE(walker.find("LIST"), nullptr);
    // enter() covers the data of the chunk that find() stopped on, here the 20 bytes of inner.
    basic::IffWalker       nested = walker.enter();
    const basic::IffChunk* in_2   = nested.find("in_2");
    ASSERT_NE(in_2, nullptr);
    EXPECT_EQ(in_2->get_data()[0], 7);
    // A failed search uses the walker up, so a second search needs a new one.
    EXPECT_EQ(nested.find("none"), nullptr);
    EXPECT_TRUE(nested.is_end());
    // A null buffer counts as empty whatever length comes with it.
    EXPECT_TRUE(basic::IffWalker(nullptr, 100).is_end());
}

}  // namespace
