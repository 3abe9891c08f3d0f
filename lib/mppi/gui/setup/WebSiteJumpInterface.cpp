/*
 * Holds the server address and each entry's query text; building the full address is left to the
 * classes that implement get_url().
 */
#include "mppi/gui/setup/WebSiteJumpInterface.h"

namespace mppi
{

const char WebSiteJumpInterface::MAKER_WEB_SERVER_0[] = "https://www.vantrel.example";

std::string WebSiteJumpInterface::get_specific_var(Type type)
{
    switch (type)
    {
    case Type_UPDATES: return "action=update";
    case Type_PRESETS: return "action=preset";
    case Type_DOCUMENTATION: return "action=documentation";
    default: return std::string();
    }
}

}  // namespace mppi
