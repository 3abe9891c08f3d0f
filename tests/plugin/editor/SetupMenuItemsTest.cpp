// The editor's own setup-menu lines: "High-Quality" and "Select sample directory...".
#include "EditorRig.h"
#include "editor/sections/AudioQualityListener.h"
#include "editor/sections/SampleDirListener.h"
#include "engine/voice/SynthCore.h"
#include "presets/samples/ZDMalvarinBkg.h"

#include "pengui/menu/MenuItem.h"
#include "support/TempDir.h"
#include "sys/PersistentKeyList.h"

#include <gtest/gtest.h>

#include <string>

namespace tvx::test
{
namespace
{

// Binds both listeners to a built rig, so a test can call act() directly in place of a click in
// the menu. The member order matters: r comes first and is therefore destroyed last, after the
// listeners that were given its DSP part and its background.
struct MenuRig
{
    MenuRig()
    {
        quality.set_dsp(r.dsp());
        quality_item.set_listener(quality);
        sample_dir.set_bkg(r._rig._bkg);
        sample_dir_item.set_listener(sample_dir);
    }

    // Reads the stored folder straight from the persistent key list, so a test sees what was
    // really written. The return code of get_key is passed on, 0 meaning that the key was found.
    static int get_sample_path(std::string& value)
    {
        return sys::PersistentKeyList("Vantrel/Tessaron VX", true)
            .get_key(ZDMalvarinBkg::SAMPLE_PATH_KEY_0, value);
    }

    EditorRig            r;
    AudioQualityListener quality;
    pengui::MenuItem     quality_item{"High-Quality", false, true, false};
    SampleDirListener    sample_dir;
    pengui::MenuItem     sample_dir_item{"Select sample directory...", false, false, false};
    TempDir              dir{"tvx_spl_dir"};
};

TEST(AudioQualityListener, TogglesTheFactorAndTheCheckMark)
{
    MenuRig m;
    ASSERT_EQ(m.r.dsp().get_ovrspl(), 1);
    EXPECT_EQ(m.quality.act(), 0);
    EXPECT_EQ(m.r.dsp().get_ovrspl(), 2);
    EXPECT_TRUE(m.quality_item.is_checked());
    EXPECT_EQ(m.quality.act(), 0);
    EXPECT_EQ(m.r.dsp().get_ovrspl(), 1);
    EXPECT_FALSE(m.quality_item.is_checked());
}

// The DSP part reports the chosen factor at once, while the core takes it over at a rendered
// block.
TEST(AudioQualityListener, TwoChoicesBetweenBlocksLeaveTheSecondFactor)
{
    MenuRig    m;
    SynthCore& core = *m.r.dsp().use_synth_core();
    m.quality.act();
    m.r._rig.render(64);
    EXPECT_EQ(core.get_ovrspl(), 2);
    m.quality.act();
    m.quality.act();
    EXPECT_EQ(m.r.dsp().get_ovrspl(), 2);
    EXPECT_TRUE(m.quality_item.is_checked());
    // Since the last block the choice has gone 2, 1, 2, 1, 2, so the next block finds the core
    // already at the wanted factor.
    m.quality.act();
    m.quality.act();
    m.r._rig.render(64);
    EXPECT_EQ(core.get_ovrspl(), 2);
    m.quality.act();
    m.r._rig.render(64);
    EXPECT_EQ(core.get_ovrspl(), 1);
}

// Two choices between blocks that come back to the same factor change nothing: the held note
// plays on. A real change stops the voices in the output's dip and strikes the key still down
// again at the new rate.
TEST(AudioQualityListener, OnlyARealChangeOfFactorResamplesAndHeldKeysGoOn)
{
    MenuRig m;
    DspRig& d = m.r._rig;
    d.note_on(0, 60);
    d.render(64);
    ASSERT_EQ(d.nbr_active_voices(), 1);
    m.quality.act();
    m.quality.act();
    for (int b = 0; b < 8; ++b) { d.render(64); }
    EXPECT_EQ(d.nbr_active_voices(), 1);
    EXPECT_EQ(d.dsp().use_synth_core()->get_ovrspl(), 1);
    m.quality.act();
    // Eight blocks leave time for the dip, the switch and the new strike to run to their end
    // before the voices are counted.
    for (int b = 0; b < 8; ++b) { d.render(64); }
    EXPECT_EQ(d.dsp().use_synth_core()->get_ovrspl(), 2);
    EXPECT_EQ(d.nbr_active_voices(), 1);
    // The key may be struck again on another voice than the one it had, so either of the first two
    // is accepted.
    EXPECT_TRUE(d.dsp().use_synth_core()->use_voice(0).is_key_on() ||
                d.dsp().use_synth_core()->use_voice(1).is_key_on());
}

TEST(AudioQualityListener, WithoutDspNothingHappens)
{
    AudioQualityListener listener;
    pengui::MenuItem     item{"High-Quality", false, true, false};
    item.set_listener(listener);
    EXPECT_EQ(listener.act(), 0);
    EXPECT_FALSE(item.is_checked());
}

TEST(SampleDirListener, ChosenFolderBecomesTheUserFolderEvenWithNothingFailed)
{
    MenuRig m;
    // The dialog answers with exit code 0 and the path followed by a newline. The checks below
    // expect the path without that newline, both in the background and in the key.
    m.r._dialogs.push(0, m.dir.get_path() + "\n");
    EXPECT_EQ(m.sample_dir.act(), 0);
    ASSERT_EQ(m.r._dialogs._argv_arr.size(), 1u);
    EXPECT_TRUE(m.r._dialogs.has_arg(0, "--title=Select your sample directory:"));
    EXPECT_FALSE(m.r._dialogs.has_arg_prefix(0, "--filename="));
    EXPECT_EQ(m.r._rig._bkg.get_lookup_sample_dir(ZDMalvarinBkg::PresetDirLookup_USER),
              m.dir.get_path());
    std::string stored;
    ASSERT_EQ(MenuRig::get_sample_path(stored), 0);
    EXPECT_EQ(stored, m.dir.get_path());
    EXPECT_TRUE(m.r.dsp().use_spl_dsp().is_rescan_all_pending());
}

TEST(SampleDirListener, CancelChangesNeitherFolderNorKey)
{
    MenuRig           m;
    const std::string before =
        m.r._rig._bkg.get_lookup_sample_dir(ZDMalvarinBkg::PresetDirLookup_USER);
    std::string key_before;
    // The return code is kept along with the text, so a key that was absent before must still be
    // absent after the cancel.
    const int   key_ret = MenuRig::get_sample_path(key_before);
    // Exit code 1 with no output is the cancelled dialog. The listener still returns 0, as a
    // cancel is no error.
    m.r._dialogs.push(1, "");
    EXPECT_EQ(m.sample_dir.act(), 0);
    EXPECT_EQ(m.r._rig._bkg.get_lookup_sample_dir(ZDMalvarinBkg::PresetDirLookup_USER), before);
    std::string key_after;
    EXPECT_EQ(MenuRig::get_sample_path(key_after), key_ret);
    EXPECT_EQ(key_after, key_before);
    EXPECT_FALSE(m.r.dsp().use_spl_dsp().is_rescan_all_pending());
}

}  // namespace
}  // namespace tvx::test
