#pragma once

#include "samples/SampleDesc.h"

#include <cstdint>
#include <string>
#include <vector>

namespace samplegen
{

// Writes a 16-bit PCM WAV file. The bytes go to a temporary file beside the target, which is
// renamed over it only once complete: a failed write leaves the old file as it was.
bool write_wav(const std::string& path, int rate, int channels,
               const std::vector<std::int16_t>& frame_arr, std::string& err);

// Renders every sample of the description once and writes "<name>.wav" into each folder,
// creating the folders. Other ".wav" files in those folders are left-overs of an earlier set
// (a renamed or removed entry) and are deleted, so each folder holds exactly the set.
bool write_sample_set(const std::vector<SampleDesc>&  desc_arr,
                      const std::vector<std::string>& folder_arr, std::string& err);

// Reads the description file, at most 1 MB.
bool read_text_file(const std::string& path, std::string& text, std::string& err);

}  // namespace samplegen
