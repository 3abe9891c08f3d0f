/*
 * Loads the description text and puts the rendered set into its folders. write_sample_set creates
 * the folders, renders and writes one sample at a time, and clears out other .wav files last, so a
 * failure on the way returns before anything is deleted, though samples already written stay.
 * Failures are reported as false with a message in err.
 */
#include "samples/SampleWriter.h"

#include "samples/SampleSynth.h"

#include "WavFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace samplegen
{

bool write_wav(const std::string& path, int rate, int channels,
               const std::vector<std::int16_t>& frame_arr, std::string& err)
{
    try
    {
        host::write_wav(path, rate, channels, frame_arr);
        return true;
    }
    catch (const host::HostError& e)
    {
        err = e.what();
        return false;
    }
}

bool write_sample_set(const std::vector<SampleDesc>&  desc_arr,
                      const std::vector<std::string>& folder_arr, std::string& err)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // All folders are made before any rendering, so a bad path fails early.
    for (const auto& folder : folder_arr)
    {
        fs::create_directories(folder, ec);
        if (ec || !fs::is_directory(folder))
        {
            err = folder + ": cannot create the folder";
            return false;
        }
    }
    std::set<std::string> file_arr;
    for (const auto& d : desc_arr)
    {
        std::vector<std::int16_t> frame_arr;
        if (!render_sample(d, frame_arr, err)) { return false; }
        for (const auto& folder : folder_arr)
        {
            if (!write_wav(folder + "/" + d.name + ".wav", d.rate, d.channels, frame_arr, err))
            {
                return false;
            }
        }
        file_arr.insert(d.name + ".wav");
    }
    for (const auto& folder : folder_arr)
    {
        // Looks at the folder itself, not at subfolders, and the extension must match in case.
        for (const auto& e : fs::directory_iterator(folder, ec))
        {
            const std::string name = e.path().filename().string();
            if (e.path().extension() == ".wav" && file_arr.count(name) == 0)
            {
                fs::remove(e.path(), ec);
            }
        }
    }
    return true;
}

bool read_text_file(const std::string& path, std::string& text, std::string& err)
{
    constexpr std::size_t kMaxLen = 1 << 20;
    std::ifstream         in(path, std::ios::binary);
    if (!in)
    {
        err = path + ": cannot open";
        return false;
    }
    // One byte over the limit tells a file of exactly 1,048,576 bytes, which is accepted, from a
    // longer one.
    text.assign(kMaxLen + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(std::size_t(in.gcount()));
    // Reaching the end early sets the fail bit on a normal short file, so only bad counts as an
    // error.
    if (in.bad())
    {
        err = path + ": read failed";
        return false;
    }
    if (text.size() > kMaxLen)
    {
        err = path + ": longer than 1 MB";
        return false;
    }
    return true;
}

}  // namespace samplegen
