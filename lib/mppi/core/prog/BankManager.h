#pragma once

#include "basic/SerializableInterface.h"
#include "mppi/core/prog/ProgramSlot.h"

#include <vector>

namespace mppi
{

// An ordered list of programs held by value. Its big-endian image: program count N (u32), slot
// size S (u32), then program i at 8 + i S. Each program's own header decides its layout; S only
// sets the stride.
class BankManager : public basic::SerializableInterface
{
public:
    BankManager();  // one default program
    explicit BankManager(int nbr_prog);
    BankManager(const BankManager& other) = default;
    // A full copy, flags included; programs reuse their storage where it suffices.
    BankManager& operator=(const BankManager& other);
    ~BankManager() override = default;

    // Exchanges the programs without copying them.
    void swap(BankManager& other) noexcept { _prog_arr.swap(other._prog_arr); }

    int  get_nbr_prog() const noexcept { return int(_prog_arr.size()); }
    void set_nbr_prog(int nbr);  // appends default programs or drops from the end

    // Index not checked: 0 to get_nbr_prog() - 1.
    ProgramSlot&       operator[](int index) noexcept { return _prog_arr[size_t(index)]; }
    const ProgramSlot& operator[](int index) const noexcept { return _prog_arr[size_t(index)]; }
    void store(int index, const ProgramSlot& prog) { _prog_arr[size_t(index)] = prog; }
    void load(int index, ProgramSlot& prog) const { prog = _prog_arr[size_t(index)]; }

    // Capacity in every program held now.
    void reserve_memory(long nbr_param, long nbr_extra_byte);
    // Room for nbr_prog programs of that capacity: the list itself and, behind the programs held
    // now, parked programs. Together with set_nbr_prog_parked, a bank of up to nbr_prog such
    // programs is then copied in without allocating. Installing a bank by assignment, swap or
    // image reading may drop the room: reserve again after it.
    void reserve_bank(int nbr_prog, long nbr_param, long nbr_extra_byte);
    // set_nbr_prog that moves programs to and from the parked ones; allocates only beyond the
    // reserved count. The programs keep their old content.
    void set_nbr_prog_parked(int nbr);

    static constexpr long get_header_size() noexcept { return 8; }
    // The largest program image, which is program 0's in a bank of programs of one size; 0 for
    // an empty bank.
    long get_slot_size() const noexcept;
    long get_object_size() const override;
    // Writes the header, then every program at its slot; a smaller program's slot is padded
    // with zeros. 0.
    int write_to_memory(unsigned char* dst_ptr) const override;
    // Validates the whole image first: on an error the bank is left as it was.
    int read_from_memory(const unsigned char* src_ptr, long len) override;

private:
    std::vector<ProgramSlot> _prog_arr;
    std::vector<ProgramSlot> _parked_arr;  // reserved programs beyond the count
};

}  // namespace mppi
