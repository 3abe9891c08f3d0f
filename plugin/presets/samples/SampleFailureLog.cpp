/*
 * A fixed table of failed samples, one entry per id, filled by one writer and copied out by
 * readers. The entry count is the only atomic: it is what makes a filled slot visible.
 */
#include "presets/samples/SampleFailureLog.h"

#include "basic/fnc.h"

bool SampleFailureLog::add(long id, int osc, const char* name_0) noexcept
{
    // The writer reads its own entries.
    const int nbr = _nbr_entries.load(std::memory_order_relaxed);
    for (int i = 0; i < nbr; ++i)
    {
        if (_slot_arr[size_t(i)]._id == id) { return false; }
    }
    // A full table drops the new entry and reports false, just as for a known id.
    if (nbr >= MAX_ENTRIES) { return false; }
    Slot& slot = _slot_arr[size_t(nbr)];
    slot._id   = id;
    slot._osc  = osc;
    basic::strncpy_0(slot._name_0, (name_0 != nullptr) ? name_0 : "", NAME_SIZE);
    // Stored last with release order, so a reader that sees the new count also sees the whole
    // slot.
    _nbr_entries.store(nbr + 1, std::memory_order_release);
    return true;
}

void SampleFailureLog::clear() noexcept { _nbr_entries.store(0, std::memory_order_release); }

int SampleFailureLog::get_nbr_entries() const noexcept
{
    return _nbr_entries.load(std::memory_order_acquire);
}

std::vector<SampleFailureLog::Entry> SampleFailureLog::read() const
{
    // The count is taken once, so entries added during the copy wait for the next read.
    const int          nbr = get_nbr_entries();
    std::vector<Entry> res;
    res.reserve(size_t(nbr));
    for (int i = 0; i < nbr; ++i)
    {
        const Slot& slot = _slot_arr[size_t(i)];
        res.push_back({slot._id, slot._osc, std::string(slot._name_0)});
    }
    return res;
}
