// The info strip: the product's web addresses, the setup button in the window, the setup menu
// with the editor's entries appended after the build and taken out again at restore, and the
// manager lent to the host adapter.
#include "../EditorRig.h"

#include "editor/sections/GuiInfo.h"
#include "editor/sections/GuiMalvarin.h"
#include "editor/sections/WebSiteJump.h"

#include "mppi/gui/setup/GuiSetupInterface.h"
#include "pengui/headless/HeadlessMenuPresenter.h"
#include "pengui/win/CtrlGroupItem.h"
#include "pengui/win/MouseMessage.h"
#include "support/UrlRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

namespace tvx::test
{
namespace
{

using Lines = std::vector<std::string>;
using Jump  = mppi::WebSiteJumpInterface;

// The address common to all web entries. An entry with an action of its own appends "&action=..."
// to it, while product info uses it as it stands.
const std::string JUMP_PAGE = std::string(Jump::MAKER_WEB_SERVER_0) +
                              "/jump.php?type=product&productid=117&version=291&skin=1";

GuiInfo& info(EditorRig& r) { return r.data()._info; }

// One pop-up of the editor's setup menu, dismissed or answered by a path of labels.
Lines pop_up(EditorRig& r, Lines path = {})
{
    // The answer is queued before display_menu because the headless presenter shows the menu and
    // answers it within that call. An empty path means dismissal.
    pengui::HeadlessMenuPresenter& presenter = r._backend.use_headless_menu_presenter();
    if (path.empty()) { presenter.dismiss_next(); }
    else { presenter.choose_path(std::move(path)); }
    const size_t before = presenter.get_shown().size();
    info(r).use_setup_mgr().display_menu();
    // Without this check, a call that showed no menu would return the lines of an earlier one, or
    // read the back of an empty list.
    if (presenter.get_shown().size() == before) { return {}; }
    return presenter.get_shown().back().line_arr;
}

// A menu entry type and what its address adds after JUMP_PAGE.
struct UrlCase
{
    Jump::Type  type;
    std::string suffix;
};

class WebSiteJumpUrl : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(WebSiteJumpUrl, IsTheJumpPageWithTheEntrysAction)
{
    WebSiteJump jump;
    EXPECT_EQ(std::string(jump.get_url(GetParam().type)), JUMP_PAGE + GetParam().suffix);
}

// The raw values 0 and 99 check the fallback: a type without an action gets the plain page, as
// product info does.
INSTANTIATE_TEST_SUITE_P(
    Entries, WebSiteJumpUrl,
    ::testing::Values(UrlCase{Jump::Type_PRODUCT_INFO, ""},
                      UrlCase{Jump::Type_UPDATES, "&action=update"},
                      UrlCase{Jump::Type_DOCUMENTATION, "&action=documentation"},
                      UrlCase{Jump::Type_PRESETS, "&action=preset"}, UrlCase{Jump::Type(0), ""},
                      UrlCase{Jump::Type(99), ""}));

TEST(WebSiteJump, SecondUrlReplacesTheFirst)
{
    WebSiteJump       jump;
    // Kept as a raw pointer and read only before the next get_url, since that call replaces the
    // text. The second address is copied into a string for the same reason.
    const char* const first_0 = jump.get_url(Jump::Type_DOCUMENTATION);
    ASSERT_EQ(std::string(first_0), JUMP_PAGE + "&action=documentation");
    const std::string second = jump.get_url(Jump::Type_PRODUCT_INFO);
    EXPECT_EQ(second, JUMP_PAGE);
    EXPECT_EQ(std::string(jump.get_url(Jump::Type_UPDATES)), JUMP_PAGE + "&action=update");
}

TEST(WebSiteListener, PressOpensTheProductPageOtherEventsNothing)
{
    UrlRecorder     urls;
    WebSiteListener listener;
    // Only event 0 counts as a press. The other numbers are sent first, while the recorder is
    // still empty, so that any address they opened would show.
    listener.send_custom_event(1, nullptr);
    listener.send_custom_event(-1, nullptr);
    EXPECT_TRUE(UrlRecorder::use_arr().empty());
    listener.send_custom_event(0, nullptr);
    EXPECT_EQ(UrlRecorder::use_arr(), (Lines{JUMP_PAGE}));
}

// A bare editor, made without the rig, has no DSP part of the product linked to it. Both calls
// need that part and must fail with an exception instead of going on without it.
TEST(GuiInfo, InitWithoutTheProductsDspPartThrowsBadCast)
{
    ZDMalvarinGui gui;
    GuiInfo       part;
    EXPECT_THROW(part.init(gui), std::bad_cast);
    EXPECT_THROW(part.update_menu_items(), std::bad_cast);
}

TEST(GuiInfo, SetupButtonStandsInTheFirstGroupAndOpensTheMenu)
{
    UrlRecorder         urls;
    EditorRig           r;
    pengui::PushButton& pb = info(r).use_setup_pb();
    // Compared by address: the button must sit in the layout's own group item, because a control
    // outside every group gets no clicks from the window.
    EXPECT_EQ(pb.get_group(), &r.data()._layout.use_cgi(GuiInfo::CGI_SETUP));
    EXPECT_EQ(pb.get_rel_coord(), pengui::Coord2D(GuiInfo::SETUP_PB_X, GuiInfo::SETUP_PB_Y));
    // A release on the button pops the menu up; the chosen line acts inside.
    r._backend.use_headless_menu_presenter().choose_path({"Documentation..."});
    const pengui::Coord2D p(1, 1);
    // The message is a release of the primary button at (1, 1), inside the button, since the menu
    // opens on release.
    pengui::MouseClick m(pengui::Rect(p, pengui::Coord2D(1, 1)), p, pengui::MouseMessage::PRIMARY,
                         pengui::MouseMessage::NO_KEY, pengui::MouseMessage::RELEASED);
    pb.set_transition_time(0);
    pb.send_message(m);
    EXPECT_EQ(UrlRecorder::use_arr(), (Lines{JUMP_PAGE + "&action=documentation"}));
}

TEST(GuiInfo, EditorLendsTheStripsManagerToTheHostAdapter)
{
    EditorRig           r;
    mppi::GuiInterface& as_gui    = r.gui();
    // Starts from the general GUI interface and casts across to the setup interface. The pointer
    // form yields null on failure, which the assertion below catches before the pointer is used.
    auto*               setup_ptr = dynamic_cast<mppi::GuiSetupInterface*>(&as_gui);
    ASSERT_NE(setup_ptr, nullptr);
    EXPECT_EQ(&setup_ptr->use_setup_mgr(), &info(r).use_setup_mgr());
}

// The product's groups: web links with "Updates..." off, the editor's entries at the end.
TEST(GuiInfo, MenuAfterBuildEndsWithTheEditorsEntries)
{
    EditorRig r;
    GuiInfo&  part = info(r);
    // The order of this list is the order of the lines at the end of the menu: separator, quality,
    // sample directory, then the Malvarin submenu.
    EXPECT_EQ(part.use_setup_mgr().get_extra_entries(),
              (std::vector<pengui::MenuNodeInterface*>{
                  &part.use_extra_delim(), &part.use_quality_item(), &part.use_sample_dir_item(),
                  &r.gui().use_malvarin_menu_list()}));
    const Lines lines = pop_up(r);
    // Guards the range of six lines taken next; a shorter menu would put its end iterator out of
    // bounds.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 6),
              (Lines{"About...", "== Vantrel on the web ==", "Product info...", "Updates... (off)",
                     "Documentation...", "Presets..."}));
    const auto delim_it = std::find(lines.begin(), lines.end(), "----");
    ASSERT_NE(delim_it, lines.end());
    // The separator itself plus the three entries after it make four lines.
    ASSERT_GE(lines.end() - delim_it, 4);
    EXPECT_EQ(Lines(delim_it + 1, delim_it + 4),
              (Lines{"High-Quality", "Select sample directory...", "Malvarin settings >"}));
}

// Each open ticks "High-Quality" from the DSP part's factor: 2 or more.
TEST(GuiInfo, OpenChecksHighQualityFromTheOversamplingFactor)
{
    EditorRig r;
    GuiInfo&  part = info(r);
    // The factor goes back to 2 in the third round to show that the tick returns after having been
    // cleared, not just that it starts out set.
    for (const auto& [factor, checked] : {std::pair{2, true}, {1, false}, {2, true}})
    {
        // Set while the editor is closed, because the tick is refreshed on open. Each round closes
        // the editor again for the next one.
        r.dsp().set_ovrspl(factor);
        r.gui().set_default_state();
        ASSERT_EQ(r.open(), 0);
        EXPECT_EQ(part.use_quality_item().is_checked(), checked) << factor;
        EXPECT_EQ(r.gui().close(), 0);
    }
}

// Choosing the line through the menu reaches the DSP part.
TEST(GuiInfo, ChoosingHighQualitySwitchesTheFactor)
{
    EditorRig r;
    // Starts from 1 so that choosing the line has a visible effect, the switch to 2. The tick must
    // follow at once, without another open.
    r.dsp().set_ovrspl(1);
    pop_up(r, {"High-Quality"});
    EXPECT_EQ(r.dsp().get_ovrspl(), 2);
    EXPECT_TRUE(info(r).use_quality_item().is_checked());
}

TEST(GuiInfo, ChosenWebEntryOpensItsAddress)
{
    UrlRecorder urls;
    EditorRig   r;
    // Two separate pop-ups, whose addresses must be recorded in the order they were chosen.
    pop_up(r, {"Product info..."});
    pop_up(r, {"Presets..."});
    EXPECT_EQ(UrlRecorder::use_arr(), (Lines{JUMP_PAGE, JUMP_PAGE + "&action=preset"}));
}

TEST(GuiInfo, RestoreTakesTheSeparatorOutAndLeavesTheMalvarinMenuAfterTheHostGroup)
{
    EditorRig r;
    GuiInfo&  part = info(r);
    // Shows the host group, so that the position of the remaining entries after it can be checked
    // below.
    part.use_setup_mgr().show_rtas_menu(true);
    const Lines before = pop_up(r);
    r.gui().restore();
    // Restore was called directly on the editor, so the rig's own flag is brought in line by hand.
    r._init_flag = false;
    // The separator and the quality item are gone, while the other two keep their order.
    EXPECT_EQ(part.use_setup_mgr().get_extra_entries(),
              (std::vector<pengui::MenuNodeInterface*>{&part.use_sample_dir_item(),
                                                       &r.gui().use_malvarin_menu_list()}));
    const Lines after = pop_up(r);
    EXPECT_EQ(std::count(after.begin(), after.end(), "----"), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), "High-Quality"), 0);
    // Exactly two lines fewer, the separator and "High-Quality", so restore has removed nothing
    // else.
    EXPECT_EQ(after.size() + 2, before.size());
    const auto rtas_it = std::find(after.begin(), after.end(), "== RTAS ==");
    ASSERT_NE(rtas_it, after.end());
    // Four lines are needed from the heading on: the heading, the host group's one entry and the
    // two that stay. The missing separator is why they follow each other directly.
    ASSERT_GE(after.end() - rtas_it, 4);
    EXPECT_EQ(Lines(rtas_it + 1, rtas_it + 4),
              (Lines{"[x] Show automated parameters", "Select sample directory...",
                     "Malvarin settings >"}));
}

}  // namespace
}  // namespace tvx::test
