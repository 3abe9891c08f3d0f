/*
 * Drives the whole plugin DSP through a test rig: notes, controllers, tempo, banks and editor
 * requests go in, a block is rendered, and the outputs and the state of the engine's parts are
 * compared. Most setters just store a request that the audio side takes at its next block, so many
 * tests check once before render and once after. Events carry a sample stamp and split the block
 * into sub-blocks, which observers record from inside the render call. The init tests also run
 * restore and init again, and a substitute host returns chosen codes to show where init stops.
 */
#include "engine/ZDMalvarinDsp.h"

#include "engine/fx/Effect.h"
#include "engine/fx/MixStage.h"
#include "engine/malv/ZdmMalvAlgoMgr.h"
#include "engine/voice/param/ParamTempo.h"
#include "engine/voice/SynthCore.h"
#include "presets/codec/PresetChunkPreformated.h"
#include "presets/samples/TotalSampleObject.h"

#include "basic/IffChunk.h"
#include "basic/LockFreeBuffer.h"
#include "mppi/core/iface/BkgContainer.h"
#include "mppi/hp/HPLayout.h"
#include "mppi/malv/algo/MalvAlgoBase.h"
#include "mppi/midi/MidiGuiKbdMgrInterface.h"
#include "mppi/mod/LfoParamBase.h"
#include "mppi/mod/MidiModParam.h"
#include "mppi/mpc/MPCMgrInterface.h"
#include "mppi/param/PinProperty.h"
#include "zd_lib/param/ParamFxGlobal.h"

#include "DspRig.h"
#include "mppi/hp/HPLayout.h"
#include "mppi/support/FakeGui.h"
#include "SampleDouble.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>
#include <xmmintrin.h>

namespace
{

using tvx::test::DspRig;

// The name is written into a local buffer bounded by its size, and the return converts it to a
// std::string, so the copy is made before the buffer goes out of scope.
std::string param_name(ZDMalvarinDsp& dsp, int index)
{
    char txt_0[256];
    dsp.get_param_ref(index).get_name(txt_0, sizeof(txt_0));
    return txt_0;
}

// Largest absolute value of the first n samples, in double. The caller keeps n within the vector's
// size; with n at 0 the result is 0.
double peak_of(const std::vector<float>& v, long n)
{
    double p = 0;
    for (long i = 0; i < n; ++i) { p = std::max(p, double(std::fabs(v[size_t(i)]))); }
    return p;
}

// Records every sub-block with the velocity trigger's value and the active voices at its end.
class SubBlockRecorder : public ZDMalvarinDsp::SubBlockObserver
{
public:
    struct Rec
    {
        long  _pos    = 0;
        long  _len    = 0;
        float _trig   = 0;
        int   _voices = 0;
    };

    // The space for 64 records is taken here because on_sub_block is noexcept and runs inside the
    // render call: up to that count, recording does not allocate on the audio path. Clearing the
    // vector between blocks keeps the space.
    explicit SubBlockRecorder(DspRig& rig) : _rig(rig) { _rec_arr.reserve(64); }
    void on_sub_block(long pos, long len) noexcept override
    {
        _rec_arr.push_back({pos, len, _rig.dsp().use_velo_trigger().use_src(0).get_val(),
                            _rig.nbr_active_voices()});
    }
    std::vector<long> lengths() const
    {
        std::vector<long> v;
        for (const Rec& r : _rec_arr) { v.push_back(r._len); }
        return v;
    }

    DspRig&          _rig;
    std::vector<Rec> _rec_arr;
};

// ---- Construction, init and restore ----

TEST(ZDMalvarinDspInit, InitRegistersAndWiresEverything)
{
    DspRig         rig;
    ZDMalvarinDsp& dsp = rig.dsp();
    ASSERT_EQ(rig._init_ret, 0);
    // The next free id equals the number of parameters, so the ids run from 0 to 1215 without a
    // gap, and 1216 is the first id left for the LFO phases below.
    EXPECT_EQ(dsp.get_next_param_id(), 1216);
    EXPECT_EQ(dsp.get_nbr_param(), 1216);
    // 3656 is three MIDI-control entries for each of the 1216 host parameters, 3648, plus 8 single
    // ones: the seven named in the hidden index test below and the second master volume.
    EXPECT_EQ(dsp.use_hp_dsp_mgr().get_nbr_param(), 3656);
    EXPECT_EQ(dsp.use_midi_queue().get_nbr_receivers(), 6);
    EXPECT_TRUE(rig.host().is_bkg_running());
    EXPECT_EQ(rig._bkg.get_nbr_bkg(), 2);  // meta-patch loader and morpher workers

    // NRPN 1216 + i drives the phase of LFO i, one LFO per 14-id block.
    ASSERT_EQ(dsp.get_nbr_lfo(), 85);
    // Controller 99 is the high byte of an NRPN number in the MIDI standard. The mapped value is
    // 1216 + i again, the same id that send_scalar_msg takes to set the phase of LFO i.
    const auto& map = rig._midi.get_param_mapping();
    for (int i = 0; i < 85; ++i)
    {
        const auto it = map.find(mppi::MidiMgr::encode_ctrl_id(99, 1216 + i));
        // This has to be an ASSERT: the next line dereferences the iterator, which must not be the
        // end of the map.
        ASSERT_NE(it, map.end()) << i;
        EXPECT_EQ(it->second, 1216 + i);
    }

    EXPECT_EQ(rig._bkg.use_preset_path_list().at(1),
              sys::FileOp::conv_path_sys_to_port(rig.host().get_plugin_dir() + "/samples"));
    EXPECT_FALSE(dsp.use_total_sample_object().get() == nullptr);
    EXPECT_EQ(dsp.use_spl_dsp().get_spl_loader(), &dsp.use_total_sample_object()->use_spl_loader());

    // The default bank, reported to the sample banker, with room for copies.
    EXPECT_EQ(dsp.use_bank().get_nbr_prog(), 12);
    EXPECT_EQ(dsp.use_bank()[3].get_nbr_param(), 1216);
    // The expected value is 0.01 per program plus 0.001 per parameter: program 3, parameter 10
    // gives 0.03 + 0.01. The hand-over test further down relies on the same pattern with program
    // 2, parameter 7.
    EXPECT_FLOAT_EQ(dsp.use_bank()[3][10], 0.03f + 0.01f);

    // The Malvarin manager has taken the initial mode, 0, with its twelve-key zone.
    EXPECT_EQ(dsp.use_malv_algo_mgr()->get_mode(), 0);
    EXPECT_EQ(dsp.use_malv_algo_mgr()->use_cur_algo(), &dsp.use_malv_algo_mgr()->use_algo(0));
    EXPECT_EQ(dsp.use_malv_algo_mgr()->get_key_range(), 12);
    EXPECT_NE(dsp.use_trigger_channel().get_source(), nullptr);
}

// Checks ids at the seams of the layout. A block parameter takes 14 ids: Mix Bus1-B1 at 406 is
// followed by Mix Bus1-B2 at 420, and B4 Pan at 1202 takes the last ones, up to 1215. An insertion
// or a removal anywhere before a row shifts that row's name.
TEST(ZDMalvarinDspInit, IdsFollowTheHostLayout)
{
    DspRig         rig;
    ZDMalvarinDsp& dsp = rig.dsp();
    ASSERT_EQ(rig._init_ret, 0);
    struct Row
    {
        int         _id;
        const char* _name_0;
        // True when the id is the one get_zdm_param must resolve to a block parameter; for the
        // plain parameters it must return null.
        bool        _block;
    };
    const Row rows[] = {{0, "Tempo", false},
                        {390, "VCA", true},
                        {406, "Mix Bus1-B1", true},
                        {420, "Mix Bus1-B2", true},
                        {616, "Mix RM-B4", true},
                        {630, "Master Vol", false},
                        {631, "Limiter Amount", false},
                        {632, "Dly Lnk", false},
                        {649, "Band 12-34", false},
                        {652, "B1 Dly", true},
                        {666, "B1 Flt Type", false},
                        {793, "B2 Dly", true},
                        {1202, "B4 Pan", true}};
    for (const Row& r : rows)
    {
        EXPECT_EQ(param_name(dsp, r._id), r._name_0) << r._id;
        EXPECT_EQ(dsp.get_zdm_param(&dsp.get_param_ref(r._id)) != nullptr, r._block) << r._id;
    }
    EXPECT_NEAR(dsp.get_param_ref(0).get_val_nat(), 120.0, 1e-9);
}

// The hidden list's layout as the product's own parts know it: each index reaches the
// parameter of its role.
TEST(ZDMalvarinDspInit, HiddenIndexesReachTheirParameters)
{
    namespace hp = mppi::hp;
    DspRig         rig;
    ZDMalvarinDsp& dsp = rig.dsp();
    ASSERT_EQ(rig._init_ret, 0);
    mppi::HPDspMgrInterface& hidden = dsp.use_hp_dsp_mgr();
    ASSERT_EQ(hidden.get_nbr_param(), hp::NBR_HIDDEN);
    struct Row
    {
        int         _index;
        const char* _name_0;
    };
    const Row rows[] = {{hp::POLYPHONY, "Polyphony"},
                        {hp::MALV_MODE, "Malvarin Kbd Mode"},
                        {hp::MALV_MIDI_CH, "Malvarin Kbd Channel"},
                        {hp::MALV_OFFSET, "Malvarin Kbd Offset"},
                        {hp::MALV_SENSIT, "Malvarin Kbd Sens"},
                        {hp::MALV_TIME, "Malvarin morph time"},
                        {hp::MPC_PRESET_NBR, "Midi Preset"}};
    auto name_at = [&hidden](int index)
    {
        char name_0[256];
        hidden.use_param_ref(index).get_name(name_0, sizeof(name_0));
        return std::string(name_0);
    };
    for (const Row& r : rows) { EXPECT_EQ(name_at(r._index), r._name_0) << r._index; }
    // Each host parameter's three MIDI-control entries: named when it takes MIDI modulation.
    int nbr_midi = 0;
    // Each host parameter has its three entries whether or not it takes MIDI, with unused ones
    // named Reserved, so the index of an entry can be computed from the parameter's number alone.
    // ASSERT stops at the first mismatch instead of reporting thousands.
    for (int i = 0; i < hp::NBR_HOST_PARAM; ++i)
    {
        const bool midi_flag = dsp.use_mpc_mgr().is_param_midi(i);
        nbr_midi += midi_flag ? 1 : 0;
        ASSERT_EQ(name_at(hp::mpc_src(i)), midi_flag ? "Midi Src" : "Reserved") << i;
        ASSERT_EQ(name_at(hp::mpc_sens(i)), midi_flag ? "Midi Sensibility" : "Reserved") << i;
        ASSERT_EQ(name_at(hp::mpc_curve(i)), midi_flag ? "Midi Curve" : "Reserved") << i;
    }
    // Both kinds must occur, otherwise the loop above would have checked just one of its two
    // expected names.
    EXPECT_GT(nbr_midi, 0);
    EXPECT_LT(nbr_midi, hp::NBR_HOST_PARAM);
    // The cast brings the effect's parameter to the interface type the hidden list returns, so
    // that the comparison is between two addresses of the same base object.
    EXPECT_EQ(&hidden.use_param_ref(hp::MASTER_VOL_2),
              static_cast<mppi::NormalizedParamInterface*>(dsp.use_effect()->use_master_vol_2()));

    // Written through their indexes, they act.
    hidden.use_param_ref(hp::POLYPHONY).set_val_nat(4);
    hidden.use_param_ref(hp::MALV_MODE).set_val_nat(1);
    rig.render(64);
    EXPECT_EQ(dsp.use_synth_core()->get_polyphony(), 4);
    EXPECT_EQ(dsp.use_malv_algo_mgr()->get_mode(), 1);
}

// Init fails at the bank step with -1 and leaves what it had done up to there in place, so this
// test also fixes the order of init's steps: whatever is expected here comes before the bank,
// whatever is absent comes after.
TEST(ZDMalvarinDspInit, MissingDefaultBankStopsBeforeTheMidiControlAndTheChain)
{
    DspRig rig(false);
    EXPECT_EQ(rig._init_ret, -1);
    ZDMalvarinDsp& dsp = rig.dsp();
    // Done: registration, MIDI binding and the Malvarin wiring.
    EXPECT_EQ(dsp.get_next_param_id(), 1216);
    EXPECT_EQ(dsp.get_nbr_lfo(), 85);
    EXPECT_EQ(dsp.use_malv_algo_mgr()->use_cur_algo(), &dsp.use_malv_algo_mgr()->use_algo(0));
    // Seven hidden parameters exist at this stage. The other 3649 of the full 3656 are added by
    // steps that init did not reach.
    EXPECT_EQ(dsp.use_hp_dsp_mgr().get_nbr_param(), 7);
    // Not done: MIDI control, the chain, the background thread.
    EXPECT_EQ(dsp.use_midi_queue().get_nbr_receivers(), 0);
    EXPECT_FALSE(rig.host().is_bkg_running());
}

// Restore must take back each registration, or a second init would add to the first: the ids would
// end at 2432 instead of 1216 and the background parts would number four instead of two. The
// counts are therefore checked at zero after restore and at their usual values after the restart.
TEST(ZDMalvarinDspInit, RestoreUndoesInitAndInitSucceedsAgain)
{
    DspRig         rig;
    ZDMalvarinDsp& dsp = rig.dsp();
    ASSERT_EQ(rig._init_ret, 0);
    dsp.restore();
    EXPECT_EQ(dsp.use_midi_queue().get_nbr_receivers(), 0);
    EXPECT_EQ(dsp.get_next_param_id(), 0);
    EXPECT_EQ(dsp.use_hp_dsp_mgr().get_nbr_param(), 0);
    EXPECT_TRUE(dsp.use_zdm_params().empty());
    EXPECT_FALSE(rig.host().is_bkg_running());
    EXPECT_EQ(dsp.use_spl_dsp().get_spl_loader(), nullptr);
    // Restore puts the mode at -1, while init leaves it at 0, so the two states can be told apart.
    EXPECT_EQ(dsp.use_malv_algo_mgr()->get_mode(), -1);

    rig.start();
    EXPECT_EQ(rig._init_ret, 0);
    EXPECT_EQ(dsp.get_next_param_id(), 1216);
    EXPECT_EQ(dsp.use_hp_dsp_mgr().get_nbr_param(), 3656);
    EXPECT_EQ(dsp.use_midi_queue().get_nbr_receivers(), 6);
    EXPECT_EQ(rig._bkg.get_nbr_bkg(), 2);
    rig.render(64);
}

// The Malvarin zone works from the first block on, and again after restore and init: nobody
// has to touch a keyboard parameter to wake it up.
TEST(ZDMalvarinDspInit, MalvarinZoneTakesTheInitialValuesAtTheFirstBlock)
{
    DspRig         rig;
    ZDMalvarinDsp& dsp = rig.dsp();
    ASSERT_EQ(rig._init_ret, 0);
    // The first pass looks at a fresh init, the second at one that follows a restore. The manager
    // is fetched again in each pass, so no reference is held across the restore.
    for (int pass = 0; pass < 2; ++pass)
    {
        const ZdmMalvAlgoMgr& malv = *dsp.use_malv_algo_mgr();
        EXPECT_TRUE(malv.get_activity()) << pass;
        // With the range of 12 keys, a base key of 36 makes the zone 36 to 47, and the key 40
        // played below lies inside it.
        EXPECT_EQ(malv.get_base_key(), 36) << pass;
        EXPECT_FALSE(malv.get_kbd_loop()) << pass;
        EXPECT_EQ(malv.get_mode(), 0) << pass;
        EXPECT_EQ(malv.get_channel(), -1) << pass;
        EXPECT_EQ(malv.get_sensitivity(), 1.f) << pass;
        EXPECT_NEAR(malv.get_max_morph_time(), 1.f, 1e-5f) << pass;  // 2 beats at 120 BPM
        // A key of the zone goes to the Malvarin algorithm, not to a voice.
        rig.note_on(0, 40);
        rig.render(64);
        EXPECT_EQ(rig.nbr_active_voices(), 0) << pass;
        rig.note_off(0, 40);
        rig.render(64);

        dsp.restore();
        rig.start();
        ASSERT_EQ(rig._init_ret, 0);
    }
}

// The host's first block after init and the default state, as the render tools start: a note at
// its start plays like one anywhere else, and a key of the Malvarin zone goes to the zone.
struct FirstBlockCase
{
    const char* _name_0;
    int         _note;
    long        _stamp;
    int         _nbr_voices;  // voices with their key on after the block
};

class ZDMalvarinDspFirstBlock : public ::testing::TestWithParam<FirstBlockCase>
{
};

// The default state's settings and the note meet in the same block. If the settings were applied
// after the note, their release of all notes would take it away again; the case with stamp 0
// leaves no room before the note.
TEST_P(ZDMalvarinDspFirstBlock, NoteOfTheFirstBlockIsKept)
{
    const FirstBlockCase& c = GetParam();
    // The rig is built without being started, and init, sample rate and default state are called
    // by hand, so that no block is rendered before the one holding the note.
    DspRig                rig(true, false);
    rig._init_ret = rig.dsp().init();
    ASSERT_EQ(rig._init_ret, 0);
    rig.dsp().set_sample_freq(DspRig::FS);
    rig.dsp().set_default_state();
    rig.note_on(0, c._note, c._stamp);
    rig.render(64);
    int nbr_key_on = 0;
    for (int i = 0; i < SynthCore::NBR_VOICES; ++i)
    {
        // Counts the keys still on and not the sounding voices: a note that was started and then
        // released within the block could still be sounding.
        nbr_key_on += rig.dsp().use_synth_core()->use_voice(i).is_key_on() ? 1 : 0;
    }
    EXPECT_EQ(nbr_key_on, c._nbr_voices);
    EXPECT_EQ(rig.dsp().use_synth_core()->get_polyphony(), 8);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZDMalvarinDspFirstBlock,
                         ::testing::Values(FirstBlockCase{"AtTheStart", 60, 0, 1},
                                           FirstBlockCase{"InTheMiddle", 60, 30, 1},
                                           FirstBlockCase{"ZoneKeyAtTheStart", 40, 0, 0}),
                         [](const ::testing::TestParamInfo<FirstBlockCase>& i)
                         { return std::string(i.param._name_0); });

TEST(ZDMalvarinDspInit, BackgroundPartOfAnotherTypeIsRefused)
{
    // The DSP needs its own kind of background container. The type is checked before the pointer
    // is replaced, so after the exception the DSP still has the container of the rig.
    DspRig             rig(true, false);
    mppi::BkgContainer other;
    EXPECT_THROW(rig.dsp().set_bkg(other), std::bad_cast);
    EXPECT_EQ(rig.dsp().get_bkg(), &rig._bkg);
}

TEST(ZDMalvarinDspInit, AnswersItsPropertiesAndPins)
{
    DspRig         rig(true, false);
    ZDMalvarinDsp& dsp = rig.dsp();
    struct Num
    {
        const char* _name_0;
        double      _val;
    };
    // Names are matched exactly, case included: Can_mono is not can_mono and gets 0. A property
    // that is known as text, such as plugin_name, also reads 0 when asked for as a number.
    for (const Num& p :
         {Num{"can_mono", 1.0}, Num{"can_scaled_val", 0.0}, Num{"plugin_version", 1.23},
          Num{"hide_parameters", 1.0}, Num{"plugin_name", 0.0}, Num{"Can_mono", 0.0}, Num{"", 0.0}})
    {
        EXPECT_EQ(dsp.get_property(p._name_0), p._val) << p._name_0;
    }
    struct Txt
    {
        const char* _name_0;
        const char* _val_0;
    };
    for (const Txt& p :
         {Txt{"plugin_name", "Tessaron VX"}, Txt{"manufacturer", "Vantrel"},
          Txt{"plugin_category", "instrument"}, Txt{"can_mono", ""}, Txt{"plugin_name ", ""}})
    {
        EXPECT_EQ(dsp.get_string_property(p._name_0), p._val_0) << p._name_0;
    }
    EXPECT_EQ(dsp.get_nbr_in_pin(), 0);
    EXPECT_EQ(dsp.get_nbr_out_pin(), 1);
    EXPECT_EQ(dsp.get_min_sample_freq(), 42000);
    EXPECT_EQ(dsp.get_max_sample_freq(), 384000);
    const mppi::PinProperty& out = dsp.get_output_pin_prop(0);
    EXPECT_EQ(out.get_name(), "Output");
    EXPECT_EQ(out.get_nbr_chn(), 2);
    EXPECT_EQ(out.get_chn_name(0), "Left output");
    EXPECT_EQ(out.get_chn_name(1), "Right output");
    // With a single output pin the index does not select anything: 5 returns the very same object
    // as 0. The input side likewise answers with a two-channel description though the plugin
    // reports no input pins.
    EXPECT_EQ(&dsp.get_output_pin_prop(5), &out);
    EXPECT_EQ(dsp.get_input_pin_prop(0).get_nbr_chn(), 2);
    // The product's converter checks the bank files the meta-patch loader reads.
    EXPECT_NE(dynamic_cast<BankConverter*>(dsp.get_converter()), nullptr);
}

// ---- Block loop ----

struct CutCase
{
    const char*       _name_0;
    long              _nbr_spl;
    long              _stamp;  // -1: no event
    std::vector<long> _lengths;
};

class ZDMalvarinDspCut : public ::testing::TestWithParam<CutCase>
{
};

// A sub-block ends at an event's stamp, at the cap of 64 samples or at the end of the block,
// whichever comes first. For the note at 70 of 200: 64 by the cap, 6 up to the stamp, then 64, 64
// and the remaining 2, since the cap counts anew from the event.
TEST_P(ZDMalvarinDspCut, SubBlocksEndAtStampsAndTheCap)
{
    const CutCase& c = GetParam();
    DspRig         rig;
    ASSERT_EQ(rig._init_ret, 0);
    SubBlockRecorder rec(rig);
    rig.dsp().set_sub_block_observer(&rec);
    // Stamp 0 is a real event at the first sample, hence the test for >= 0. It must not produce an
    // empty sub-block ahead of the note; an empty host block, by contrast, still gives one
    // sub-block of length 0.
    if (c._stamp >= 0) { rig.note_on(0, 60, c._stamp); }
    rig.render(c._nbr_spl);
    EXPECT_EQ(rec.lengths(), c._lengths);
    // Each recorded position must be the sum of the lengths before it, so the sub-blocks follow
    // each other without a gap or an overlap.
    long pos = 0;
    for (const auto& r : rec._rec_arr)
    {
        EXPECT_EQ(r._pos, pos);
        pos += r._len;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZDMalvarinDspCut,
    ::testing::Values(CutCase{"Block200", 200, -1, {64, 64, 64, 8}},
                      CutCase{"NoteAt10", 64, 10, {10, 54}}, CutCase{"NoteAt0", 64, 0, {64}},
                      CutCase{"NoteAt70Of200", 200, 70, {64, 6, 64, 64, 2}},
                      CutCase{"EmptyBlock", 0, -1, {0}}, CutCase{"NoteBeyondBlock", 64, 100, {64}}),
    [](const ::testing::TestParamInfo<CutCase>& i) { return std::string(i.param._name_0); });

// The note at sample 10 cuts the block into 10 and 54 samples. The trigger must read 0 in the
// first, be set in the second, and be back at 0 with no voice once the block is over; otherwise it
// would fire again in the next block.
TEST(ZDMalvarinDspBlock, VelocityTriggerHoldsForTheNotesSubBlockOnly)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    SubBlockRecorder rec(rig);
    rig.dsp().set_sub_block_observer(&rec);
    rig.note_on(0, 60, 10, 1.5f);
    rig.render(64);
    ASSERT_EQ(rec._rec_arr.size(), 2u);
    EXPECT_EQ(rec._rec_arr[0]._trig, 0.f);
    EXPECT_EQ(rec._rec_arr[0]._voices, 0);
    EXPECT_NE(rec._rec_arr[1]._trig, 0.f);
    EXPECT_EQ(rec._rec_arr[1]._voices, 1);
    EXPECT_EQ(rig.dsp().use_velo_trigger().use_src(0).get_val(), 0.f);
    EXPECT_EQ(rig.dsp().use_velo_trigger().use_src(0).get_voice(), -1);
}

// Both notes have stamp 0, and the first one in takes the lower voice. They are sent from high to
// low, so an engine that sorted events of one stamp by pitch would swap the two voices and fail
// the last check.
TEST(ZDMalvarinDspBlock, EventsOfOneStampGoOutInArrivalOrder)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    SubBlockRecorder rec(rig);
    rig.dsp().set_sub_block_observer(&rec);
    rig.note_on(0, 64, 0);
    rig.note_on(0, 62, 0);
    rig.render(64);
    ASSERT_EQ(rec._rec_arr.size(), 1u);
    EXPECT_EQ(rec._rec_arr[0]._voices, 2);
    SynthCore& core = *rig.dsp().use_synth_core();
    int        v64 = -1, v62 = -1;
    for (int i = 0; i < SynthCore::NBR_VOICES; ++i)
    {
        if (core.use_voice(i).get_note_id() == 64) { v64 = i; }
        if (core.use_voice(i).get_note_id() == 62) { v62 = i; }
    }
    ASSERT_GE(v64, 0);
    ASSERT_GE(v62, 0);
    EXPECT_LT(v64, v62);
}

// A stamp beyond the block makes no cut, and its event is still sent before the call returns: the
// recorder sees no voice during the sub-block, while one is active afterwards.
TEST(ZDMalvarinDspBlock, LateEventGoesOutAfterTheLastSubBlock)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    SubBlockRecorder rec(rig);
    rig.dsp().set_sub_block_observer(&rec);
    rig.note_on(0, 60, 100);
    rig.render(64);
    ASSERT_EQ(rec._rec_arr.size(), 1u);
    EXPECT_EQ(rec._rec_arr[0]._voices, 0);
    EXPECT_EQ(rig.nbr_active_voices(), 1);
    // Nothing is carried into the next block.
    rec._rec_arr.clear();
    // Had the event stayed queued with its stamp moved back by a block, to 36, this block would be
    // cut into 36 and 28 samples instead of a single 64.
    rig.render(64);
    EXPECT_EQ(rec.lengths(), std::vector<long>{64});
}

// Records the thread's flush-to-zero and denormals-are-zero modes in every sub-block.
class ModeRecorder : public ZDMalvarinDsp::SubBlockObserver
{
public:
    static constexpr unsigned FTZ_DAZ = 0x8040u;  // MXCSR bits 15 and 6

    ModeRecorder() { _mode_arr.reserve(64); }
    void on_sub_block(long, long) noexcept override
    {
        // The mask keeps the two mode bits only. The register also holds exception flags that
        // ordinary arithmetic sets, so comparing all of it would give different results from one
        // sub-block to the next.
        _mode_arr.push_back(_mm_getcsr() & FTZ_DAZ);
    }

    std::vector<unsigned> _mode_arr;
};

// Both audio entries render every sub-block with denormals flushed, and hand the caller's modes
// back.
TEST(ZDMalvarinDspBlock, SubBlocksRunWithDenormalsFlushed)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ModeRecorder rec;
    rig.dsp().set_sub_block_observer(&rec);
    const unsigned caller = _mm_getcsr() & ModeRecorder::FTZ_DAZ;
    // The caller must start with both modes off. If they were already on, the recorded values
    // would not show that the DSP had set them, nor the last check that it had put them back.
    ASSERT_EQ(caller, 0u);
    for (const bool mix_flag : {false, true})
    {
        SCOPED_TRACE(mix_flag ? "mix" : "replacing");
        rec._mode_arr.clear();
        rig.note_on(0, 60, 10);
        rig.render(200, mix_flag);
        EXPECT_EQ(rec._mode_arr, std::vector<unsigned>(4, ModeRecorder::FTZ_DAZ));  // 10, 64, 64, 62
        EXPECT_EQ(_mm_getcsr() & ModeRecorder::FTZ_DAZ, caller);
    }
    rig.dsp().set_sub_block_observer(nullptr);
}

// The third argument of render is the value the buffers hold beforehand. With no note playing,
// replacing must bring 0.5 down to almost 0, and mixing must leave it at almost 0.5. The tolerance
// of 1e-6 leaves room for the tiny offsets the engine adds to silence.
TEST(ZDMalvarinDspBlock, MixAddsAndReplacingOverwrites)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    rig.render(100, false, 0.5f);
    EXPECT_LT(peak_of(rig._left, 100), 1e-6);
    EXPECT_LT(peak_of(rig._right, 100), 1e-6);
    EXPECT_EQ(rig._left[100], 0.5f);  // past the block: untouched
    rig.render(100, true, 0.5f);
    for (long i = 0; i < 100; ++i)
    {
        EXPECT_NEAR(rig._left[size_t(i)], 0.5f, 1e-6) << i;
        EXPECT_NEAR(rig._right[size_t(i)], 0.5f, 1e-6) << i;
    }
}

TEST(ZDMalvarinDspBlock, MonoOutputWritesTheLeftChannelOnly)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    // Leaves the host's output pin 0 with one channel. The right buffer is then compared exactly
    // with its fill value, as the DSP must not write to it at all.
    rig.host().set_nbr_chn(0, 1);
    tvx::test::SampleDouble spl(4000, DspRig::FS, tvx::test::sample_sine(100, 8000));
    rig.dsp().use_synth_core()->set_sample_data(0, spl);
    rig.note_on(0, 60);
    rig.render(256, false, 0.25f);
    EXPECT_GT(peak_of(rig._left, 256), 1e-4);
    for (long i = 0; i < 256; ++i) { ASSERT_EQ(rig._right[size_t(i)], 0.25f); }
    // The sample is declared after the rig and is destroyed before it, so the core gives it up
    // here while it still exists.
    rig.dsp().use_synth_core()->remove_sample_data(0);
}

// get_ovrspl returns the requested factor at once, the synth core's own getter the one in use.
// With no note sounding the switch is complete after a single block; under sounding notes it takes
// longer, as the editor thread test shows.
TEST(ZDMalvarinDspBlock, OversamplingChangesAtTheNextBlock)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    rig.render(64);
    rig.dsp().set_ovrspl(2);
    EXPECT_EQ(rig.dsp().get_ovrspl(), 2);
    EXPECT_EQ(rig.dsp().use_synth_core()->get_ovrspl(), 1);
    rig.render(64);
    EXPECT_EQ(rig.dsp().use_synth_core()->get_ovrspl(), 2);
    rig.dsp().set_ovrspl(1);
    rig.render(64);
    EXPECT_EQ(rig.dsp().use_synth_core()->get_ovrspl(), 1);
}

TEST(ZDMalvarinDspBlock, PanicReleasesNotesOnEveryChannel)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    rig.note_on(0, 60);
    rig.note_on(0, 67);
    rig.render(64);
    SynthCore& core = *rig.dsp().use_synth_core();
    int        held = 0;
    for (int i = 0; i < SynthCore::NBR_VOICES; ++i)
    {
        held += core.use_voice(i).is_key_on() ? 1 : 0;
    }
    ASSERT_EQ(held, 2);
    rig.dsp().send_midi_panic_async();
    rig.render(64);
    // The keys are checked and not whether the voices are active, because a released voice may go
    // on sounding for the length of its release.
    for (int i = 0; i < SynthCore::NBR_VOICES; ++i)
    {
        EXPECT_FALSE(core.use_voice(i).is_key_on()) << i;
    }
}

TEST(ZDMalvarinDspBlock, NoteOutsideTheSynthChannelReachesNoVoice)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    rig.dsp().set_synth_channel(3);
    EXPECT_EQ(rig.dsp().get_synth_channel(), 3);
    rig.note_on(5, 60);
    rig.render(64);
    EXPECT_EQ(rig.nbr_active_voices(), 0);
    rig.note_on(3, 60);
    rig.render(64);
    EXPECT_EQ(rig.nbr_active_voices(), 1);
    // The Malvarin zone (36 to 47) takes its notes, also on the synth channel.
    rig.note_on(3, 40);
    rig.render(64);
    for (int i = 0; i < SynthCore::NBR_VOICES; ++i)
    {
        const Voice& v = rig.dsp().use_synth_core()->use_voice(i);
        // The note number is looked at only together with the active state, so a number left in an
        // idle voice does not count.
        EXPECT_FALSE(v.is_active() && v.get_note_id() == 40) << i;
    }
}

struct HangCase
{
    const char* _name_0;
    int         _what;  // 0 synth channel, 1 Malvarin zone, 2 Malvarin activity
};

class ZDMalvarinDspHang : public ::testing::TestWithParam<HangCase>
{
};

// Each case changes which notes reach the synth while key 60 is held. Its later note-off could
// then be routed elsewhere and the voice would sound on, so the change itself must release it.
TEST_P(ZDMalvarinDspHang, ChangingWhereNotesGoReleasesHeldVoices)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    rig.note_on(0, 60);
    rig.render(64);
    SynthCore& core = *rig.dsp().use_synth_core();
    ASSERT_TRUE(core.use_voice(0).is_key_on());
    ZdmMalvAlgoMgr& malv = *rig.dsp().use_malv_algo_mgr();
    switch (GetParam()._what)
    {
    case 0: rig.dsp().set_synth_channel(2); break;
    // Moves the twelve-key zone to 60 to 71, right over the key being held.
    case 1: malv.set_base_key(60); break;
    default: malv.set_activity(!malv.get_activity()); break;
    }
    rig.render(64);
    EXPECT_FALSE(core.use_voice(0).is_key_on());
}

INSTANTIATE_TEST_SUITE_P(Cases, ZDMalvarinDspHang,
                         ::testing::Values(HangCase{"SynthChannel", 0}, HangCase{"MalvarinZone", 1},
                                           HangCase{"MalvarinActivity", 2}),
                         [](const ::testing::TestParamInfo<HangCase>& i)
                         { return std::string(i.param._name_0); });

TEST(ZDMalvarinDspBlock, ScalarMessagesSetLfoPhases)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZDMalvarinDsp& dsp = rig.dsp();
    // A phase is taken at the LFO's next tick.
    dsp.send_scalar_msg(1216, 0.5f);
    dsp.send_scalar_msg(1216 + 43, 0.25f);
    rig.render(1);
    EXPECT_NEAR(dsp.use_lfo(0).get_cur_phase(), 0.5f, 1e-3);
    EXPECT_NEAR(dsp.use_lfo(43).get_cur_phase(), 0.25f, 1e-3);
    dsp.send_scalar_msg(1216, 1.0f);
    rig.render(1);
    EXPECT_NEAR(dsp.use_lfo(0).get_cur_phase(), 0.0f, 1e-3);
    // Ids below the LFOs and beyond the last one change nothing.
    std::vector<float> before;
    for (int i = 0; i < dsp.get_nbr_lfo(); ++i)
    {
        before.push_back(dsp.use_lfo(i).get_cur_phase());
    }
    const float before_5 = dsp.get_param_ref(5).get_val();
    // The LFO ids run from 1216 to 1300, so 5, 1301 and -1 all fall outside. Id 5 is a host
    // parameter, whose value must not be reachable this way either.
    dsp.send_scalar_msg(5, 0.3f);
    dsp.send_scalar_msg(1216 + 85, 0.3f);
    dsp.send_scalar_msg(-1, 0.3f);
    for (int i = 0; i < dsp.get_nbr_lfo(); ++i)
    {
        EXPECT_EQ(dsp.use_lfo(i).get_cur_phase(), before[size_t(i)]) << i;
    }
    EXPECT_EQ(dsp.get_param_ref(5).get_val(), before_5);
}

// ---- Tempo ----

struct TempoCase
{
    const char* _name_0;
    double      _in;
    double      _out;  // 0: ignored
};

class ZDMalvarinDspTempo : public ::testing::TestWithParam<TempoCase>
{
};

// Folding multiplies or divides by two until the tempo is in range: 45 becomes 90, 240 stays, 241
// becomes 120.5, and 500 goes through 250 to 125. Zero, negative, infinite and NaN inputs cannot
// be brought into range that way; they give 0, which means that the current tempo is kept.
TEST_P(ZDMalvarinDspTempo, FoldsIntoOneOctaveRangeOrIgnores)
{
    const TempoCase& c = GetParam();
    // Exact comparison works here because scaling by two loses nothing in binary floating point.
    // After set_tempo the value has been through a float and a parameter, hence the tolerances
    // below.
    EXPECT_EQ(ZDMalvarinDsp::fold_tempo(c._in), c._out);

    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    rig.dsp().set_tempo(float(c._in));
    // Stored only: the audio thread takes it at its next block.
    EXPECT_NEAR(rig.dsp().get_time_unit().get_tempo(), 120.0, 1e-9);
    rig.render(64);
    const double expected = (c._out > 0) ? c._out : 120.0;
    EXPECT_NEAR(rig.dsp().get_time_unit().get_tempo(), expected, 1e-4);
    EXPECT_NEAR(rig.dsp().get_param_ref(0).get_val_nat(), expected, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZDMalvarinDspTempo,
    ::testing::Values(TempoCase{"Bpm30", 30, 60}, TempoCase{"Bpm45", 45, 90},
                      TempoCase{"Bpm70", 70, 70}, TempoCase{"Bpm240", 240, 240},
                      TempoCase{"Bpm241", 241, 120.5},
                      TempoCase{"Bpm500", 500, 125}, TempoCase{"Zero", 0, 0},
                      TempoCase{"Negative", -80, 0},
                      TempoCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 0},
                      TempoCase{"Infinite", std::numeric_limits<double>::infinity(), 0}),
    [](const ::testing::TestParamInfo<TempoCase>& i) { return std::string(i.param._name_0); });

TEST(ZDMalvarinDspBlock, DefaultStateClearsTheBusAtTheNextBlock)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    AudioBus& bus = rig.dsp().use_bus();
    // Past the first 64 samples nothing writes at oversampling 1, so only a clear removes it.
    bus[12][100] = 3.f;
    rig.render(64);
    ASSERT_EQ(bus[12][100], 3.f);
    rig.dsp().set_default_state();
    // Written again after set_default_state and before the block, so the zero found at the end can
    // only come from the block and not from the call itself.
    bus[12][100] = 3.f;
    rig.render(64);
    EXPECT_EQ(bus[12][100], 0.f);
}

// ---- Sound ----

TEST(ZDMalvarinDspSound, NoteWithASamplePlaysInStereo)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    tvx::test::SampleDouble spl(4000, DspRig::FS, tvx::test::sample_sine(100, 8000));
    SynthCore&              core = *rig.dsp().use_synth_core();
    core.set_sample_data(0, spl);
    core.set_sample_data(1, spl);
    rig.note_on(0, 60);
    rig.render(512);
    EXPECT_GT(peak_of(rig._left, 512), 1e-3);
    EXPECT_GT(peak_of(rig._right, 512), 1e-3);
    core.remove_sample_data(0);
    core.remove_sample_data(1);
}

TEST(ZDMalvarinDspSound, NoteWithoutSampleIsHeardWithTheSubRaised)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    // The sub joins the voice's left channel; its own sum awaits the real mix stage.
    rig.dsp().get_param_ref(277).set_val(1.f);  // sub gain
    rig.render(64);
    rig.note_on(0, 60);
    rig.render(512);
    EXPECT_GT(peak_of(rig._left, 512), 1e-3);
}

// ---- Allocation ----

TEST(ZDMalvarinDspAlloc, BlockLoopWithMidiTempoAndBankHandOverAllocatesNothing)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZDMalvarinDsp& dsp = rig.dsp();
    rig.render(64);
    // The sizes jump up and down between the extremes, 1 to 12 and back, so a bank that had to
    // grow its storage when it gets larger would be caught by the guard.
    const int sizes[] = {1, 12, 5, 12, 1, 7, 12, 3};
    int       n       = 0;
    for (int nbr : sizes)
    {
        rig.host().update_bank_from_gui(tvx::test::make_bank(nbr));
        // The guard starts after the bank has been built and posted, which is the editor's part
        // and may allocate. Its count is read right after the block, before the later checks can
        // add to it.
        tvx::test::AllocGuard guard;
        dsp.update_bank(rig.host().use_shared_bank());
        // Goes from 80 to 150 in steps of 10, inside the range that is not folded, so that each
        // pass brings a tempo the DSP has to take.
        dsp.set_tempo(float(80 + 10 * n));
        rig.note_on(0, 60 + n, 3);
        rig.note_off(0, 60 + n, 40);
        dsp.send_midi_cc(0, 1, 64);
        float* out[2] = {rig._left.data(), rig._right.data()};
        dsp.process_replacing(out, nullptr, 64, false);
        EXPECT_EQ(guard.get_count(), 0u) << nbr;
        EXPECT_EQ(dsp.use_bank().get_nbr_prog(), nbr);
        EXPECT_EQ(dsp.use_bank()[nbr - 1].get_nbr_param(), 1216);
        ++n;
    }
    EXPECT_FLOAT_EQ(dsp.use_bank()[2][7], 0.02f + 0.007f);
}

TEST(ZDMalvarinDspAlloc, BanksEnterCappedAndNormalised)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZDMalvarinDsp& dsp = rig.dsp();

    // Everything in this bank is too large or invalid: 20 programs are cut to 12, 1300 parameters
    // to 1216 and 30000 extra bytes to 16788. Among the values, NaN becomes the parameter's
    // default, 7 becomes 1 and -2 becomes 0.
    mppi::BankManager big = tvx::test::make_bank(20, 1300);
    big[0][4]             = std::numeric_limits<float>::quiet_NaN();
    big[0][5]             = 7.f;
    big[0][6]             = -2.f;
    big[1].set_extra_byte_size(30000);
    rig.host().update_bank_from_gui(big);
    dsp.update_bank(rig.host().use_shared_bank());
    EXPECT_EQ(dsp.use_bank().get_nbr_prog(), 12);
    EXPECT_EQ(dsp.use_bank()[0].get_nbr_param(), 1216);
    EXPECT_EQ(dsp.use_bank()[0][4], dsp.get_param_ref(4).get_default_val());
    EXPECT_EQ(dsp.use_bank()[0][5], 1.f);
    EXPECT_EQ(dsp.use_bank()[0][6], 0.f);
    EXPECT_EQ(dsp.use_bank()[1].get_extra_byte_size(), 16788);

    // The opposite case: programs with 100 parameters are filled up. Index 99 is the last value
    // that comes from the sender; beyond it, at index 1000, stands the parameter's own default.
    mppi::BankManager small = tvx::test::make_bank(2, 100);
    rig.host().update_bank_from_gui(small);
    dsp.update_bank(rig.host().use_shared_bank());
    ASSERT_EQ(dsp.use_bank().get_nbr_prog(), 2);
    EXPECT_EQ(dsp.use_bank()[1].get_nbr_param(), 1216);
    EXPECT_FLOAT_EQ(dsp.use_bank()[1][99], small[1][99]);
    EXPECT_EQ(dsp.use_bank()[1][1000], dsp.get_param_ref(1000).get_default_val());
    EXPECT_STREQ(dsp.use_bank()[1].get_name(), "Prog 1");

    // Nothing pending: the bank stays.
    dsp.update_bank(rig.host().use_shared_bank());
    EXPECT_EQ(dsp.use_bank().get_nbr_prog(), 2);
}

// ---- Programs ----

TEST(ZDMalvarinDspProgram, ProgramsHoldEveryValueAndApplyChangedOnes)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZDMalvarinDsp&    dsp = rig.dsp();
    mppi::ProgramSlot prog;
    dsp.get_program(prog);
    ASSERT_EQ(prog.get_nbr_param(), 1216);
    EXPECT_EQ(prog.get_extra_byte_size(), 16788);
    // The product data travel as preset chunk data.
    PresetChunkPreformated view;
    EXPECT_EQ(view.parse_chunk(basic::IffChunk::from(prog.use_extra_byte_buf()),
                               prog.get_extra_byte_size()),
              0);
    for (int i = 0; i < 1216; ++i) { ASSERT_EQ(prog[i], dsp.get_param_ref(i).get_val()) << i; }

    prog[277] = 0.75f;
    prog[390] = std::numeric_limits<float>::infinity();
    dsp.set_program(prog);
    EXPECT_EQ(dsp.get_param_ref(277).get_val(), 0.75f);
    EXPECT_EQ(dsp.get_param_ref(390).get_val(), dsp.get_param_ref(390).get_default_val());
}

// ---- Editor rings ----

class KbdFake : public mppi::MidiGuiKbdMgrInterface
{
protected:
    void do_set_channel(int) override {}
    void do_note_on_user(int, float) override {}
    void do_note_off_user(int) override {}
    void do_all_notes_off_user() override {}
    void do_set_pitch_bend_range_user(float) override {}
    void do_set_pitch_bend_pos_user(float) override {}
    void do_set_mod_wheel_user(float) override {}
    void do_note_on_auto(int) override {}
    void do_note_off_auto(int) override {}
    void do_all_notes_off_auto() override {}
    void do_set_pitch_bend_auto(float) override {}
    void do_set_mod_wheel_auto(float) override {}
};

TEST(ZDMalvarinDspGui, KeyboardUpdatesQueueOnlyWhileTheEditorIsAttached)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZDMalvarinDsp&           dsp = rig.dsp();
    ZDMalvarinDsp::GuiUpdate u;
    rig.note_on(0, 60);
    rig.render(64);
    EXPECT_FALSE(dsp.pop_gui_update(u));

    KbdFake kbd;
    dsp.set_gui_kbd_mgr(&kbd);
    EXPECT_TRUE(dsp.is_gui_kbd_attached());
    EXPECT_TRUE(dsp.use_synth_core()->is_gui_kbd_attached());
    rig.note_on(0, 62);
    dsp.send_midi_cc(0, 1, 64);
    rig.note_off(0, 62);
    rig.render(64);
    ASSERT_TRUE(dsp.pop_gui_update(u));
    EXPECT_EQ(u._type, ZDMalvarinDsp::GuiUpdate::Type_NOTE_ON);
    EXPECT_EQ(u._note, 62);
    ASSERT_TRUE(dsp.pop_gui_update(u));
    EXPECT_EQ(u._type, ZDMalvarinDsp::GuiUpdate::Type_MOD_WHEEL);
    // Controller value 64 must read exactly 0.5, so the scale is 64 out of 128; dividing by 127
    // would give about 0.504.
    EXPECT_EQ(u._val, 0.5f);
    ASSERT_TRUE(dsp.pop_gui_update(u));
    EXPECT_EQ(u._type, ZDMalvarinDsp::GuiUpdate::Type_NOTE_OFF);

    // A full ring drops records and asks for a full redraw instead.
    EXPECT_FALSE(dsp.take_gui_refresh_all());
    // More records than the ring can hold, with nobody reading. No block is rendered before the
    // flag is checked, so the records are made as the controllers arrive. Taking the flag also
    // clears it, which is why the second call returns false.
    for (int i = 0; i < 1100; ++i) { dsp.send_midi_cc(0, 1, i & 127); }
    EXPECT_TRUE(dsp.take_gui_refresh_all());
    EXPECT_FALSE(dsp.take_gui_refresh_all());
    int nbr = 0;
    while (dsp.pop_gui_update(u)) { ++nbr; }
    EXPECT_GE(nbr, 1023);
    rig.render(64);  // the queue drops what it cannot hold too

    dsp.set_gui_kbd_mgr(nullptr);
    EXPECT_FALSE(dsp.is_gui_kbd_attached());
}

// Parameter values for the editor queue while an editor is linked, whether or not its keyboard
// is attached; a hidden write off the editor's thread takes the same road.
TEST(ZDMalvarinDspGui, ParameterRecordsQueueWhileAnEditorIsLinked)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZDMalvarinDsp&           dsp = rig.dsp();
    ZDMalvarinDsp::GuiUpdate u;
    // No editor is linked yet, so both records must be dropped: the host parameter's and the one
    // from the hidden write below.
    dsp.post_gui_param(5, 0.5f, 180);
    dsp.use_hp_main_mgr().set_param(mppi::hp::MALV_MODE, 0.25f);
    EXPECT_FALSE(dsp.pop_gui_update(u));

    tvx::test::FakeGui gui;
    dsp.set_gui(gui);
    EXPECT_TRUE(dsp.is_gui_linked());
    EXPECT_FALSE(dsp.is_gui_kbd_attached());
    // A record holds the parameter's index in _note and its value in _val, and for a host
    // parameter the third argument comes back in _flag. The two kinds share one ring and leave it
    // in the order they were posted.
    dsp.post_gui_param(5, 0.5f, 180);
    dsp.push_hp_update(mppi::hp::MALV_OFFSET, 0.75f);
    ASSERT_TRUE(dsp.pop_gui_update(u));
    EXPECT_EQ(u._type, ZDMalvarinDsp::GuiUpdate::Type_HOST_PARAM);
    EXPECT_EQ(u._note, 5);
    EXPECT_EQ(u._val, 0.5f);
    EXPECT_EQ(u._flag, 180);
    ASSERT_TRUE(dsp.pop_gui_update(u));
    EXPECT_EQ(u._type, ZDMalvarinDsp::GuiUpdate::Type_HIDDEN_PARAM);
    EXPECT_EQ(u._note, mppi::hp::MALV_OFFSET);
    EXPECT_EQ(u._val, 0.75f);
    EXPECT_FALSE(dsp.pop_gui_update(u));

    dsp.clear_gui();
    EXPECT_EQ(dsp.get_gui(), nullptr);
    dsp.post_gui_param(5, 0.5f, 180);
    dsp.push_hp_update(mppi::hp::MALV_OFFSET, 0.75f);
    EXPECT_FALSE(dsp.pop_gui_update(u));
}

// Notes from the editor carry no stamp. They wait in their own queue until a block begins and are
// played before its first sub-block, so the block is not cut and its one record already shows the
// voice.
TEST(ZDMalvarinDspGui, EditorKeyboardPlaysFromTheStartOfTheNextBlock)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    SubBlockRecorder rec(rig);
    rig.dsp().set_sub_block_observer(&rec);
    ASSERT_TRUE(rig.dsp().use_gui_midi_fifo().push_note_on(0, 60, 1.f));
    EXPECT_EQ(rig.nbr_active_voices(), 0);
    rig.render(64);
    ASSERT_EQ(rec._rec_arr.size(), 1u);
    EXPECT_EQ(rec._rec_arr[0]._voices, 1);
}

// ---- Threads ----

TEST(ZDMalvarinDspConcurrency, EditorRequestsWhileTheAudioThreadRenders)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZDMalvarinDsp&    dsp = rig.dsp();
    std::atomic<bool> stop{false};
    KbdFake           kbd;

    // Plays the editor: it makes every kind of request the audio thread picks up while blocks are
    // being rendered, and is the only one to read the update ring meanwhile. The tempo goes up to
    // 359 and so gets folded as well. The last turn, k = 299, leaves a requested factor of 2.
    std::thread editor(
        [&]
        {
            for (int k = 0; k < 300; ++k)
            {
                dsp.set_ovrspl(1 + (k & 1));
                if (k % 7 == 0) { dsp.send_midi_panic_async(); }
                dsp.set_synth_channel((k % 3) - 1);
                dsp.clear_buffers();
                dsp.set_tempo(float(60 + k));
                dsp.set_gui_kbd_mgr(((k & 1) != 0) ? &kbd : nullptr);
                dsp.use_gui_midi_fifo().push_note_on(0, 40 + (k % 40), 1.f);
                dsp.use_gui_midi_fifo().push_note_off(0, 40 + (k % 40));
                ZDMalvarinDsp::GuiUpdate u;
                while (dsp.pop_gui_update(u)) {}
                dsp.take_gui_refresh_all();
            }
            stop.store(true);
        });

    int k = 0;
    // At least ten blocks are rendered even if the editor thread has finished before the loop
    // starts.
    while (!stop.load() || k < 10)
    {
        rig.note_on(0, 50 + (k % 20), 5);
        // The key released is the one struck ten blocks earlier, since ten steps ahead and ten
        // steps back are the same in a cycle of 20. About ten notes are therefore held at a time
        // while the requests come in.
        rig.note_off(0, 50 + ((k + 10) % 20), 30);
        rig.render(64);
        ++k;
    }
    editor.join();
    // The last turn of the editor loop, an odd one, attached the local keyboard object. It is
    // destroyed before the rig, so it is detached here, once the other thread has ended.
    dsp.set_gui_kbd_mgr(nullptr);
    // Under notes still sounding the switch waits for the output's dip.
    for (int b = 0; b <= Effect::DUCK_LEN / 64; ++b) { rig.render(64); }
    EXPECT_EQ(dsp.use_synth_core()->get_ovrspl(), dsp.get_ovrspl());
}

}  // namespace

namespace
{

// ---- MIDI control ----

TEST(ZDMalvarinDspMidiControl, AssignmentActsFromTheNextBlock)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZDMalvarinDsp&      dsp      = rig.dsp();
    constexpr int       CUTOFF   = 234;
    mppi::MidiModParam* midi_ptr = dsp.get_midi_mod_param(CUTOFF);
    ASSERT_NE(midi_ptr, nullptr);
    mppi::MPCMgrInterface& mgr = dsp.use_mpc_mgr();
    mgr.set_param_sens(CUTOFF, 1.0);
    mgr.set_param_src(CUTOFF, 6);  // modulation wheel
    EXPECT_EQ(mgr.get_param_src(CUTOFF), 6);
    EXPECT_EQ(midi_ptr->get_mod(-1), 0.f);
    dsp.set_time_stamp(0);
    // Controller 1 is the upper part of the modulation wheel and 33 its lower part, as the MIDI
    // standard pairs them. Both at 127 make 16383, the top of the 14-bit range.
    dsp.send_midi_cc(0, 1, 127);
    dsp.send_midi_cc(0, 33, 127);
    rig.render(64);
    EXPECT_GT(midi_ptr->get_mod(-1), 0.99f);
}

}  // namespace

namespace
{

// The test host's services with chosen results for init and the background thread start.
class CodeHost : public mppi::HostDspInterface
{
public:
    explicit CodeHost(mppi::HostDspInterface& base) : _base(base) {}

    int    init() override { return _init_ret; }
    double get_property(const char* name_0) const override { return _base.get_property(name_0); }
    void   get_time_info(mppi::TimeInfo& info) const override { _base.get_time_info(info); }
    bool   is_input_connected(int pin, int chn) const override
    {
        return _base.is_input_connected(pin, chn);
    }
    bool is_output_connected(int pin, int chn) const override
    {
        return _base.is_output_connected(pin, chn);
    }
    mppi::MidiMgr* use_midi_interface() override { return _base.use_midi_interface(); }
    bool           is_param_free(int index, int priority) override
    {
        return _base.is_param_free(index, priority);
    }
    bool reserve_param(int index, int priority) override
    {
        return _base.reserve_param(index, priority);
    }
    void release_param(int index, int priority) override { _base.release_param(index, priority); }
    bool set_param(int index, float val, int priority) override
    {
        return _base.set_param(index, val, priority);
    }
    void set_param_host_only(int index, float val, int priority) override
    {
        _base.set_param_host_only(index, val, priority);
    }
    bool set_param_pi_only(int index, float val, int priority) override
    {
        return _base.set_param_pi_only(index, val, priority);
    }
    void set_program(const mppi::ProgramSlot& prog, int priority) override
    {
        _base.set_program(prog, priority);
    }
    const int* use_param_reorder() override { return _base.use_param_reorder(); }
    void       update_bank(const mppi::BankManager& bank) override { _base.update_bank(bank); }

    int _init_ret  = 0;
    int _start_ret = 0;

protected:
    // Returns the code without starting anything, so no background thread runs in these tests, not
    // even when the code is 0 for success.
    int         do_start_bkg_thread() override { return _start_ret; }
    void        do_stop_bkg_thread() override { _base.stop_bkg_thread(); }
    std::string do_get_plugin_dir() override { return _base.get_plugin_dir(); }

private:
    mppi::HostDspInterface& _base;
};

struct HostCodeCase
{
    const char* _name_0;
    int         _init_ret;
    int         _start_ret;
    int         _expected;
    int         _nbr_param;      // registered when init returns
    int         _nbr_receivers;  // in the chain when init returns
};

class ZDMalvarinDspHostCode : public ::testing::TestWithParam<HostCodeCase>
{
};

// The host's codes must come out of init unchanged, and the counts show how far it got. With -7
// from the host's init nothing is registered yet; with -9 from the thread start the 1216
// parameters and six receivers are already in place, so the start comes after both.
TEST_P(ZDMalvarinDspHostCode, InitStopsAtTheHostsCode)
{
    const HostCodeCase& c = GetParam();
    DspRig              rig(true, false);
    CodeHost            host(rig.host().use_host_dsp());
    host._init_ret  = c._init_ret;
    host._start_ret = c._start_ret;
    rig.dsp().set_host(host);
    rig.start();
    EXPECT_EQ(rig._init_ret, c._expected);
    EXPECT_EQ(rig.dsp().get_next_param_id(), c._nbr_param);
    EXPECT_EQ(rig.dsp().use_midi_queue().get_nbr_receivers(), c._nbr_receivers);
    // Restore is called after the failed inits too, since a late failure leaves the registrations
    // standing. It runs while the DSP still has the host it was initialised with.
    rig.dsp().restore();
    // The DSP has just been restored by hand, so the rig must no longer hold the result of an init
    // that is in force.
    rig._init_ret = -100;
    // The substitute host is declared after the rig and is destroyed first, so the DSP gets the
    // rig's own host back before it goes.
    rig.dsp().set_host(rig.host().use_host_dsp());
}

INSTANTIATE_TEST_SUITE_P(Cases, ZDMalvarinDspHostCode,
                         ::testing::Values(HostCodeCase{"HostInitFails", -7, 0, -7, 0, 0},
                                           HostCodeCase{"BackgroundStartFails", 0, -9, -9, 1216, 6},
                                           HostCodeCase{"AllSucceed", 0, 0, 0, 1216, 6}),
                         [](const ::testing::TestParamInfo<HostCodeCase>& i)
                         { return std::string(i.param._name_0); });

}  // namespace
