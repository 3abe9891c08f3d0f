#pragma once

#include <map>
#include <string>

namespace mppi
{

class BankConverterInterface;

// Numbers every valid bank file below a folder from 0: a folder's own files first, in name
// order ignoring case, then each subfolder in turn, depth first. Main thread.
class MetaPDirScanner
{
public:
    using ProgMap = std::map<int, std::string>;

    // Folders deeper than this below the scanned one are not entered.
    static constexpr int MAX_DEPTH = 32;

    MetaPDirScanner()          = default;
    virtual ~MetaPDirScanner() = default;

    // 0 with prog_map replaced by the new map; -1 when the scan threw, prog_map unchanged.
    int scan_dir(ProgMap& prog_map, const std::string& path, const std::string& ext,
                 BankConverterInterface* conv_ptr);

    // 0 when the name's extension is ext ignoring case, -1 when not, -2 when the test threw.
    static int         check_file_name(const std::string& name, const std::string& ext);
    static std::string keep_extension_only(const std::string& name);

private:
    void scan_dir_rec(ProgMap& prog_map, const std::string& path, const std::string& ext,
                      int depth);

    int                     _next_prog = -1;
    BankConverterInterface* _conv_ptr  = nullptr;
    std::string             _delimiter = "/";
};

}  // namespace mppi
