/*
 * Drives CursorManager against a headless backend that counts hides, shows and warps, then checks
 * how the mouse behaviour setting is cached, stored and repaired. Cursor tests follow one path:
 * set a location, capture, move, release, then compare what the manager reports with what the
 * backend received. The settings tests share one process-wide instance, so its cached value has to
 * be dropped around each test. They also read and write the stored key directly, which lets them
 * tell memory and storage apart.
 */
#include "pengui/win/CursorManager.h"

#include "pengui/headless/HeadlessBackend.h"
#include "support/TempPrefsDir.h"
#include "sys/PersistentKeyList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace pengui::test
{
namespace
{

class CursorManagerTest : public ::testing::Test
{
protected:
    HeadlessBackend backend;
};

TEST_F(CursorManagerTest, StartsUnknownAndFree)
{
    CursorManager mgr(backend);
    EXPECT_EQ(Coord2D(-1000, -1000), mgr.get_mouse_location());
    EXPECT_EQ(Coord2D(-1000, -1000), mgr.get_saved_location());
    EXPECT_FALSE(mgr.is_mouse_captured());
    EXPECT_FALSE(mgr.is_hidden());
}

TEST_F(CursorManagerTest, RelativeCaptureGivesMovementAndHoldsCursor)
{
    CursorManager mgr(backend);
    mgr.set_mouse_location(Coord2D(500, 300));
    mgr.capture(MouseCapture::RELATIVE);
    EXPECT_TRUE(backend.is_cursor_hidden());
    // The delta is taken from the held place: 507 - 500 = 7 and 296 - 300 = -4. The cursor then
    // goes back to (500, 300) in both the manager and the backend.
    mgr.set_mouse_location(Coord2D(507, 296));
    EXPECT_EQ(Coord2D(7, -4), mgr.get_delta_mouse_move());
    EXPECT_EQ(Coord2D(500, 300), backend.get_mouse_pos());
    EXPECT_EQ(Coord2D(500, 300), mgr.get_mouse_location());
    // Measured from (500, 300) again. Had the previous raw position (507, 296) become the new
    // origin, the delta would be (-7, 5).
    mgr.set_mouse_location(Coord2D(500, 301));
    EXPECT_EQ(Coord2D(0, 1), mgr.get_delta_mouse_move());
    mgr.release();
    EXPECT_FALSE(backend.is_cursor_hidden());
    EXPECT_EQ(Coord2D(500, 300), backend.get_mouse_pos());
    EXPECT_FALSE(mgr.is_mouse_captured());
}

TEST_F(CursorManagerTest, ReleaseAtPositionMovesHeldCursorThere)
{
    CursorManager mgr(backend);
    mgr.set_mouse_location(Coord2D(40, 40));
    mgr.capture(MouseCapture::RELATIVE);
    mgr.release(Coord2D(70, 10));
    EXPECT_EQ(Coord2D(70, 10), backend.get_mouse_pos());
    EXPECT_FALSE(backend.is_cursor_hidden());
}

struct TypeCase
{
    const char*                name;
    MouseCapture::TrackingType type;
    // Expected number of hides, and also of shows after the release: each hide must be balanced.
    int                        nbr_hide;
    // Compared with the whole warp list, which is not cleared before the release, so a warp
    // recorded during the capture would count too.
    int                        nbr_warp_on_release;
};

class CursorManagerTypes : public CursorManagerTest, public ::testing::WithParamInterface<TypeCase>
{
};

TEST_P(CursorManagerTypes, HidesAndMovesOnlyAsTheTypeSays)
{
    CursorManager mgr(backend);
    mgr.set_mouse_location(Coord2D(10, 10));
    mgr.capture(GetParam().type);
    mgr.set_mouse_location(Coord2D(15, 12));
    EXPECT_EQ(GetParam().nbr_hide, backend.get_nbr_hide());
    // Every row asks for (90, 90), but only the RELATIVE row expects the cursor to be moved there.
    mgr.release(Coord2D(90, 90));
    EXPECT_EQ(GetParam().nbr_hide, backend.get_nbr_show());
    EXPECT_EQ(GetParam().nbr_warp_on_release, int(backend.get_warp_list().size()));
    EXPECT_FALSE(backend.is_cursor_hidden());
}

const TypeCase type_case_arr[] = {
    {"Absolute", MouseCapture::ABSOLUTE, 0, 0},
    {"AbsoluteHidden", MouseCapture::ABSOLUTE_HIDDEN, 1, 0},
    {"Relative", MouseCapture::RELATIVE, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Rows, CursorManagerTypes, ::testing::ValuesIn(type_case_arr),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CursorManagerTest, DestructionDuringCaptureShowsCursorAtSavedPlace)
{
    {
        // The inner scope destroys the manager while its capture is still active. The backend
        // belongs to the fixture and outlives it, so the cleanup can be checked afterwards: the
        // saved (200, 120) must win over the later (260, 100).
        CursorManager mgr(backend);
        mgr.set_mouse_location(Coord2D(200, 120));
        mgr.capture(MouseCapture::RELATIVE);
        mgr.set_mouse_location(Coord2D(260, 100));
    }
    EXPECT_FALSE(backend.is_cursor_hidden());
    EXPECT_EQ(Coord2D(200, 120), backend.get_mouse_pos());
}

// --- Mouse settings in a temporary Preferences folder ---------------------------------------

class PersistentMouseSettingsTest : public ::testing::Test
{
protected:
    // Runs after _prefs is constructed, and TearDown runs before it is destroyed, so both resets
    // happen while the temporary folder is in place.
    void SetUp() override { PersistentMouseSettings::get_instance().reset(); }
    void TearDown() override { PersistentMouseSettings::get_instance().reset(); }

    static std::string stored()
    {
        // A new list is built on each call, so the answer comes from storage and not from the
        // settings instance. The marker keeps an absent key distinct from a stored empty string.
        std::string v;
        if (sys::PersistentKeyList("Vantrel", true).get_key("MouseCompatibility", v) < 0)
        {
            return "<missing>";
        }
        return v;
    }
    static void store(const std::string& v)
    {
        sys::PersistentKeyList("Vantrel", true).set_key("MouseCompatibility", v);
    }

    tvx::test::TempPrefsDir _prefs;
};

TEST_F(PersistentMouseSettingsTest, MissingKeyGivesEnhancedAndIsWritten)
{
    ASSERT_EQ("<missing>", stored());
    // Reading is enough to create the key: the default is written back without any call to
    // set_mouse_behaviour.
    EXPECT_EQ(0, PersistentMouseSettings::get_instance().get_mouse_behaviour());
    EXPECT_EQ("0", stored());
}

struct StoredCase
{
    const char* name;
    const char* text;
    int         behaviour;
    // Stored text expected after the read; it differs from the original text when that had to be
    // repaired.
    const char* after;
};

class PersistentMouseSettingsValues : public PersistentMouseSettingsTest,
                                      public ::testing::WithParamInterface<StoredCase>
{
};

TEST_P(PersistentMouseSettingsValues, ReadsOrRepairs)
{
    store(GetParam().text);
    EXPECT_EQ(GetParam().behaviour, PersistentMouseSettings::get_instance().get_mouse_behaviour());
    EXPECT_EQ(GetParam().after, stored());
}

// Only the exact texts "0" and "1" survive. "2" and "-1" are numbers out of range, and "1x" is not
// accepted as 1 on the strength of its first character.
const StoredCase stored_case_arr[] = {
    {"Zero", "0", 0, "0"},          {"One", "1", 1, "1"},       {"Two", "2", 0, "0"},
    {"MinusOne", "-1", 0, "0"},     {"Letters", "abc", 0, "0"}, {"Empty", "", 0, "0"},
    {"TrailingText", "1x", 0, "0"},
};

INSTANTIATE_TEST_SUITE_P(Rows, PersistentMouseSettingsValues, ::testing::ValuesIn(stored_case_arr),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PersistentMouseSettingsTest, ReadOnceThenCached)
{
    store("1");
    PersistentMouseSettings& s = PersistentMouseSettings::get_instance();
    EXPECT_EQ(1, s.get_mouse_behaviour());
    // Changes the storage behind the instance's back: the getter keeps answering 1, and
    // update_mouse_behaviour is what reads the key again.
    store("0");
    EXPECT_EQ(1, s.get_mouse_behaviour());
    EXPECT_EQ(0, s.update_mouse_behaviour());
}

TEST_F(PersistentMouseSettingsTest, ToggleThenUpdate)
{
    PersistentMouseSettings& s = PersistentMouseSettings::get_instance();
    s.set_mouse_behaviour(1);
    EXPECT_EQ("1", stored());
    EXPECT_EQ(1, s.update_mouse_behaviour());
}

TEST_F(PersistentMouseSettingsTest, FailingWriteKeepsChoiceInMemory)
{
    ::setenv("XDG_CONFIG_HOME", (_prefs.get_dir_path() + "/gone").c_str(), 1);
    PersistentMouseSettings& s = PersistentMouseSettings::get_instance();
    // The choice cannot be stored, yet it stays readable until update_mouse_behaviour goes back to
    // storage.
    s.set_mouse_behaviour(1);
    EXPECT_EQ(1, s.get_mouse_behaviour());
    // Reading fails as well: repaired to 0 in memory, the write failing silently.
    EXPECT_EQ(0, s.update_mouse_behaviour());
}

}  // namespace
}  // namespace pengui::test
