/*
 * Checks how three on/off parameters choose among eight connection tables for four bands. A write
 * to a flag leaves the table as it is until update_params or tick runs; the fixture then copies
 * the table out and compares it with the expected one built from ROUTES. The tests share ROUTES
 * and index it by the flags read as a binary number, so its order matters. The last test moves the
 * flag writes to a second thread while the test thread goes on updating and reading.
 */
#include "engine/fx/BandsPathStage.h"
#include "mppi/support/PluginInternalDouble.h"
#include "support/AllocGuard.h"
#include "zd_lib/param/ParamFxGlobal.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>

namespace bands_path_stage_test
{
namespace
{

// Fills a slot of a row that has no connection.
constexpr int32_t N = -1;

using Table = std::array<BandConnection, 4>;

// The table rows as (link input, output, add-to) of bands 1..3; band 0 and the inputs are fixed.
Table table_of(const std::array<int32_t, 9>& rows)
{
    Table t{};
    t[0] = {7, N, 11, N};
    for (int b = 1; b < 4; ++b)
    {
        // Band b takes input 7 + b and the three values from (b - 1) * 3 on: band 2 gets input 9
        // and rows[3] to rows[5].
        t[size_t(b)] = {7 + b, rows[size_t(b - 1) * 3], rows[size_t(b - 1) * 3 + 1],
                        rows[size_t(b - 1) * 3 + 2]};
    }
    return t;
}

struct RouteCase
{
    const char* name;
    bool        g;
    bool        a;
    bool        b;
    // The member that sets this table directly, without going through the flags.
    void (BandsPathStage::*member)();
    std::array<int32_t, 9> rows;
};

// Row 4 * g + 2 * a + b belongs to flags g, a, b, so {1, 0, 1} is ROUTES[5]; tests rely on these
// positions. A band never writes the index it takes its link from: in "Chain" the bands alternate
// between 11 and 12.
const RouteCase ROUTES[] = {
    {"Parallel", 0, 0, 0, &BandsPathStage::update_cnx_000, {N, 11, N, N, 11, N, N, 11, N}},
    {"TwoFeedsThree", 0, 0, 1, &BandsPathStage::update_cnx_001, {N, 11, N, N, 11, N, 11, 12, N}},
    {"ZeroFeedsOne", 0, 1, 0, &BandsPathStage::update_cnx_010, {11, 12, N, N, 11, N, N, 11, N}},
    {"TwoPairs", 0, 1, 1, &BandsPathStage::update_cnx_011, {11, 12, N, N, 11, N, 11, 12, N}},
    {"SumFeedsBoth", 1, 0, 0, &BandsPathStage::update_cnx_100, {N, 12, 11, 11, 12, N, 11, 12, N}},
    {"SumFeedsTwoFeedsThree",
     1,
     0,
     1,
     &BandsPathStage::update_cnx_101,
     {N, 12, 11, 11, 12, N, 12, 11, N}},
    {"OneFeedsBoth", 1, 1, 0, &BandsPathStage::update_cnx_110, {11, 12, N, 12, 11, N, 12, 11, N}},
    {"Chain", 1, 1, 1, &BandsPathStage::update_cnx_111, {11, 12, N, 12, 11, N, 11, 12, N}},
};

class BandsPathStageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // the flags take the indices after what was registered before
        _registry.register_param(
            basic::SharedPtr<mppi::NormalizedParamInterface>(new zd_lib::ParamCutoffLinkFlag));
        ASSERT_EQ(_stage.init(), 0);
    }

    // Index 0 belongs to the link flag registered in SetUp, so the three routing flags sit at 1 to
    // 3.
    mppi::NormalizedParamInterface& flag(int i) { return _registry.get_param_ref(1 + i); }
    void                            set_flags(double g, double a, double b)
    {
        flag(0).set_val_nat(g);
        flag(1).set_val_nat(a);
        flag(2).set_val_nat(b);
    }
    Table table() const
    {
        Table t{};
        for (int b = 0; b < 4; ++b) { t[size_t(b)] = _stage.use_band_connection(b); }
        return t;
    }

    // Must stay declared before the stage, whose constructor takes a reference to it.
    tvx::test::PluginInternalDouble _registry;
    BandsPathStage                  _stage{_registry};
};

TEST_F(BandsPathStageTest, RegistersTheThreeFlagsInOrder)
{
    EXPECT_EQ(_registry.get_next_param_id(), 4);
    EXPECT_EQ(_registry.name_of(1), "Band 12-34");
    EXPECT_EQ(_registry.name_of(2), "Band 1-2");
    EXPECT_EQ(_registry.name_of(3), "Band 3-4");
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(flag(i).get_val_nat(), 0);
        EXPECT_EQ(flag(i).get_range_type(), 1);
    }
}

TEST_F(BandsPathStageTest, InitGivesParallelTable) { EXPECT_EQ(table(), table_of(ROUTES[0].rows)); }

TEST_F(BandsPathStageTest, EachFlagCombinationGivesItsTable)
{
    for (const auto& r : ROUTES)
    {
        SCOPED_TRACE(r.name);
        set_flags(r.g, r.a, r.b);
        _stage.update_params(false);
        EXPECT_EQ(table(), table_of(r.rows));
        // the member named after the digits fills the same table from any other one
        _stage.update_cnx_000();
        (_stage.*r.member)();
        EXPECT_EQ(table(), table_of(r.rows));
    }
}

TEST_F(BandsPathStageTest, NearlyOneCountsAsOff)
{
    // Flags 0.999, 1, 0.999 must select row 2, as 0, 1, 0 would: on means a natural value of 1,
    // not one close to it.
    set_flags(0.999, 1.0, 0.999);
    _stage.update_params(false);
    EXPECT_EQ(table(), table_of(ROUTES[2].rows));
    EXPECT_EQ(flag(0).get_val(), 1.f);  // rounds to on, yet is not on
}

TEST_F(BandsPathStageTest, ChangeWaitsForNextUpdate)
{
    set_flags(1, 1, 1);
    EXPECT_EQ(table(), table_of(ROUTES[0].rows));
    _stage.tick(64);
    EXPECT_EQ(table(), table_of(ROUTES[7].rows));
}

TEST_F(BandsPathStageTest, UpdateAllocatesNothing)
{
    // The flags are written before the guard exists, so the count covers the two updates and not
    // the writes.
    set_flags(1, 0, 1);
    tvx::test::AllocGuard guard;
    _stage.tick(64);
    _stage.update_params(true);
    EXPECT_EQ(guard.get_count(), 0u);
    EXPECT_EQ(table(), table_of(ROUTES[5].rows));
}

TEST_F(BandsPathStageTest, ForcedUpdateReadsFlagsWithoutChange)
{
    // With its listener detached, the write below goes unnoticed by a plain update; the forced one
    // reads the flag's value anyway.
    flag(1).set_notified(nullptr);
    flag(1).set_val_nat(1);
    _stage.update_params(false);
    EXPECT_EQ(table(), table_of(ROUTES[0].rows));
    _stage.update_params(true);
    EXPECT_EQ(table(), table_of(ROUTES[2].rows));
}

TEST_F(BandsPathStageTest, DefaultStateReturnsToParallel)
{
    set_flags(1, 0, 1);
    _stage.update_params(false);
    ASSERT_EQ(table(), table_of(ROUTES[5].rows));
    _stage.set_default_state();
    EXPECT_EQ(table(), table_of(ROUTES[5].rows));  // not before the next update
    _stage.update_params(false);
    EXPECT_EQ(table(), table_of(ROUTES[0].rows));
    for (int i = 0; i < 3; ++i) { EXPECT_EQ(flag(i).get_val(), 0.f); }
}

// The host thread flips the flags while the audio thread updates once per sub-block: every
// table the bands see is one of the eight, whole.
using BandsPathStageConcurrency = BandsPathStageTest;

TEST_F(BandsPathStageConcurrency, TablesStayWhole)
{
    std::atomic<bool> stop_flag{false};
    // Three writes in a row give each flag the same value, then the next three the other one, so
    // the flags walk through 000, 100, 110, 111, 011, 001 and back.
    std::thread       writer(
        [&]
        {
            for (int i = 0; i < 20000; ++i) { flag(i % 3).set_val_nat((i / 3) % 2); }
            stop_flag = true;
        });
    int bad = 0;
    while (!stop_flag)
    {
        _stage.update_params(false);
        // Updating and copying happen on this same thread, so the flags are what crosses threads.
        // An update may fall between two writes, hence any of the eight tables is accepted.
        const Table t     = table();
        bool        found = false;
        for (const auto& r : ROUTES) { found = found || t == table_of(r.rows); }
        bad += found ? 0 : 1;
    }
    writer.join();
    EXPECT_EQ(bad, 0);
    // the last change is applied at the next update
    _stage.update_params(false);
    // The writer's last steps are i = 19997, 19998 and 19999, which leave the flags at 0, 0, 1, so
    // sel is 1.
    const int sel = (flag(0).get_val_nat() == 1 ? 4 : 0) | (flag(1).get_val_nat() == 1 ? 2 : 0) |
                    (flag(2).get_val_nat() == 1 ? 1 : 0);
    EXPECT_EQ(table(), table_of(ROUTES[sel].rows));
}

}  // namespace
}  // namespace bands_path_stage_test
