// Runs a fuzz target over files, outside libFuzzer: every file named, and every file inside the
// folders named. A missing path is an error unless marked optional.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace
{

// Returns the number of failures to add, 0 or 1. Only a file that cannot be opened counts; what
// the target returns is ignored, since a target reports a finding by ending the process.
int run_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    // Filled through input iterators, this vector grows in steps and may keep spare capacity,
    // which could hide an overrun.
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    // A copy of exactly the file's length, so that a read past the end is a real overrun.
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    // Empty input arrives as a null pointer with size 0, so a target has to cope with that pair.
    LLVMFuzzerTestOneInput(data.empty() ? nullptr : data.data(), data.size());
    return 0;
}

const char USAGE[] =
    "usage: replay_<target> [--optional] PATH...\n"
    "Runs the fuzz target over every file named and every file inside the folders named. A path\n"
    "that does not exist is an error, unless --optional stands before it (a folder of kept\n"
    "crash inputs that a target does not have yet).\n";

}  // namespace

int main(int argc, char* argv[])
{
    int  nbr_files     = 0;
    int  failures      = 0;
    bool optional_flag = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string opt = argv[i];
        if (opt == "--help" || opt == "-h")
        {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (opt == "--optional")
        {
            optional_flag = true;
            continue;
        }
        const std::filesystem::path arg(argv[i]);
        std::error_code             ec;
        // With an error code the query does not throw: a path that cannot be examined yields false
        // and falls through to the tests below.
        if (std::filesystem::is_directory(arg, ec))
        {
            for (const auto& entry : std::filesystem::directory_iterator(arg))
            {
                // Subfolders are not entered, and names starting with a dot are passed over.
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
        else if (!optional_flag)
        {
            std::fprintf(stderr, "no such file or folder: %s\n", arg.c_str());
            ++failures;
        }
        // The option covers one path: in "--optional a b" a missing a is forgiven, a missing b is
        // a failure.
        optional_flag = false;
    }
    if (argc < 2)
    {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::printf("replayed %d inputs\n", nbr_files);
    // An empty folder still succeeds, with 0 inputs replayed.
    return failures == 0 ? 0 : 1;
}
