#pragma once

#include <string>
#include <vector>

namespace host
{

// The files one run reads and writes, each with the option that names it, so that no output
// replaces an input or another output. Two names are the same file when they lead to the same
// device and inode, or, for a file not there yet, to the same place through the links of its
// path. A folder input holds every file under it. Devices and FIFOs are written, not replaced,
// so they meet nothing.
class FileRoles
{
public:
    void add_input(const std::string& option, const std::string& path);
    void add_input_folder(const std::string& option, const std::string& path);
    void add_output(const std::string& option, const std::string& path);

    // Empty, or one line naming the output and the input or output it would replace.
    std::string find_clash() const;

private:
    struct Entry
    {
        std::string option;
        std::string path;
        bool        folder_flag = false;
    };
    std::vector<Entry> _in_arr;
    std::vector<Entry> _out_arr;
};

}  // namespace host
