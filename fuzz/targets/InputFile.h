#pragma once

// The input of a fuzz target as a file on disk, for readers that take a path.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Writes the whole input to path; false when the file can't be made or written.
inline bool write_input_file(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) { return false; }
    // An empty input may come as a null pointer, which fwrite must not be given.
    const bool ok_flag = (size == 0 || std::fwrite(data, 1, size, f) == size);
    return std::fclose(f) == 0 && ok_flag;
}
