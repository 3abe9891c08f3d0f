/*
 * Starts the first ".app" entry of the bundle's Contents/Resources folder with elevated rights and
 * writes its progress to the caller's stream. run_privboot wraps run_guarded, which uses the
 * platform in a fixed order: authorization, admin rights, bundle path, folder listing, privileged
 * start. Errors in the first two steps are only reported, while a failure from the bundle path on
 * ends the run with false, which becomes exit status 1.
 */
#include "Privboot.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace privboot
{

namespace
{

constexpr size_t MAX_PATH_LEN = 1024;

bool is_auth_refused(int err) noexcept { return err == ERR_AUTH_CANCELED || err == ERR_AUTH_DENIED; }

bool is_folder(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The size test keeps the subtraction from wrapping: "app" has 3 characters and fails at once,
// "/x/Setup.app" compares its last 4. The match is case-sensitive.
bool ends_with_app(const std::string& path)
{
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".app") == 0;
}

void report_refused(int err_code, std::ostream& err, const char* refused_0, const char* other_0)
{
    err << (is_auth_refused(err_code) ? refused_0 : other_0) << std::endl;
}

// Everything after the first message; true once the application runs.
bool run_guarded(LaunchPlatform& platform, std::ostream& err)
{
    err << "privboot: AuthorizationCreate ...\n";
    const int create_err = platform.create_authorization();
    err << "privboot: AuthorizationCreate done\n";
    if (create_err != 0)
    {
        report_refused(create_err, err, "Authorization failed !", "Authorization failed (other)!");
    }
    // A refused authorization does not stop the launcher: the privileged start decides.
    const int rights_err = platform.copy_admin_rights();
    if (rights_err != 0)
    {
        report_refused(rights_err, err, "Authorization failed (3)!", "Authorization failed (4)!");
    }

    std::string bundle;
    if (!platform.get_bundle_path(bundle))
    {
        err << "privboot: CFBundleGetMainBundle failed\n";
        return false;
    }
    const std::string folder = bundle + "/Contents/Resources";
    struct stat       st{};
    // Done with stat directly, not is_folder, so that a missing folder and a non-folder get
    // different messages.
    if (::stat(folder.c_str(), &st) != 0)
    {
        err << "privboot: CFBundleCopyResourceURL failed\n";
        return false;
    }
    if (!S_ISDIR(st.st_mode))
    {
        err << "privboot: CFURLGetFSRef failed\n";
        return false;
    }
    std::vector<std::string> path_arr;
    if (!platform.list_folder(folder, path_arr))
    {
        err << "privboot: FSOpenIterator failed\n";
        return false;
    }
    std::string found;
    for (const std::string& path : path_arr)
    {
        // An overlong path is skipped rather than fatal: 1024 characters are passed over, 1023 are
        // accepted, and a later entry can still match.
        if (path.size() >= MAX_PATH_LEN)
        {
            err << "privboot: FSRefMakePath failed\n";
            continue;
        }
        err << "privboot: looking at " << path << "\n";
        if (ends_with_app(path))
        {
            err << "privboot: Match\n";
            found = path;
            // With several bundles present, the order list_folder gives decides which one starts.
            break;
        }
    }
    if (found.empty())
    {
        err << "privboot: No app found\n";
        return false;
    }
    if (!is_folder(found))
    {
        err << "privboot: CFBundleCreate failed\n";
        return false;
    }
    const std::string exe = get_bundle_executable(found);
    if (exe.empty())
    {
        err << "privboot: CFBundleCopyExecutableURL failed\n";
        return false;
    }
    // Only one executable is left to try here, so the same length limit ends the run.
    if (exe.size() >= MAX_PATH_LEN)
    {
        err << "privboot: FSRefMakePath failed\n";
        return false;
    }
    // The rights are asked for by the start itself: its refusal is reported as the request's.
    const int exec_err = platform.execute_privileged(exe);
    if (exec_err == 0) { return true; }
    if (is_auth_refused(exec_err)) { err << "Authorization failed (3)!" << std::endl; }
    const std::string problem = platform.get_start_problem();
    if (!problem.empty()) { err << "privboot: " << problem << "\n"; }
    err << "privboot: AuthorizationExecuteWithPrivileges failed\n";
    return false;
}

}  // namespace

int run_privboot(LaunchPlatform& platform, std::ostream& err)
{
    err << "privboot: starting ...\n";
    bool started = false;
    // An exception skips the assignment, so started stays false and the result is 1.
    try
    {
        started = run_guarded(platform, err);
    }
    catch (...)
    {
        err << "privboot: Exception catched\n";
    }
    err.flush();
    return started ? 0 : 1;
}

}  // namespace privboot
