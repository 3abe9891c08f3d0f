/*
 * Checks the action key that get_specific_var gives for each entry type, one table row at a time,
 * and the shape of the server address.
 */
#include "mppi/gui/setup/WebSiteJumpInterface.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Jump = mppi::WebSiteJumpInterface;

class BareJump : public Jump
{
public:
    const char* get_url(Type) override { return ""; }
};

struct VarCase
{
    const char* name;
    // A plain int lets a row hold numbers for which no enumerator is named here, such as 1 and 6;
    // the test casts it to Type.
    int         type;
    const char* var;
};

class WebSiteJumpVar : public ::testing::TestWithParam<VarCase>
{
};

TEST_P(WebSiteJumpVar, ActionKeyOfEachEntry)
{
    BareJump jump;
    EXPECT_EQ(jump.get_specific_var(Jump::Type(GetParam().type)), GetParam().var);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, WebSiteJumpVar,
    ::testing::Values(VarCase{"ProductInfo", Jump::Type_PRODUCT_INFO, ""},
                      VarCase{"Updates", Jump::Type_UPDATES, "action=update"},
                      VarCase{"Presets", Jump::Type_PRESETS, "action=preset"},
                      VarCase{"Documentation", Jump::Type_DOCUMENTATION, "action=documentation"},
                      VarCase{"BelowRange", 1, ""}, VarCase{"AboveRange", 6, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WebSiteJumpInterface, MakerServerIsAnAddressWithoutFinalSlash)
{
    const std::string server = Jump::MAKER_WEB_SERVER_0;
    // A search back from position 0 can match only at the very start, so a result of 0 means the
    // address begins with the scheme.
    EXPECT_EQ(server.rfind("https://", 0), 0u);
    EXPECT_NE(server.back(), '/');
}

}  // namespace
