#pragma once

// A scratch folder for one fuzz process: made on first use in the temporary folder, removed with
// what it holds when the process ends normally (libFuzzer's end of run and the replays both exit
// through the static destructors).
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class ScratchDir
{
public:
    explicit ScratchDir(const char* prefix_0)
    {
        std::error_code ec;
        std::string     tmpl = (std::filesystem::temp_directory_path(ec) / prefix_0).string();
        if (ec) { tmpl = std::string("/tmp/") + prefix_0; }
        tmpl += "_XXXXXX";
        if (::mkdtemp(tmpl.data()) == nullptr) { std::abort(); }
        _path = tmpl;
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    ScratchDir(const ScratchDir&)            = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const noexcept { return _path; }

private:
    std::string _path;
};
