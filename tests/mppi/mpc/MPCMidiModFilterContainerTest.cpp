/*
 * Sends MIDI events into the container and observes what its 21 modulation sources publish. In the
 * fixture a probe sits on each channel and records pairs, the value first, so a test can tell
 * which sources reacted and with what. Filters exist between init and restore, while the channels
 * and their names outlast restore. Values are scaled by 128 for 7-bit data and by 16384 for 14-bit
 * data, so 64 comes out as 0.5.
 */
#include "mppi/mpc/MPCMidiModFilterContainer.h"

#include "mppi/midi/mod/MidiModFilter.h"

#include "ModProbe.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <string>

namespace mpc_midi_mod_filter_container_test
{
namespace
{

using Pubs = std::vector<tvx::test::ModProbe::Pub>;
using T    = mppi::MPCMidiSrcType;

class MpcContainerFixture : public ::testing::Test
{
protected:
    MpcContainerFixture()
    {
        _cont.init();
        // Probe i listens to channel i, so an index into _probe_arr is also the source number.
        for (int i = 0; i < T::SrcType_NBR_ELT; ++i) { _probe_arr[i].attach(_cont.use_channel(i)); }
    }
    // The destructor body runs before any member goes, so restore still finds the probes alive.
    // Being declared after _cont, they would otherwise be destroyed first.
    ~MpcContainerFixture() override { _cont.restore(); }

    // Indices of the sources that published anything.
    std::vector<int> touched() const
    {
        // The result is ascending because of this loop, so it tells which sources published but
        // not in what order they did.
        std::vector<int> idx;
        for (int i = 0; i < T::SrcType_NBR_ELT; ++i)
        {
            if (!_probe_arr[i]._pub_arr.empty()) { idx.push_back(i); }
        }
        return idx;
    }

    mppi::MPCMidiModFilterContainer _cont;
    tvx::test::ModProbe             _probe_arr[T::SrcType_NBR_ELT];
};

TEST(MpcContainer, ChannelsAreNamedAfterInitAndKeepNamesAfterRestore)
{
    mppi::MPCMidiModFilterContainer cont;
    EXPECT_EQ(cont.get_nbr_filter(), 21);
    EXPECT_EQ(cont.get_nbr_chn(), 21);
    EXPECT_EQ(cont.use_channel(0).get_name(), "");
    // The counts and channels are there before init, but the filters are not, so use_filter can
    // answer null.
    EXPECT_EQ(cont.use_filter(0), nullptr);
    cont.init();
    for (int i = 0; i < 21; ++i)
    {
        EXPECT_EQ(cont.use_channel(i).get_name(), T::_long_name_0_arr[i]);
        ASSERT_NE(cont.use_filter(i), nullptr);
        EXPECT_EQ(cont.use_channel(i).get_source(), &cont.use_filter(i)->use_src(0));
    }
    EXPECT_EQ(cont.use_channel(10).get_name(), "Volume (cc 7)");
    // Source order does not follow controller numbers here: 16 listens to cc 73 and 17 to cc 72.
    EXPECT_EQ(cont.use_channel(16).get_name(), "Attack time (cc 73)");
    EXPECT_EQ(cont.use_channel(17).get_name(), "Release time (cc 72)");
    cont.restore();
    for (int i = 0; i < 21; ++i)
    {
        EXPECT_EQ(cont.use_filter(i), nullptr);
        EXPECT_EQ(cont.use_channel(i).get_source(), nullptr);
        EXPECT_EQ(cont.use_channel(i).get_nbr_dest(), 0);
        EXPECT_EQ(cont.use_channel(i).get_name(), T::_long_name_0_arr[i]);
    }
    EXPECT_EQ(cont.get_nbr_filter(), 21);
}

TEST(MpcContainer, NameTablesAndMenuOrder)
{
    EXPECT_STREQ(T::_short_name_0_arr[0], "Pitch");
    // Sources 0 and 20 share a short name, so a short name does not identify a source.
    EXPECT_STREQ(T::_short_name_0_arr[20], "Pitch");
    EXPECT_STREQ(T::_long_name_0_arr[7], "Breath (cc 2)");
    EXPECT_EQ(T::_order_list_size, 22);
    // The 21 sources plus -1 for none. Source 20 is placed between 4 and 5, so from menu position
    // 6 on, the position is no longer the source number plus one.
    const int expected[22] = {-1, 0,  1,  2,  3,  4,  20, 5,  6,  7,  8,
                              9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    for (int i = 0; i < 22; ++i) { EXPECT_EQ(T::_order_list[i], expected[i]) << i; }
}

struct CcCase
{
    const char*      name;
    std::vector<int> cc_val;  // pairs of controller and value
    int              chn;
    std::vector<int> touched;
    float            last;  // last value of the first touched source
};

// Found by GoogleTest when it prints a parameter; without it a failing case would be shown as raw
// bytes.
void PrintTo(const CcCase& c, std::ostream* os) { *os << c.name; }

class MpcContainerCc : public MpcContainerFixture, public ::testing::WithParamInterface<CcCase>
{
};

TEST_P(MpcContainerCc, ControllersReachTheirSources)
{
    const CcCase& c = GetParam();
    for (size_t i = 0; i + 1 < c.cc_val.size(); i += 2)
    {
        _cont.send_midi_cc(c.chn, c.cc_val[i], c.cc_val[i + 1]);
    }
    EXPECT_EQ(touched(), c.touched);
    // A case that expects no source has no published value to compare, and touched[0] would not
    // exist.
    if (!c.touched.empty()) { EXPECT_EQ(_probe_arr[c.touched[0]]._pub_arr.back().first, c.last); }
}

// The 14-bit cases send the high part, then the low part on the controller 32 above it. Portamento
// gives (64 * 128 + 64) / 16384 = 0.50390625, and the modulation wheel gives (1 * 128 + 1) /
// 16384.
const CcCase cc_cases[] = {
    {"VolumeAnyChannel", {7, 64}, 9, {10}, 0.5f},
    {"Cc10NoSource", {10, 64}, 0, {}, 0.f},
    {"PortamentoFourteenBit", {5, 64, 37, 64}, 3, {9}, 0.50390625f},
    {"AttackIsCc73", {73, 32}, 0, {16}, 0.25f},
    {"ReleaseIsCc72", {72, 32}, 0, {17}, 0.25f},
    {"ModWheelMsbLsb", {1, 1, 33, 1}, 0, {6}, 129.f / 16384.f},
};

INSTANTIATE_TEST_SUITE_P(Cases, MpcContainerCc, ::testing::ValuesIn(cc_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MpcContainerFixture, NotesReachKeySourcesAndTheirValuesInIndexOrder)
{
    EXPECT_EQ(_cont.send_midi_note_on(0, 64, 64.f, 0.f, 1.f, true), 1);
    EXPECT_EQ(touched(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(_probe_arr[0]._pub_arr.back(), (tvx::test::ModProbe::Pub{0.5f, 64}));
    EXPECT_EQ(_probe_arr[3]._pub_arr.back(), (tvx::test::ModProbe::Pub{0.5f, 64}));
    // Raw channel commands: 14 is pitch bend, whose low byte comes first, so 0 then 64 is 8192 /
    // 16384 = 0.5. Command 13 is channel pressure, with its single value in the first byte.
    _cont.send_midi_chn_cmd(0, 14, 0, 64);
    _cont.send_midi_chn_cmd(0, 13, 64, 0);
    EXPECT_EQ(_probe_arr[20]._pub_arr.back().first, 0.5f);
    EXPECT_EQ(_probe_arr[5]._pub_arr.back().first, 0.5f);
    _cont.send_midi_velo(0, 64, 1.f);
    EXPECT_EQ(_probe_arr[4]._pub_arr.back(), (tvx::test::ModProbe::Pub{0.5f, 64}));
}

TEST_F(MpcContainerFixture, PolyModeDecidesWhetherKeyPitchFollowsNoteOffs)
{
    _cont.set_poly_mode(true);
    _cont.send_midi_note_on(0, 64, 64.f, 0.f, 1.f, true);
    _cont.send_midi_note_on(0, 32, 32.f, 0.f, 1.f, true);
    _cont.send_midi_note_off(0, 32, 1.f);
    EXPECT_EQ(_probe_arr[0]._pub_arr.back().first, 0.25f);  // keeps the released note
    _cont.set_poly_mode(false);
    // Note 64 has been held since the start of the test, so in this mode releasing 32 falls back
    // to 64 / 128 = 0.5.
    _cont.send_midi_note_on(0, 32, 32.f, 0.f, 1.f, true);
    _cont.send_midi_note_off(0, 32, 1.f);
    EXPECT_EQ(_probe_arr[0]._pub_arr.back().first, 0.5f);  // back to the held 64
}

TEST_F(MpcContainerFixture, ResetAndPitchBendEventsAreNotPassedOn)
{
    _cont.send_midi_cc(0, 1, 64);
    _cont.send_midi_reset();
    _cont.send_midi_pitch_bend(0, 2.f);
    _cont.send_midi_program_change(0, 3);
    // Source 6 reacted to controller 1. The pitch bend event leaves source 20 untouched, although
    // raw command 14 does reach it.
    EXPECT_EQ(touched(), (std::vector<int>{6}));
    _cont.send_midi_cc(0, 33, 0);
    EXPECT_EQ(_probe_arr[6]._pub_arr.back().first, 0.5f);  // the reset did not clear the MSB
}

TEST_F(MpcContainerFixture, DispatchDoesNotAllocate)
{
    // The probes' own vectors would allocate on their first record and be counted, so they get
    // their room before the guard starts.
    for (auto& probe : _probe_arr) { probe._pub_arr.reserve(16); }
    tvx::test::AllocGuard guard;
    _cont.send_midi_note_on(0, 64, 64.f, 0.f, 1.f, true);
    _cont.send_midi_cc(0, 7, 100);
    // Command 11 is a control change and 123 is All Notes Off, so that path is measured too.
    _cont.send_midi_chn_cmd(0, 11, 123, 0);
    _cont.send_midi_note_off(0, 64, 1.f);
    EXPECT_EQ(guard.get_count(), 0u);
}

}  // namespace
}  // namespace mpc_midi_mod_filter_container_test
