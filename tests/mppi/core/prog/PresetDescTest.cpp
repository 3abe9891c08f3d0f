/*
 * Treats the preset description as a plain value holder: a fresh one reports zero counts and -1
 * for entries nobody has set, author names are cut to fit, and modulation entries are stored by
 * value.
 */
#include "mppi/core/prog/PresetDesc.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(PresetDesc, StartsWithDefaultsAndUnsetEntries)
{
    const mppi::PresetDesc desc(1216);
    EXPECT_EQ(desc.get_nbr_param(), 1216);
    EXPECT_EQ(desc.get_nbr_midi_mod(), 0);
    EXPECT_EQ(desc.get_nbr_lfo(), 0);
    EXPECT_EQ(desc.get_polyphony(), 0);
    EXPECT_EQ(desc.get_auth_name_len(), 0);
    // 1215 is the last index for 1216 parameters, so an entry can be read for each of them even
    // while the count of modulations is 0.
    const mppi::PresetDescMidiMod& mod = desc.get_midi_mod(1215);
    EXPECT_EQ(mod.get_param(), -1);
    EXPECT_EQ(mod.get_src(), -1);
    EXPECT_EQ(mod.get_curve(), -1);
    EXPECT_EQ(mod.get_lvl(), 0.0);
    EXPECT_EQ(desc.get_malv_desc().get_malvarin_preset(), -1);
    EXPECT_EQ(desc.get_malv_desc().get_malvarin_morph_time(), -1.f);
    EXPECT_EQ(desc.get_malv_desc().get_malvarin_sensitivity(), -1.f);
}

TEST(PresetDesc, AuthorNameIsCutToItsFieldAndToTheCallersBuffer)
{
    mppi::PresetDesc desc(4);
    desc.set_auth_name(std::string(2000, 'a').c_str());
    EXPECT_EQ(desc.get_auth_name_len(), 1023);

    desc.set_auth_name("Someone Else");
    char txt_0[8];
    // Eight bytes hold seven characters and the terminator. Only the caller's text is cut: the
    // stored length stays 12.
    desc.get_auth_name(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "Someone");
    EXPECT_EQ(desc.get_auth_name_len(), 12);
}

TEST(PresetDesc, MidiModulationsAreCopied)
{
    mppi::PresetDesc        desc(3);
    mppi::PresetDescMidiMod mod;
    mod.set_param(2);
    mod.set_src(20);
    mod.set_curve(25);
    mod.set_lvl(-4.0);
    desc.set_midi_mod(0, mod);
    desc.set_nbr_midi_mod(1);
    // Changed after the call: the stored entry must still read 20.
    mod.set_src(0);
    EXPECT_EQ(desc.get_midi_mod(0).get_src(), 20);
    EXPECT_EQ(desc.get_midi_mod(0).get_curve(), 25);
    EXPECT_EQ(desc.get_midi_mod(0).get_lvl(), -4.0);
    EXPECT_EQ(desc.get_nbr_midi_mod(), 1);
}

}  // namespace
