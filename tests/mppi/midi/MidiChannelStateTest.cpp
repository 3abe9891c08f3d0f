/*
 * Drives the state of one MIDI channel and compares the text lines that a logging receiver
 * collects behind it. The first tests send notes, pedals and parameter-number data entry; the
 * later ones save the state to a 28-byte image and load it back. The receiver must be connected
 * with init before anything is sent, which also fixes the channel number printed in each line.
 * Tests empty the log between steps, so that each comparison covers only what happened since.
 */
#include "mppi/midi/MidiChannelState.h"

#include "MidiLogReceiver.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using Log = std::vector<std::string>;

class ChannelStateFixture : public ::testing::Test
{
protected:
    // The body runs once all members exist, so the receiver is ready although it is declared
    // further down. Channel 2 is the first number in the expected lines.
    ChannelStateFixture() { _state.init(_rcv, 2); }

    // Raw channel message as the host decoder passes it: the decoded call, then the raw form.
    void cc(int number, int value) { _state.transmit_channel_command(11, number, value); }
    // Sends both forms in the decoder's order. A test that wants only the decoded line calls
    // midi_note_on itself.
    void note_on(int note, int velo = 100)
    {
        _state.midi_note_on(note, velo, 0.f);
        _state.transmit_channel_command(9, note, velo);
    }
    // The two calls can differ in effect: under a pedal the decoded note off is held back while
    // the raw command still goes out.
    void note_off(int note)
    {
        _state.midi_note_off(note, 0);
        _state.transmit_channel_command(8, note, 0);
    }
    // Returns the lines so far and leaves the log empty. Swapping keeps _log itself in place,
    // which matters because the receiver was built on it.
    Log take()
    {
        Log out;
        out.swap(_log);
        return out;
    }

    // Order matters: the receiver is built from the log, so the log must come first.
    Log                        _log;
    tvx::test::MidiLogReceiver _rcv{_log};
    mppi::MidiChannelState     _state;
};

TEST_F(ChannelStateFixture, NoteOnScalesVelocityAndAddsNoTuningByDefault)
{
    _state.midi_note_on(60, 100, 0.f);
    _state.midi_note_on(61, 127, 0.25f);
    // Velocity is divided by 64, so 100 gives 1.5625 and 127 gives 1.984375. The third argument is
    // added to the pitch: 61 + 0.25 = 61.25.
    EXPECT_EQ(take(), (Log{"on 2 60 60 0 1.5625 t", "on 2 61 61.25 0 1.984375 t"}));
}

TEST_F(ChannelStateFixture, SustainHoldsNoteOffsUntilReleased)
{
    cc(64, 127);
    note_on(60);
    note_off(60);
    EXPECT_TRUE(_state.is_note_sounding(60));
    take();
    cc(64, 0);
    // The held note off leaves before the raw pedal command, and with a velocity of 1, not the 0
    // that came with the key release.
    EXPECT_EQ(take(), (Log{"off 2 60 1", "cmd 2 11 64 0"}));
    EXPECT_FALSE(_state.is_note_sounding(60));
}

TEST_F(ChannelStateFixture, RestruckNoteUnderSustainKeepsSounding)
{
    cc(64, 100);
    note_on(60);
    note_off(60);
    note_on(60);
    take();
    cc(64, 10);
    // Striking the note again cancels its pending release, so lifting the pedal (10 is below 64)
    // produces only the raw line.
    EXPECT_EQ(take(), (Log{"cmd 2 11 64 10"}));
    EXPECT_TRUE(_state.is_note_sounding(60));
}

TEST_F(ChannelStateFixture, SostenutoHoldsOnlyNotesSoundingWhenPressed)
{
    note_on(60);
    note_on(64);
    cc(66, 127);
    // Struck after the pedal went down, so it is not captured and its note off goes out at once,
    // with its own velocity of 0.
    note_on(67);
    take();
    note_off(60);
    note_off(64);
    note_off(67);
    EXPECT_EQ(take(), (Log{"cmd 2 8 60 0", "cmd 2 8 64 0", "off 2 67 0", "cmd 2 8 67 0"}));
    cc(66, 0);
    EXPECT_EQ(take(), (Log{"off 2 60 1", "off 2 64 1", "cmd 2 11 66 0"}));
}

TEST_F(ChannelStateFixture, PedalThresholdIs64AndRepeatsStillPassRaw)
{
    // 63 still counts as up and 64 as down; every value reaches the raw output, even 127 when the
    // pedal is already down.
    cc(64, 63);
    EXPECT_FALSE(_state.is_sustain_down());
    cc(64, 64);
    EXPECT_TRUE(_state.is_sustain_down());
    cc(64, 127);
    EXPECT_TRUE(_state.is_sustain_down());
    EXPECT_EQ(take(), (Log{"cmd 2 11 64 63", "cmd 2 11 64 64", "cmd 2 11 64 127"}));
}

TEST_F(ChannelStateFixture, RpnZeroSetsBendRangeInHundredths)
{
    _state.set_rpn_id_msb(0);
    _state.set_rpn_id_lsb(0);
    // Data entry for RPN 0 takes semitones in the first byte and hundredths in the second: 12 + 50
    // / 100 = 12.5.
    _state.set_xrpn_msb(12);
    _state.set_xrpn_lsb(50);
    EXPECT_DOUBLE_EQ(_state.get_pitch_bend_range(), 12.5);
    EXPECT_EQ(_state.get_rpn_val(), 12 * 128 + 50);
    // The two bytes make 127 * 128 + 127 = 16383, which is 8191 above the centre of 8192. Full
    // bend therefore stays just short of 12.5 semitones. The data entry before it logged nothing.
    _state.set_pitch_bend(127, 127);
    EXPECT_EQ(take(),
              (Log{"bend 2 " + tvx::test::MidiLogReceiver::num(float(8191 * 12.5 / 8192))}));
    EXPECT_DOUBLE_EQ(_state.get_pitch_bend(), 8191 * (12.5 * 0.0001220703125));
}

TEST_F(ChannelStateFixture, CoarseTuningClearsFineHundredths)
{
    _state.set_rpn_id_lsb(1);
    // Fine tuning is centred on 8192: 64 * 128 + 30 is 30 above it, and 30 / 100 gives 0.3
    // semitones.
    _state.set_xrpn_msb(64);
    _state.set_xrpn_lsb(30);
    EXPECT_NEAR(_state.get_pitch_modifier(), 0.3, 1e-12);
    _state.set_rpn_id_lsb(2);
    // Coarse tuning is centred on 64, so 66 means +2. The result is 2.0 and not 2.3, because the
    // coarse value replaces the fine one.
    _state.set_xrpn_msb(66);
    EXPECT_DOUBLE_EQ(_state.get_pitch_modifier(), 2.0);
    EXPECT_EQ(_state.get_rpn_val(), 66);
    _state.set_xrpn_lsb(99);  // coarse tuning has no LSB
    EXPECT_DOUBLE_EQ(_state.get_pitch_modifier(), 2.0);
    _state.midi_note_on(60, 64, 0.f);
    EXPECT_EQ(take(), (Log{"on 2 60 62 0 1 t"}));
}

TEST_F(ChannelStateFixture, NullRpnResetsRangeTuningAndSelection)
{
    _state.set_rpn_id_lsb(0);
    _state.set_xrpn_msb(24);
    _state.set_rpn_id_lsb(2);
    _state.set_xrpn_msb(70);
    // Bytes 127 and 127 select the null parameter. After a data byte on it, the range is back from
    // 24 to 2, the tuning from +6 to 0, and the selection at 0.
    _state.set_rpn_id_msb(127);
    _state.set_rpn_id_lsb(127);
    _state.set_xrpn_lsb(0);
    EXPECT_EQ(_state.get_rpn_id(), 0);
    EXPECT_DOUBLE_EQ(_state.get_pitch_bend_range(), 2.0);
    EXPECT_DOUBLE_EQ(_state.get_pitch_modifier(), 0.0);
}

TEST_F(ChannelStateFixture, UnknownRpnAndLargeNrpnAreDropped)
{
    // Data for a parameter number that isn't handled leaves the stored value at 0.
    _state.set_rpn_id_lsb(5);
    _state.set_xrpn_msb(3);
    EXPECT_EQ(_state.get_rpn_val(), 0);
    _state.set_nrpn_id_msb(16);  // id 2048
    _state.set_xrpn_msb(3);
    // The selection is kept even though the number lies past the table; only its data is dropped.
    EXPECT_EQ(_state.get_nrpn_id(), 2048);
    EXPECT_EQ(_state.get_nrpn_val(), 0);
    _state.set_nrpn_id_msb(15);
    _state.set_nrpn_id_lsb(127);  // id 2047, the last entry
    _state.set_xrpn_msb(1);
    _state.set_xrpn_lsb(2);
    // 1 * 128 + 2 = 130.
    EXPECT_EQ(_state.get_nrpn_val(), 130);
    EXPECT_EQ(_state.get_data_entry_type(), mppi::MidiChannelState::DataEntryType_NRPN);
}

TEST_F(ChannelStateFixture, ProgramChangeReportsBankZeroAndPressureOnlyRaw)
{
    cc(0, 5);
    cc(32, 7);
    _state.set_program(9);
    _state.set_chn_pressure(40);
    _state.transmit_channel_command(13, 40, 0);
    // Channel pressure has no decoded line and appears only as raw command 13. The two bank
    // controllers also pass raw, and the bank stays 0.
    EXPECT_EQ(take(), (Log{"cmd 2 11 0 5", "cmd 2 11 32 7", "prog 2 9", "cmd 2 13 40 0"}));
    EXPECT_EQ(_state.get_bank(), 0);
    EXPECT_EQ(_state.get_program(), 9);
}

TEST_F(ChannelStateFixture, AftertouchIsScaled)
{
    _state.set_aftertouch(61, 32);
    // Scaled like velocity: 32 / 64 = 0.5.
    EXPECT_EQ(take(), (Log{"velo 2 61 0.5"}));
}

// Image ---------------------------------------------------------------------

using Image = std::array<unsigned char, 28>;

TEST_F(ChannelStateFixture, ImageHoldsTheFieldsBigEndian)
{
    _state.set_program(3);
    _state.set_rpn_id_lsb(0);
    _state.set_xrpn_msb(12);
    _state.set_xrpn_lsb(50);
    _state.set_nrpn_id_msb(1);
    _state.set_nrpn_id_lsb(2);
    cc(64, 127);
    _state.set_pitch_bend(0, 96);  // (12288 - 8192) * 12.5 / 8192 = 6.25
    Image img{};
    ASSERT_EQ(_state.get_object_size(), 28);
    ASSERT_EQ(mppi::MidiChannelState::get_max_size(), 28);
    EXPECT_EQ(_state.write_to_memory(img.data()), 0);
    // Version 1, channel 2 and program 3 take four bytes each, then the bank at 12. Byte 14 is the
    // sustain pedal. The NRPN number at 18 is 1 * 128 + 2 = 130, the bend range at 22 is 12 * 128
    // + 50 = 0x0632, and the last four bytes are the float 6.25.
    const Image expected = {0, 0, 0, 1, 0, 0,   0,    2, 0,    0,    0,    3,    0, 0,
                            1, 0, 0, 0, 0, 130, 0x20, 0, 0x06, 0x32, 0x40, 0xC8, 0, 0};
    EXPECT_EQ(img, expected);
}

TEST_F(ChannelStateFixture, ImageRoundTripsAndResendsBendOnOwnChannel)
{
    mppi::MidiChannelState     other;
    Log                        other_log;
    tvx::test::MidiLogReceiver other_rcv(other_log);
    // A different channel from the saved state, to show that loading keeps the reader's own
    // channel and ignores the one in the image.
    other.init(other_rcv, 9);

    _state.set_rpn_id_lsb(0);
    _state.set_xrpn_msb(7);
    // Both bytes zero is the lowest bend, -8192 / 8192 * 7 = -7, which the reader sends on again
    // after loading.
    _state.set_pitch_bend(0, 0);
    cc(66, 127);
    Image img{};
    _state.write_to_memory(img.data());
    EXPECT_EQ(other.read_from_memory(img.data(), long(img.size())), 0);
    EXPECT_EQ(other.get_channel(), 9);
    EXPECT_DOUBLE_EQ(other.get_pitch_bend_range(), 7.0);
    EXPECT_DOUBLE_EQ(other.get_pitch_bend(), -7.0);
    EXPECT_TRUE(other.is_sostenuto_down());
    EXPECT_EQ(other_log, (Log{"bend 9 -7"}));
}

struct ClampCase
{
    const char* name;
    // Position in the image of the first of the two bytes to overwrite.
    int         offset;
    uint16_t    raw;
    int         expected_bank;
    int         expected_rpn;
    double      expected_range;
};

// Used by GoogleTest to show a case by its label instead of dumping its bytes.
void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

class ChannelImageClamp : public ::testing::TestWithParam<ClampCase>
{
};

TEST_P(ChannelImageClamp, FourteenBitFieldsAreClampedOnRead)
{
    const ClampCase&           c = GetParam();
    Log                        log;
    tvx::test::MidiLogReceiver rcv(log);
    mppi::MidiChannelState     state;
    state.init(rcv, 0);
    Image img{};
    // Starting from a written image keeps the version and the other fields valid, so only the
    // field under test differs.
    state.write_to_memory(img.data());
    img[c.offset]     = uint8_t(c.raw >> 8);
    img[c.offset + 1] = uint8_t(c.raw);
    state.read_from_memory(img.data(), long(img.size()));
    EXPECT_EQ(state.get_bank(), c.expected_bank);
    EXPECT_EQ(state.get_rpn_id(), c.expected_rpn);
    EXPECT_DOUBLE_EQ(state.get_pitch_bend_range(), c.expected_range);
}

// The fields are read as signed 16-bit numbers and limited to 0..16383: 0xFFFF is -1 and gives 0,
// 0x7FFF is 32767 and gives 16383, 0x8000 is negative and gives a range of 0.
const ClampCase clamp_cases[] = {
    {"BankMinusOneGivesZero", 12, 0xFFFF, 0, 0, 2.0},
    {"Bank20000Gives16383", 12, 20000, 16383, 0, 2.0},
    {"RpnAboveRangeGives16383", 16, 0x7FFF, 0, 16383, 2.0},
    {"NegativeBendRangeGivesZero", 22, 0x8000, 0, 0, 0.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ChannelImageClamp, ::testing::ValuesIn(clamp_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelStateFixture, VersionZeroImageIsIgnored)
{
    Image img{};
    // A program number that must not be taken over, since the version word is still zero. The call
    // still returns 0 and sends no bend.
    img[11] = 5;
    EXPECT_EQ(_state.read_from_memory(img.data(), long(img.size())), 0);
    EXPECT_EQ(_state.get_program(), 0);
    EXPECT_TRUE(take().empty());
}

TEST_F(ChannelStateFixture, ShortOrNonFiniteImagesDoNotHarm)
{
    Image img{};
    _state.write_to_memory(img.data());
    // One byte short is refused as a whole, before any bend is sent.
    EXPECT_EQ(_state.read_from_memory(img.data(), 27), -1);
    EXPECT_TRUE(take().empty());
    // With the two zero bytes that follow, this makes the float 0x7FC00000. It is replaced by 0
    // and the rest of the image still loads.
    img[24] = 0x7F;  // NaN bend
    img[25] = 0xC0;
    EXPECT_EQ(_state.read_from_memory(img.data(), 28), 0);
    EXPECT_EQ(_state.get_pitch_bend(), 0.0);
    EXPECT_EQ(take(), (Log{"bend 2 0"}));
}

// Filter ---------------------------------------------------------------------

}  // namespace
