#pragma once

#include <string>

namespace tvx::test
{

// A fresh folder under /tmp (or under parent, which must exist), removed with everything in it
// when the object goes.
class TempDir
{
public:
    explicit TempDir(const char* prefix_ptr = "tvx_test", const std::string& parent = "/tmp");
    ~TempDir();
    TempDir(const TempDir&)            = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& get_path() const noexcept { return _path; }

private:
    std::string _path;
};

// Whole-file helpers for tests; a missing file reads as empty.
std::string read_file(const std::string& path);
void        write_file(const std::string& path, const std::string& content);

}  // namespace tvx::test
