#pragma once

#include "basic/SerializableInterface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mppi
{

// One program: flags, a name, one normalised value per host parameter and opaque extra bytes
// (the product's preset data). Its big-endian image:
//   0 flags (u32), 4 name field size s (16 bits, written 64), 6 value count n (16 bits),
//   8 extra-byte count e (u32), 12 name, 12 + s values (IEEE-754 single, big-endian),
//   12 + s + 4 n extra bytes.
// Assignment keeps the target's flags and reuses its storage when the capacity suffices, so a
// reserved program can be refilled without allocating.
class ProgramSlot : public basic::SerializableInterface
{
public:
    static constexpr int  NAME_LEN    = 64;  // name field, terminating zero included
    static constexpr long HEADER_SIZE = 12;

    // read_from_memory results besides 0
    static constexpr int ERR_IMAGE_DAMAGED = -1;  // counts or sizes that do not fit the data
    static constexpr int ERR_NO_MEMORY     = -2;

    ProgramSlot();
    ProgramSlot(const ProgramSlot& other);
    ProgramSlot& operator=(const ProgramSlot& other);
    // Moves take the storage along, so a parked program keeps its reserved room.
    ProgramSlot(ProgramSlot&& other) noexcept            = default;
    ProgramSlot& operator=(ProgramSlot&& other) noexcept = default;
    ~ProgramSlot() override                              = default;

    // Validates the whole image first: on an error the program is left as it was.
    int         read_from_memory(const unsigned char* src_ptr, long len) override;
    int         write_to_memory(unsigned char* dst_ptr) const override;  // 0
    long        get_object_size() const override;
    static long get_object_size_from_param(long nbr_param, long nbr_extra_byte) noexcept;
    // Size of the image at src_ptr as its header states it, or ERR_IMAGE_DAMAGED when the
    // header is negative or the image runs past len.
    static long check_image(const unsigned char* src_ptr, long len) noexcept;

    void        set_name(const char* name_0);  // cut to NAME_LEN - 1 characters
    void        set_name(const std::string& name);
    const char* get_name() const noexcept { return _name; }
    void        set_flags(long flags) noexcept { _flags = uint32_t(flags); }
    long        get_flags() const noexcept { return long(_flags); }

    int  get_nbr_param() const noexcept { return int(_param_arr.size()); }
    void set_nbr_param(int nbr);  // new values 0
    void reserve_nbr_param(long nbr);
    // Index not checked: 0 to get_nbr_param() - 1.
    float&       operator[](long index) noexcept { return _param_arr[size_t(index)]; }
    const float& operator[](long index) const noexcept { return _param_arr[size_t(index)]; }

    long get_extra_byte_size() const noexcept { return long(_extra_arr.size()); }
    void set_extra_byte_size(long size);  // new bytes 0
    void reserve_extra_byte_size(long size);
    void set_extra_byte(long index, unsigned char val) noexcept { _extra_arr[size_t(index)] = val; }
    unsigned char  get_extra_byte(long index) const noexcept { return _extra_arr[size_t(index)]; }
    unsigned char* use_extra_byte_buf() noexcept { return _extra_arr.data(); }
    const unsigned char* use_extra_byte_buf() const noexcept { return _extra_arr.data(); }

private:
    std::vector<float>         _param_arr;
    std::vector<unsigned char> _extra_arr;
    char                       _name[NAME_LEN] = {};
    uint32_t                   _flags          = 0;
};

}  // namespace mppi
