#pragma once

#include <string>

namespace mppi
{

// Gives the setup menu's web entries their addresses. GUI thread only.
class WebSiteJumpInterface
{
public:
    enum Type : int
    {
        Type_PRODUCT_INFO  = 2,
        Type_UPDATES       = 3,
        Type_PRESETS       = 4,
        Type_DOCUMENTATION = 5
    };

    // Scheme and host of the maker's web server, without a final slash.
    static const char MAKER_WEB_SERVER_0[];

    virtual ~WebSiteJumpInterface() = default;

    // Valid until the next call on the same object.
    virtual const char* get_url(Type type) = 0;
    // The entry's own query variable ("action=update", ...); empty for the product page and for
    // any unknown type.
    virtual std::string get_specific_var(Type type);
};

}  // namespace mppi
