/*
 * Pins the keys that two tables hand out: a CRC for a path, and a signed 32-bit id for a path
 * together with a channel number. The id table files its paths in a path table of its own, reached
 * through use_path_db(), so several tests check both counts. Hash values are written out as
 * numbers, which makes a changed hash fail here even when the tables still agree with themselves.
 */
#include "presets/samples/DbPath.h"
#include "presets/samples/DbPathSplChn.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

// Two names whose lower-case texts have the same CRC.
constexpr const char*   COLLIDING_1_0 = "35a6c9e3.wav";
constexpr const char*   COLLIDING_2_0 = "0fd28605.wav";
constexpr std::uint32_t COLLIDING_KEY = 0x5070E6ED;

TEST(DbPath, HashesAsTheZeroStartedCrcWithoutInversion)
{
    const DbPath db;
    EXPECT_EQ(0xCA6598D0u, db.create_key_from_pathname("abc"));
    EXPECT_EQ(0u, db.create_key_from_pathname(""));
    EXPECT_EQ(COLLIDING_KEY, db.create_key_from_pathname(COLLIDING_1_0));
    EXPECT_EQ(COLLIDING_KEY, db.create_key_from_pathname(COLLIDING_2_0));

    const DbPathSplChn ids;
    // The id is hashed from the path key and the channel, not from the text; this value returns
    // below as the id of "abc" on channel 0.
    EXPECT_EQ(0x21A620D4u, ids.create_key_from_info({0xCA6598D0u, 0}));
}

TEST(DbPath, KeysLowerCasedPathsOnceEach)
{
    DbPath db;
    EXPECT_EQ(0xCA6598D0ul, db.make_key("abc"));
    EXPECT_EQ(0xCA6598D0ul, db.make_key("ABC"));
    EXPECT_EQ(1, db.get_nbr_keys());
    ASSERT_NE(nullptr, db.find_path(0xCA6598D0ul));
    EXPECT_EQ("abc", *db.find_path(0xCA6598D0ul));
    // Zero is an ordinary key: the empty path gets an entry, so the count rises to 2.
    EXPECT_EQ(0ul, db.make_key(""));
    EXPECT_EQ(2, db.get_nbr_keys());
}

TEST(DbPath, CollisionTakesTheNextFreeKey)
{
    DbPath db;
    EXPECT_EQ(COLLIDING_KEY, db.make_key(COLLIDING_1_0));
    EXPECT_EQ(COLLIDING_KEY + 1, db.make_key(COLLIDING_2_0));
    // The probe also steps over keys taken by earlier probes.
    DbPath db2;
    db2.make_key("abc");
    // Renaming the entry keeps its key taken while no entry reads "abc" any more, so the next
    // request has to move on to 0xCA6598D1.
    db2.update_path(0xCA6598D0ul, "x");
    db2.make_key("abc");  // 0xCA6598D1
    db2.update_path(0xCA6598D1ul, "y");
    EXPECT_EQ(0xCA6598D2ul, db2.make_key("abc"));
}

TEST(DbPath, ClearForgetsEveryKey)
{
    DbPath db;
    db.make_key(COLLIDING_1_0);
    db.clear();
    EXPECT_EQ(0, db.get_nbr_keys());
    // The second name now gets the shared key itself instead of the key plus one.
    EXPECT_EQ(COLLIDING_KEY, db.make_key(COLLIDING_2_0));
}

TEST(DbPath, UpdateOfAnUnknownKeyChangesNothing)
{
    DbPath db;
    db.make_key("abc");
    db.update_path(0x12345678ul, "def");
    EXPECT_EQ(1, db.get_nbr_keys());
    EXPECT_EQ("abc", *db.find_path(0xCA6598D0ul));
}

TEST(DbPathSplChn, CaseSharesAnIdAndChannelsMakeTwo)
{
    DbPathSplChn ids;
    const long   id = ids.make_key("^/Samples^/Saw.wav", 0);
    EXPECT_EQ(id, ids.make_key("^/samples^/SAW.WAV", 0));
    const long id_1 = ids.make_key("^/samples^/saw.wav", 1);
    EXPECT_NE(id, id_1);
    EXPECT_EQ(2, ids.get_nbr_ids());
    // The channel is no part of the path key, so both ids refer to one path entry.
    EXPECT_EQ(1, ids.use_path_db().get_nbr_keys());
}

TEST(DbPathSplChn, RepeatedRequestAddsNothing)
{
    DbPathSplChn ids;
    const long   id = ids.make_key("abc", 0);
    EXPECT_EQ(0x21A620D4, id);
    EXPECT_EQ(id, ids.make_key("abc", 0));
    EXPECT_EQ(1, ids.get_nbr_ids());
    EXPECT_EQ(1, ids.use_path_db().get_nbr_keys());
}

TEST(DbPathSplChn, IdsAreSignedThirtyTwoBit)
{
    // The image of {crc("^/c.wav"), 3} hashes to 0xC213B390: a negative id.
    DbPathSplChn ids;
    // Without the cast through int32_t a 64-bit long would hold 3256071056, while the table
    // returns -1038896240.
    EXPECT_EQ(long(std::int32_t(0xC213B390u)), ids.make_key("^/c.wav", 3));
    EXPECT_EQ(0xC213B390u, ids.create_key_from_info({0x8F5100A3u, 3}));
}

TEST(DbPathSplChn, CollidingImageTakesTheNextFreeId)
{
    // The images {crc("a.wav"), 0} and {crc("b.wav"), 965557445} hash alike (0x48E0995C).
    DbPathSplChn ids;
    EXPECT_EQ(0x48E0995C, ids.make_key("a.wav", 0));
    EXPECT_EQ(0x48E0995D, ids.make_key("b.wav", 965557445));
    EXPECT_EQ(0x48E0995D, ids.make_key("B.WAV", 965557445));
}

TEST(DbPathSplChn, EmptyPathHasKeyZero)
{
    DbPathSplChn ids;
    const long   id = ids.make_key("", 0);
    ASSERT_NE(nullptr, ids.find_id(id));
    EXPECT_EQ(0u, ids.find_id(id)->_path_key);
    EXPECT_EQ(long(std::int32_t(ids.create_key_from_info({0u, 0}))), id);
}

TEST(DbPathSplChn, UpdatedPathIsFoundByTheScan)
{
    DbPathSplChn ids;
    const long   id = ids.make_key("^/old^/a.wav", 0);
    ids.update_path(id, "^/New^/A.wav", 0);
    // This id was hashed from the old path, so it has to be found by what its entry now holds.
    EXPECT_EQ(id, ids.make_key("^/new^/a.wav", 0));
    EXPECT_EQ(1, ids.get_nbr_ids());
    // In an empty database the other path gets an id of its own.
    DbPathSplChn fresh;
    EXPECT_NE(id, fresh.make_key("^/new^/a.wav", 0));
}

TEST(DbPathSplChn, UpdateOfAnUnknownIdAndClear)
{
    DbPathSplChn ids;
    const long   id = ids.make_key("abc", 0);
    // Nothing has the id after the only one given out, so "abc" must keep its path.
    ids.update_path(id + 1, "def", 0);
    EXPECT_EQ("abc", *ids.use_path_db().find_path(0xCA6598D0ul));
    ids.clear();
    EXPECT_EQ(0, ids.get_nbr_ids());
    EXPECT_EQ(0, ids.use_path_db().get_nbr_keys());
}

}  // namespace
