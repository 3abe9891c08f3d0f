/*
 * Renders real voices without the synth core, by playing the core's part towards them.
 * VoiceMastersDouble and two OscMastersDouble objects own the master parameters; the rig's
 * constructor binds each voice to them and to a shared audio bus. A test starts notes with
 * note_on(), then calls render() or render_quads() for each sub-block. Both open the mixer's
 * block, run the voices with a mixer call for their output, and close the block. During this the
 * voices can call back through VoiceOwnerInterface for groups, other voices and noise.
 */
#pragma once

#include "engine/AudioBus.h"
#include "engine/CpuOpt.h"
#include "engine/voice/param/FullZdmParam.h"
#include "engine/voice/param/ParamFilter.h"
#include "engine/voice/param/ParamNoise.h"
#include "engine/voice/param/ParamOsc.h"
#include "engine/voice/param/ParamVoice.h"
#include "engine/voice/SynthGroup.h"
#include "engine/voice/Voice.h"
#include "engine/voice/VoiceMixer.h"
#include "engine/voice/VoiceOwnerInterface.h"

#include "dsp/lfo/GenWhiteNoiseFast.h"
#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModSrc.h"
#include "mppi/units/FreqUnit.h"

#include "OscMastersDouble.h"
#include "ZdmDspDouble.h"

#include <array>
#include <memory>
#include <vector>

namespace tvx::test
{

// The twelve voice-section product parameters as full parameters in a registry, in the order
// of the voice's copies, with the synth's reset values.
class VoiceMastersDouble
{
public:
    using VI = Voice::PhantomIndex;

    // The second argument of make() is the start value, used both for the parameter and for the
    // default state of its full parameter. Most start at 0; cutoff starts at 1000, resonance and
    // volume at 1.
    VoiceMastersDouble()
    {
        _full_arr[VI::PhantomIndex_CUTOFF] =
            make<ParModMulExp<100, 12>>(new ParamFilterCutoff(_freq), 1000.0);
        _full_arr[VI::PhantomIndex_RESO] = make<ParModMulExp<2, 1>>(new ParamFilterReso, 1.0);
        _full_arr[VI::PhantomIndex_SUB_BRIGHTNESS] =
            make<ParModAdditive<1, 1>>(new ParamOscSubBrightness, 0.0);
        _full_arr[VI::PhantomIndex_SUB_GAIN] = make<ParModAdditive<1, 1>>(new ParamOscSubGain, 0.0);
        _full_arr[VI::PhantomIndex_SUB_COARSE] =
            make<ParModAdditive<50, 1>>(new ParamOscSubTranspCoarse, 0.0);
        _full_arr[VI::PhantomIndex_SUB_FINE] =
            make<ParModAdditive<1, 1>>(new ParamOscSubTranspFine, 0.0);
        _full_arr[VI::PhantomIndex_NOISE_GAIN] =
            make<ParModAdditive<1, 1>>(new ParamNoiseAmount, 0.0);
        _full_arr[VI::PhantomIndex_NOISE_COLOR] =
            make<ParModAdditive<1, 1>>(new ParamNoiseColor, 0.0);
        _full_arr[VI::PhantomIndex_NOISE_BAL] =
            make<ParModAdditive<1, 1>>(new ParamNoiseBalance, 0.0);
        _full_arr[VI::PhantomIndex_SPREAD]  = make<ParModAdditive<1, 1>>(new ParamOscSpread, 0.0);
        _full_arr[VI::PhantomIndex_OSC_BAL] = make<ParModAdditive<1, 1>>(new ParamOscBal, 0.0);
        _full_arr[VI::PhantomIndex_VCA]     = make<ParModAdditive<1, 1>>(new ParamVoiceVol, 1.0);
        // At 120 BPM: a 25 ms attack, a held note holds half its level, a released one fades
        // within 0.125 s.
        mppi::AdsrModWrapper& adsr = _full_arr[VI::PhantomIndex_VCA]->use_adsr();
        // Times are in beats, and a beat lasts 0.5 s at 120 BPM: 0.05 beat gives the 25 ms attack
        // and 0.25 beat the 0.125 s release.
        adsr.use_attack()->set_val_nat(0.05);
        adsr.use_sus_time()->set_val_nat(ParamPhantomVca::ENDLESS_BEATS);
        adsr.use_sus_lvl()->set_val_nat(0.5);
        adsr.use_release()->set_val_nat(0.25);
    }

    // Natural value of the master parameter; the copies take it at their next tick.
    void set(VI index, double val) { _full_arr[index]->use_param()->set_val_nat(val); }

    FullZdmParamBase& use(VI index) { return *_full_arr[index]; }
    ZdmDspDouble&     use_dsp() { return _dsp; }

private:
    template <typename M>
    std::unique_ptr<FullZdmParamBase> make(mppi::NormalizedParamInterface* p, double def)
    {
        // The shared pointer takes over the raw pointer first, so the new parameter is not lost if
        // a later step throws.
        basic::SharedPtr<mppi::NormalizedParamInterface> param(p);
        param->init(def, 0);
        auto full = std::make_unique<FullZdmParam<M>>();
        full->init(param, _dsp, 100, _trig_chn);
        full->set_default_state(def);
        return full;
    }

    // The cutoff parameter is built with this unit, and the full parameters with the DSP double
    // and the trigger channel. All three are declared before the array so that they are destroyed
    // after it.
    mppi::FreqUnit                    _freq;
    ZdmDspDouble                      _dsp;
    mppi::ModChannel                  _trig_chn;
    std::unique_ptr<FullZdmParamBase> _full_arr[VI::PhantomIndex_NBR_ELT];
};

// Stands in for the synth core around a few voices: the channel groups, the sub usage, the
// shared noise (generated once per channel and sub-block) and the voice mixer's calls. Every
// voice is bound to the same masters, with copies that follow them without glide.
class VoiceRigDouble : public VoiceOwnerInterface
{
public:
    static constexpr int NBR_VOICES = 4;
    using VI                        = Voice::PhantomIndex;
    using OI                        = OscWrapperMulti::PhantomIndex;

    // snap_flag: the masters share a snapshot epoch and tick before the voices in every
    // block, as the synth core's do.
    explicit VoiceRigDouble(float fs = 44100.f, bool snap_flag = false) : _snap_flag(snap_flag)
    {
        CpuOpt::setup();
        _noise_gen[0].set_rough_level(1.f);
        _noise_gen[1].set_rough_level(1.f);
        for (SynthGroup& g : _group_arr)
        {
            // Gives the group its way back to the rig, which answers in place of the synth core.
            // Each of the sixteen groups may use all the voices.
            g.set_core(*this);
            g.set_polyphony(NBR_VOICES);
        }
        // Plain pointer tables in the index order of the voice's copies. They are local to the
        // constructor; the masters themselves belong to the members.
        FullZdmParamBase* osc_arr[2][OI::PhantomIndex_NBR_ELT];
        FullZdmParamBase* voice_arr[VI::PhantomIndex_NBR_ELT];
        for (int k = 0; k < 2; ++k)
        {
            for (int i = 0; i < OI::PhantomIndex_NBR_ELT; ++i)
            {
                osc_arr[k][i] = &_osc_masters[k].use(OI(i));
            }
        }
        for (int i = 0; i < VI::PhantomIndex_NBR_ELT; ++i) { voice_arr[i] = &_masters.use(VI(i)); }
        // This fixes the tick order: first oscillator, second oscillator, then the voice section.
        for (FullZdmParamBase* m : osc_arr[0]) { _master_list.push_back(m); }
        for (FullZdmParamBase* m : osc_arr[1]) { _master_list.push_back(m); }
        for (FullZdmParamBase* m : voice_arr) { _master_list.push_back(m); }
        for (FullZdmParamBase* m : _master_list)
        {
            // All masters get the address of the same counter, which makes the epoch common to
            // them. Without snap_flag no master receives one, and tick_masters() does nothing.
            if (_snap_flag) { m->set_snap_epoch(&_snap_epoch); }
        }
        for (int v = 0; v < NBR_VOICES; ++v)
        {
            Voice& voice = _voice_arr[v];
            voice.set_core(*this, v);
            voice.set_buffers(bus());
            // Has to come before the loops below, which reach into the copies made here.
            voice.init_phantom_params(_masters.use_dsp(), osc_arr[0], osc_arr[1], voice_arr);
            voice.set_sample_freq(fs);
            voice.set_filter_type(0);
            voice.set_sub_filter_type(1);
            // Categories 0 and 1 are the two oscillators, in the order in which their master
            // tables were passed above.
            for (int k = 0; k < 2; ++k)
            {
                for (int i = 0; i < OI::PhantomIndex_NBR_ELT; ++i)
                {
                    voice.use_phantom(Voice::Category(k), i).set_inertia_time(0.f);
                    voice.update_lfo(Voice::Category(k), i);
                    voice.update_env(Voice::Category(k), i);
                }
            }
            for (int i = 0; i < VI::PhantomIndex_NBR_ELT; ++i)
            {
                voice.use_phantom(Voice::Category_VOICE, i).set_inertia_time(0.f);
                voice.update_lfo(Voice::Category_VOICE, i);
                voice.update_env(Voice::Category_VOICE, i);
            }
        }
        _mixer.set_sample_freq(fs);
    }

    // As the synth core starts a note: the voice, then the group's latest voice.
    void note_on(int v, int chn, int note, float glide = 0.f, float velo = 1.f, bool retrig = true)
    {
        // The note goes in twice, as a number and as a float: note 60 gives 60 and 60.0f. The
        // group number is the channel, so chn must be below 16.
        _voice_arr[v].set_note_on(chn, note, float(note), glide, velo, retrig);
        _group_arr[chn].set_latest_note_on_voice(v);
    }

    // One sub-block as the synth core renders it.
    void render(long n) noexcept
    {
        tick_masters(n);
        // Marks both noise channels as stale. Without this, do_prepare_noise_buf() would return at
        // once and the voices would get the previous sub-block's noise again.
        _noise_ready[0] = _noise_ready[1] = false;
        _mixer.process_block_start(n);
        for (Voice& v : _voice_arr)
        {
            // All voices were given the same bus, so the mixer has to take each voice's output
            // before the next voice writes there. Silent voices are skipped together with their
            // mixer call.
            if (v.is_active())
            {
                v.process_block(n);
                _mixer.process_block_voice();
            }
        }
        _mixer.process_block_end();
    }

    // The same sub-block through the fast loops' pass: the voices in quads on lane buffers.
    void render_quads(long n) noexcept
    {
        tick_masters(n);
        _noise_ready[0] = _noise_ready[1] = false;
        _mixer.process_block_start(n);
        // The mixer call is passed in as a callback, because the voices' output is ready for the
        // mixer only inside this pass.
        Voice::process_voices_fast(_voice_arr, _lanes, n, [this] { _mixer.process_block_voice(); });
        _mixer.process_block_end();
    }

    // For tests that drive a voice directly: without render(), nothing else marks the noise as
    // stale between two sub-blocks.
    void new_sub_block() noexcept { _noise_ready[0] = _noise_ready[1] = false; }

    // MIDI modulation x of an additive master's parameter in the voice of note slot, which
    // turns the master to poly mode.
    void modulate_poly(VI index, int slot, float x)
    {
        FullZdmParamBase& full = _masters.use(index);
        // The cast is to a reference, so a parameter without MIDI modulation throws std::bad_cast
        // instead of giving null.
        auto&             midi = dynamic_cast<mppi::MidiModParam&>(*full.use_param());
        // The wiring is done once, on the first call, and the channel keeps that one destination.
        // Calls on the same rig should therefore stay with the same index; only slot and x may
        // change.
        if (_poly_chn.get_nbr_dest() == 0)
        {
            // Accepts only masters made with ParModAdditive<1, 1>. Cutoff, resonance and the
            // coarse sub transposition use other rules and make the cast throw.
            dynamic_cast<FullZdmParam<ParModAdditive<1, 1>>&>(full).set_poly_mode(true);
            _poly_chn.set_source(&_poly_src);
            _poly_chn.add_dest(&midi.use_dest(0));
            midi.set_sensibility(1.f);
        }
        // Slot and value are both set before the channel is told of the change, so that it sees
        // them as a pair.
        _poly_src.set_voice(slot);
        _poly_src.set_val(x);
        _poly_chn.value_changed();
    }

    AudioBus&           bus() { return _bus_store[0]; }
    Voice&              use_voice(int v) { return _voice_arr[v]; }
    SynthGroup&         group(int chn) { return _group_arr[chn]; }
    VoiceMixer&         mixer() { return _mixer; }
    VoiceMastersDouble& masters() { return _masters; }
    OscMastersDouble&   osc_masters(int k) { return _osc_masters[k]; }

    // The answer given to voices that ask whether the sub is in use; a test sets it directly.
    bool _sub_flag        = false;
    // Counts generated buffers, not requests: two voices that ask for channel 0 in one sub-block
    // add 1.
    int  _noise_gen_count = 0;

protected:
    const Voice& do_use_voice(int index) const noexcept override { return _voice_arr[index]; }
    SynthGroup&  do_use_group(int chn) noexcept override { return _group_arr[chn]; }
    bool         do_is_using_sub() const noexcept override { return _sub_flag; }
    void         do_prepare_noise_buf(int chn, long n) noexcept override
    {
        // The first request in a sub-block fills the buffer and later ones share it, so all voices
        // hear the same noise. The length is that of the first request. chn must be 0 or 1, the
        // size of the noise arrays.
        if (_noise_ready[chn]) { return; }
        _noise_gen[chn].process_block(bus()[AudioBusIdx_NOISE_0 + chn].data(), n);
        _noise_ready[chn] = true;
        ++_noise_gen_count;
    }

private:
    void tick_masters(long n) noexcept
    {
        if (!_snap_flag) { return; }
        for (FullZdmParamBase* m : _master_list) { m->tick(n); }
    }

    mppi::ModChannel               _poly_chn;
    mppi::ModSrc                   _poly_src;
    bool                           _snap_flag  = false;
    uint32_t                       _snap_epoch = 0;
    // Borrowed pointers to the masters held by _osc_masters and _masters, in tick order.
    std::vector<FullZdmParamBase*> _master_list;
    AudioBusStore                 _bus_store  = create_audio_bus_store();
    AudioBusStore                 _lane_store = create_audio_bus_store();
    // Built from both stores, which must stay declared above it, as members are initialised in
    // order of declaration.
    Voice::LaneSet                _lanes      = Voice::make_lanes(_bus_store[0], _lane_store[0]);
    // The masters come before the voices, so the voices and their copies are destroyed first. The
    // mixer needs the masters' DSP double and the bus store in its initialiser, so it follows them
    // too.
    OscMastersDouble              _osc_masters[2];
    VoiceMastersDouble            _masters;
    std::array<SynthGroup, 16>    _group_arr;
    std::array<Voice, NBR_VOICES> _voice_arr;
    VoiceMixer                    _mixer{_masters.use_dsp(), _bus_store[0]};
    dsp::GenWhiteNoiseFast        _noise_gen[2];
    bool                          _noise_ready[2] = {false, false};
};

}  // namespace tvx::test
