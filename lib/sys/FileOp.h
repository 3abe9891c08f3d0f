#pragma once

#include <string>

namespace sys
{

// Paths as text: delimiters, comparison, splitting, existence, and the portable form in which
// paths are stored in settings ('/' written "^/", '^' written "^^").
class FileOp
{
public:
    static constexpr char FILE_DELIMITER     = '/';
    static constexpr char FILE_DELIMITER_ALT = '/';
    static constexpr char FILE_PORT_DELIM    = '/';
    static constexpr char FILE_PORT_ESC      = '^';

    static bool is_delimiter(int c) noexcept;
    static bool is_delimiter_port(const char* txt_ptr) noexcept;

    // Same length, letters compared without case (ASCII); either delimiter matches either.
    static bool compare_pathname(const std::string& path_1, const std::string& path_2) noexcept;
    static bool compare_pathname_port(const std::string& path_1,
                                      const std::string& path_2) noexcept;

    // Text after / before the last '/'. A bare name without '/' is all file name.
    static std::string extract_filename(const std::string& path);
    static std::string extract_pathname(const std::string& path);
    static std::string extract_filename_port(const std::string& path);
    static std::string extract_pathname_port(const std::string& path);

    // Both look at the path without opening it. A regular file (links followed) is what readers
    // of files accept: a FIFO, terminal or device could block them for ever.
    static bool is_existing(const std::string& path);
    static bool is_regular_file(const std::string& path);

    static std::string conv_path_sys_to_port(const std::string& path);
    static std::string conv_path_port_to_sys(const std::string& path);
};

}  // namespace sys
