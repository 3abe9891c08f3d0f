#pragma once

#include "Questrel3/HeadlessBackend.h"
#include "Questrel3/LogManager.h"
#include "Questrel3/Platform.h"
#include "support/TempDir.h"

#include <png.h>

#include <filesystem>
#include <string>
#include <cstdint>
#include <vector>

namespace tvx::test
{

// An installer bundle with its resource folder and a Logs folder in a temporary folder, a
// headless back end of its own; the log is reopened on request and closed at the end.
class InstallerRig
{
public:
    InstallerRig()
    {
        std::filesystem::create_directories(resources());
        std::filesystem::create_directories(logs());
        installer::platform::set_bundle_path(bundle());
        installer::platform::set_user_logs_folder(logs() + "/");
        installer::platform::set_backend(&_backend);
    }
    ~InstallerRig()
    {
        LogManager::log_end();
        installer::platform::set_backend(nullptr);
        installer::platform::set_bundle_path("");
        installer::platform::set_user_logs_folder("");
    }
    InstallerRig(const InstallerRig&)            = delete;
    InstallerRig& operator=(const InstallerRig&) = delete;

    std::string bundle() const { return _dir.get_path() + "/Questrel3.app"; }
    std::string resources() const { return bundle() + "/Contents/Resources"; }
    std::string logs() const { return _dir.get_path() + "/Logs"; }
    void        resource(const std::string& name, const std::string& content)
    {
        write_file(resources() + "/" + name, content);
    }
    void reopen_log() { LogManager::reopen_for_test(); }

    // PNG bytes of an RGBA picture.
    static std::string make_png(int w, int h, const std::vector<uint8_t>& rgba)
    {
        png_image img{};
        img.version           = PNG_IMAGE_VERSION;
        img.width             = unsigned(w);
        img.height            = unsigned(h);
        img.format            = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr);
        std::string out(size, '\0');
        png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr);
        out.resize(size);
        return out;
    }
    // A picture resource of one opaque colour 0xRRGGBB.
    void solid_picture(const std::string& name, int w, int h, uint32_t rgb)
    {
        std::vector<uint8_t> px;
        for (int k = 0; k < w * h; ++k)
        {
            px.insert(px.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255});
        }
        resource(name, make_png(w, h, px));
    }

    // The lines of a log file in the Logs folder after its header, without their tab; a line may
    // hold line breaks of its own (command output), so a line runs up to the next tab line.
    std::vector<std::string> log_lines(const std::string& name) const
    {
        const std::string        txt = read_file(logs() + "/" + name);
        std::vector<std::string> v;
        const size_t             banner = txt.find("/**** LOG ");
        if (banner == std::string::npos) { return v; }
        size_t pos = txt.find("\n\n", banner) + 2;
        while (pos < txt.size() && txt[pos] == '\t')
        {
            size_t end = txt.find("\n\t", pos);
            if (end == std::string::npos)
            {
                // The last line, before the end banner if there is one.
                end = txt.find("\n\n\n\n/**** EOF ", pos);
                if (end == std::string::npos) { end = txt.size() - 1; }
            }
            v.push_back(txt.substr(pos + 1, end - pos - 1));
            pos = end + 1;
        }
        return v;
    }

    installer::platform::HeadlessBackend& backend() { return _backend; }

private:
    TempDir                              _dir{"tvx_installer"};
    installer::platform::HeadlessBackend _backend;
};

}  // namespace tvx::test
