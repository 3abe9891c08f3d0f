#pragma once

#include <string>

namespace zel::sys
{

// The platform's reference to a file or folder: its canonical absolute path (UTF-8, no "." or
// ".." components, no symbolic links).
struct FSRef
{
    std::string _path;
};

}  // namespace zel::sys
