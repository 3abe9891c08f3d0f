/*
 * Walks a folder tree and gives consecutive numbers to the files that both carry the wanted
 * extension and load as a bank. scan_dir sets the counter and converter that the recursion shares
 * through members, and scan_dir_rec fills a temporary map that replaces the caller's only when the
 * walk ends without an exception. Because of those members, scans on one object must not overlap.
 */
#include "mppi/core/prog/MetaPDirScanner.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/FileNamePredicateCi.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "zel/sys/DirectoryLister.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace mppi
{

int MetaPDirScanner::scan_dir(ProgMap& prog_map, const std::string& path, const std::string& ext,
                              BankConverterInterface* conv_ptr)
{
    _next_prog = 0;
    _conv_ptr  = conv_ptr;
    int ret    = 0;
    try
    {
        ProgMap tmp_map;
        scan_dir_rec(tmp_map, path, ext, 0);
        prog_map.swap(tmp_map);
    }
    catch (...)
    {
        ret = -1;
    }
    _next_prog = -1;
    _conv_ptr  = nullptr;
    return ret;
}

void MetaPDirScanner::scan_dir_rec(ProgMap& prog_map, const std::string& path,
                                   const std::string& ext, int depth)
{
    // A path given with its trailing delimiter keeps a single one in the entries' paths.
    std::string folder = path;
    // "/a//" becomes "/a" and then the prefix "/a/"; the size test keeps the root "/" from being
    // emptied.
    while (folder.size() > 1 && folder.back() == _delimiter[0]) { folder.pop_back(); }
    const std::string prefix = (folder == _delimiter) ? folder : folder + _delimiter;

    const zel::sys::DirectoryLister lister(prefix);
    std::vector<long>               idx_arr(size_t(lister.get_nbr_elt()));
    std::iota(idx_arr.begin(), idx_arr.end(), 0L);
    std::sort(idx_arr.begin(), idx_arr.end(), FileNamePredicateCi(lister.get_filelist()));

    for (const long idx : idx_arr)
    {
        const zel::util::FileDescriptor& desc = lister[idx];
        const std::string                name = desc.get_name();
        if (name.empty() || name == "." || name == "..") { continue; }
        const std::string full_path = prefix + name;
        // Links are listed as themselves, so a link to a folder is never followed.
        if (desc.is_directory())
        {
            // The scanned folder has depth 0, so the last level entered is 32; the bound also
            // limits how deep the recursion goes on the stack.
            if (depth < MAX_DEPTH) { scan_dir_rec(prog_map, full_path, ext, depth + 1); }
        }
        else if (check_file_name(name, ext) == 0)
        {
            BankManager scratch;
            if (VtpbFileOp::load_bank(full_path.c_str(), scratch, _conv_ptr, false) ==
                VtpbFileOp::Err_OK)
            {
                // Numbered only after a successful load, so a rejected file leaves no gap.
                prog_map[_next_prog] = full_path;
                ++_next_prog;
            }
        }
    }
}

int MetaPDirScanner::check_file_name(const std::string& name, const std::string& ext)
{
    try
    {
        return (FileNamePredicateCi::compare_ci(keep_extension_only(name), ext) == 0) ? 0 : -1;
    }
    catch (...)
    {
        return -2;
    }
}

std::string MetaPDirScanner::keep_extension_only(const std::string& name)
{
    const size_t pos = name.rfind('.');
    // The dot is left out, so ext must come without one: "a.b.c" gives "c", while "a." and "a"
    // give an empty text.
    return (pos == std::string::npos) ? std::string() : name.substr(pos + 1);
}

}  // namespace mppi
