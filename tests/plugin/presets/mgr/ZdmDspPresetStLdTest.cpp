/*
 * Loads presets into an initialised DSP and reads them back, to check what a program keeps on the
 * way through. make_source() fills a ZdmPreset, the codec turns it into a ProgramSlot,
 * set_program() applies it, and get_program() followed by decode() gives the preset to compare.
 * Samples are only requested by set_program(); the requests reach the sample banker when the rig
 * renders a block, so the sample tests look at the state before and after a render() call.
 */
#include "presets/mgr/ZdmDspPresetStLd.h"

#include "engine/ZDMalvarinDsp.h"
#include "engine/voice/SynthCore.h"
#include "presets/codec/StateChunk.h"
#include "presets/codec/ZdmPreset.h"
#include "presets/codec/ZdmPresetCodec.h"

#include "mppi/core/iface/NotifiedInterface.h"
#include "mppi/core/prog/PresetDescMidiMod.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/mpc/MPCMgrInterface.h"

#include "engine/DspRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace zdm_dsp_preset_st_ld_test
{
namespace
{

using tvx::test::DspRig;

// Counts the notifications of every host parameter and passes them on.
class NotifyCounter
{
public:
    // Puts a relay in front of the observer each parameter already has, so the DSP keeps receiving
    // its notifications while they are counted.
    explicit NotifyCounter(ZDMalvarinDsp& dsp) : _dsp(dsp)
    {
        for (int i = 0; i < 1216; ++i)
        {
            mppi::NormalizedParamInterface& p = dsp.get_param_ref(i);
            _relay_arr.push_back(std::make_unique<Relay>(p.get_notified(), _count));
            p.set_notified(_relay_arr.back().get());
        }
    }
    ~NotifyCounter()
    {
        // The old observers go back before the relays are freed, otherwise the parameters would
        // point at deleted objects. The DSP must therefore outlive the counter, which holds for a
        // local counter on the fixture's rig.
        for (int i = 0; i < 1216; ++i)
        {
            _dsp.get_param_ref(i).set_notified(_relay_arr[size_t(i)]->_next_ptr);
        }
    }
    // The parameters point to the relays and the relays refer to this object's _count, so a copy
    // could not take over either link.
    NotifyCounter(const NotifyCounter&)            = delete;
    NotifyCounter& operator=(const NotifyCounter&) = delete;

    int _count = 0;

private:
    struct Relay : public mppi::NotifiedInterface
    {
        Relay(mppi::NotifiedInterface* next_ptr, int& count) : _next_ptr(next_ptr), _count(count) {}
        void notify(mppi::NotifierInterface& source) override
        {
            ++_count;
            // A parameter may have had no observer before; its notification is then counted and
            // ends here.
            if (_next_ptr != nullptr) { _next_ptr->notify(source); }
        }
        mppi::NotifiedInterface* _next_ptr;
        int&                     _count;
    };

    ZDMalvarinDsp&                      _dsp;
    std::vector<std::unique_ptr<Relay>> _relay_arr;
};

// A program as the codec writes it from a preset description.
mppi::ProgramSlot make_program(const ZdmPreset& preset)
{
    mppi::ProgramSlot prog;
    ZdmPresetCodec    codec;
    codec.zdm_preset_to_program_slot(preset, prog);
    return prog;
}

ZdmPreset decode(const mppi::ProgramSlot& prog)
{
    ZdmPreset      preset;
    ZdmPresetCodec codec;
    codec.program_slot_to_zdm_preset(prog, preset);
    return preset;
}

std::string author_of(const ZdmPreset& preset)
{
    char txt_0[1024];
    preset.get_auth_name(txt_0, sizeof(txt_0));
    return txt_0;
}

class ZdmDspPresetStLdTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a DSP that
    // failed to initialise.
    void SetUp() override { ASSERT_EQ(_rig._init_ret, 0); }

    // A preset with something in every part the store carries.
    ZdmPreset make_source()
    {
        ZdmPreset preset;
        // Spreads the values between 0 and 1 and wraps them: parameter 57 gets 0.37 + 0.627 =
        // 0.997, and parameter 58 gets 1.008 - 1 = 0.008.
        for (int i = 0; i < 1216; ++i) { preset.set_param(i, std::fmod(0.37f + 0.011f * i, 1.f)); }
        // The tempo follows the host's: a program with another tempo is put back each time.
        preset.set_param(0, _rig.dsp().get_param_ref(0).get_val());
        preset.get_spl_set(0).set_activity(true);
        preset.get_spl_set(0).set_id(77);
        preset.get_spl_set(0).set_name("Lib/Pad.wav");
        preset.get_spl_set(1).set_activity(false);
        preset.set_polyphony(5);
        preset.get_malv_desc().set_malvarin_preset(4);
        preset.set_auth_name("Somebody Else");
        preset.set_nbr_lfo(85);
        // The phases run from 0 to 0.84 in steps of 0.01, wide enough for a shift by one entry to
        // show at the 1e-3 tolerance used when they are read back.
        for (int i = 0; i < 85; ++i) { preset.set_lfo_phase(i, 0.01 * i); }
        // Polyphony mode must allow per-parameter MIDI: find the first parameter that takes it.
        const mppi::MPCMgrInterface& mgr = _rig.dsp().use_mpc_mgr();
        int                          n   = 0;
        for (int i = 0; i < 1216 && n < 2; ++i)
        {
            if (!mgr.is_param_midi(i)) { continue; }
            mppi::PresetDescMidiMod mod;
            mod.set_param(i);
            // The source number tells the two entries apart: entry 0 gets source 2 and entry 1
            // gets source 3, since n moves on only when an entry is stored.
            mod.set_src(2 + n);
            mod.set_curve(1);
            mod.set_lvl(0.5);
            preset.set_midi_mod(n++, mod);
        }
        preset.set_nbr_midi_mod(n);
        return preset;
    }

    // The source with a second sample, for oscillator 1.
    ZdmPreset make_source_with_bell()
    {
        ZdmPreset preset = make_source();
        preset.get_spl_set(1).set_activity(true);
        preset.get_spl_set(1).set_id(12);
        preset.get_spl_set(1).set_name("Lib/Bell.wav");
        return preset;
    }

    DspRig _rig;
};

// The author name is set by init() and cleared by restore(). This is checked through the DSP's own
// program and on a separate store driven by hand.
TEST_F(ZdmDspPresetStLdTest, AuthorIsStampedAfterInitAndEmptyAfterRestore)
{
    mppi::ProgramSlot prog;
    _rig.dsp().get_program(prog);
    EXPECT_EQ(prog.get_nbr_param(), 1216);
    EXPECT_EQ(prog.get_extra_byte_size(), 16788);
    EXPECT_EQ(author_of(decode(prog)), "Stand-alone version user");

    _rig.dsp().restore();
    ZdmDspPresetStLd store(_rig.dsp());
    store.init();
    EXPECT_STREQ(store.get_author_name(), "Stand-alone version user");
    store.restore();
    EXPECT_STREQ(store.get_author_name(), "");
    // The DSP was restored above, before the separate store was used on it, so it is initialised
    // again before its program is expected to carry the author.
    ASSERT_EQ(_rig.dsp().init(), 0);
    _rig.dsp().get_program(prog);
    EXPECT_EQ(author_of(decode(prog)), "Stand-alone version user");
}

TEST_F(ZdmDspPresetStLdTest, SetThenGetReproducesTheProgramWithTheDspSidesMalvarinAndAuthor)
{
    ZDMalvarinDsp&          dsp = _rig.dsp();
    const ZdmPreset         src = make_source();
    const mppi::ProgramSlot in  = make_program(src);
    // Read before loading, because the program brings a setting of its own and the comparison
    // needs the one the DSP had beforehand.
    const float             mode_before =
        float(dsp.use_hp_dsp_mgr().use_param_ref(StateChunk::HP_MODE).get_val_nat());

    dsp.set_program(in);
    mppi::ProgramSlot out;
    dsp.get_program(out);
    const ZdmPreset got = decode(out);

    for (int i = 0; i < 1216; ++i)
    {
        EXPECT_FLOAT_EQ(got.get_param(i), std::clamp(src.get_param(i), 0.f, 1.f)) << i;
    }
    EXPECT_TRUE(got.get_spl_set(0).is_active());
    EXPECT_EQ(got.get_spl_set(0).get_id(), 77);
    EXPECT_STREQ(got.get_spl_set(0).use_name(), "Lib/Pad.wav");
    EXPECT_FALSE(got.get_spl_set(1).is_active());
    EXPECT_EQ(got.get_polyphony(), 5);
    ASSERT_EQ(got.get_nbr_midi_mod(), src.get_nbr_midi_mod());
    // Equal counts would also hold for two empty lists, and the loop below would then check
    // nothing.
    ASSERT_GT(got.get_nbr_midi_mod(), 0);
    for (int k = 0; k < got.get_nbr_midi_mod(); ++k)
    {
        EXPECT_EQ(got.get_midi_mod(k).get_param(), src.get_midi_mod(k).get_param());
        EXPECT_EQ(got.get_midi_mod(k).get_src(), src.get_midi_mod(k).get_src());
        EXPECT_EQ(got.get_midi_mod(k).get_curve(), src.get_midi_mod(k).get_curve());
        EXPECT_NEAR(got.get_midi_mod(k).get_lvl(), 0.5, 1e-6);
    }
    ASSERT_EQ(got.get_nbr_lfo(), 85);
    for (int i = 0; i < 85; ++i) { EXPECT_NEAR(got.get_lfo_phase(i), 0.01 * i, 1e-3) << i; }
    // Malvarin settings and author are the DSP side's, not the slot's.
    EXPECT_EQ(got.get_malv_desc().get_malvarin_preset(), int(std::floor(mode_before + 0.5f)));
    EXPECT_EQ(author_of(got), "Stand-alone version user");
}

// Loading a program whose values are already in place must not wake the parameter observers again.
TEST_F(ZdmDspPresetStLdTest, SameProgramTwiceNotifiesNothingTheSecondTime)
{
    ZDMalvarinDsp&          dsp  = _rig.dsp();
    const mppi::ProgramSlot prog = make_program(make_source());
    NotifyCounter           counter(dsp);
    dsp.set_program(prog);
    // Shows that the relays are really in the path; without it a zero after the second load would
    // prove nothing.
    EXPECT_GT(counter._count, 0);
    counter._count = 0;
    dsp.set_program(prog);
    EXPECT_EQ(counter._count, 0);
}

TEST_F(ZdmDspPresetStLdTest, SamplesGoThroughTheRequestRing)
{
    ZDMalvarinDsp& dsp = _rig.dsp();
    ZdmPreset      src = make_source_with_bell();
    dsp.set_program(make_program(src));
    long        id     = 0;
    const char* path_0 = nullptr;
    // The request can be read back before any block is rendered, with the id and path that set 1
    // of the program carried.
    ASSERT_TRUE(dsp.use_spl_dsp().get_requested_sample(1, id, path_0));
    EXPECT_EQ(id, 12);
    EXPECT_STREQ(path_0, "Lib/Bell.wav");

    // An inactive set 1 releases oscillator 1.
    src.get_spl_set(1).set_activity(false);
    dsp.set_program(make_program(src));
    ASSERT_TRUE(dsp.use_spl_dsp().get_requested_sample(1, id, path_0));
    // A release is itself a request, one with an empty path, so the call still returns true.
    EXPECT_STREQ(path_0, "");
    mppi::ProgramSlot out;
    // No block has run since the release was asked for, yet the program already gives set 1 as
    // inactive. The banker is checked only after the render below.
    dsp.get_program(out);
    EXPECT_FALSE(decode(out).get_spl_set(1).is_active());
    _rig.render(64);
    EXPECT_FALSE(dsp.use_sample_banker().is_osc_active(1));
}

TEST_F(ZdmDspPresetStLdTest, RequestMadeBeforeRestoreIsNotReportedAfterInit)
{
    ZDMalvarinDsp& dsp = _rig.dsp();
    ZdmPreset      src = make_source_with_bell();
    // No block is rendered between this load and the restore, so both sample requests are still
    // queued when the DSP is taken down.
    dsp.set_program(make_program(src));

    dsp.restore();
    ASSERT_EQ(dsp.init(), 0);
    mppi::ProgramSlot out;
    dsp.get_program(out);
    // Nothing plays on either oscillator yet, and nothing was asked since the restore.
    EXPECT_FALSE(decode(out).get_spl_set(0).is_active());
    EXPECT_FALSE(decode(out).get_spl_set(1).is_active());

    // The requests still waiting in the ring are carried out by the next block; from then on
    // the banker answers.
    _rig.render(64);
    dsp.get_program(out);
    const ZdmPreset got = decode(out);
    ASSERT_TRUE(got.get_spl_set(0).is_active());
    EXPECT_EQ(got.get_spl_set(0).get_id(), 77);
    EXPECT_STREQ(got.get_spl_set(0).use_name(), "Lib/Pad.wav");
    ASSERT_TRUE(got.get_spl_set(1).is_active());
    EXPECT_EQ(got.get_spl_set(1).get_id(), 12);
    EXPECT_STREQ(got.get_spl_set(1).use_name(), "Lib/Bell.wav");
}

// A DSP that was only initialised and never given a program must encode an empty modulation list.
TEST_F(ZdmDspPresetStLdTest, NoMidiSourceStoresNoModulation)
{
    mppi::ProgramSlot prog;
    _rig.dsp().get_program(prog);
    EXPECT_EQ(decode(prog).get_nbr_midi_mod(), 0);
}

TEST_F(ZdmDspPresetStLdTest, NonFiniteValuesTakeTheDefaultOthersAreClamped)
{
    ZDMalvarinDsp&    dsp  = _rig.dsp();
    mppi::ProgramSlot prog = make_program(make_source());
    // The bad values are written into the encoded program, past make_source() and the codec, so
    // set_program() itself has to deal with them. NaN and infinity give the default, while 1.5
    // becomes 1 and -0.25 becomes 0.
    prog[390]              = std::numeric_limits<float>::quiet_NaN();
    prog[404]              = 1.5f;
    prog[405]              = -0.25f;
    prog[406]              = std::numeric_limits<float>::infinity();
    dsp.set_program(prog);
    EXPECT_EQ(dsp.get_param_ref(390).get_val(), dsp.get_param_ref(390).get_default_val());
    EXPECT_EQ(dsp.get_param_ref(404).get_val(), 1.f);
    EXPECT_EQ(dsp.get_param_ref(405).get_val(), 0.f);
    EXPECT_EQ(dsp.get_param_ref(406).get_val(), dsp.get_param_ref(406).get_default_val());
}

}  // namespace
}  // namespace zdm_dsp_preset_st_ld_test
