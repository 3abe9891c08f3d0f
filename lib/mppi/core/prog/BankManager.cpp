/*
 * Holds a bank as a list of programs and turns it into a flat image of equal-sized slots and back.
 * Writing takes one stride from the largest program and pads the smaller ones; reading checks the
 * header and each slot before it touches the list. Beside the programs in use sits a second list
 * of parked ones, filled by reserve_bank and traded with the main list by set_nbr_prog_parked, so
 * the count can change by moving programs.
 */
#include "mppi/core/prog/BankManager.h"

#include "basic/BigEndian.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace mppi
{

BankManager::BankManager() : _prog_arr(1) {}

BankManager::BankManager(int nbr_prog) : _prog_arr(size_t(nbr_prog < 0 ? 0 : nbr_prog)) {}

BankManager& BankManager::operator=(const BankManager& other)
{
    if (this != &other)
    {
        set_nbr_prog(other.get_nbr_prog());
        for (size_t i = 0; i < _prog_arr.size(); ++i)
        {
            _prog_arr[i] = other._prog_arr[i];
            // Set apart from the assignment above, so the copy has the source's flags whatever
            // ProgramSlot's own assignment does with them.
            _prog_arr[i].set_flags(other._prog_arr[i].get_flags());
        }
    }
    return *this;
}

void BankManager::set_nbr_prog(int nbr) { _prog_arr.resize(size_t(nbr < 0 ? 0 : nbr)); }

void BankManager::reserve_memory(long nbr_param, long nbr_extra_byte)
{
    for (ProgramSlot& prog : _prog_arr)
    {
        prog.reserve_nbr_param(nbr_param);
        prog.reserve_extra_byte_size(nbr_extra_byte);
    }
}

void BankManager::reserve_bank(int nbr_prog, long nbr_param, long nbr_extra_byte)
{
    const size_t nbr = size_t(std::max(nbr_prog, 0));
    _prog_arr.reserve(nbr);
    // Parked programs beyond the reservation are let go; the rest must fit every program held.
    while (_prog_arr.size() + _parked_arr.size() > nbr && !_parked_arr.empty())
    {
        // With 2 programs held, 5 parked and nbr 4, three parked ones go and 2 + 2 remain;
        // programs in use stay even when they alone exceed nbr.
        _parked_arr.pop_back();
    }
    // Sized for set_nbr_prog_parked(0), which parks the whole bank, so that push_back there needs
    // no reallocation.
    _parked_arr.reserve(std::max(nbr, _prog_arr.size()));
    while (_prog_arr.size() + _parked_arr.size() < nbr) { _parked_arr.emplace_back(); }
    reserve_memory(nbr_param, nbr_extra_byte);
    for (ProgramSlot& prog : _parked_arr)
    {
        prog.reserve_nbr_param(nbr_param);
        prog.reserve_extra_byte_size(nbr_extra_byte);
    }
}

void BankManager::set_nbr_prog_parked(int nbr)
{
    const size_t target = size_t(std::max(nbr, 0));
    while (_prog_arr.size() > target)
    {
        // Parked from the end and taken back last in, first out: A B C cut to one parks C, then B,
        // and growing to three gives A B C again.
        _parked_arr.push_back(std::move(_prog_arr.back()));
        _prog_arr.pop_back();
    }
    while (_prog_arr.size() < target)
    {
        if (_parked_arr.empty()) { _prog_arr.emplace_back(); }
        else
        {
            _prog_arr.push_back(std::move(_parked_arr.back()));
            _parked_arr.pop_back();
        }
    }
}

long BankManager::get_slot_size() const noexcept
{
    // Every slot must hold its program: a larger program behind program 0 would otherwise be
    // written over its neighbour or past the end of the buffer.
    long slot_size = 0;
    for (const ProgramSlot& prog : _prog_arr)
    {
        slot_size = std::max(slot_size, prog.get_object_size());
    }
    return slot_size;
}

long BankManager::get_object_size() const
{
    return get_header_size() + long(_prog_arr.size()) * get_slot_size();
}

int BankManager::write_to_memory(unsigned char* dst_ptr) const
{
    const long slot_size = get_slot_size();
    basic::write_be_u32(dst_ptr, uint32_t(_prog_arr.size()));
    basic::write_be_u32(dst_ptr + 4, uint32_t(slot_size));
    unsigned char* slot_ptr = dst_ptr + get_header_size();
    for (const ProgramSlot& prog : _prog_arr)
    {
        const long prog_size = prog.get_object_size();
        prog.write_to_memory(slot_ptr);
        // Programs of 100 and 60 bytes give a slot size of 100, 40 bytes of padding here for the
        // second, and 8 + 2 * 100 = 208 bytes in total.
        std::memset(slot_ptr + prog_size, 0, size_t(slot_size - prog_size));
        slot_ptr += slot_size;
    }
    return 0;
}

int BankManager::read_from_memory(const unsigned char* src_ptr, long len)
{
    if (src_ptr == nullptr || len < get_header_size()) { return ProgramSlot::ERR_IMAGE_DAMAGED; }
    const uint32_t nbr_prog  = basic::read_be_u32(src_ptr);
    const uint32_t slot_size = basic::read_be_u32(src_ptr + 4);
    // Values from 2^31 up would turn negative in the cast to int below; with both under that, the
    // 64-bit product in the next test cannot overflow.
    if (int32_t(nbr_prog) < 0 || int32_t(slot_size) < 0) { return ProgramSlot::ERR_IMAGE_DAMAGED; }
    if (int64_t(get_header_size()) + int64_t(nbr_prog) * slot_size > len)
    {
        return ProgramSlot::ERR_IMAGE_DAMAGED;
    }
    // Each program must lie inside its own slot.
    const unsigned char* slot_ptr = src_ptr + get_header_size();
    for (uint32_t i = 0; i < nbr_prog; ++i)
    {
        if (ProgramSlot::check_image(slot_ptr + size_t(i) * slot_size, long(slot_size)) < 0)
        {
            return ProgramSlot::ERR_IMAGE_DAMAGED;
        }
    }

    try
    {
        set_nbr_prog(int(nbr_prog));
        for (uint32_t i = 0; i < nbr_prog; ++i)
        {
            const int ret =
                _prog_arr[i].read_from_memory(slot_ptr + size_t(i) * slot_size, long(slot_size));
            if (ret != 0) { return ret; }
        }
    }
    catch (const std::bad_alloc&)
    {
        return ProgramSlot::ERR_NO_MEMORY;
    }
    return 0;
}

}  // namespace mppi
