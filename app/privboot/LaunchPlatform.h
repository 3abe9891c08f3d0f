#pragma once

#include <string>
#include <vector>

// What the privileged launcher needs of the system: an authorization, its own bundle, the entries
// of a folder, an application's executable and the privileged start. The launcher links nothing
// from the product's libraries.
namespace privboot
{

// The platform's codes for a cancelled and a denied authorization.
constexpr int ERR_AUTH_CANCELED = -60006;
constexpr int ERR_AUTH_DENIED   = -60005;

class LaunchPlatform
{
public:
    virtual ~LaunchPlatform() = default;

    // 0 or an error code.
    virtual int create_authorization() = 0;
    virtual int copy_admin_rights()    = 0;
    // The launcher's own bundle; false when it runs outside one.
    virtual bool get_bundle_path(std::string& path) = 0;
    // Entries of a folder in the file system's order, as full paths; false when it cannot be read.
    virtual bool list_folder(const std::string& folder, std::vector<std::string>& path_arr) = 0;
    // Starts the executable with administrator rights, without waiting; 0 or an error code.
    virtual int execute_privileged(const std::string& exe_path) = 0;
};

// The system's: a bundle is the folder ending in ".app" above the executable (/proc/self/exe);
// the privileged start runs the program directly when already root, else through pkexec with
// DISPLAY and XAUTHORITY handed over explicitly (pkexec clears the environment), never a shell,
// in a detached child.
class SystemLaunchPlatform : public LaunchPlatform
{
public:
    int  create_authorization() override { return 0; }
    int  copy_admin_rights() override { return 0; }
    bool get_bundle_path(std::string& path) override;
    bool list_folder(const std::string& folder, std::vector<std::string>& path_arr) override;
    int  execute_privileged(const std::string& exe_path) override;

    // The argument vector of the privileged start for the executable (pkexec, or the program
    // itself when already root).
    static std::vector<std::string> make_argv(const std::string& exe_path, bool root_flag);
};

// An application bundle's executable: "<name>.app/Contents/Linux-x86_64/<name>"; empty when the
// path is not such a bundle.
std::string get_bundle_executable(const std::string& app_path);

}  // namespace privboot
