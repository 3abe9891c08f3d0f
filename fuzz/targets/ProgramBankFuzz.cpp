// Program and bank images from bank files and host chunks: the readers must refuse whatever does
// not fit the bytes given, and whatever they accept must write out and read back unchanged.
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/ProgramSlot.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

template <typename T> void check_round_trip(const T& obj)
{
    std::vector<unsigned char> img(size_t(obj.get_object_size()), 0);
    obj.write_to_memory(img.data());
    T back;
    if (back.read_from_memory(img.data(), long(img.size())) != 0) { std::abort(); }
    std::vector<unsigned char> again(size_t(back.get_object_size()), 0);
    back.write_to_memory(again.data());
    if (again != img) { std::abort(); }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    mppi::ProgramSlot prog;
    if (prog.read_from_memory(data, long(size)) == 0) { check_round_trip(prog); }
    mppi::BankManager bank;
    if (bank.read_from_memory(data, long(size)) == 0) { check_round_trip(bank); }
    return 0;
}
