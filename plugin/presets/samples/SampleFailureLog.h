#pragma once

#include <array>
#include <atomic>
#include <string>
#include <vector>

// The samples an oscillator had to play without while audio was rendered, each once, in the
// order met, for the host to name after a render.
//
// Threads: one writer, the audio thread, which never waits or allocates here; any thread reads.
// An entry is written whole before the count that shows it is published, and never again until
// clear, which runs while no block runs.
class SampleFailureLog
{
public:
    static constexpr int  MAX_ENTRIES = 32;  // entries past it are not kept
    static constexpr long NAME_SIZE   = 1024;

    struct Entry
    {
        long        _id  = 0;
        int         _osc = 0;
        std::string _name;  // as the sample's description has it (portable form)
    };

    // False when the id is known already or the log is full. [audio]
    bool add(long id, int osc, const char* name_0) noexcept;
    void clear() noexcept;  // [main, no block running]

    int                get_nbr_entries() const noexcept;  // [any]
    std::vector<Entry> read() const;                      // [any but audio]

private:
    struct Slot
    {
        long _id                = 0;
        int  _osc               = 0;
        char _name_0[NAME_SIZE] = {};
    };

    std::array<Slot, MAX_ENTRIES> _slot_arr{};
    std::atomic<int>              _nbr_entries{0};
};
