#include "mppi/gui/setup/SetupComponent.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

// A listener whose manager was never given reports it instead of following a null pointer.
TEST(SetupComponent, UnsetManagerThrows)
{
    const mppi::SetupComponent comp;
    EXPECT_FALSE(comp.has_setup_mgr());
    EXPECT_THROW(comp.use_setup_mgr(), std::logic_error);
    const mppi::SetupComponent copy(comp);
    EXPECT_THROW(copy.use_setup_mgr(), std::logic_error);
}

}  // namespace
