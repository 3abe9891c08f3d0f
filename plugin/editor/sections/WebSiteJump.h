#pragma once

#include "mppi/gui/setup/WebSiteJumpInterface.h"
#include "pengui/ctrl/DefaultEventListener.h"

#include <string>

// The product's web addresses: the maker's jump page with the product, version and skin, and the
// entry's own action. GUI thread only.
class WebSiteJump : public mppi::WebSiteJumpInterface
{
public:
    static constexpr long PRODUCT_ID = 117;
    static constexpr int  VERSION    = 291;

    WebSiteJump() = default;

    // Valid until the next call on this object.
    const char* get_url(Type type) override;

private:
    std::string _url;
};

// Opens the product page when its push button is pressed (event 0). Failures to open are not
// reported.
class WebSiteListener : public pengui::DefaultEventListener
{
public:
    void send_custom_event(long event, void* data_ptr) override;
};
