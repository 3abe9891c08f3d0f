/*
 * Checks the store for the plug-in's path, folder and redraw flag, and the search that derives a
 * bundle from a module. Reading the path or the folder before it is set throws, and setting one
 * does not make the other readable. The search starts from the text of a module's path or from an
 * address in a loaded module.
 */
#include "sys/VarMac.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

// Never called: only its address is used, as a place inside the test program.
void local_function() {}

TEST(VarMac, ThrowsBeforeFilled)
{
    sys::VarMac var;
    EXPECT_TRUE(var.get_redraw_flag());
    try
    {
        var.get_plugin_dir();
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ("VarMac::get_plugin_dir : plugin dir request before filled", e.what());
    }
    try
    {
        var.get_plugin_path();
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ("VarMac::get_plugin_path : plugin path request before filled", e.what());
    }
    var.set_plugin_dir("/opt/x");
    EXPECT_EQ("/opt/x", var.get_plugin_dir());
    EXPECT_THROW(var.get_plugin_path(), std::runtime_error);
    // An empty path counts as set, so the check in the getter cannot rest on emptiness.
    var.set_plugin_path("");
    EXPECT_EQ("", var.get_plugin_path());
    var.set_redraw_flag(false);
    EXPECT_FALSE(var.get_redraw_flag());
    EXPECT_EQ(&sys::VarMac::use_instance(), &sys::VarMac::use_instance());
}

TEST(VarMac, FindsTheBundleAboveItsSharedObject)
{
    std::string path = "unset", dir = "unset";
    ASSERT_TRUE(sys::VarMac::find_bundle_of_module(
        path, dir, "/opt/tvx/TessaronVX.bundle/Contents/Linux-x86_64/TessaronVX.so"));
    // Taking off the file, the platform folder and Contents leaves the bundle; dir is the folder
    // that holds it.
    EXPECT_EQ("/opt/tvx/TessaronVX.bundle", path);
    EXPECT_EQ("/opt/tvx", dir);
    ASSERT_TRUE(
        sys::VarMac::find_bundle_of_module(path, dir, "/B.bundle/Contents/Linux-x86_64/x.so"));
    EXPECT_EQ("/B.bundle", path);
    EXPECT_EQ("/", dir);
    EXPECT_FALSE(sys::VarMac::find_bundle_of_module(path, dir, "/usr/lib/x86_64/libx.so"));
    EXPECT_FALSE(sys::VarMac::find_bundle_of_module(path, dir, "/Contents/L/x.so"));
    EXPECT_FALSE(sys::VarMac::find_bundle_of_module(path, dir, "x.so"));
    // The test program lies in no bundle.
    EXPECT_FALSE(sys::VarMac::find_bundle_of_address(
        path, dir, reinterpret_cast<const void*>(&local_function)));
}

}  // namespace
