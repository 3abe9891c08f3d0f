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
// A privileged start that did not happen for any other reason.
constexpr int ERR_START_FAILED = -1;
// No pkexec to ask for the rights with.
constexpr int ERR_NO_PKEXEC = -2;
// The rights were granted, but the program could not be run with them.
constexpr int ERR_PROGRAM_NOT_RUN = -3;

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
    // Starts the executable with administrator rights without waiting for it to end: 0 once it
    // runs, ERR_AUTH_CANCELED or ERR_AUTH_DENIED when the rights were not granted,
    // ERR_NO_PKEXEC, ERR_PROGRAM_NOT_RUN, else ERR_START_FAILED.
    virtual int execute_privileged(const std::string& exe_path) = 0;
    // Why the last privileged start failed, for the user; empty when it did not fail or nothing
    // more is known.
    virtual std::string get_start_problem() const { return std::string(); }
};

// The system's: a bundle is the folder ending in ".app" above the executable (/proc/self/exe).
// The privileged start runs the program directly when already root, detached. Otherwise pkexec
// (found on PATH, absolute folders only) runs /usr/bin/env, which hands over DISPLAY and
// XAUTHORITY (pkexec clears the environment) and starts the program from its own folder by a
// "./" name, so that no folder name can be taken for an assignment or an option. The launcher
// stays pkexec's parent until the rights are decided: pkexec's status 126 (the dialog was
// dismissed) or 127 (not authorized) while the program has not yet replaced it is a failed
// authorization. pkexec's program (env) ending with 126 or 127 instead is a program that could not
// be run with the rights granted: the finished process keeps the name of the last program it ran,
// read before it is reaped. Never a shell.
class SystemLaunchPlatform : public LaunchPlatform
{
public:
    // Tests start through pkexec even as root.
    explicit SystemLaunchPlatform(bool pkexec_flag);
    SystemLaunchPlatform();

    int  create_authorization() override { return 0; }
    int  copy_admin_rights() override { return 0; }
    bool get_bundle_path(std::string& path) override;
    bool list_folder(const std::string& folder, std::vector<std::string>& path_arr) override;
    int  execute_privileged(const std::string& exe_path) override;
    std::string get_start_problem() const override { return _problem; }

    // The argument vector of the privileged start: the program alone, or pkexec at pkexec_path
    // with env; empty when the program's own name would read as an assignment.
    static std::vector<std::string> make_argv(const std::string& exe_path, bool pkexec_flag,
                                              const std::string& pkexec_path);
    // The first executable file of that name in the absolute folders of a PATH text; empty when
    // there is none. Then the first file of that name that this user cannot run goes to
    // unrunnable_ptr (empty when there is none) with the system's reason (an errno) to err_ptr.
    static std::string find_program(const std::string& name, const std::string& path_list,
                                    std::string* unrunnable_ptr = nullptr, int* err_ptr = nullptr);

private:
    int start_directly(const std::vector<std::string>& args);
    int start_through_pkexec(const std::vector<std::string>& args, const std::string& exe_path);

    bool        _pkexec_flag;
    std::string _problem;
};

// An application bundle's executable: "<name>.app/Contents/Linux-x86_64/<name>"; empty when the
// path is not such a bundle.
std::string get_bundle_executable(const std::string& app_path);

}  // namespace privboot
