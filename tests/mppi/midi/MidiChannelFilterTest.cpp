/*
 * Calls a bare channel filter and checks its return codes: 1 when a message's channel passes, 2
 * when it is blocked, and 0 for reset and system exclusive, which carry no channel.
 */
#include "mppi/midi/MidiChannelFilter.h"

#include <gtest/gtest.h>

namespace
{

TEST(MidiChannelFilter, PassesItsChannelOrEveryChannel)
{
    mppi::MidiChannelFilter filter;
    const unsigned char     syx[] = {0xF0, 0xF7};
    // No channel has been set yet, so channel 5 passes.
    EXPECT_EQ(filter.send_midi_note_on(5, 60, 60.f, 0.f, 1.f, true), 1);
    filter.set_channel(3);
    EXPECT_EQ(filter.send_midi_note_on(5, 60, 60.f, 0.f, 1.f, true), 2);
    EXPECT_EQ(filter.send_midi_note_on(3, 60, 60.f, 0.f, 1.f, true), 1);
    EXPECT_EQ(filter.send_midi_note_off(4, 60, 1.f), 2);
    EXPECT_EQ(filter.send_midi_velo(4, 60, 1.f), 2);
    EXPECT_EQ(filter.send_midi_pitch_bend(4, 1.f), 2);
    EXPECT_EQ(filter.send_midi_program_change(4, 1), 2);
    EXPECT_EQ(filter.send_midi_rpn(4, 1, 1), 2);
    EXPECT_EQ(filter.send_midi_nrpn(3, 1, 1), 1);
    EXPECT_EQ(filter.send_midi_cc(4, 1, 1), 2);
    EXPECT_EQ(filter.send_midi_chn_cmd(3, 11, 1, 1), 1);
    EXPECT_EQ(filter.send_midi_reset(), 0);
    EXPECT_EQ(filter.send_midi_sys_ex(2, syx), 0);
    // -1 lifts the restriction again, so channel 15 passes.
    filter.set_channel(-1);
    EXPECT_EQ(filter.send_midi_cc(15, 1, 1), 1);
    EXPECT_EQ(filter.send_midi_reset(), 0);
    EXPECT_EQ(filter.send_midi_sys_ex(2, syx), 0);
}

}  // namespace
