/*
 * Logs an error and its explanation, converts both to display text through the platform back end
 * and shows them in a stop alert. All the work happens in the constructor, and failures are only
 * logged, so the caller cannot learn from the object whether the alert appeared.
 */
#include "Questrel3/DialogFactory.h"

#include "Questrel3/LogManager.h"
#include "Questrel3/Platform.h"

#include <string>

DialogFactory::DialogFactory(const char* error_0, const char* explanation_0)
{
    // A null text becomes an empty one, since it goes to a %s format and to the conversion.
    const char* err_0 = (error_0 != nullptr) ? error_0 : "";
    const char* exp_0 = (explanation_0 != nullptr) ? explanation_0 : "";
    LogManager::log("DialogFactory::DialogFactory : %s %s", err_0, exp_0);

    installer::platform::Backend& backend = installer::platform::use_backend();
    std::string                   error;
    std::string                   explanation;
    const bool                    error_ok = backend.make_display_text(err_0, error);
    if (!error_ok)
    {
        LogManager::log("DialogFactory::DialogFactory : CFStringCreateWithCString for error failed");
    }
    // Converted even when the first text failed, so that the log names both failures.
    const bool explanation_ok = backend.make_display_text(exp_0, explanation);
    if (!explanation_ok)
    {
        LogManager::log(
            "DialogFactory::DialogFactory : CFStringCreateWithCString for explanation failed");
    }
    if (!error_ok || !explanation_ok)
    {
        // No alert without its texts.
        LogManager::log("DialogFactory::DialogFactory : CreateStandardAlert failed with error %d", -50);
        return;
    }
    const int ret = backend.show_alert(installer::platform::AlertKind::STOP, error, explanation, {"OK"});
    if (ret < 0)
    {
        LogManager::log("DialogFactory::DialogFactory : CreateStandardAlert failed with error %d", ret);
    }
}
