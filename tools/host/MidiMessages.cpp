/*
 * Builds up the message list: short messages live in their own entry, longer ones in a shared byte
 * store where the entry holds only an offset. Joining two lists therefore copies the second store
 * behind the first and moves its offsets along.
 */
#include "MidiMessages.h"

#include <limits>
#include <stdexcept>

namespace host
{

void MidiMessages::add(double time_s, const uint8_t* head_ptr, size_t head_len,
                       const uint8_t* rest_ptr, size_t rest_len)
{
    const size_t len = head_len + rest_len;
    MidiMessage  m;
    m.time_s          = time_s;
    m.len             = uint32_t(len);
    uint8_t* dest_ptr = m.data;
    if (len > MidiMessage::IN_PLACE)
    {
        // The subtraction cannot wrap as a sum could, and a throw here leaves list and store
        // unchanged.
        if (len > std::numeric_limits<uint32_t>::max() - _store.size())
        {
            throw std::length_error("MIDI messages of more than 4 GB");
        }
        // An offset stays valid when the store moves as it grows; a pointer would not.
        const uint32_t at = uint32_t(_store.size());
        std::memcpy(m.data, &at, sizeof(at));
        _store.resize(_store.size() + len);
        dest_ptr = _store.data() + at;
    }
    if (head_len > 0) { std::memcpy(dest_ptr, head_ptr, head_len); }
    if (rest_len > 0) { std::memcpy(dest_ptr + head_len, rest_ptr, rest_len); }
    _list.push_back(m);
}

void MidiMessages::append(MidiMessages&& later)
{
    if (_list.empty() && _store.empty())
    {
        *this = std::move(later);
        return;
    }
    if (later._store.size() > std::numeric_limits<uint32_t>::max() - _store.size())
    {
        throw std::length_error("MIDI messages of more than 4 GB");
    }
    const uint32_t shift = uint32_t(_store.size());
    _store.insert(_store.end(), later._store.begin(), later._store.end());
    for (MidiMessage m : later._list)
    {
        if (m.len > MidiMessage::IN_PLACE)
        {
            uint32_t at = 0;
            std::memcpy(&at, m.data, sizeof(at));
            // With 100 bytes already stored here, later's offset 20 becomes 120.
            at += shift;
            std::memcpy(m.data, &at, sizeof(at));
        }
        _list.push_back(m);
    }
    later.clear();
}

void MidiMessages::clear() noexcept
{
    _list  = {};
    _store = {};
}

}  // namespace host
