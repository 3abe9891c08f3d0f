#pragma once

#include <string>

// The platform's reference to an existing file or folder: here its canonical absolute path,
// UTF-8 bytes as the file system holds them. Empty designates nothing. Copied by value.
struct FSRef
{
    std::string path;

    bool operator==(const FSRef&) const = default;
};
