/*
 * Keeps a table from text keys to pointers in a counted slot and frees it with its last holder.
 * The first use_key_ptr_map call of a manager either creates the table with a count of 1 or joins
 * the one in the slot and adds 1; the destructor takes that 1 back. The slot functions below read
 * and write pointer and count together as one record, with plain reads followed by writes, so
 * callers must not overlap.
 */
#include "sys/SharedResourceManager.h"

#include "zel/zdbg/LogCall.h"

#include <ctime>

namespace sys
{

const uint32_t SharedResourceManager::_company_fcc_id = 0x566E746C;  // 'Vntl'
uint32_t       SharedResourceManager::_random_fcc_id  = 0;

namespace
{

// The process-wide slots, keyed by the maker's code and the tag. Every holder of this code
// reaches the same slots.
std::map<uint64_t, SharedResourceManager::PtrRefCount>& use_slot_map()
{
    static std::map<uint64_t, SharedResourceManager::PtrRefCount> slot_map;
    return slot_map;
}

uint64_t slot_key()
{
    // The code is widened before the shift, which would otherwise lose it: it fills the upper 32
    // bits and the tag the lower 32.
    return (uint64_t(SharedResourceManager::_company_fcc_id) << 32) |
           SharedResourceManager::_random_fcc_id;
}

}  // namespace

SharedResourceManager::SharedResourceManager()
{
    use_slot_map();  // built first, so it outlives every manager
    _random_fcc_id = uint32_t(std::time(nullptr));
}

SharedResourceManager::~SharedResourceManager()
{
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO, "SharedResourceManager::dtor");
    // Only a holder releases: a manager that never took the table must not free another's.
    if (_map_ptr == nullptr) { return; }
    PtrRefCount rec;
    get_ptr_ref_count(rec);
    --rec.ref_count;
    set_ref_count(rec.ref_count);
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                         "SharedResourceManager::dtor new ref count is %1%", int(rec.ref_count));
    // At zero the slot's pointer goes back to null, so a later lookup creates a new table instead
    // of finding the deleted one.
    if (rec.ref_count == 0)
    {
        delete static_cast<KeyPtrMap*>(rec.ptr);  // the pointed-to objects are not ours
        _map_ptr = nullptr;
        set_ptr(nullptr);
    }
}

SharedResourceManager& SharedResourceManager::use_instance()
{
    static SharedResourceManager instance;
    return instance;
}

SharedResourceManager::KeyPtrMap* SharedResourceManager::use_key_ptr_map()
{
    // A manager counts itself once, however often it asks: later calls return here, before the
    // count is touched.
    if (_map_ptr != nullptr) { return _map_ptr; }
    PtrRefCount rec;
    get_ptr_ref_count(rec);
    _map_ptr = static_cast<KeyPtrMap*>(rec.ptr);
    if (_map_ptr != nullptr)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                             "SharedResourceManager::use_key_ptr_map found %1%",
                             static_cast<const void*>(_map_ptr));
        ++rec.ref_count;
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                             "SharedResourceManager::use_key_ptr_map new ref count is %1%",
                             int(rec.ref_count));
        // Pointer and raised count go back together; a second holder turns 1 into 2, and the table
        // then survives the first release.
        set_ptr_ref_count(rec);
    }
    else
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                             "SharedResourceManager::use_key_ptr_map create new shared rsrc");
        _map_ptr = new KeyPtrMap;
        set_ptr(_map_ptr);
        set_ref_count(1);
    }
    return _map_ptr;
}

void SharedResourceManager::set_ptr_ref_count(const PtrRefCount& rec)
{
    use_slot_map()[slot_key()] = rec;
}

void SharedResourceManager::get_ptr_ref_count(PtrRefCount& rec) const
{
    rec               = PtrRefCount{};
    const auto& slots = use_slot_map();
    // A lookup with find leaves no empty slot behind. A missing slot reads as null with count 0,
    // which use_key_ptr_map takes as no table yet.
    const auto  it    = slots.find(slot_key());
    if (it != slots.end()) { rec = it->second; }
}

void SharedResourceManager::set_ptr(void* ptr)
{
    PtrRefCount rec;
    // The record is read first so that the count survives the change of pointer; set_ref_count
    // keeps the pointer the same way.
    get_ptr_ref_count(rec);
    rec.ptr = ptr;
    set_ptr_ref_count(rec);
}

void* SharedResourceManager::get_ptr() const
{
    PtrRefCount rec;
    get_ptr_ref_count(rec);
    return rec.ptr;
}

void SharedResourceManager::set_ref_count(int count)
{
    PtrRefCount rec;
    get_ptr_ref_count(rec);
    rec.ref_count = count;
    set_ptr_ref_count(rec);
}

int SharedResourceManager::get_ref_count() const
{
    PtrRefCount rec;
    get_ptr_ref_count(rec);
    return rec.ref_count;
}

}  // namespace sys
