/*
 * Tests how PianoKeyboard turns mouse messages and outside note calls into key events, and how it
 * draws its keys; the velocity mappers are tested on their own first. The fixture places a
 * three-key keyboard in an open window and sends it messages directly. KeyRecorder turns the
 * events into strings, which the tests compare in order, along with the pressed flags and the
 * picture found in a redrawn buffer. Calls by index use the list order, where index 0 is the black
 * key 61 and indices 1 and 2 are the white keys 60 and 62.
 */
#include "pengui/ctrl/keyboard/PianoKeyboard.h"

#include "ButtonWindow.h"
#include "ControlSpy.h"
#include "SolidPic.h"
#include "pengui/ctrl/keyboard/KeyVelocityCustomMapper.h"
#include "pengui/ctrl/keyboard/KeyVelocityDefaultMapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace pengui;
using namespace pengui::test;

using Events = std::vector<std::string>;

// "1 60 u 0.5": event code, note, user flag (u or a), velocity.
class KeyRecorder : public DefaultEventListener
{
public:
    void send_custom_event(long e, void* data_ptr) override
    {
        const auto& key = *static_cast<const PianoKeyboard::KeyEvent*>(data_ptr);
        events.push_back(std::to_string(e) + " " + std::to_string(key.note_code) +
                         (key.user_flag ? " u " : " a ") + num(key.velo));
    }
    Events take()
    {
        // Swapping with an empty vector leaves the recorder empty, so the next comparison sees
        // just the events sent since this call.
        Events out;
        out.swap(events);
        return out;
    }
    Events events;
};

struct VeloCase
{
    const char* name;
    Rect        box;
    int         y;
    float       velo;
};

class KeyVelocity : public ::testing::TestWithParam<VeloCase>
{
};

// The velocity is twice the relative height in the box, held between 0 and 2: in a box from 0 to
// 76, y = 19 gives 2 x 19 / 76 = 0.5. A box without height has nothing to divide by and answers 1.
TEST_P(KeyVelocity, FollowsTheHeightInsideTheBox)
{
    const VeloCase&          c = GetParam();
    KeyVelocityDefaultMapper mapper(c.box);
    for (int x : {-50, 0, 6, 500})  // only the height counts
    {
        EXPECT_EQ(mapper.map_velocity(Coord2D(x, c.y)), c.velo) << x;
    }
}

// OffsetBox shows that the height counts from the top of the box: 2 x (15 - 10) / (30 - 10) = 0.5.
const VeloCase velo_cases[] = {
    {"Quarter", Rect(0, 0, 12, 76), 19, 0.5f},
    {"Middle", Rect(0, 0, 12, 76), 38, 1.f},
    {"NearBottom", Rect(0, 0, 12, 76), 75, 150.f / 76.f},
    {"AboveTop", Rect(0, 0, 12, 76), -3, 0.f},
    {"FarBelow", Rect(0, 0, 12, 76), 200, 2.f},
    {"OffsetBox", Rect(3, 10, 9, 30), 15, 0.5f},
    {"NoHeight", Rect(0, 20, 12, 20), 500, 1.f},
    {"DefaultBox", Rect(INT_MIN, INT_MIN, INT_MIN, INT_MIN), 7, 1.f},
};

INSTANTIATE_TEST_SUITE_P(Cases, KeyVelocity, ::testing::ValuesIn(velo_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyVelocityMapper, NearBottomIsTheSinglePrecisionQuotient)
{
    // 2 x 75 / 76 is 1.973684, so the tolerance just admits the value rounded to five decimals.
    EXPECT_NEAR(KeyVelocityDefaultMapper(Rect(0, 0, 12, 76)).map_velocity(Coord2D(0, 75)), 1.97368,
                5e-6);
    EXPECT_EQ(KeyVelocityDefaultMapper(Coord2D(12, 76)).map_velocity(Coord2D(0, 19)), 0.5f);
    EXPECT_EQ(KeyVelocityDefaultMapper().map_velocity(Coord2D(0, 0)), 1.f);
}

// Reads the box through the mapper that installed it.
class BoxWidthMapper : public KeyVelocityCustomMapper
{
public:
    float map_velocity(const Coord2D& p) const override
    {
        // Needs a mapper to have installed this one first, since get_def() is followed without a
        // check.
        return float(p.x) / float(get_def()->get_box().x2);
    }
};

TEST(KeyVelocityMapper, CustomMapperAnswersAndCopiesKeepIt)
{
    BoxWidthMapper           custom;
    KeyVelocityDefaultMapper mapper(Rect(0, 0, 8, 76));
    mapper.set_custom_mapper(custom);
    EXPECT_EQ(custom.get_def(), &mapper);
    EXPECT_EQ(mapper.map_velocity(Coord2D(2, 0)), 0.25f);
    KeyVelocityDefaultMapper copy;
    copy = mapper;
    // The assignment carries over a pointer to the same object, so custom has to live as long as
    // either mapper is used. 6 / 8 = 0.75 comes from x; the height 70 plays no part.
    EXPECT_EQ(copy.get_custom_mapper(), &custom);
    EXPECT_EQ(copy.map_velocity(Coord2D(6, 70)), 0.75f);
}

// Three keys at (20, 10) in the window: a black key (description 1, note 61) lies over the
// right edge of the white key 60; white key 62 follows. Pictures: white 0 up / 1 down, black
// 2 up / 3 down.
class PianoFixture : public ::testing::Test
{
protected:
    static constexpr int X0 = 20;
    static constexpr int Y0 = 10;

    void SetUp() override
    {
        kbd.set_listener(&rec);
        root.push_back(kbd);
        window.set_ctrl_group_root(root);
        root.refresh_coord(Coord2D(0, 0));
        ASSERT_EQ(window.open(nullptr), 0);
        ASSERT_EQ(kbd.get_coord(), Coord2D(X0, Y0));

        // The count comes first because a key index beyond it is ignored. The last two arguments
        // place the key in the control: the black key starts at x = 7, the white ones at 0 and 10.
        kbd.set_nbr_keys(3);
        kbd.set_key_info(0, 1, -1, 61, 7, 0);
        kbd.set_key_info(1, 0, -1, 60, 0, 0);
        kbd.set_key_info(2, 0, -1, 62, 10, 0);
        // Hit boxes belong to a description and count from the corner of the key, so the black key
        // covers x from 7 up to 13 and y up to 40. Description 1 gets no velocity mapper and keeps
        // the default one.
        kbd.set_key_hit_box(0, BoundingBoxDefaultChecker(Rect(0, 0, 10, 76)));
        kbd.set_velocity_mapper(0, KeyVelocityDefaultMapper(Rect(0, 0, 12, 76)));
        kbd.set_key_hit_box(1, BoundingBoxDefaultChecker(Rect(0, 0, 6, 40)));
        for (int d = 0; d < 2; ++d)
        {
            // Frame 0 is the key up and frame 1 the key down.
            kbd.set_key_pic(d, 0, pics[2 * d]);
            kbd.set_key_pic(d, 1, pics[2 * d + 1]);
        }
    }

    // Positions relative to the control.
    void click(MouseMessage::MouseState state, int x, int y)
    {
        // Messages carry window coordinates, so the corner of the control is added.
        const Coord2D p(X0 + x, Y0 + y);
        MouseClick    m(Rect(p, Coord2D(1, 1)), p, state, MouseMessage::NO_KEY,
                        MouseMessage::RELEASED);
        EXPECT_EQ(kbd.send_message(m), 0);
    }
    void press(int x, int y) { click(MouseMessage::PRIMARY, x, y); }
    void release(int x = 0, int y = 0) { click(MouseMessage::RELEASED, x, y); }
    void move(int x, int y)
    {
        const Coord2D p(X0 + x, Y0 + y);
        MouseMove     m(Rect(p, Coord2D(1, 1)), p);
        EXPECT_EQ(kbd.send_message(m), 0);
    }
    std::vector<bool> pressed() const
    {
        std::vector<bool> out;
        for (int k = 0; k < kbd.get_nbr_keys(); ++k)
        {
            out.push_back(kbd.use_key_info(k).pressed_flag);
        }
        return out;
    }
    // Picture index shown at (x, y) of the control, -1 for none.
    int shown_at(int x, int y)
    {
        // A fresh buffer keeps the pictures of an earlier redraw out of the search. It is 20 rows
        // high, so y has to stay below 20.
        TestBuffer buf(Coord2D(30, 20));
        Redraw     msg(buf, Rect(X0, Y0, X0 + 30, Y0 + 20));
        EXPECT_EQ(kbd.send_message(msg), 0);
        return pics.find(buf, x, y);
    }

    // First, so it outlives the keyboard, which still reports releases while it goes.
    KeyRecorder   rec;
    // Members are destroyed in reverse order, so the keyboard goes before the group and the window
    // it is attached to.
    ButtonWindow  window;
    CtrlGroupItem root;
    PianoKeyboard kbd{Coord2D(X0, Y0), nullptr, 0, Coord2D(30, 80)};
    SolidPics     pics{6};
};

TEST_F(PianoFixture, DragAcrossKeysReleasesEachAndSoundsTheNextWithItsOwnVelocity)
{
    press(2, 19);
    EXPECT_EQ(window.get_mouse_capturer(), &kbd);
    move(4, 30);   // within the sounding key
    // y = 100 is below the 76 rows of the hit box. The held key is released, but the capture goes
    // on, so the next move can sound key 62 with 2 x 57 / 76 = 1.5.
    move(2, 100);  // off all keys
    move(15, 57);
    release(15, 57);
    EXPECT_EQ(rec.take(), (Events{"1 60 u 0.5", "2 60 u 1", "1 62 u 1.5", "2 62 u 1"}));
    EXPECT_EQ(pressed(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(kbd.get_latest_pressed_key(), -1);
    EXPECT_FALSE(kbd.is_mouse_captured());
    EXPECT_EQ(window.get_mouse_capturer(), nullptr);
}

// The caller's mapper is often a temporary: the custom mapper must read the keyboard's copy.
TEST_F(PianoFixture, CustomMapperReadsTheBoxOfTheKeyboardsOwnCopy)
{
    BoxWidthMapper custom;
    {
        KeyVelocityDefaultMapper temp(Rect(0, 0, 8, 76));
        temp.set_custom_mapper(custom);
        // Storing the mapper must point custom at the stored copy: temp is gone at the end of this
        // block, and a pointer to it would dangle when the press reads the box.
        kbd.set_velocity_mapper(0, temp);
    }
    EXPECT_EQ(custom.get_def(), &kbd.use_button_desc(0).velo_mapper);
    press(2, 19);
    release(2, 19);
    EXPECT_EQ(rec.take(), (Events{"1 60 u 0.25", "2 60 u 1"}));
}

TEST_F(PianoFixture, OverlapHitsTheKeyEarlierInTheListWhichIsDrawnOnTop)
{
    // x = 8 lies in the boxes of keys 61 and 60. The lower index wins the hit and is also painted
    // over the higher one, so the key that shows is the key that answers.
    press(8, 20);
    EXPECT_EQ(rec.take(), (Events{"1 61 u 1"}));  // default mapper: velocity 1.0
    EXPECT_EQ(shown_at(8, 5), 3);
    EXPECT_EQ(shown_at(2, 5), 0);
    EXPECT_EQ(shown_at(18, 5), 0);
    move(8, 50);  // below the black key: the white one under it
    EXPECT_EQ(rec.take(), (Events{"2 61 u 1", "1 60 u 1.31579"}));
    EXPECT_EQ(shown_at(8, 5), 2);
    EXPECT_EQ(shown_at(2, 5), 1);
}

TEST_F(PianoFixture, PressOnAKeyDownFromOutsideSoundsNothingAndItsReleaseIsTheUsers)
{
    kbd.set_note_on_code(60);
    EXPECT_EQ(rec.take(), (Events{"1 60 a 1"}));
    // The key is already down, so no second press event is sent, but it still becomes the latest
    // pressed key. That is why the button release ends it, with the user flag.
    press(2, 19);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(kbd.get_latest_pressed_key(), 1);
    release();
    EXPECT_EQ(rec.take(), (Events{"2 60 u 1"}));
}

TEST_F(PianoFixture, ToggleModeLatchesWithoutCapture)
{
    kbd.set_toggle_mode(true);
    // The press flips the key and the messages after it leave it alone: neither the button
    // release, the move over key 62 nor the lost capture sends an event.
    press(2, 38);
    release(2, 38);
    move(15, 20);
    MouseCaptureLost lost(Rect(0, 0, 0, 0));
    kbd.send_message(lost);
    EXPECT_EQ(rec.take(), (Events{"1 60 u 1"}));
    EXPECT_EQ(window.get_mouse_capturer(), nullptr);
    press(15, 20);
    EXPECT_EQ(pressed(), (std::vector<bool>{false, true, true}));
    // A second press on the latched key turns it off. Its height does not matter, as the release
    // is reported with velocity 1.
    press(2, 70);
    EXPECT_EQ(rec.take(), (Events{"1 62 u 0.526316", "2 60 u 1"}));
    kbd.set_toggle_mode(false);  // latched keys stay down
    EXPECT_EQ(pressed(), (std::vector<bool>{false, false, true}));
}

TEST_F(PianoFixture, LostCaptureReleasesTheHeldKey)
{
    press(15, 38);
    // Losing the capture counts as a release by the user, because the button release may go
    // elsewhere. The move over key 60 must then stay silent.
    MouseCaptureLost lost(Rect(0, 0, 0, 0));
    kbd.send_message(lost);
    EXPECT_EQ(rec.take(), (Events{"1 62 u 1", "2 62 u 1"}));
    EXPECT_FALSE(kbd.is_mouse_captured());
    move(2, 38);
    EXPECT_TRUE(rec.events.empty());
}

TEST_F(PianoFixture, FirstKeyWithACodeAnswersAndUnknownCodesDoNothing)
{
    kbd.set_nbr_keys(4);
    // Keys 2 and 3 now share note 62. The search by code answers the lower index, so key 3 stays
    // up.
    kbd.set_key_info(3, 0, -1, 62, 0, 40);
    EXPECT_EQ(kbd.find_index_by_code(62), 2);
    EXPECT_EQ(kbd.find_index_by_code(99), -1);
    kbd.set_note_on_off_code(62, true);
    kbd.set_note_on_code(99);
    kbd.set_note_off_code(99);
    EXPECT_EQ(rec.take(), (Events{"1 62 a 1"}));
    EXPECT_EQ(pressed(), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(kbd.use_key_info(0).note_code, 61);  // the resize kept the existing keys
}

TEST_F(PianoFixture, AllNotesOffReleasesEveryKeyFromOutside)
{
    for (int code : {60, 61, 62}) { kbd.set_note_on_code(code); }
    rec.take();
    kbd.set_all_notes_off();
    // The releases come in list order, 61, 60, 62, not in the order in which the notes were set.
    EXPECT_EQ(rec.take(), (Events{"2 61 a 1", "2 60 a 1", "2 62 a 1"}));
    EXPECT_EQ(pressed(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(shown_at(2, 5), 0);
}

TEST_F(PianoFixture, ReleaseAllKeysReportsWhetherAnyWasDown)
{
    EXPECT_FALSE(kbd.release_all_keys(true));
    EXPECT_FALSE(kbd.release_latest_pressed_key());
    EXPECT_TRUE(rec.events.empty());
    // Press and release carry the flag of their own call: this key goes down from outside and is
    // released as the user's.
    kbd.set_note_on(2, 0.25f, false);
    EXPECT_TRUE(kbd.release_all_keys(true));
    EXPECT_EQ(rec.take(), (Events{"1 62 a 0.25", "2 62 u 1"}));
    press(2, 38);
    EXPECT_TRUE(kbd.release_latest_pressed_key());
    EXPECT_EQ(kbd.get_latest_pressed_key(), -1);
    EXPECT_EQ(rec.take(), (Events{"1 60 u 1", "2 60 u 1"}));
}

TEST_F(PianoFixture, DrawingFollowsFramesOverlaysAndMask)
{
    kbd.set_note_on(2, 1.f, false);
    EXPECT_EQ(shown_at(18, 5), 1);
    kbd.remove_key_pic(0, 1);  // white keys draw nothing while down
    EXPECT_EQ(shown_at(18, 5), -1);
    EXPECT_EQ(shown_at(2, 5), 0);

    // The overlay has an alpha channel, so that its intensity shows.
    std::vector<AlphaRGB> overlay_pix(100, bgra(200, 60, 70, 255));
    AlphaPicData24        overlay_data(Coord2D(10, 10), overlay_pix.data());
    Picture               overlay;
    overlay.set_data(overlay_data);
    // Description 2 has three frames, with a picture just in the last one. Key 1 keeps description
    // 0 and takes description 2 as its overlay.
    kbd.set_key_nbr_frames(2, 3);
    kbd.set_key_pic(2, 2, overlay);
    kbd.change_type(1, 0, 2);
    kbd.set_overlay_intensity(1, 1.f);
    EXPECT_EQ(kbd.get_overlay_intensity(1), 1.f);
    EXPECT_EQ(shown_at(2, 5), 0);  // up: the overlay's frame 0 is not present
    kbd.set_note_on(1, 1.f, false);
    TestBuffer buf(Coord2D(30, 20));
    Redraw     msg(buf, Rect(X0, Y0, X0 + 30, Y0 + 20));
    kbd.send_message(msg);
    EXPECT_EQ(buf.at(2, 5).b, 200);      // down: the overlay's last frame, opaque
    EXPECT_EQ(pics.find(buf, 8, 5), 2);  // the black key still lies on top
    kbd.set_overlay_intensity(1, 0.5f);
    // Restores the background first; otherwise the opaque overlay of the last redraw would still
    // be there, and blending it with itself would show no difference.
    buf.set_pixels(TestBuffer(Coord2D(30, 20)).pixels());
    kbd.send_message(msg);
    EXPECT_GT(buf.at(2, 5).b, 10);  // blended over the buffer, the key's frame being gone
    EXPECT_LT(buf.at(2, 5).b, 200);

    SolidPic mask(Coord2D(30, 20), bgra(1, 2, 3, 255));
    kbd.set_mask_pic(mask.pic);
    // The mask is painted last, so it hides even the black key.
    kbd.send_message(msg);
    EXPECT_EQ(buf.at(8, 5).b, 1);
    kbd.remove_mask_pic();
    EXPECT_EQ(shown_at(8, 5), 2);
}

TEST_F(PianoFixture, NewFrameCountDiscardsTheDescriptionsPictures)
{
    kbd.set_key_nbr_frames(0, 2);  // the same count keeps them
    EXPECT_EQ(shown_at(2, 5), 0);
    // A changed count drops the frames set before, so pictures have to be set after the count.
    kbd.set_key_nbr_frames(0, 3);
    EXPECT_EQ(kbd.use_button_desc(0).nbr_frames, 3);
    EXPECT_EQ(shown_at(2, 5), -1);
}

TEST_F(PianoFixture, KeysOfADescriptionWithoutHitBoxCannotBeClicked)
{
    kbd.change_type(2, 5, -1);
    kbd.set_key_pic(5, 0, pics[0]);
    press(15, 20);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(shown_at(18, 5), 0);
}

TEST_F(PianoFixture, OutOfRangeIndicesAreIgnored)
{
    // Valid key indices are 0 to 2 here. These calls must send no event, which the single event
    // taken at the end confirms.
    kbd.set_note_on(3, 1.f, true);
    kbd.set_note_off(-1, true);
    kbd.set_key_info(7, 0, 0, 0, 0, 0);
    kbd.change_type(0, 36, -1);  // the key can no longer be hit or drawn
    kbd.set_key_pic(36, 0, pics[0]);
    kbd.set_key_nbr_frames(-1, 4);
    // With the black key out of play, the press reaches the white key under it: 2 x 20 / 76 =
    // 0.526316.
    press(8, 20);
    EXPECT_EQ(rec.take(), (Events{"1 60 u 0.526316"}));
    EXPECT_EQ(shown_at(8, 5), 1);
}

}  // namespace
