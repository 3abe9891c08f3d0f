// tvx-samplegen <description> <folder>...: writes the factory sample set into each folder.
#include "samples/SampleDesc.h"
#include "samples/SampleWriter.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

const char USAGE[] = "usage: tvx-samplegen <description> <folder>...\n"
                     "Renders every sample of the description into \"<name>.wav\" in each folder,\n"
                     "making the folders, and removes other .wav files there.\n";

}  // namespace

// Exit codes are 0 after success or help, 2 when fewer than two arguments follow the program name,
// and 1 when reading, rendering or writing fails. Usage goes to stdout only on request.
int main(int argc, char** argv)
{
    if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))
    {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc < 3)
    {
        std::fputs(USAGE, stderr);
        return 2;
    }
    const auto                         t0 = std::chrono::steady_clock::now();
    std::string                        text;
    std::string                        err;
    std::vector<samplegen::SampleDesc> desc_arr;
    // The short circuit keeps the parser from running on text that failed to load, and err then
    // holds the message of whichever call failed.
    if (!samplegen::read_text_file(argv[1], text, err) ||
        !samplegen::read_sample_desc(text, desc_arr, err))
    {
        std::fprintf(stderr, "tvx-samplegen: %s: %s\n", argv[1], err.c_str());
        return 1;
    }
    // The argc check above ensures that this holds at least one folder.
    const std::vector<std::string> folder_arr(argv + 2, argv + argc);
    if (!samplegen::write_sample_set(desc_arr, folder_arr, err))
    {
        std::fprintf(stderr, "tvx-samplegen: %s\n", err.c_str());
        return 1;
    }
    // Counts one copy of the set: two folders of 1,000,000 bytes each are still reported as
    // 1,000,000.
    std::int64_t bytes = 0;
    for (const auto& d : desc_arr) { bytes += d.get_wav_bytes(); }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("tvx-samplegen: %zu samples, %lld bytes each set, %.2f s\n", desc_arr.size(),
                static_cast<long long>(bytes), s);
    return 0;
}
