#include "sys/SimpleMessageBox.h"

#include "basic/Crc32.h"

#include "sys/PngImage.h"
#include "sys/ResourceManager.h"
#include "sys/VarMac.h"
#include "sys/linux/SimpleMessageBoxImpl.h"

#include "support/LogCapture.h"
#include "support/ScriptedMsgBox.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

using sys::MsgBoxEvent;
using sys::ResourceManager;

std::string make_png(uint32_t w, uint32_t h, uint8_t shade)
{
    png_image image = {};
    image.version   = PNG_IMAGE_VERSION;
    image.width     = w;
    image.height    = h;
    image.format    = PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(size_t(w) * h * 4, shade);
    png_alloc_size_t     len = 0;
    png_image_write_to_memory(&image, nullptr, &len, 0, px.data(), 0, nullptr);
    std::string out(len, '\0');
    png_image_write_to_memory(&image, out.data(), &len, 0, px.data(), 0, nullptr);
    out.resize(len);
    return out;
}

const char* const picture_name_arr[] = {
    "background", "OK_off",   "OK_over", "OK_on",  "Cancel_off", "Cancel_over", "Cancel_on",
    "Yes_off",    "Yes_over", "Yes_on",  "No_off", "No_over",    "No_on"};

// A bundle holding the box's pictures, read through the shared resource map.
class MsgBoxFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        make_bundle(_dir.get_path(), "");
        ResourceManager::use_instance().set_resource_method(
            ResourceManager::ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES);
    }

    static void make_bundle(const std::string& root, const std::string& missing)
    {
        const std::string bundle = root + "/T.bundle";
        const std::string png    = bundle + "/Contents/Resources/png";
        for (const std::string& d :
             {bundle, bundle + "/Contents", bundle + "/Contents/Resources", png})
        {
            ::mkdir(d.c_str(), 0700);
        }
        uint8_t shade = 10;
        for (const char* name_ptr : picture_name_arr)
        {
            if (missing != name_ptr)
            {
                tvx::test::write_file(png + "/" + name_ptr + ".png", make_png(4, 2, shade));
            }
            shade += 10;
        }
        sys::VarMac::use_instance().set_plugin_path(bundle);
    }

    static int ok_x() { return 370; }    // inside button 0 (right)
    static int left_x() { return 250; }  // inside button 1 (left)
    static int btn_y() { return 210; }

    tvx::test::TempDir        _dir{"tvx_msgbox"};
    tvx::test::ScriptedMsgBox _box;
    sys::SimpleMessageBox     _msg;
};

}  // namespace

TEST(PngImage, DecodesAndRefusesDamagedData)
{
    const std::string png = make_png(3, 2, 77);
    sys::PngImage     img;
    ASSERT_EQ(img.decode(png.data(), png.size()), sys::PngImage::Err_OK);
    EXPECT_EQ(img.get_width(), 3u);
    EXPECT_EQ(img.get_height(), 2u);
    ASSERT_EQ(img.use_rgba().size(), 24u);
    EXPECT_EQ(img.use_rgba()[0], 77);
    EXPECT_EQ(img.use_rgba()[3], 77);

    EXPECT_EQ(img.decode(nullptr, 0), sys::PngImage::Err_NOT_PNG);
    EXPECT_TRUE(img.is_empty());
    EXPECT_EQ(img.decode("GIF89a........", 14), sys::PngImage::Err_NOT_PNG);
    // Every cut inside the pixel data is refused without reading past the cut; the closing
    // 12-byte IEND chunk carries no pixels.
    for (size_t len = 0; len + 12 < png.size(); ++len)
    {
        const std::vector<char> part(png.begin(), png.begin() + long(len));
        EXPECT_NE(img.decode(part.data(), part.size()), sys::PngImage::Err_OK) << len;
        EXPECT_TRUE(img.is_empty());
    }
}

TEST(PngImage, RefusesHugeSidesBeforeTakingMemory)
{
    // A valid header announcing 100000 x 100000 pixels, and nothing else.
    std::string png = make_png(1, 1, 0);
    png[16] = 0x00, png[17] = 0x01, png[18] = char(0x86), png[19] = char(0xA0);
    png[20] = 0x00, png[21] = 0x01, png[22] = char(0x86), png[23] = char(0xA0);
    // Fix the header's CRC so libpng gets as far as the size check.
    const uint32_t crc =
        ~basic::Crc32::update(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(png.data() + 12), 17);
    png[29] = char(crc >> 24), png[30] = char(crc >> 16), png[31] = char(crc >> 8),
    png[32] = char(crc);
    sys::PngImage img;
    EXPECT_EQ(img.decode(png.data(), png.size()), sys::PngImage::Err_TOO_LARGE);
}

TEST(SimpleMessageBox, HeadlessAnswersTheDefaultButtonAtOnce)
{
    tvx::test::LogCapture log;
    sys::SimpleMessageBox msg;
    EXPECT_EQ(msg.ask("Title", "Line", sys::SimpleMessageBox::Type_YES_NO, 1), 1);
    EXPECT_EQ(msg.ask("Title", "Line", sys::SimpleMessageBox::Type_OK_CANCEL, 0), 0);
    // Type 0 has one button whatever default is asked.
    EXPECT_EQ(msg.ask("Title", "Line", sys::SimpleMessageBox::Type_OK, 1), 0);
    EXPECT_EQ(log.count("INFO", "SimpleMessageBoxImpl::do_ask 'Title' | 'Line'"), 3);
}

TEST_F(MsgBoxFixture, DrawsBackgroundButtonsAndLines)
{
    tvx::test::LogCapture log;
    _box.click(ok_x(), btn_y());
    EXPECT_EQ(_msg.ask("About", "Tessaron\nVX", sys::SimpleMessageBox::Type_OK_CANCEL, 1), 0);
    ASSERT_EQ(_box._record_arr.size(), 1u);
    EXPECT_EQ(_box._record_arr[0]._title, "About");
    EXPECT_EQ(_box._width, 450);
    EXPECT_EQ(_box._height, 240);
    const std::vector<std::string> expected{
        "pic background 0 0 240 450", "pic OK_off 201 356 232 400",
        "pic Cancel_off 201 242 232 312", "text Tessaron 134 36", "text VX 134 50"};
    EXPECT_EQ(_box._last_draw, expected);
    EXPECT_EQ(log.count("INFO", "SimpleMessageBoxImpl::do_ask OK."), 1);
}

TEST_F(MsgBoxFixture, TypeZeroHasOnlyTheRightButton)
{
    _box.click(left_x(), btn_y());  // nothing there
    _box.click(ok_x(), btn_y());
    EXPECT_EQ(_msg.ask("t", "x", sys::SimpleMessageBox::Type_OK, 0), 0);
    for (const std::string& d : _box._last_draw) { EXPECT_EQ(d.find("Cancel"), std::string::npos); }
    EXPECT_TRUE(_box._step_arr.empty());
}

TEST_F(MsgBoxFixture, PointerRules)
{
    // Press on Yes, drag away, release outside: nothing fires, and Yes keeps its pressed
    // picture while the pointer moves elsewhere (hover resets only the hover state).
    _box.push(MsgBoxEvent::Type_MOUSE_DOWN, ok_x(), btn_y(), true);
    _box.push(MsgBoxEvent::Type_NULL, 10, 10, true);
    _box.push(MsgBoxEvent::Type_MOUSE_UP, 10, 10, false);
    _box.push(MsgBoxEvent::Type_NULL, 11, 10, false);
    // Press outside, drag onto No, release there: no hover while held, so No does not fire.
    _box.push(MsgBoxEvent::Type_MOUSE_DOWN, 10, 10, true);
    _box.push(MsgBoxEvent::Type_NULL, left_x(), btn_y(), true);
    _box.push(MsgBoxEvent::Type_MOUSE_UP, left_x(), btn_y(), false);
    _box.click(left_x(), btn_y());

    EXPECT_EQ(_msg.ask("t", "x", sys::SimpleMessageBox::Type_YES_NO, 0), 1);
    EXPECT_TRUE(_box._step_arr.empty());
    EXPECT_EQ(_box._last_draw.at(1), "pic Yes_on 201 356 232 400");
}

TEST_F(MsgBoxFixture, ButtonStatesFollowHoverPressAndRelease)
{
    _box.push(MsgBoxEvent::Type_MOUSE_DOWN, ok_x(), btn_y(), true);  // Yes on
    _box.push(MsgBoxEvent::Type_MOUSE_UP, 5, 5, false);              // outside: no fire
    _box.push(MsgBoxEvent::Type_NULL, 5, 6, false);                  // Yes stays on
    _box.push(MsgBoxEvent::Type_NULL, ok_x(), btn_y(), false);       // over Yes: state 1
    _box.push(MsgBoxEvent::Type_NULL, 5, 5, false);                  // leaves it: state 0
    _box.push(MsgBoxEvent::Type_KEY_DOWN, 5, 5, false, 'a');         // other keys ignored
    _box.push(MsgBoxEvent::Type_UPDATE, 5, 5, false);
    _box.push(MsgBoxEvent::Type_KEY_DOWN, 5, 5, false, 3);  // Enter: No on, then off
    sys::SimpleMessageBoxImpl impl;
    EXPECT_EQ(impl.do_ask("t", "x", sys::SimpleMessageBox::Type_YES_NO, 1), 1);

    // The first drawing, one per state change (Yes on, over, off; No on, off) and the update.
    EXPECT_EQ(_box._record_arr.back()._nbr_redraws, 1 + 5 + 1);
    EXPECT_EQ(impl.get_button_state(0), sys::SimpleMessageBoxImpl::ButtonState_OFF);
    EXPECT_EQ(impl.get_button_state(1), sys::SimpleMessageBoxImpl::ButtonState_OFF);
}

TEST_F(MsgBoxFixture, ReturnFlashesTheDefaultButtonForFiveTicksEach)
{
    _box.push(MsgBoxEvent::Type_KEY_DOWN, 0, 0, false, 13);
    const uint32_t t0 = _box._tick;
    EXPECT_EQ(_msg.ask("t", "x", sys::SimpleMessageBox::Type_YES_NO, 1), 1);
    // Each wait reads the clock once at the start and until it passes start + 5.
    EXPECT_EQ(_box._tick - t0, 2u * (1 + 6));
    EXPECT_EQ(_box._last_draw.at(2), "pic No_off 201 242 232 312");
}

TEST_F(MsgBoxFixture, HeldButtonAtOpenDoesNotClose)
{
    _box._down_at_open = true;
    _box.push(MsgBoxEvent::Type_NULL, 5, 5, false);  // its release, over no button
    _box.push(MsgBoxEvent::Type_NULL, 5, 5, false);
    _box.click(left_x(), btn_y());
    EXPECT_EQ(_msg.ask("t", "x", sys::SimpleMessageBox::Type_OK_CANCEL, 0), 1);
    EXPECT_TRUE(_box._step_arr.empty());
}

TEST_F(MsgBoxFixture, WindowFailureAbortsWithItsStatus)
{
    tvx::test::LogCapture log;
    _box._create_status = -108;
    EXPECT_EQ(_msg.ask("t", "x", sys::SimpleMessageBox::Type_OK, 0), -108);
    EXPECT_EQ(
        log.count("ERROR", "SimpleMessageBoxImpl::do_ask create_window failed with err = -108"), 1);
}

TEST_F(MsgBoxFixture, MissingPictureLeavesAskWithTheResourceError)
{
    // Read through the per-manager file cache, which no other box test fills.
    tvx::test::TempDir other{"tvx_msgbox_missing"};
    make_bundle(other.get_path(), "No_on");
    ResourceManager::use_instance().set_resource_method(
        ResourceManager::ResourceMethod_BUNDLE_INDIVIDUAL_FILES);
    EXPECT_THROW(_msg.ask("t", "x", sys::SimpleMessageBox::Type_YES_NO, 0), std::runtime_error);
    EXPECT_EQ(_box._record_arr.size(), 1u);
    ResourceManager::use_instance().set_resource_method(
        ResourceManager::ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES);
}
