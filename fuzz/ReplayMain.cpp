// Runs a fuzz target over files, outside libFuzzer: every file named, and every file inside the
// folders named (a missing folder is fine: a target may have no kept crash yet).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace
{

int run_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    // A copy of exactly the file's length, so that a read past the end is a real overrun.
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(data.empty() ? nullptr : data.data(), data.size());
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    int nbr_files = 0;
    int failures  = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path arg(argv[i]);
        std::error_code             ec;
        if (std::filesystem::is_directory(arg, ec))
        {
            for (const auto& entry : std::filesystem::directory_iterator(arg))
            {
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                {
                    failures += run_file(entry.path());
                    ++nbr_files;
                }
            }
        }
        else if (std::filesystem::exists(arg, ec))
        {
            failures += run_file(arg);
            ++nbr_files;
        }
    }
    std::printf("replayed %d inputs\n", nbr_files);
    return failures == 0 ? 0 : 1;
}
