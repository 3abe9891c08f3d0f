/*
 * Keeps finished mip tables next to the channel data they came from and copies them out when the
 * same data turns up again. A lookup hashes the data, then compares it byte for byte with the
 * candidates under the lock. Entries are immutable and shared by pointer, so the long copies into
 * and out of them run outside the lock. The list order is the order of last use: a hit moves an
 * entry to the back, and store drops from the front until the new one fits.
 */
#include "presets/samples/SampleTableCache.h"

#include <algorithm>
#include <cstring>

SampleTableCache& SampleTableCache::use_process_cache()
{
    static SampleTableCache cache;
    return cache;
}

uint64_t SampleTableCache::hash_of(const std::vector<float>& src) noexcept
{
    // FNV-1a over the length and at most 4096 spread samples: it only picks the candidates, the
    // data is compared whole, and hashing every byte would cost a tenth of a load.
    constexpr size_t NBR_PICKS = 4096;
    uint64_t         h         = 14695981039346656037ull ^ src.size();
    // Short data has a stride of 1, so every sample enters the hash; a quotient of 0 would keep
    // the loop from advancing.
    const size_t     stride    = std::max<size_t>(1, src.size() / NBR_PICKS);
    for (size_t i = 0; i < src.size(); i += stride)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &src[i], sizeof(bits));
        h = (h ^ bits) * 1099511628211ull;
    }
    return h;
}

SampleTableCache::EntrySPtr SampleTableCache::find_locked(uint64_t                  hash,
                                                          const std::vector<float>& src)
{
    for (auto it = _entry_list.begin(); it != _entry_list.end(); ++it)
    {
        const Entry& e = **it;
        // Bytes, not floats: a NaN equals itself here, as it does in the tables built.
        if (e.hash == hash && e.src.size() == src.size() &&
            std::memcmp(e.src.data(), src.data(), src.size() * sizeof(float)) == 0)
        {
            // Splicing relinks the node without copying it, and the entry found is then the one at
            // the back.
            _entry_list.splice(_entry_list.end(), _entry_list, it);
            return _entry_list.back();
        }
    }
    return {};
}

bool SampleTableCache::find(const std::vector<float>& src, Storage& dst)
{
    if (src.empty()) { return false; }
    const uint64_t hash = hash_of(src);
    // This shared pointer keeps the entry alive while its tables are copied after the lock is
    // released, even if another thread drops it from the list meanwhile.
    EntrySPtr      entry;
    {
        const std::lock_guard lock(_mutex);
        entry = find_locked(hash, src);
        if (entry == nullptr) { return false; }
        ++_nbr_hits;
    }
    dst.init(long(src.size()));
    const Data& d = dst.data();
    for (int k = 0; k < Data::NBR_LEVELS; ++k)
    {
        const std::vector<Data::DataType>& level = entry->level_arr[k];
        if (long(level.size()) != d.get_len(k) + Data::GUARD_BEFORE + Data::GUARD_AFTER)
        {
            return false;  // another layout: built again
        }
        // use_table points at the first sample, with the front guard zone before it, so the copy
        // starts GUARD_BEFORE earlier.
        std::copy(level.begin(), level.end(), d.use_table(k) - Data::GUARD_BEFORE);
    }
    return true;
}

void SampleTableCache::store(const std::vector<float>& src, const Data& tables)
{
    // Tables whose level 0 differs in length from src cannot have been built from it and are not
    // kept.
    if (src.empty() || long(src.size()) != tables.get_len(0)) { return; }
    size_t bytes = src.size() * sizeof(float);
    for (int k = 0; k < Data::NBR_LEVELS; ++k)
    {
        bytes += size_t(tables.get_len(k) + Data::GUARD_BEFORE + Data::GUARD_AFTER) *
                 sizeof(Data::DataType);
    }
    // Needed for the dropping loop below: it could empty the list and still not make room for an
    // entry larger than the budget.
    if (bytes > _budget) { return; }

    auto entry   = std::make_shared<Entry>();
    entry->hash  = hash_of(src);
    entry->src   = src;
    entry->bytes = bytes;
    for (int k = 0; k < Data::NBR_LEVELS; ++k)
    {
        const Data::DataType* begin_ptr = tables.use_table(k) - Data::GUARD_BEFORE;
        entry->level_arr[k].assign(begin_ptr, begin_ptr + tables.get_len(k) + Data::GUARD_BEFORE +
                                                  Data::GUARD_AFTER);
    }

    const std::lock_guard lock(_mutex);
    if (find_locked(entry->hash, src) != nullptr) { return; }  // kept meanwhile by another load
    // With a budget of 64 MiB, 50 held and 20 to add, the oldest entries go until 44 or less
    // remain.
    while (!_entry_list.empty() && _nbr_bytes + bytes > _budget)
    {
        _nbr_bytes -= _entry_list.front()->bytes;
        _entry_list.pop_front();
    }
    _nbr_bytes += bytes;
    _entry_list.push_back(std::move(entry));
}

size_t SampleTableCache::get_nbr_bytes() const
{
    const std::lock_guard lock(_mutex);
    return _nbr_bytes;
}

size_t SampleTableCache::get_nbr_entries() const
{
    const std::lock_guard lock(_mutex);
    return _entry_list.size();
}

long SampleTableCache::get_nbr_hits() const
{
    const std::lock_guard lock(_mutex);
    return _nbr_hits;
}
