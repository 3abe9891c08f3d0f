#pragma once

#include "mppi/core/iface/PluginCmdInterface.h"
#include "mppi/midi/MidiMgr.h"
#include "mppi/midi/dev/MidiDevSelDispatcher.h"
#include "mppi/mppi_rtas/RtasMacMidiDevSelComp.h"

namespace dsprun
{

class DspSession;

// The plug-in's own MIDI input in front of a DSP session: the host adapter's input device, the
// MIDI manager with the controller bindings the DSP object sets up, and the channel states that
// keep the sustain pedal, pitch bend and the rest of what a channel holds. Messages queue as the
// host's delivery queues them and reach the DSP object at the start of the next block.
class HostMidiPort
{
public:
    // Before session.start(), which sets up the bindings.
    explicit HostMidiPort(DspSession& session);
    HostMidiPort(const HostMidiPort&)            = delete;
    HostMidiPort& operator=(const HostMidiPort&) = delete;

    // After session.start(): the manager and its input device, as the plug-in starts them.
    // 0 or the failing step's code.
    int start();
    // One packet for the next block, stamped with its offset in it, as the host delivers it.
    void send(const DirectMidiPacket& packet) noexcept { _comp.push_back_packet(packet); }
    // Just before each block.
    void process_pre() { _comp.process_pre(); }

private:
    // Controller values bound to parameters reach the DSP object as the host's writes do.
    class Cmd : public mppi::PluginCmdInterface
    {
    public:
        explicit Cmd(DspSession& session) : _session(session) {}
        bool is_param_free(int, int) override { return true; }
        bool reserve_param(int, int) override { return true; }
        void release_param(int, int) override {}
        bool set_param_pi(long index, float val, int priority) override;
        void set_param_host(long, float, int) override {}
        bool set_param_pi_and_host(long index, float val, int priority) override
        {
            return set_param_pi(index, val, priority);
        }
        void set_program_pi_and_host(const mppi::ProgramSlot&, int, bool, bool) override {}

    private:
        DspSession& _session;
    };

    Cmd                         _cmd;
    mppi::RtasMacMidiDevSelComp _comp;
    mppi::MidiDevSelDispatcher  _sel;
    mppi::MidiMgr               _mgr;
};

}  // namespace dsprun
