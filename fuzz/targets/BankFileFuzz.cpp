// Bank files from disk and from memory: a damaged file gives a code and leaves the destination
// bank as it was; an accepted one saves and loads back to the same image.
#include "InputFile.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/VtpbFileOp.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

const std::string& file_path()
{
    static const std::string path = "/tmp/tvx_fuzz_bank_" + std::to_string(::getpid()) + ".zdm";
    return path;
}

std::vector<unsigned char> image_of(const mppi::BankManager& bank)
{
    std::vector<unsigned char> img(size_t(bank.get_object_size()), 0);
    bank.write_to_memory(img.data());
    return img;
}

void check(int ret, const mppi::BankManager& bank, const std::vector<unsigned char>& before)
{
    if (ret != 0)
    {
        if (image_of(bank) != before) { std::abort(); }
        return;
    }
    if (mppi::VtpbFileOp::save_bank(file_path().c_str(), bank) != 0) { return; }
    mppi::BankManager back(3);
    if (mppi::VtpbFileOp::load_bank(file_path().c_str(), back, nullptr, false) != 0 ||
        image_of(back) != image_of(bank))
    {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    mppi::BankManager                bank(2);
    const std::vector<unsigned char> before = image_of(bank);
    check(mppi::VtpbFileOp::load_bank_mem(data, long(size), bank, nullptr, false), bank, before);

    if (write_input_file(file_path(), data, size))
    {
        mppi::BankManager file_bank(2);
        check(mppi::VtpbFileOp::load_bank(file_path().c_str(), file_bank, nullptr, false),
              file_bank, before);
    }
    ::unlink(file_path().c_str());
    return 0;
}
