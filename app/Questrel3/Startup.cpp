/*
 * Takes the installer from its first log line to its process status. It makes one window, then
 * sends the phases through it in a fixed order, each built, run and destroyed before the next
 * begins. Without a window no phase can run, so that case ends early with its own alert. An
 * exception from a phase skips the phases after it; the matching handler stops the window's phase,
 * picks the status and shows an alert. The text given to set_start_problem is read only when the
 * window fails, so it has to be set before run_installer is called.
 */
#include "Questrel3/Startup.h"

#include "Questrel3/DialogFactory.h"
#include "Questrel3/FatalException.h"
#include "Questrel3/InstallWindow.h"
#include "Questrel3/LogManager.h"
#include "Questrel3/Platform.h"
#include "Questrel3/ResourceManager.h"
#include "Questrel3/WindowBase.h"
#include "Questrel3/WindowPhases.h"

#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace
{

// Only the exact text "true" lets a phase run; with any other text the phase object is not even
// built.
template <class P> void run_phase(WindowBase& window, const char* activation_0, const char* class_0)
{
    if (ResourceManager::get_text(activation_0) != "true") { return; }
    LogManager::log("Building %s...", class_0);
    {
        // The phase lives in this inner scope, so its destructor has run before the next phase is
        // built. When run() throws, unwinding destroys it before a handler in run_installer
        // starts.
        P phase(window);
        LogManager::log("Running %s...", class_0);
        window.run();
        LogManager::log("End %s.", class_0);
    }
}

// Nothing can run without the window: the cause goes to standard error and to an alert, since
// the log may be missing too (no resources, so no log name).
std::string g_start_problem;

void tell_no_start()
{
    // The problem known beforehand wins over the last logged cause, and the fixed text is used
    // only when both are empty.
    std::string why = g_start_problem.empty() ? LogManager::get_last_fatal_cause() : g_start_problem;
    if (why.empty()) { why = "the window could not be made"; }
    std::string explanation = "The installer could not start: " + why + ".";
    const std::string resources = installer::platform::get_resource_folder();
    struct stat       st{};
    // The order matters: an empty path does not reach stat, and st.st_mode is read only after stat
    // has succeeded.
    if (resources.empty() || ::stat(resources.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    {
        explanation += " Its resources are not in " + (resources.empty() ? std::string("its bundle") : resources) +
                       ": the program must stay in its bundle, as <name>.app/Contents/Linux-x86_64/<name>.";
    }
    explanation += " Nothing has been installed. " + LogManager::describe_log();
    std::fprintf(stderr, "installer: %s\n", explanation.c_str());
    std::fflush(stderr);
    LogManager::log("run_installer : %s", explanation.c_str());
    DialogFactory dlg("The installer could not start !", explanation.c_str());
}

// Without a log the cause of an error would be shown nowhere: the alert has only the general
// texts.
void tell_cause_without_log(const std::string& cause)
{
    if (LogManager::use_instance().is_open()) { return; }
    std::fprintf(stderr, "installer: stopped by an error: %s. No log could be written.\n",
                 cause.empty() ? "unknown cause" : cause.c_str());
    std::fflush(stderr);
}

}  // namespace

void set_start_problem(const std::string& why) { g_start_problem = why; }

int run_installer()
{
    // Declared outside the try blocks because the handlers below still call stop_phase on it.
    std::unique_ptr<WindowBase> window;
    try
    {
        LogManager::log("Starting Log...");
        LogManager::log("Creating main window...");
        int w = 0;
        int h = 0;
        ResourceManager::get_window_size(w, h);
        window = std::make_unique<WindowBase>(w, h);
    }
    catch (...)
    {
        // Already logged; no window, so no phase can run. The user is told why all the same.
        tell_no_start();
        LogManager::log_end();
        return installer::STATUS_FAILED;
    }

    int status = installer::STATUS_DONE;
    try
    {
        installer::platform::use_backend().bring_to_front();
        LogManager::log("Done.");
        run_phase<IntroWindow>(*window, "activate.intro_window.txt", "IntroWindow");
        run_phase<LicenseWindow>(*window, "activate.license_window.txt", "LicenseWindow");
        run_phase<ChooseWindow>(*window, "activate.choose_window.txt", "ChooseWindow");
        run_phase<SkinWindow>(*window, "activate.skin_window.txt", "SkinWindow");
        run_phase<InstallWindow>(*window, "activate.install_window.txt", "InstallWindow");
        // Reached only when no phase has thrown. A phase can report failed commands through
        // set_exit_status and still return normally, so the status is read from the window here.
        status = window->get_exit_status();
    }
    // The failed phase is gone: its controls and the timer must not reach it while the alert
    // is shown.
    catch (const FatalException& fe)
    {
        window->stop_phase();
        // A cancel gives 3 and another fatal error gives 1.
        status = fe.is_cancel() ? installer::STATUS_CANCELLED : installer::STATUS_FAILED;
        LogManager::log("catch (FatalException & fe)");
        LogManager::log("%s", fe.get_error_0());
        LogManager::log("%s", fe.get_explanation_0());
        if (!fe.is_cancel()) { tell_cause_without_log(LogManager::get_last_fatal_cause()); }
        DialogFactory dlg(fe.get_error_0(), fe.get_explanation_0());
    }
    catch (const std::exception& except)
    {
        window->stop_phase();
        status = installer::STATUS_FAILED;
        LogManager::log("catch (std::exception & except)");
        LogManager::log("%s", except.what());
        tell_cause_without_log(except.what());
        DialogFactory dlg("Unexpected error !", LogManager::describe_log().c_str());
    }
    catch (...)
    {
        window->stop_phase();
        status = installer::STATUS_FAILED;
        LogManager::log("catch (...)");
        tell_cause_without_log(std::string());
        DialogFactory dlg("Unexpected error !", LogManager::describe_log().c_str());
    }
    LogManager::log("Ending Log...");
    LogManager::log_end();
    window.reset();
    return status;
}
