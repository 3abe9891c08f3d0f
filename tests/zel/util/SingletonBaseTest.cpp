/*
 * Checks that a SingletonBase object is built once when eight threads ask for it together, and
 * that a throwing constructor leaves it unbuilt, so that the next request tries again.
 */
#include "zel/util/SingletonBase.h"
#include "zel/sys/ThreadMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{

std::atomic<int> nbr_built{0};

class Slow : public zel::util::SingletonBase<Slow>
{
public:
    Slow()
    {
        ++nbr_built;
        zel::sys::ThreadMgr::sleep(0.02);  // widens the window for a second creator
    }
};

TEST(SingletonBaseConcurrency, CreatedOnceUnderARace)
{
    std::vector<std::thread> threads;
    std::vector<Slow*>       seen(8, nullptr);
    for (int i = 0; i < 8; ++i)
    {
        // Each thread writes only its own slot, so the vector needs no lock; the joins make the
        // slots visible before they are compared.
        threads.emplace_back([&seen, i] { seen[size_t(i)] = &Slow::use_instance(); });
    }
    for (auto& t : threads) { t.join(); }
    EXPECT_EQ(nbr_built.load(), 1);
    for (Slow* p : seen) { EXPECT_EQ(p, seen[0]); }
}

int nbr_attempts = 0;

class FailsOnce : public zel::util::SingletonBase<FailsOnce>
{
public:
    FailsOnce()
    {
        if (++nbr_attempts == 1) { throw std::runtime_error("first"); }
    }
};

TEST(SingletonBase, FailedConstructionIsRetried)
{
    EXPECT_THROW(FailsOnce::use_instance(), std::runtime_error);
    FailsOnce& a = FailsOnce::use_instance();
    EXPECT_EQ(&a, &FailsOnce::use_instance());
    EXPECT_EQ(nbr_attempts, 2);
}

}  // namespace
