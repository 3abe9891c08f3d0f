#pragma once

#include "zel/util/FileDescriptor.h"

#include <string>
#include <vector>

namespace mppi
{

// Order of a folder's entries for numbering: files before folders, then names compared
// character by character in Unicode upper case. Names equal in upper case fall back to their
// bytes, so the order is total and the numbering repeatable.
class FileNamePredicateCi
{
public:
    explicit FileNamePredicateCi(const std::vector<zel::util::FileDescriptor>& list) noexcept
        : _list(list)
    {
    }
    virtual ~FileNamePredicateCi() = default;

    bool operator()(long idx_1, long idx_2) const;

    // < 0, 0 or > 0 as name_1 sorts before, with or after name_2 ignoring case. Bytes that are
    // not UTF-8 compare as themselves.
    static int compare_ci(const std::string& name_1, const std::string& name_2);

private:
    const std::vector<zel::util::FileDescriptor>& _list;
};

}  // namespace mppi
