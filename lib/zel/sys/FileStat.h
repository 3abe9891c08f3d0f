#pragma once

#include "zel/util/FileDescriptor.h"

#include <string>

namespace zel::sys
{

// Reads the catalog information of one item without following a final symbolic link: creation
// date (birth time where the file system records it, else the modification time), content
// modification date, size and flags. Read-only means nobody may write it; hidden and system are
// left clear. 0, or the errno of the failure.
class FileStat
{
public:
    static int read(const std::string& path, const std::string& name, util::FileDescriptor& fd);
};

}  // namespace zel::sys
