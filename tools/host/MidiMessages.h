#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

namespace host
{

// One message at its time in seconds from the start of the song, in 16 bytes: a song of millions
// of messages costs tens of bytes per message, not an allocation each.
struct MidiMessage
{
    // Longest message kept in the message itself: every channel message fits.
    static constexpr uint32_t IN_PLACE = 4;

    double   time_s = 0;
    uint32_t len    = 0;
    // len <= IN_PLACE: the bytes; otherwise the offset of the bytes in the list's store.
    uint8_t data[IN_PLACE] = {};
};
static_assert(sizeof(MidiMessage) == 16);

// Messages in order, those longer than MidiMessage::IN_PLACE (system exclusive) with their bytes
// in one store shared by all. The messages lie in blocks of their own: the list grows without
// ever moving what it holds, so a long song never needs room for two copies of itself.
class MidiMessages
{
public:
    size_t             size() const noexcept { return _list.size(); }
    bool               empty() const noexcept { return _list.empty(); }
    const MidiMessage& operator[](size_t i) const noexcept { return _list[i]; }
    const MidiMessage& back() const noexcept { return _list.back(); }
    // The bytes of a message of this list (inside m itself for a short one).
    const uint8_t* bytes_of(const MidiMessage& m) const noexcept
    {
        if (m.len <= MidiMessage::IN_PLACE) { return m.data; }
        uint32_t at = 0;
        std::memcpy(&at, m.data, sizeof(at));
        return _store.data() + at;
    }

    // Room for long messages of nbr_bytes bytes together. Throws std::bad_alloc.
    void reserve_long_bytes(size_t nbr_bytes) { _store.reserve(nbr_bytes); }
    // After the last message: its bytes, given in one part or two (a head and the rest). Throws
    // std::length_error when the store would pass 4 GB.
    void add(double time_s, const uint8_t* data_ptr, size_t len)
    {
        add(time_s, data_ptr, len, nullptr, 0);
    }
    void add(double time_s, const uint8_t* head_ptr, size_t head_len, const uint8_t* rest_ptr,
             size_t rest_len);
    // Messages from `from` on and those of later, in one stable order of key(message): later's
    // come after these of an equal key. Those from `from` on must be in that order already;
    // later's are put in it here. An empty list takes later's storage as it is.
    template <class Key> void merge(MidiMessages&& later, size_t from, Key key);
    // Every message gone, with the room it took.
    void clear() noexcept;

private:
    void append(MidiMessages&& later);

    std::deque<MidiMessage> _list;
    std::vector<uint8_t>    _store;
};

template <class Key> void MidiMessages::merge(MidiMessages&& later, size_t from, Key key)
{
    const auto before = [&key](const MidiMessage& a, const MidiMessage& b)
    { return key(a) < key(b); };
    const size_t mid = _list.size();
    append(std::move(later));
    const auto first  = _list.begin() + std::ptrdiff_t(std::min(from, mid));
    const auto middle = _list.begin() + std::ptrdiff_t(mid);
    if (!std::is_sorted(middle, _list.end(), before))
    {
        std::stable_sort(middle, _list.end(), before);
    }
    // The buffer it takes is the smaller part's: a few notes merged into a long song cost little.
    std::inplace_merge(first, middle, _list.end(), before);
}

}  // namespace host
