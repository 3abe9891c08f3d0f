#pragma once

#include "rtas/RtasTypes.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// The host's direct-MIDI interface: from version 2 on it answers the host's tempo. [any]
class CEffectMIDIDirectInterface
{
public:
    int32_t GetVersion() const noexcept { return _version.load(std::memory_order_relaxed); }
    // Beats per minute; 120 until the host gives a tempo.
    double GetCurrentTempo() const noexcept { return _tempo.load(std::memory_order_relaxed); }

    void set_version(int32_t version) noexcept { _version.store(version); }
    // Only a finite tempo above 0 is taken; answers whether it was.
    bool set_tempo(double bpm) noexcept;

private:
    std::atomic<int32_t> _version{2};
    std::atomic<double>  _tempo{120.0};
};

class CEffectMIDINode;

// The MIDI of one process: its log-in state and its delivery nodes. The host delivers from its MIDI
// thread; log-out and node removal wait for a delivery in progress, so no node is called after
// MIDILogOut returned or after it was destroyed.
class CEffectMIDIWorld
{
public:
    CEffectMIDIWorld()                                   = default;
    CEffectMIDIWorld(const CEffectMIDIWorld&)            = delete;
    CEffectMIDIWorld& operator=(const CEffectMIDIWorld&) = delete;

    bool IsLoggedIn() const noexcept { return _logged_in_flag.load(); }
    // The host's interface while logged in with a host that has one, else null.
    const CEffectMIDIDirectInterface* GetDirectMidiInterface() const noexcept;

    // [midi] Hands the packet to every live node; answers how many took it.
    int Deliver(const DirectMidiPacket& packet);

private:
    friend class CEffectMIDINode;
    friend class CEffectProcessMIDI;

    void log_in();
    void log_out();
    void add_node(CEffectMIDINode& node);
    void remove_node(CEffectMIDINode& node) noexcept;

    std::mutex                    _mutex;
    std::atomic<bool>             _logged_in_flag{false};
    std::vector<CEffectMIDINode*> _node_arr;
};

using EMIDINodeType = int32_t;

class CEffectMIDINode
{
public:
    CEffectMIDINode(CEffectMIDIWorld* world_ptr, uint32_t number, EMIDINodeType type,
                    std::string name);
    virtual ~CEffectMIDINode();
    CEffectMIDINode(const CEffectMIDINode&)            = delete;
    CEffectMIDINode& operator=(const CEffectMIDINode&) = delete;

    // Makes the node live: from now on it receives the packets delivered to its world.
    ComponentResult Initialize(uint32_t channels, unsigned char flag);

    uint32_t           GetNumber() const noexcept { return _number; }
    EMIDINodeType      GetType() const noexcept { return _type; }
    const std::string& GetName() const noexcept { return _name; }
    bool               IsLive() const noexcept { return _live_flag; }

protected:
    friend class CEffectMIDIWorld;
    virtual void Receive(const DirectMidiPacket& packet) = 0;  // [midi]

private:
    CEffectMIDIWorld* _world_ptr;
    uint32_t          _number;
    EMIDINodeType     _type;
    std::string       _name;
    bool              _live_flag = false;
};

// Calls a function of the plug-in with each packet and the reference value given at creation.
class CEffectMIDIDirectDeliveryNode : public CEffectMIDINode
{
public:
    using Callback = void (*)(char flag, DirectMidiPacket* packet_ptr, uintptr_t ref_con);

    CEffectMIDIDirectDeliveryNode(CEffectMIDIWorld* world_ptr, uint32_t number, Callback callback,
                                  uintptr_t ref_con, EMIDINodeType type, std::string name);

protected:
    void Receive(const DirectMidiPacket& packet) override;

private:
    Callback  _callback;
    uintptr_t _ref_con;
};

namespace rtas
{
// The host's side, the same for every process.
CEffectMIDIDirectInterface& use_host_direct_midi() noexcept;
void                        set_host_has_direct_midi(bool flag) noexcept;
bool                        get_host_has_direct_midi() noexcept;
void                        set_midi_log_in_fails(bool flag) noexcept;
bool                        get_midi_log_in_fails() noexcept;
}  // namespace rtas
