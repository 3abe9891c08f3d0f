/*
 * Builds the product's jump-page address, here ending in productid=117&version=291&skin=1 plus an
 * optional type-specific field, and opens it on event 0.
 */
#include "editor/sections/WebSiteJump.h"

#include "sys/fnc.h"

const char* WebSiteJump::get_url(Type type)
{
    // Assignment drops the previous address, so repeated calls do not accumulate fields.
    _url = MAKER_WEB_SERVER_0;
    _url += "/jump.php?type=product&";
    _url += "productid=" + std::to_string(PRODUCT_ID) + "&version=" + std::to_string(VERSION);
    _url += "&skin=";
    _url += "1";
    const std::string var = get_specific_var(type);
    if (!var.empty())
    {
        _url += '&';
        _url += var;
    }
    return _url.c_str();
}

void WebSiteListener::send_custom_event(long event, void*)
{
    if (event != 0) { return; }
    WebSiteJump jump;
    sys::open_url(jump.get_url(mppi::WebSiteJumpInterface::Type_PRODUCT_INFO));
}
