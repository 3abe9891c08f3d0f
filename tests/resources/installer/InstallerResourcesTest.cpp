// The installer's resources as the build ships them in its bundle, read through the installer's
// own resource reader: everything the phases ask for is there, parses and fits.
#include "ScriptRules.h"

#include "Questrel3/FatalException.h"
#include "Questrel3/LogManager.h"
#include "Questrel3/Platform.h"
#include "Questrel3/ResourceManager.h"
#include "Questrel3/ScriptExecuter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace installer_resources_test
{
namespace
{

namespace fs = std::filesystem;

// The installer bundle is nested in the launcher's resource folder, so both fixture paths and
// payload checks start from this one nesting.
const std::string APP_DIR =
    std::string(TVX_INSTALLER_DIR) + "/privboot.app/Contents/Resources/installer.app";
// Has to stay below APP_DIR: globals of one source file are initialised in the order of their
// definitions, and this one is built from the other.
const std::string RSC_DIR = APP_DIR + "/Contents/Resources";

// How many pictures a control text names, and how their sizes must relate to the control's
// rectangle. The picture test switches on it twice, first to pick the get_button_properties
// overload and then to pick the size checks, so a new kind needs a case in both places.
enum class Kind
{
    BACK,      // StaticImage: one picture the size of the control
    BUTTON,    // PushButton, FlipFlop: three pictures the size of the control
    SLIDER,    // track the size of the control, thumb as wide and not taller
    SCROLL,    // one picture as wide as the control and taller
    PROGRESS,  // two pictures the size of the control
};

struct Control
{
    std::string name;
    Kind        kind;
};

// Every control text the phases read, with its control kind.
std::vector<Control> fixed_controls()
{
    // A text missing from this table goes unchecked, and its pictures are then reported as left
    // over by EveryControlsPicturesDecodeAndFit, unless another control names them too.
    return {
        {"intro.back.txt", Kind::BUTTON},
        {"license.back.txt", Kind::BACK},
        {"license.scroll.txt", Kind::SCROLL},
        {"license.accept.txt", Kind::BUTTON},
        {"license.not_accept.txt", Kind::BUTTON},
        {"license.slider.txt", Kind::SLIDER},
        {"choose.back.txt", Kind::BACK},
        {"choose.next.txt", Kind::BUTTON},
        {"choose.au.txt", Kind::BUTTON},
        {"choose.vst.txt", Kind::BUTTON},
        {"choose.rtas.txt", Kind::BUTTON},
        {"choose.stal.txt", Kind::BUTTON},
        {"skin.back.txt", Kind::BACK},
        {"skin.next.txt", Kind::BUTTON},
        {"skin.cs.txt", Kind::BUTTON},
        {"skin.fs.txt", Kind::BUTTON},
        {"install.back.txt", Kind::BACK},
        {"install.done.txt", Kind::BACK},
        {"install.failed.txt", Kind::BACK},
        {"install.pb.txt", Kind::PROGRESS},
        {"install.next.txt", Kind::BUTTON},
        {"install.quit.txt", Kind::BUTTON},
    };
}

// Points the resource reader at the shipped bundle and the log at a temporary folder. GoogleTest
// builds a new fixture object for each test, so these process-wide settings are made and undone
// around every test that uses it.
class ShippedResources : public ::testing::Test
{
protected:
    ShippedResources()
    {
        installer::platform::set_bundle_path(APP_DIR);
        installer::platform::set_user_logs_folder(_logs.get_path() + "/");
        // Comes last, once both folders are set, so that the log is not reopened with the paths of
        // an earlier test in place.
        LogManager::reopen_for_test();
    }
    ~ShippedResources() override
    {
        // The destructor body runs before the member _logs is destroyed, so the log ends while its
        // folder object is still alive. The paths are emptied only after that.
        LogManager::log_end();
        installer::platform::set_bundle_path("");
        installer::platform::set_user_logs_folder("");
    }

    static int count(const char* name_0)
    {
        return ResourceManager::read_int(ResourceManager::get_text(name_0).c_str());
    }

    // The controls of the numbered families too.
    static std::vector<Control> all_controls()
    {
        std::vector<Control> v = fixed_controls();
        // The numbers start at 0: a count of 3 stands for install.wait_0.txt to
        // install.wait_2.txt. The fixed controls come first in the list, then the waits, then the
        // tips.
        for (int k = 0; k < count("install.nbr_waits.txt"); ++k)
        {
            v.push_back({"install.wait_" + std::to_string(k) + ".txt", Kind::BACK});
        }
        for (int k = 0; k < count("install.nbr_tips.txt"); ++k)
        {
            v.push_back({"install.tip_" + std::to_string(k) + ".txt", Kind::BACK});
        }
        return v;
    }

    tvx::test::TempDir _logs{"tvx_installer_rsc"};
};

// The search covers the whole text, so a line break in the middle fails as well as one at the end.
// Only script.txt is left out, since a script needs its lines.
TEST_F(ShippedResources, NoTextEndsInALineBreak)
{
    int nbr = 0;
    for (const auto& e : fs::directory_iterator(RSC_DIR))
    {
        if (e.path().extension() != ".txt" || e.path().filename() == "script.txt") { continue; }
        const std::string txt = ResourceManager::get_text(e.path().filename().string());
        ++nbr;
        EXPECT_EQ(std::string::npos, txt.find_first_of("\r\n")) << e.path().filename();
        EXPECT_NE(' ', txt.back()) << e.path().filename();
    }
    // Without a lower bound, a folder with hardly any texts in it would pass, as the loop would
    // have next to nothing to check.
    EXPECT_GT(nbr, 40);
}

TEST_F(ShippedResources, StartUpTextsReadAsThePhasesNeedThem)
{
    int w = 0;
    int h = 0;
    ResourceManager::get_window_size(w, h);
    EXPECT_EQ(640, w);
    EXPECT_EQ(400, h);
    EXPECT_EQ("kSimpleWindowClass", ResourceManager::get_text("window_type.txt"));
    EXPECT_EQ("TessaronVX_Installer.log", ResourceManager::get_text("log_name.txt"));
    // Builds names such as activate.intro_window.txt. The comparison is exact, so "True" or a
    // trailing blank would fail.
    for (const char* phase_0 : {"intro", "license", "choose", "skin", "install"})
    {
        EXPECT_EQ("true",
                  ResourceManager::get_text(std::string("activate.") + phase_0 + "_window.txt"))
            << phase_0;
    }
    // Each alert needs a pair of texts, for example error.select_format.txt and
    // explanation.select_format.txt.
    for (const char* alert_0 : {"unexpected", "license_not_accept", "select_format"})
    {
        EXPECT_FALSE(ResourceManager::get_text(std::string("error.") + alert_0 + ".txt").empty());
        EXPECT_FALSE(
            ResourceManager::get_text(std::string("explanation.") + alert_0 + ".txt").empty());
    }
    // At least two waiting pictures and one tip are required. As the numbering starts at 0, the
    // file whose number equals the count is the first that must not exist: with 5 tips,
    // install.tip_5.txt.
    EXPECT_GT(count("install.nbr_waits.txt"), 1);
    EXPECT_GT(count("install.nbr_tips.txt"), 0);
    // The families end where their counts say.
    EXPECT_FALSE(fs::exists(RSC_DIR + "/install.wait_" +
                            std::to_string(count("install.nbr_waits.txt")) + ".txt"));
    EXPECT_FALSE(fs::exists(RSC_DIR + "/install.tip_" +
                            std::to_string(count("install.nbr_tips.txt")) + ".txt"));
}

// Every picture a control text names exists, decodes and fits its control; no picture is left
// over that no control shows.
TEST_F(ShippedResources, EveryControlsPicturesDecodeAndFit)
{
    int win_w = 0;
    int win_h = 0;
    ResourceManager::get_window_size(win_w, win_h);
    // Gathers the picture names given by all readable control texts. The last loop of the test
    // holds the .png files of the folder against it, which is why it lives outside the loop over
    // the controls.
    std::set<std::string> shown;
    for (const Control& c : all_controls())
    {
        SCOPED_TRACE(c.name);
        int                      x = 0, y = 0, w = 0, h = 0;
        // Three slots are the most a kind needs. Each case cuts the list down to the names it
        // really filled, so the decoding loop below doesn't ask for a picture with an empty name:
        // a SLIDER keeps two, a BACK one.
        std::vector<std::string> pics(3);
        try
        {
            switch (c.kind)
            {
            case Kind::BACK:
            case Kind::SCROLL:
                ResourceManager::get_button_properties(x, y, w, h, pics[0], c.name);
                pics.resize(1);
                break;
            case Kind::SLIDER:
            case Kind::PROGRESS:
                ResourceManager::get_button_properties(x, y, w, h, pics[0], pics[1], c.name);
                pics.resize(2);
                break;
            case Kind::BUTTON:
                ResourceManager::get_button_properties(x, y, w, h, pics[0], pics[1], pics[2],
                                                       c.name);
                break;
            }
        }
        catch (const FatalException&)
        {
            // Goes on with the next control, so that one run reports every bad text. The pictures
            // of this control don't reach the shown set and may therefore be reported again as
            // left over.
            ADD_FAILURE() << "unreadable control text";
            continue;
        }
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        // Touching the edge is allowed: in a window 640 wide, a control at x = 600 with a width of
        // 40 ends at 640 and passes.
        EXPECT_LE(x + w, win_w);
        EXPECT_LE(y + h, win_h);
        std::vector<std::unique_ptr<installer::platform::Image>> img;
        for (const std::string& p : pics)
        {
            // Entered before decoding is tried, so a picture that exists but is broken is reported
            // as broken and not as left over as well.
            shown.insert(p);
            try
            {
                img.push_back(ResourceManager::get_picture(p));
            }
            catch (const FatalException&)
            {
                ADD_FAILURE() << p << " does not decode";
                // The null entry keeps img in step with pics, and it is what the check after this
                // loop looks for.
                img.push_back(nullptr);
            }
        }
        // The size checks below dereference each image, so a control with even one undecoded
        // picture skips them. The failure has been recorded by then.
        if (std::find(img.begin(), img.end(), nullptr) != img.end()) { continue; }
        switch (c.kind)
        {
        case Kind::BACK:
        case Kind::BUTTON:
        case Kind::PROGRESS:
            for (const auto& i : img)
            {
                EXPECT_EQ(w, i->width);
                EXPECT_EQ(h, i->height);
            }
            break;
        case Kind::SLIDER:
            EXPECT_EQ(w, img[0]->width);
            EXPECT_EQ(h, img[0]->height);
            EXPECT_LE(img[1]->width, w) << "thumb wider than its slider";
            // The comparison is strict because the travel is the difference of the heights: a
            // thumb 30 high in a slider 200 high can move by 170, one 200 high by nothing. The
            // width may be equal.
            EXPECT_LT(img[1]->height, h) << "thumb as tall as its slider cannot move";
            break;
        case Kind::SCROLL:
            EXPECT_EQ(w, img[0]->width);
            EXPECT_GT(img[0]->height, h) << "the agreement must be taller than its frame";
            break;
        }
    }
    for (const auto& e : fs::directory_iterator(RSC_DIR))
    {
        if (e.path().extension() == ".png")
        {
            // A set counts a name 0 or 1 times, so a picture shared by several controls still
            // gives 1. The whole file name is looked up, so letter case and extension must be as
            // the control text has them.
            EXPECT_EQ(1u, shown.count(e.path().filename().string())) << e.path();
        }
    }
}

TEST_F(ShippedResources, ScriptKeepsTheLanguageRules)
{
    const std::string script = ResourceManager::get_text("script.txt");
    // Comparing with an empty list, rather than asking whether the result is empty, makes a
    // failure print every report with its line number.
    EXPECT_EQ(std::vector<std::string>{}, tvx::test::script_rule_breaks(script));
    // Its keys: the plug-in and the samples, reported formats and skins.
    const std::vector<std::string> lines = ScriptExecuter::cut_lines(script);
    // True if a single line holds the whole part; text spread over two lines isn't found.
    auto                           has   = [&](const std::string& part)
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    for (const char* key_0 :
         {"install_rtas", "install_au", "install_vst", "install_stal", "install_cs", "install_fs"})
    {
        // The spacing counts: only a condition written as "if (install_au == " with these blanks
        // is found, so one that uses != doesn't satisfy the check.
        EXPECT_TRUE(has(std::string("if (") + key_0 + " == ")) << key_0;
    }
    EXPECT_TRUE(has("$TVX_LOCAL_PLUGINS"));
    EXPECT_TRUE(has("$TVX_LOCAL_LIBRARY"));
    EXPECT_TRUE(has("Vantrel/TessaronVX/samples"));
}

TEST_F(ShippedResources, PayloadHoldsThePlugInBundleAndTheSamples)
{
    EXPECT_TRUE(fs::is_directory(RSC_DIR + "/TessaronVX.bundle/Contents/Resources"));
    EXPECT_TRUE(fs::is_directory(RSC_DIR + "/samples"));
    EXPECT_FALSE(fs::is_empty(RSC_DIR + "/samples"));
    EXPECT_TRUE(fs::is_regular_file(APP_DIR + "/Contents/Linux-x86_64/installer"));
    EXPECT_TRUE(fs::is_regular_file(RSC_DIR + "/install_tree.sh"));
    EXPECT_TRUE(fs::is_regular_file(std::string(TVX_INSTALLER_DIR) +
                                    "/privboot.app/Contents/Linux-x86_64/privboot"));
    // The launcher's resource folder holds the installer bundle alone.
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(std::string(TVX_INSTALLER_DIR) +
                                                "/privboot.app/Contents/Resources"))
    {
        entries.push_back(e.path().filename().string());
    }
    // Directory order is unspecified, but it can't matter for a list that must hold exactly one
    // name. Hidden files are listed too, so a stray one fails the test.
    EXPECT_EQ(std::vector<std::string>{"installer.app"}, entries);
}

// The checker finds each kind of rule break, so a clean report of the shipped script means it.
TEST(ScriptRuleCheck, FindsEachKindOfBreak)
{
    struct Case
    {
        const char* script_0;
        const char* want_0;  // part of the one report, or empty for none
    };
    // Each script breaks one rule once at most. In "FOO=1 make" the '=' makes the line count as an
    // assignment, but there are no blanks around it, so it is reported. The nested condition
    // script has a single closing brace on purpose: the first brace ends the block, and a second
    // one would add a report of its own.
    const Case cases[] = {
        {"print_log(\"ok\")\nx = \"a b\"\nif (install_rtas == \"true\") {\ncp $resource_path/a "
         "/b\n}\n",
         ""},
        {"FOO=1 make\n", "line 1: '=' in a shell line"},
        {"cp -R --target-directory=/x y\n", "line 1: '=' in a shell line"},
        {"cp \"$resource_path/a\" /b\n", "line 1: $resource_path inside quotes"},
        {"cp '$install_rtas' /b\n", "line 1: $install_rtas inside quotes"},
        {"print_log(\"got $install_au\")\n", ""},  // the statement's own quotes
        {"if (install_au == \"true\") {\necho ${HOME}\n}\n", "line 2: '}' inside a block"},
        {"if (install_au != \"true\") {\necho a\n", "line 1: block not ended"},
        {"if (install_au == \"true\") {\nif (install_vst == \"true\") {\n}\n",
         "line 2: condition inside a block"},
        {"echo a\n}\n", "line 2: block end without a condition"},
    };
    for (const Case& c : cases)
    {
        const std::vector<std::string> got = tvx::test::script_rule_breaks(c.script_0);
        if (std::string(c.want_0).empty())
        {
            EXPECT_EQ(std::vector<std::string>{}, got) << c.script_0;
        }
        else
        {
            // Stops the test unless there is exactly one report, since the next line reads got[0].
            ASSERT_EQ(1u, got.size()) << c.script_0;
            // The whole report is compared, line number included, so rewording a message in
            // script_rule_breaks means changing the table too.
            EXPECT_EQ(c.want_0, got[0]) << c.script_0;
        }
    }
}

}  // namespace
}  // namespace installer_resources_test
