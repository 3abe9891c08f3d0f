/*
 * Works the setup menu through a rig and checks the About box, the web entries and the box shown
 * when pages cannot be opened. Tests pick entries by label with pop_up() and then read the
 * results: take_boxes() for message boxes, UrlRecorder or StandInOpener for addresses. The About
 * text is also compared directly, before its split lines are compared with the box. Expected boxes
 * are lists of lines with the title first.
 */
#include "mppi/gui/setup/SetupMLAbout.h"

#include "SetupMenuRig.h"

#include "mppi/gui/setup/SetupMLWebSite.h"
#include "support/StandInOpener.h"
#include "zel/svnrev/SvnRev.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using tvx::test::SetupMenuRig;
using Lines = std::vector<std::string>;

// The box draws one line per line feed.
Lines split(const std::string& txt)
{
    // Empty lines are kept: "a\n\nb" gives "a", "" and "b", a trailing line feed adds an empty
    // last line, and empty text gives one empty line.
    Lines  res;
    size_t start = 0;
    while (true)
    {
        const size_t end = txt.find('\n', start);
        // On the last pass end is npos. npos - start is still at least the length of the rest, so
        // substr takes all of it.
        res.push_back(txt.substr(start, end - start));
        if (end == std::string::npos) { return res; }
        start = end + 1;
    }
}

struct AboutCase
{
    const char* name;
    const char* custom;
    const char* info;
    const char* tail;  // what follows the copyright text
};

class SetupMLAboutText : public ::testing::TestWithParam<AboutCase>
{
};

TEST_P(SetupMLAboutText, NameVersionRevisionCopyrightCustomAndHostInfo)
{
    const AboutCase& c = GetParam();
    SetupMenuRig     rig;
    rig._mgr.set_about_text(c.custom);
    rig._host.set_string_property(mppi::prop::INTERFACE_INFO, c.info);
    // Read at run time, so the expected text keeps up with the revision the program carries.
    const std::string rev      = zel::svnrev::SvnRev::use_instance().get_rev_nbr_str();
    const std::string expected = "Tessaron VX\nVersion  1.23." + rev + "\n\n" +
                                 "Copyright (c) Vantrel - " +
                                 mppi::WebSiteJumpInterface::MAKER_WEB_SERVER_0 + c.tail;
    EXPECT_EQ(rig._mgr.use_about_listener().make_text(), expected);

    rig.pop_up({"About..."});
    Lines       box{"About..."};
    const Lines lines = split(expected);
    box.insert(box.end(), lines.begin(), lines.end());
    EXPECT_EQ(rig.take_boxes(), std::vector<Lines>{box});
}

INSTANTIATE_TEST_SUITE_P(Rows, SetupMLAboutText,
                         ::testing::Values(AboutCase{"Plain", "", "", "\n\n"},
                                           AboutCase{"CustomText", "Sound set by a friend", "",
                                                     "\n\nSound set by a friend\n\n"},
                                           AboutCase{"HostInfo", "", "Host 7", "\n\nHost 7"},
                                           AboutCase{"Both", "50% more", "Host 7",
                                                     "\n\n50% more\n\nHost 7"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SetupMLAbout, CopyrightTextCanBeReplaced)
{
    SetupMenuRig rig;
    rig._mgr.set_copyright_text("(c) Someone");
    const std::string txt = rig._mgr.use_about_listener().make_text();
    EXPECT_NE(txt.find("\n\n(c) Someone\n\n"), std::string::npos);
    // The default text must be gone, not just followed by the new one.
    EXPECT_EQ(txt.find("Vantrel -"), std::string::npos);
}

// Every web entry opens the product's jump page with its own action.
TEST(SetupMLWebSite, EachEntryOpensItsAddress)
{
    SetupMenuRig rig(SetupMenuRig::Config{.updates_flag = true});
    for (const char* label_0 : {"Product info...", "Updates...", "Documentation...", "Presets..."})
    {
        rig.pop_up({label_0});
    }
    const std::string page = std::string(mppi::WebSiteJumpInterface::MAKER_WEB_SERVER_0) +
                             "/jump.php?type=product&productid=117&version=291&skin=1";
    // The first entry opens the bare page; the others add an action, in the order the labels were
    // picked.
    EXPECT_EQ(tvx::test::UrlRecorder::use_arr(),
              (Lines{page, page + "&action=update", page + "&action=documentation",
                     page + "&action=preset"}));
    EXPECT_TRUE(rig.take_boxes().empty());
}

// A browser that does not start is not reported.
TEST(SetupMLWebSite, FailedLaunchShowsNothing)
{
    SetupMenuRig rig;
    sys::set_url_opener([](const char*) { return 3; });
    rig.pop_up({"Product info..."});
    EXPECT_TRUE(rig.take_boxes().empty());
}

// The entry returns while the opener still waits for its browser: the editor is never held. The
// opener gets the entry's address and is collected once it ends.
TEST(SetupMLWebSite, EntryReturnsWhileTheOpenerWaits)
{
    SetupMenuRig             rig(SetupMenuRig::Config{.updates_flag = true});
    tvx::test::StandInOpener opener;
    rig.pop_up({"Updates..."});
    const pid_t pid = opener.wait_pid();
    // ASSERT ends the test here, as the later steps need a real process id.
    ASSERT_GT(pid, 0);
    // Checked before release(): the opener is still running, so pop_up() cannot have waited for
    // its end.
    EXPECT_TRUE(tvx::test::StandInOpener::is_running(pid)) << "the entry waited for the opener";
    EXPECT_EQ(opener.wait_url(), std::string(mppi::WebSiteJumpInterface::MAKER_WEB_SERVER_0) +
                                     "/jump.php?type=product&productid=117&version=291&skin=1"
                                     "&action=update");
    EXPECT_TRUE(rig.take_boxes().empty());
    opener.release();
    EXPECT_TRUE(tvx::test::StandInOpener::wait_gone(pid));
}

// Without xdg-open the entry says so in a box, every time, instead of doing nothing.
TEST(SetupMLWebSite, MissingOpenerIsToldInABox)
{
    SetupMenuRig             rig;
    tvx::test::StandInOpener opener(false);
    const Lines              box = {"Web site", "Web pages need the program \"xdg-open\".",
                                    "Please install xdg-utils."};
    // Two entries are picked in turn, so a message given just the first time would fail on the
    // second.
    for (const char* label_0 : {"Product info...", "Documentation..."})
    {
        rig.pop_up({label_0});
        EXPECT_EQ(rig.take_boxes(), std::vector<Lines>{box}) << label_0;
    }
}

}  // namespace
