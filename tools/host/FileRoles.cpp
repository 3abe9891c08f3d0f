/*
 * Tells whether one of a run's output files would land on a file the run reads or on another of
 * its outputs. The add calls only note option and path and skip empty paths, so they never touch
 * the disk. The work happens in find_clash, which turns each path into an Identity and compares
 * those. Its answer therefore holds for the disk as it is at that moment, and every file must be
 * added before the call.
 */
#include "FileRoles.h"

#include "OutputFile.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <optional>

namespace host
{

namespace
{

// dev and ino mean something only while exists is set; otherwise place alone identifies the file.
struct Identity
{
    bool        exists = false;
    dev_t       dev    = 0;
    ino_t       ino    = 0;
    std::string place;  // the canonical path, for a file not there yet and for folders
};

// Empty when realpath fails, for instance because the path does not exist; callers test for that.
std::string canonical(const std::string& path)
{
    char       buf[PATH_MAX];
    const bool ok = ::realpath(path.c_str(), buf) != nullptr;
    return ok ? std::string(buf) : std::string();
}

// Nothing when the name leads to a device, a FIFO or a folder, which no output replaces.
std::optional<Identity> identify(const std::string& path)
{
    Identity    id;
    struct stat st
    {
    };
    // stat follows links, so a link to a regular file gets the identity of its target.
    if (::stat(path.c_str(), &st) == 0)
    {
        if (!S_ISREG(st.st_mode)) { return std::nullopt; }
        id.exists = true;
        id.dev    = st.st_dev;
        id.ino    = st.st_ino;
        id.place  = canonical(path);
        return id;
    }
    // Not there: its folder through its links, then its name.
    const std::string target = OutputFile::resolve_links(path);
    const size_t      slash  = target.rfind('/');
    // The slash stays with the folder, so that "/a.wav" gives "/" and not an empty folder name.
    const std::string folder = (slash == std::string::npos) ? "." : target.substr(0, slash + 1);
    const std::string name   = (slash == std::string::npos) ? target : target.substr(slash + 1);
    const std::string real   = canonical(folder);
    id.place                 = (real.empty() ? folder : real + "/") + name;
    return id;
}

bool same_file(const Identity& a, const Identity& b)
{
    // Device and inode also match two hard links to one file, whose paths differ.
    if (a.exists && b.exists) { return a.dev == b.dev && a.ino == b.ino; }
    return !a.exists && !b.exists && a.place == b.place;
}

bool is_under(const Identity& file, const std::string& folder_path)
{
    const std::string folder = canonical(folder_path);
    // The character after the folder's name must be a slash: "/b/xy/a" starts with "/b/x" but is
    // not under it.
    return !folder.empty() && !file.place.empty() && file.place.size() > folder.size() &&
           file.place.compare(0, folder.size(), folder) == 0 &&
           (folder.back() == '/' || file.place[folder.size()] == '/');
}

}  // namespace

void FileRoles::add_input(const std::string& option, const std::string& path)
{
    if (!path.empty()) { _in_arr.push_back(Entry{option, path, false}); }
}

void FileRoles::add_input_folder(const std::string& option, const std::string& path)
{
    if (!path.empty()) { _in_arr.push_back(Entry{option, path, true}); }
}

void FileRoles::add_output(const std::string& option, const std::string& path)
{
    if (!path.empty()) { _out_arr.push_back(Entry{option, path, false}); }
}

std::string FileRoles::find_clash() const
{
    for (size_t i = 0; i < _out_arr.size(); ++i)
    {
        const Entry&                  out    = _out_arr[i];
        const std::optional<Identity> out_id = identify(out.path);
        if (!out_id) { continue; }
        const std::string head = out.option + " " + out.path + " would replace ";
        for (const Entry& in : _in_arr)
        {
            if (in.folder_flag)
            {
                if (is_under(*out_id, in.path))
                {
                    return head + "a file of " + in.option + " " + in.path;
                }
            }
            else if (const std::optional<Identity> in_id = identify(in.path);
                     in_id && same_file(*out_id, *in_id))
            {
                return head + in.option + " " + in.path;
            }
        }
        // Looking only at earlier outputs meets each pair once and keeps an output from clashing
        // with itself.
        for (size_t k = 0; k < i; ++k)
        {
            const std::optional<Identity> other = identify(_out_arr[k].path);
            if (other && same_file(*out_id, *other))
            {
                return head + "the output " + _out_arr[k].option + " " + _out_arr[k].path;
            }
        }
    }
    return std::string();
}

}  // namespace host
