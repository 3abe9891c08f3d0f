// At initialisation the process shows the host's line in the editor's setup menu and applies
// the stored show-automation choice.
#include "RtasTestRoots.h"
#include "gui/setup/SetupMenuRig.h"
#include "mppi/gui/setup/GuiSetupInterface.h"
#include "mppi/mppi_rtas/RtasMacProcess.h"
#include "sys/PersistentKeyList.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using tvx::test::log_texts;

// Compared in full with the text of WARNING records: the first test wants no such record, the
// second wants it as the only warning.
const char WARNING_0[] = "Warning : Gui class does not inherit from GuiSetupInterface ...";

// The second base is what sets this editor apart from a plain FakeGui, which gets WARNING_0. The
// manager is held by reference, so the rig that owns it must outlive the editor.
class SetupGui : public tvx::test::FakeGui, public mppi::GuiSetupInterface
{
public:
    explicit SetupGui(mppi::SetupMgr& mgr) : _mgr(mgr) {}
    mppi::SetupMgr& use_setup_mgr() override { return _mgr; }
    mppi::SetupMgr& _mgr;
};

class SetupProcess : public mppi::RtasMacProcess
{
public:
    // Puts the editor straight into the base's pointer, so show_rtas_menu() can run without a full
    // initialisation.
    explicit SetupProcess(mppi::GuiInterface* gui_ptr) { _gui_ptr = gui_ptr; }
    using mppi::RtasMacProcess::show_rtas_menu;
};

// Reads the key through a list of its own, so the answer is what was stored and not what the
// process holds. A failed lookup gives "(none)".
std::string stored_choice()
{
    std::string val;
    if (sys::PersistentKeyList("Vantrel/TessaronVX", true).get_key("RTAS show automation", val) !=
        0)
    {
        return "(none)";
    }
    return val;
}

TEST(RtasShowAutomationAtInit, EditorWithSetupMenuGetsTheLineAndTheStoredChoice)
{
    struct Case
    {
        const char* name;
        const char* stored;  // null: no key
        bool        on;
        const char* after;
    };
    // With no key the choice is on and "Yes" gets written; a stored "no" turns it off and is
    // written back as "No".
    for (const Case& c : {Case{"first run", nullptr, true, "Yes"}, Case{"off", "no", false, "No"}})
    {
        SCOPED_TRACE(c.name);
        tvx::test::LogCapture    capture;
        tvx::test::SetupMenuRig  rig;
        if (c.stored != nullptr)
        {
            ASSERT_EQ(sys::PersistentKeyList("Vantrel/TessaronVX", true)
                          .set_key("RTAS show automation", c.stored),
                      0);
        }
        // Each control starts in the opposite state, so the check after the call proves that the
        // call set it: for "off" they start enabled and must end disabled.
        for (auto& ctrl : rig._ctrl_arr) { ctrl.enable_top_layer(!c.on); }
        SetupProcess proc(new SetupGui(rig._mgr));
        proc.show_rtas_menu();
        EXPECT_TRUE(rig._mgr.is_rtas_menu_shown());
        for (const auto& ctrl : rig._ctrl_arr) { EXPECT_EQ(ctrl.is_top_layer_enabled(), c.on); }
        EXPECT_EQ(stored_choice(), c.after);
        const auto warnings = log_texts(capture, "WARNING");
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), WARNING_0), 0);
    }
}

TEST(RtasShowAutomationAtInit, EditorWithoutSetupMenuIsWarnedOfAndNothingStored)
{
    tvx::test::RtasTestRoots roots;
    tvx::test::TempPrefsDir  prefs;
    tvx::test::LogCapture    capture;
    // A plain FakeGui has no setup side: the call must warn once and leave even the first-run
    // "Yes" unwritten.
    SetupProcess             proc(new tvx::test::FakeGui);
    proc.show_rtas_menu();
    EXPECT_EQ(log_texts(capture, "WARNING"), std::vector<std::string>{WARNING_0});
    EXPECT_EQ(stored_choice(), "(none)");
}

}  // namespace
