#pragma once

#include "dsp/osc/SampleData.h"
#include "dsp/osc/SplLoadMonoData.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

// Mip tables built in this process, by the channel data they were built from: a load of the same
// data (another instance's, the same file again) copies them instead of filtering it again. The
// tables depend on that data alone, and the data itself is compared, so a changed file is never
// served old tables. Kept up to a byte budget, the least recently used dropped first.
// Background threads, under a lock; the audio thread never comes here.
class SampleTableCache
{
public:
    using Data    = dsp::SampleDataMip;
    using Storage = dsp::SplLoadMonoData<Data>;

    static constexpr size_t DEFAULT_BUDGET = size_t(64) << 20;  // bytes

    explicit SampleTableCache(size_t budget = DEFAULT_BUDGET) noexcept : _budget(budget) {}
    SampleTableCache(const SampleTableCache&)            = delete;
    SampleTableCache& operator=(const SampleTableCache&) = delete;

    // The one every sample load of the process shares.
    static SampleTableCache& use_process_cache();

    // When tables built from src are kept: dst laid out for src's length, the tables with their
    // guard zones copied in, true. Throws std::bad_alloc from the layout.
    bool find(const std::vector<float>& src, Storage& dst);
    // Keeps tables just built from src; nothing when they alone exceed the budget.
    void store(const std::vector<float>& src, const Data& tables);

    size_t get_nbr_bytes() const;
    size_t get_nbr_entries() const;
    long   get_nbr_hits() const;

private:
    struct Entry
    {
        uint64_t                    hash = 0;
        std::vector<float>          src;
        std::vector<Data::DataType> level_arr[Data::NBR_LEVELS];  // guards included
        size_t                      bytes = 0;
    };
    using EntrySPtr = std::shared_ptr<const Entry>;

    static uint64_t hash_of(const std::vector<float>& src) noexcept;
    // Under the lock; moves the entry found to the back (most recently used).
    EntrySPtr find_locked(uint64_t hash, const std::vector<float>& src);

    mutable std::mutex   _mutex;
    std::list<EntrySPtr> _entry_list;  // least recently used first
    size_t               _budget;
    size_t               _nbr_bytes = 0;
    long                 _nbr_hits  = 0;
};
