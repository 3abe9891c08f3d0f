/*
 * Splits, compares and converts paths as plain text; only the two existence tests ask the file
 * system. The portable variants of the split convert to the system form, split there and convert
 * back, so an escape pair is never cut in half. No state is kept between calls.
 */
#include "sys/FileOp.h"

#include "basic/fnc.h"

#include <sys/stat.h>

namespace sys
{

bool FileOp::is_delimiter(int c) noexcept { return c == FILE_DELIMITER || c == FILE_DELIMITER_ALT; }

bool FileOp::is_delimiter_port(const char* txt_ptr) noexcept
{
    // The second byte is read only after a '^', so an empty string is not read past its
    // terminator.
    return txt_ptr != nullptr && txt_ptr[0] == FILE_PORT_ESC && txt_ptr[1] == FILE_PORT_DELIM;
}

bool FileOp::compare_pathname(const std::string& path_1, const std::string& path_2) noexcept
{
    if (path_1.size() != path_2.size()) { return false; }
    for (size_t i = 0; i < path_1.size(); ++i)
    {
        const char c1 = path_1[i];
        const char c2 = path_2[i];
        if (basic::to_lower_ascii(c1) != basic::to_lower_ascii(c2) &&
            !(is_delimiter(c1) && is_delimiter(c2)))
        {
            return false;
        }
    }
    return true;
}

bool FileOp::compare_pathname_port(const std::string& path_1, const std::string& path_2) noexcept
{
    if (path_1.size() != path_2.size()) { return false; }
    for (size_t i = 0; i < path_1.size(); ++i)
    {
        if (basic::to_lower_ascii(path_1[i]) != basic::to_lower_ascii(path_2[i])) { return false; }
    }
    return true;
}

std::string FileOp::extract_filename(const std::string& path)
{
    // A path ending in '/' has an empty file name: "/a/b/" gives "".
    const size_t pos = path.rfind(FILE_DELIMITER);
    return (pos == std::string::npos) ? path : path.substr(pos + 1);
}

std::string FileOp::extract_pathname(const std::string& path)
{
    // The '/' itself is left off: "/a/b.wav" gives "/a", while "/b.wav" gives an empty string, as
    // a bare name does.
    const size_t pos = path.rfind(FILE_DELIMITER);
    return (pos == std::string::npos) ? std::string() : path.substr(0, pos);
}

std::string FileOp::extract_filename_port(const std::string& path)
{
    // "^/a^/b^^c" becomes "/a/b^c", is cut to "b^c" and returns as "b^^c".
    return conv_path_sys_to_port(extract_filename(conv_path_port_to_sys(path)));
}

std::string FileOp::extract_pathname_port(const std::string& path)
{
    return conv_path_sys_to_port(extract_pathname(conv_path_port_to_sys(path)));
}

// Never opens the file: opening a FIFO or a terminal would wait for a writer.
bool FileOp::is_existing(const std::string& path)
{
    struct stat st;
    // Folders count too. stat follows links, so a link whose target is missing counts as not
    // existing.
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool FileOp::is_regular_file(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FileOp::conv_path_sys_to_port(const std::string& path)
{
    std::string port;
    // Room for the worst case, where each byte is escaped. "a/b^" becomes "a^/b^^".
    port.reserve(path.size() * 2);
    for (const char c : path)
    {
        if (is_delimiter(c))
        {
            port += FILE_PORT_ESC;
            port += FILE_PORT_DELIM;
        }
        else if (c == FILE_PORT_ESC)
        {
            port += FILE_PORT_ESC;
            port += FILE_PORT_ESC;
        }
        else { port += c; }
    }
    return port;
}

std::string FileOp::conv_path_port_to_sys(const std::string& path)
{
    std::string sys_path;
    sys_path.reserve(path.size());
    // Set only between a '^' and the byte after it, so "^^/" reads as an escaped '^' and a plain
    // '/'. A single '^' at the very end adds nothing.
    bool esc_flag = false;
    for (const char c : path)
    {
        if (esc_flag)
        {
            esc_flag = false;
            if (c == FILE_PORT_DELIM) { sys_path += FILE_DELIMITER_ALT; }
            else if (c == FILE_PORT_ESC) { sys_path += FILE_PORT_ESC; }
            // An unknown escape drops both bytes.
        }
        else if (c == FILE_PORT_ESC) { esc_flag = true; }
        else { sys_path += c; }
    }
    return sys_path;
}

}  // namespace sys
