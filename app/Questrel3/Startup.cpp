#include "Questrel3/Startup.h"

#include "Questrel3/DialogFactory.h"
#include "Questrel3/FatalException.h"
#include "Questrel3/InstallWindow.h"
#include "Questrel3/LogManager.h"
#include "Questrel3/Platform.h"
#include "Questrel3/ResourceManager.h"
#include "Questrel3/WindowBase.h"
#include "Questrel3/WindowPhases.h"

#include <exception>
#include <memory>
#include <string>

namespace
{

template <class P> void run_phase(WindowBase& window, const char* activation_0, const char* class_0)
{
    if (ResourceManager::get_text(activation_0) != "true") { return; }
    LogManager::log("Building %s...", class_0);
    {
        P phase(window);
        LogManager::log("Running %s...", class_0);
        window.run();
        LogManager::log("End %s.", class_0);
    }
}

}  // namespace

int run_installer()
{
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
        // Already logged; no window, so no phase can run.
        LogManager::log_end();
        return 1;
    }

    try
    {
        installer::platform::use_backend().bring_to_front();
        LogManager::log("Done.");
        run_phase<IntroWindow>(*window, "activate.intro_window.txt", "IntroWindow");
        run_phase<LicenseWindow>(*window, "activate.license_window.txt", "LicenseWindow");
        run_phase<ChooseWindow>(*window, "activate.choose_window.txt", "ChooseWindow");
        run_phase<SkinWindow>(*window, "activate.skin_window.txt", "SkinWindow");
        run_phase<InstallWindow>(*window, "activate.install_window.txt", "InstallWindow");
    }
    // The failed phase is gone: its controls and the timer must not reach it while the alert
    // is shown.
    catch (const FatalException& fe)
    {
        window->stop_phase();
        LogManager::log("catch (FatalException & fe)");
        LogManager::log("%s", fe.get_error_0());
        LogManager::log("%s", fe.get_explanation_0());
        DialogFactory dlg(fe.get_error_0(), fe.get_explanation_0());
    }
    catch (const std::exception& except)
    {
        window->stop_phase();
        LogManager::log("catch (std::exception & except)");
        LogManager::log("%s", except.what());
        DialogFactory dlg("Unexpected error !", "A log has been created. Please send it to us.");
    }
    catch (...)
    {
        window->stop_phase();
        LogManager::log("catch (...)");
        DialogFactory dlg("Unexpected error !", "A log has been created. Please send it to us.");
    }
    LogManager::log("Ending Log...");
    LogManager::log_end();
    const int status = window->get_exit_status();
    window.reset();
    return status;
}
