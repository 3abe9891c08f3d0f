// MIDI events as the receiver chain delivers them, in any order and with any channel and note
// numbers, into the synth core, with parameter writes and blocks in between. Pitches and bends
// stay in the ranges the MIDI layer can produce.
#include "engine/AudioBus.h"
#include "engine/CpuOpt.h"
#include "engine/voice/param/ParamTempo.h"
#include "engine/voice/SynthCore.h"

#include "mppi/mod/ModChannel.h"
#include "mppi/units/FreqUnit.h"

#include "ZdmDspDouble.h"
#include "support/MpcFakes.h"

#include <cstddef>
#include <cstdint>

namespace
{

// Members are built in declaration order, and core takes dsp, freq and store[0] in its
// initialiser, so it has to stay declared after them.
struct Rig
{
    Rig()
    {
        CpuOpt::setup();
        // The SharedPtr takes over this raw pointer, so nothing here deletes it.
        auto* tempo = new ParamTempo;
        tempo->init(120.0, 0, dsp.get_time_unit());
        dsp.register_param(basic::SharedPtr<mppi::NormalizedParamInterface>(tempo));
        core.init(trig, hp);
    }

    tvx::test::ZdmDspDouble     dsp;
    tvx::test::HiddenParamsFake hp;
    mppi::FreqUnit              freq;
    mppi::ModChannel            trig;
    AudioBusStore               store = create_audio_bus_store();
    SynthCore                   core{dsp, freq, store[0]};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first call and reused for every later input, which is why the calls below put
    // the core back to a starting state before any event.
    static Rig rig;
    SynthCore& core = rig.core;
    core.set_ovrspl(1);
    core.set_default_state();
    core.set_sample_freq(44100.f);
    core.set_all_sounds_off();
    core.tick(64);
    // Each event takes six bytes and a shorter tail is ignored: 13 bytes give two events.
    for (std::size_t pos = 0; pos + 6 <= size; pos += 6)
    {
        const std::uint8_t* e    = data + pos;
        // The signed cast gives -128 to 127, so negative and too large channels and notes both
        // occur.
        const int           chn  = int(std::int8_t(e[1]));
        const int           note = int(std::int8_t(e[2]));
        const float         bend = float(std::int8_t(e[3])) / 4.f;  // -32 .. 32 semitones
        // Ranges from 0 to 255 / 64, about 3.98, so velocities above 1 are sent too.
        const float         velo = float(e[4]) / 64.f;
        switch (e[0] % 8)
        {
        case 0: core.send_midi_note_on(chn, note, float(note) + bend, 0.f, velo, e[5] & 1); break;
        case 1: core.send_midi_note_off(chn, note, velo); break;
        case 2: core.send_midi_pitch_bend(chn, bend); break;
        case 3: core.send_midi_chn_cmd(chn, e[3] % 16, e[4], e[5]); break;
        // Block length is 1 to 64, never 0.
        case 4: core.process_block(1 + e[3] % 64); break;
        case 5:
        {
            // Ids run from 1 to 405: bytes 1 and 200 give 456 % 405 = 51, so id 52.
            const int id = 1 + (int(e[3]) * 256 + e[4]) % 405;
            rig.dsp.get_param_ref(id).set_val(float(e[5]) / 255.f);
            break;
        }
        case 6: rig.hp.use_param_ref(0).set_val(float(e[5]) / 255.f); break;
        default: core.set_ovrspl(1 + (e[3] & 1)); break;
        }
    }
    // Renders whatever the last events left pending, and runs even when the input held no event.
    core.process_block(64);
    return 0;
}
