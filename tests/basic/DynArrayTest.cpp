/*
 * Exercises a heap array that can change length and a fixed-length one, chiefly for the lifetime
 * of their elements. Plain values show which contents a resize keeps; Tracked elements write each
 * finished construction and each destruction to a static log, which tests compare with an expected
 * sequence. Since the log, the id counter and the failure trigger outlive a test, the fixture
 * resets them before the next one.
 */
#include "basic/DynArray.h"
#include "basic/Array.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Records construction and destruction order; throws on the construction number set in fail_at.
struct Tracked
{
    static inline std::vector<std::string> log;
    static inline int                      next_id = 0;
    static inline int                      fail_at = -1;

    int id  = 0;
    int val = -1;

    Tracked() : id(next_id++)
    {
        // Throws after taking the id but before logging. A constructor that throws gets no
        // destructor call, so a failed element leaves no entry in the log.
        if (id == fail_at) { throw std::runtime_error("construction failed"); }
        log.push_back(std::string("+").append(std::to_string(id)));
    }
    Tracked& operator=(const Tracked& other)
    {
        val = other.val;  // keeps its own id
        return *this;
    }
    ~Tracked() { log.push_back(std::string("-").append(std::to_string(id))); }
};

class TrackedFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tracked::log.clear();
        Tracked::next_id = 0;
        Tracked::fail_at = -1;
    }
};

using DynArrayTracked = TrackedFixture;

TEST(DynArray, SameLengthKeepsValues)
{
    basic::DynArray<int> arr;
    EXPECT_EQ(arr.size(), 0);
    EXPECT_EQ(arr.data(), nullptr);
    arr.resize(3);
    arr[0]             = 10;
    arr[2]             = 12;
    int* const old_ptr = arr.data();
    arr.resize(3);
    EXPECT_EQ(arr.data(), old_ptr);
    EXPECT_EQ(arr[2], 12);
    // A different length discards the old values: 10 and 12 are gone and all four elements read 0.
    arr.resize(4);
    for (long i = 0; i < arr.size(); ++i) EXPECT_EQ(arr[i], 0);
    arr.resize(0);
    EXPECT_EQ(arr.size(), 0);
    EXPECT_EQ(arr.data(), nullptr);
}

TEST(DynArray, ResizeNoLossKeepsLeadingElements)
{
    basic::DynArray<std::string> arr;
    arr.resize(3);
    arr[0] = "a";
    arr[1] = "b";
    arr[2] = "c";
    arr.resize_no_loss(5);
    ASSERT_EQ(arr.size(), 5);
    EXPECT_EQ(arr[0], "a");
    EXPECT_EQ(arr[2], "c");
    EXPECT_EQ(arr[3], "");
    EXPECT_EQ(arr[4], "");
    arr.resize_no_loss(2);
    ASSERT_EQ(arr.size(), 2);
    EXPECT_EQ(arr[1], "b");
    arr.resize_no_loss(0);
    EXPECT_EQ(arr.data(), nullptr);
}

TEST_F(DynArrayTracked, ThrowingElementLeavesArrayEmpty)
{
    basic::DynArray<Tracked> arr;
    arr.resize(1);  // element 0
    // Id 0 is already used, so resize(5) builds 1 and 2 and fails on its third element.
    Tracked::fail_at = 3;
    EXPECT_THROW(arr.resize(5), std::runtime_error);
    EXPECT_EQ(arr.size(), 0);
    EXPECT_EQ(arr.data(), nullptr);
    // Old element freed first, then the two new ones built are destroyed in reverse order.
    EXPECT_EQ(Tracked::log, (std::vector<std::string>{"+0", "-0", "+1", "+2", "-2", "-1"}));
}

TEST_F(DynArrayTracked, ResizeNoLossFailureKeepsOldContents)
{
    basic::DynArray<Tracked> arr;
    arr.resize(2);
    arr[0].val       = 7;
    // Ids 0 and 1 are in the array; growing builds 2 and fails on 3, which must happen before the
    // old elements are given up.
    Tracked::fail_at = 3;
    EXPECT_THROW(arr.resize_no_loss(4), std::runtime_error);
    ASSERT_EQ(arr.size(), 2);
    EXPECT_EQ(arr[0].val, 7);
}

TEST_F(DynArrayTracked, FreedInReverseOrder)
{
    {
        basic::DynArray<Tracked> arr;
        arr.resize(3);
        Tracked::log.clear();
    }
    EXPECT_EQ(Tracked::log, (std::vector<std::string>{"-2", "-1", "-0"}));
}

using ArrayTracked = TrackedFixture;

TEST_F(ArrayTracked, BuildsInOrderAndUnwindsOnThrow)
{
    {
        basic::Array<Tracked, 3> arr;
        EXPECT_EQ(arr[2].id, 2);
        EXPECT_EQ(arr.size(), 3);
    }
    EXPECT_EQ(Tracked::log, (std::vector<std::string>{"+0", "+1", "+2", "-2", "-1", "-0"}));

    Tracked::log.clear();
    Tracked::next_id = 0;
    // Elements 0 and 1 are complete when 2 throws, so just those two are destroyed, last first.
    Tracked::fail_at = 2;
    EXPECT_THROW((basic::Array<Tracked, 4>()), std::runtime_error);
    EXPECT_EQ(Tracked::log, (std::vector<std::string>{"+0", "+1", "-1", "-0"}));
}

TEST(Array, NumbersStartAtZero)
{
    basic::Array<basic::Array<float, 128>, 13> bus;
    for (long b = 0; b < bus.size(); ++b)
    {
        // A plain float is left uninitialised by default, so the zeros must come from the arrays,
        // through both levels of nesting.
        for (float x : bus[b]) ASSERT_EQ(x, 0.f);
    }
}

}  // namespace
