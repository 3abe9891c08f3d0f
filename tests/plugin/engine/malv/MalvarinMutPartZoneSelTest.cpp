/*
 * Checks which parameter indices each zone of a selector activates in a subset of 1216 elements.
 * The table gives a zone as ranges of first index and count, which are expanded and compared with
 * the active positions in ascending order. Further tests make sure that zones do not overlap, that
 * a new zone replaces the old one, and that a set shorter than the zone is filled only as far as
 * it goes.
 */
#include "engine/malv/MalvarinMutPartZoneSel.h"

#include "basic/Subset.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr long NBR_PARAM = 1216;

struct ZoneCase
{
    const char*                        _name;
    int                                _zone;
    std::vector<std::pair<long, long>> _ranges;  // first, count
};

// Walks the subset with its own cursor, hence the non-const reference. end() serves as the loop
// condition, so it is true while there is an active element to read.
std::vector<long> active_of(basic::Subset& set)
{
    std::vector<long> idx;
    for (set.start(); set.end(); set.next()) { idx.push_back(set.get_cur_pos()); }
    return idx;
}

// Turns {652, 141} into 652 to 792; an empty list gives no index.
std::vector<long> expand(const std::vector<std::pair<long, long>>& ranges)
{
    std::vector<long> idx;
    for (const auto& [first, nbr] : ranges)
    {
        for (long i = first; i < first + nbr; ++i) { idx.push_back(i); }
    }
    return idx;
}

class MalvarinMutPartZoneSelZones : public ::testing::TestWithParam<ZoneCase>
{
};

TEST_P(MalvarinMutPartZoneSelZones, YieldsExactlyTheZonesRanges)
{
    const MalvarinMutPartZoneSel sel;
    basic::Subset                set;
    set.set_nbr_elt(NBR_PARAM);
    set.activate_all();  // the zone replaces whatever the set held
    sel.get_zone(GetParam()._zone, set);
    EXPECT_EQ(active_of(set), expand(GetParam()._ranges));
}

// The band zones follow each other without gaps from 652 and end at 1075 + 141 = 1216, the
// parameter count. Zone numbers 9, 11 and -1 must empty the set, not leave it as it was.
INSTANTIATE_TEST_SUITE_P(
    Table, MalvarinMutPartZoneSelZones,
    ::testing::Values(ZoneCase{"Oscillators", 0, {{1, 232}}}, ZoneCase{"Sub", 1, {{262, 57}}},
                      ZoneCase{"Noise", 2, {{319, 43}}},
                      ZoneCase{"FilterAndVca", 3, {{233, 29}, {390, 14}}},
                      ZoneCase{"SpreadBalanceMatrix", 4, {{362, 28}, {406, 224}}},
                      ZoneCase{"Band1", 5, {{652, 141}}}, ZoneCase{"Band2", 6, {{793, 141}}},
                      ZoneCase{"Band3", 7, {{934, 141}}}, ZoneCase{"Band4", 8, {{1075, 141}}},
                      ZoneCase{"Nine", 9, {}}, ZoneCase{"Eleven", 11, {}},
                      ZoneCase{"MinusOne", -1, {}}),
    [](const auto& info) { return std::string(info.param._name); });

TEST(MalvarinMutPartZoneSel, ZonesLeaveOutTempoPortaPolyModeAndEffectGlobals)
{
    const MalvarinMutPartZoneSel sel;
    basic::Subset                all;
    basic::Subset                zone;
    all.set_nbr_elt(NBR_PARAM);
    zone.set_nbr_elt(NBR_PARAM);
    for (int z = 0; z < MalvarinMutPartZoneSel::NBR_ZONES; ++z)
    {
        sel.get_zone(z, zone);
        for (zone.start(); zone.end(); zone.next())
        {
            // An index that was already collected belongs to two zones.
            EXPECT_FALSE(all.is_active(zone.get_cur_pos())) << "twice: " << zone.get_cur_pos();
            all.activate_elt(zone.get_cur_pos());
        }
    }
    std::vector<long> outside;
    for (long i = 0; i < NBR_PARAM; ++i)
    {
        if (!all.is_active(i)) { outside.push_back(i); }
    }
    // These 25 indices and the 1191 inside the zones add up to 1216.
    EXPECT_EQ(outside, expand({{0, 1}, {404, 2}, {630, 22}}));
}

TEST(MalvarinMutPartZoneSel, AnotherZoneClearsThePreviousOne)
{
    const MalvarinMutPartZoneSel sel;
    basic::Subset                set;
    set.set_nbr_elt(NBR_PARAM);
    sel.get_zone(4, set);
    sel.get_zone(5, set);
    EXPECT_EQ(active_of(set), expand({{652, 141}}));
}

TEST(MalvarinMutPartZoneSel, ShortSetIsFilledOnlyUpToItsEnd)
{
    const MalvarinMutPartZoneSel sel;
    basic::Subset                set;
    set.set_nbr_elt(700);
    sel.get_zone(5, set);
    // Zone 5 would run to 792, but the set ends at 699, which leaves 48 elements.
    EXPECT_EQ(active_of(set), expand({{652, 48}}));
    // Zone 8 starts at 1075, past the end, so all that shows is that zone 5 was cleared.
    sel.get_zone(8, set);
    EXPECT_TRUE(active_of(set).empty());
}

}  // namespace
