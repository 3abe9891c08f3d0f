/*
 * Follows the reference count of SharedPtr through copies, assignments and scope ends, and checks
 * by a count of live objects that the pointee is deleted exactly once.
 */
#include "zel/mem/SharedPtr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

// Shared by the tests here, so each one has to bring it back to zero.
int nbr_alive = 0;

class Obj
{
public:
    Obj() { ++nbr_alive; }
    virtual ~Obj() { --nbr_alive; }
};

using zel::mem::SharedPtr;

TEST(SharedPtr, NullHasNoCount)
{
    SharedPtr<Obj> a(nullptr);
    SharedPtr<Obj> b(a);
    EXPECT_TRUE(b.is_null());
    EXPECT_EQ(b.get_count(), 0);
}

TEST(SharedPtr, LastHolderDeletesTheObject)
{
    {
        SharedPtr<Obj> a(new Obj);
        EXPECT_EQ(a.get_count(), 1);
        {
            SharedPtr<Obj> b(a);
            SharedPtr<Obj> c;
            c = b;
            EXPECT_EQ(a.get_count(), 3);
            EXPECT_EQ(nbr_alive, 1);
        }
        EXPECT_EQ(a.get_count(), 1);
        EXPECT_EQ(nbr_alive, 1);
        a = a;  // self-assignment keeps it
        EXPECT_EQ(nbr_alive, 1);
    }
    EXPECT_EQ(nbr_alive, 0);
}

TEST(SharedPtrConcurrency, CopiesReleasedOnManyThreadsDeleteOnce)
{
    for (int round = 0; round < 20; ++round)
    {
        SharedPtr<Obj>           root(new Obj);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
        {
            SharedPtr<Obj> mine(root);
            // The lambda captures by value, so each thread owns a reference of its own.
            threads.emplace_back(
                [mine]
                {
                    for (int i = 0; i < 500; ++i) { SharedPtr<Obj> tmp(mine); }
                });
        }
        // The root reference goes while the threads may still be running, so the last release can
        // happen on any of them.
        root = SharedPtr<Obj>();
        for (auto& t : threads) { t.join(); }
        EXPECT_EQ(nbr_alive, 0);
    }
}

}  // namespace
