/*
 * Makes a uniquely named folder that is deleted with its contents when the object dies, and reads
 * and writes whole files as strings.
 */
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <system_error>

namespace tvx::test
{

TempDir::TempDir(const char* prefix_ptr, const std::string& parent)
{
    // mkdtemp() replaces the six X in place, so _path is taken from tpl only afterwards.
    std::string tpl = parent + "/" + prefix_ptr + "_XXXXXX";
    if (::mkdtemp(tpl.data()) == nullptr) { throw std::runtime_error("mkdtemp failed"); }
    _path = tpl;
}

std::string read_file(const std::string& path)
{
    std::ifstream      f(path, std::ios::binary);
    std::ostringstream o;
    // A file that cannot be opened reads as an empty string.
    o << f.rdbuf();
    return o.str();
}

void write_file(const std::string& path, const std::string& content)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << content;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // With ec given, a failed removal is not thrown out of the destructor.
    std::filesystem::remove_all(_path, ec);
}

}  // namespace tvx::test
