/*
 * Carries MIDI packets from the host to the plug-in's callbacks. A node joins its world through
 * Initialize; Deliver then passes packets to it while the world is logged in, and a direct
 * delivery node forwards them to its callback. The world's mutex guards the node list, the live
 * flags and changes of the log-in state, while the host-wide settings are atomics or live in one
 * shared interface object.
 */
#include "rtas/CEffectMIDI.h"

#include <algorithm>
#include <cmath>

namespace
{
// Shared by all worlds in the process; atomic, so they are read and set without a world's mutex.
std::atomic<bool> host_has_direct_midi{true};
std::atomic<bool> midi_log_in_fails{false};
}  // namespace

bool CEffectMIDIDirectInterface::set_tempo(double bpm) noexcept
{
    // A refused value, such as 0, a negative number, NaN or infinity, leaves the previous tempo in
    // place.
    if (!std::isfinite(bpm) || !(bpm > 0)) { return false; }
    _tempo.store(bpm, std::memory_order_relaxed);
    return true;
}

CEffectMIDIDirectInterface& rtas::use_host_direct_midi() noexcept
{
    // Built on the first call, thread-safely, and shared by all later callers.
    static CEffectMIDIDirectInterface direct;
    return direct;
}

void rtas::set_host_has_direct_midi(bool flag) noexcept { host_has_direct_midi.store(flag); }
bool rtas::get_host_has_direct_midi() noexcept { return host_has_direct_midi.load(); }
void rtas::set_midi_log_in_fails(bool flag) noexcept { midi_log_in_fails.store(flag); }
bool rtas::get_midi_log_in_fails() noexcept { return midi_log_in_fails.load(); }

const CEffectMIDIDirectInterface* CEffectMIDIWorld::GetDirectMidiInterface() const noexcept
{
    if (!IsLoggedIn() || !rtas::get_host_has_direct_midi()) { return nullptr; }
    return &rtas::use_host_direct_midi();
}

int CEffectMIDIWorld::Deliver(const DirectMidiPacket& packet)
{
    // Held through the callbacks, which is what makes log_out and remove_node wait. The mutex is
    // not recursive, so a callback must not log out, or initialize or destroy a node of this
    // world, on this thread.
    std::lock_guard<std::mutex> lock(_mutex);
    // Read under the lock: once log_out has returned, no later delivery gets past this test until
    // the next log_in.
    if (!_logged_in_flag.load()) { return 0; }
    int count = 0;
    for (CEffectMIDINode* node_ptr : _node_arr)
    {
        if (node_ptr->IsLive())
        {
            node_ptr->Receive(packet);
            ++count;
        }
    }
    return count;
}

void CEffectMIDIWorld::log_in()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _logged_in_flag.store(true);
}

void CEffectMIDIWorld::log_out()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _logged_in_flag.store(false);
}

void CEffectMIDIWorld::add_node(CEffectMIDINode& node)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // A node initialized twice keeps a single entry, so it gets each packet once.
    if (std::find(_node_arr.begin(), _node_arr.end(), &node) == _node_arr.end())
    {
        _node_arr.push_back(&node);
    }
    node._live_flag = true;
}

void CEffectMIDIWorld::remove_node(CEffectMIDINode& node) noexcept
{
    std::lock_guard<std::mutex> lock(_mutex);
    node._live_flag = false;
    std::erase(_node_arr, &node);
}

CEffectMIDINode::CEffectMIDINode(CEffectMIDIWorld* world_ptr, uint32_t number, EMIDINodeType type,
                                 std::string name)
    : _world_ptr(world_ptr), _number(number), _type(type), _name(std::move(name))
{
}

CEffectMIDINode::~CEffectMIDINode()
{
    // The world must outlive its nodes, as it is used here. A node that was never initialized is
    // simply not found in the list.
    if (_world_ptr != nullptr) { _world_ptr->remove_node(*this); }
}

ComponentResult CEffectMIDINode::Initialize(uint32_t /*channels*/, unsigned char /*flag*/)
{
    if (_world_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
    _world_ptr->add_node(*this);
    return rtas::NO_ERR;
}

CEffectMIDIDirectDeliveryNode::CEffectMIDIDirectDeliveryNode(CEffectMIDIWorld* world_ptr,
                                                             uint32_t number, Callback callback,
                                                             uintptr_t ref_con, EMIDINodeType type,
                                                             std::string name)
    : CEffectMIDINode(world_ptr, number, type, std::move(name)), _callback(callback),
      _ref_con(ref_con)
{
}

void CEffectMIDIDirectDeliveryNode::Receive(const DirectMidiPacket& packet)
{
    if (_callback == nullptr) { return; }
    DirectMidiPacket copy = packet;  // the plug-in may write into what it is handed
    _callback(0, &copy, _ref_con);
}
