// The process's initialisation sequence and teardown: with the product's parts, started through
// the entry, and with doubles whose init fails.
#include "InitDoubles.h"
#include "ProductFixture.h"
#include "RtasTestRoots.h"
#include "editor/ZDMalvarinGui.h"
#include "editor/ZDMalvarinGuiData.h"
#include "engine/ZDMalvarinDsp.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "mppi/mppi_rtas/RtasMacMidiDevSelComp.h"
#include "mppi/mppi_rtas/RtasMacProcessAS.h"
#include "mppi/mppi_rtas/RtasMacProcessGroup.h"
#include "mppi/midi/MidiMgr.h"
#include "mppi/mppi_rtas/CBigOneControl.h"
#include "pengui/headless/HeadlessBackend.h"
#include "pengui/headless/HeadlessSurface.h"
#include "pengui/win/WindowMachO.h"
#include "rtas/HostWindow.h"
#include "rtas/CEffectType.h"
#include "rtas/CPlugInView.h"
#include "rtas/HostEntry.h"
#include "rtas/MacServices.h"
#include "sys/ResourceManager.h"
#include "sys/VarMac.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using tvx::test::expect_same_names;
using tvx::test::first_missing_in_order;
using tvx::test::log_texts;
using tvx::test::ProcessInitFixture;
using tvx::test::read_factory_bank;
using tvx::test::real_bundle;
using StrList = std::vector<std::string>;

// Every step text of the sequence, in order.
StrList effect_init_texts(int nbr_in, int nbr_out)
{
    // Each text carries this prefix except those logged by load_bank_from_rsc and the "show rtas
    // menu ..." line, which are spelled out whole below.
    const std::string p = "RtasMacProcess::EffectInit ";
    // The entries stand in the order in which they must be logged, because the caller searches for
    // them in sequence. The rate in the sample frequency line is fixed, so the list fits only an
    // instance made at 48000 Hz. The constructor's line is not part of it. For example, nbr_in = 1
    // and nbr_out = 2 give the lines ending in "_num_inputs = 1" and "_num_outputs = 2".
    return {p + "begin",
            p + "getting dsp...",
            p + "getting bkg...",
            p + "load_bank_from_rsc...",
            "RtasMacProcess::load_bank_from_rsc begin",
            "RtasMacProcess::load_bank_from_rsc end with ret_val = 0",
            p + "_shared_bank.init...",
            p + "getting gui...",
            p + "linking...",
            p + "new window...",
            p + "_priority_list...",
            p + "midi...",
            p + "dsp init...",
            p + "midi init...",
            p + "gui init...",
            p + "SettingMgr...",
            p + "dsp default state...",
            p + "midi default state...",
            p + "gui default state...",
            p + "dsp sample freq 48000 =",
            p + "configuring format for dsp",
            p + "_num_inputs = " + std::to_string(nbr_in),
            p + "_num_outputs = " + std::to_string(nbr_out),
            p + "create controls",
            p + "loading bank 0",
            p + "set_program 0",
            p + "MIDILogIn",
            p + "MIDILogIn OK",
            p + "new CEffectMIDIDirectDeliveryNode",
            p + "CEffectMIDIDirectDeliveryNode Initialize",
            p + "install fx_idle",
            p + "show rtas menu",
            "show rtas menu ...",
            p + "end"};
}

// Goes through the function table alone, as a host would: load, create, render, destroy, unload.
// Each step must return 0, and the pointers it hands back feed the next one.
TEST_F(ProcessInitFixture, MonoToStereoInstanceThroughTheEntryTable)
{
    const RtasEntryTable* api =
        rtas::get_entry_table(RTAS_HOST_API_VERSION, "com.vantrel.TessaronVX.Macho.dpm");
    ASSERT_NE(api, nullptr);
    RtasPlugIn* group_ptr = nullptr;
    ASSERT_EQ(api->load(&group_ptr), 0);
    RtasInstance* inst_ptr = nullptr;
    // Type index 1 is the mono to stereo variant, which is why the expected texts are built for 1
    // input and 2 outputs, and the rate must be the 48000 written in them.
    ASSERT_EQ(api->create_instance(group_ptr, 1, 48000, nullptr, &inst_ptr), 0);
    StrList expected = effect_init_texts(1, 2);
    // The constructor runs before EffectInit, so its line goes ahead of "begin".
    expected.insert(expected.begin(), "RtasMacProcess::ctor called");
    // The helper gives back the first text it could not find in order, so an empty string means
    // that the whole sequence was logged.
    EXPECT_EQ(first_missing_in_order(log_texts(_capture), expected), "");
    // Loading the bank works with the plug-in's resources; by the end of the sequence the host's
    // own resource file must be the current one again.
    EXPECT_EQ(rtas::get_current_resource_file(), rtas::HOST_RESOURCE_FILE);

    std::vector<float> in(64, 0.f), left(64, 1.f), right(64, 1.f);
    // One input pointer and two output pointers match the 1 in, 2 out type; render gets the
    // channel arrays without a count, so their sizes must agree with the instance.
    float*             in_arr[1]  = {in.data()};
    float*             out_arr[2] = {left.data(), right.data()};
    EXPECT_EQ(api->render(inst_ptr, in_arr, out_arr, 64), 0);
    EXPECT_EQ(api->destroy_instance(inst_ptr), 0);
    // Checked before unload, so that nothing logged by the group's teardown can stand behind the
    // instance's last line.
    EXPECT_EQ(log_texts(_capture, "INFO").back(), "RtasMacProcess::dtor end");
    EXPECT_EQ(api->unload(group_ptr), 0);
}

TEST_F(ProcessInitFixture, InitialisedInstanceHoldsTheFactoryBankAndItsFirstProgram)
{
    auto group = start_up();
    auto inst  = make_instance(*group, 1);
    ASSERT_EQ(inst->GetEffectInitError(), rtas::NO_ERR);
    EXPECT_TRUE(inst->is_dsp_ok());
    // After the sequence every parameter is flagged as touched, and the flag vector has one entry
    // per parameter, the same 1216 as the priority list.
    EXPECT_EQ(inst->get_touch_flags(), std::vector<bool>(1216, true));
    EXPECT_EQ(inst->use_priority_list().get_nbr_param(), 1216);
    EXPECT_EQ(rtas::get_current_resource_file(), rtas::HOST_RESOURCE_FILE);

    // The editor's default state published its own bank during the sequence; the DSP part took
    // the factory bank before any render, and nothing else waits for the first one.
    const mppi::BankManager factory = read_factory_bank();
    ASSERT_GT(factory.get_nbr_prog(), 0);
    // False means that the bank put into the shared slot has already been taken by a reader, so no
    // later render will replace the DSP part's bank.
    EXPECT_FALSE(inst->use_shared_bank().has_new_data());
    auto* dsp_ptr = dynamic_cast<ZDMalvarinDsp*>(inst->get_dsp_ptr());
    ASSERT_NE(dsp_ptr, nullptr);
    expect_same_names(dsp_ptr->use_bank(), factory);
    // The current program must be number 0 of the bank, the one the "set_program 0" step selects.
    EXPECT_EQ(dsp_ptr->get_program_name(), factory[0].get_name());
    EXPECT_EQ(inst->get_plugin_dir(), _roots.get_library() + "/Vantrel/TessaronVX");
    EXPECT_NE(inst->use_midi_interface(), nullptr);
    EXPECT_EQ(GetCurrentEventLoop()->get_nbr_timers(), 1);  // the effect idle timer

    // A host note reaches the DSP part's queue at the packet's sample offset.
    mppi::RtasMacMidiDevSelComp* comp_ptr = inst->get_midi_dev_sel_rtas_comp_ptr();
    ASSERT_NE(comp_ptr, nullptr);
    EXPECT_TRUE(comp_ptr->use_midi_in().is_active());
    // The three bytes are a note on for channel 1: note 0x3C = 60 with velocity 0x64 = 100,
    // stamped 123 samples into the block.
    DirectMidiPacket p;
    p.mTimestamp = 123;
    p.mLength    = 3;
    p.mData[0]   = 0x90;
    p.mData[1]   = 0x3C;
    p.mData[2]   = 0x64;
    // Deliver returns how many nodes took the packet: 1 here, since the log-in succeeded and one
    // delivery node was set up. The refused log-in test further down expects 0.
    EXPECT_EQ(inst->GetMIDIWorld()->Deliver(p), 1);
    // The packet is looked for in the DSP part's queue only after this call, which does the work
    // due ahead of a render block; the time stamp must come through it unchanged.
    comp_ptr->process_pre();
    ASSERT_FALSE(dsp_ptr->use_midi_queue().is_queue_empty());
    EXPECT_EQ(dsp_ptr->use_midi_queue().get_next_time_stamp(), 123);

    // Destroying the instance has to remove its idle timer, since a timer left in the event loop
    // would fire into an object that is gone.
    inst.reset();
    EXPECT_EQ(GetCurrentEventLoop()->get_nbr_timers(), 0);
}

// The product's editor in a host window: attached through the view, a click through the host's
// event target, idle passes, then drawn at its size; detached and destroyed cleanly.
TEST_F(ProcessInitFixture, ProductEditorIsDrawnInTheHostWindow)
{
    auto group = start_up();
    auto inst  = make_instance(*group, 1);
    ASSERT_EQ(inst->GetEffectInitError(), rtas::NO_ERR);
    // Taken before the editor is attached, so that the checks below measure only what attaching
    // and detaching change.
    const int timers = GetCurrentEventLoop()->get_nbr_timers();

    // The caller owns the view that comes back, hence the unique_ptr; the casts below borrow from
    // it and must not outlive it.
    std::unique_ptr<CPlugInView> made(inst->CreateCPlugInView());
    auto*                        view = dynamic_cast<CNoResourceView*>(made.get());
    ASSERT_NE(view, nullptr);
    auto* big_one = dynamic_cast<CBigOneControl*>(view->GetSubView(0));
    ASSERT_NE(big_one, nullptr);
    const int w = int(view->GetWidth());
    const int h = int(view->GetHeight());
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);

    pengui::HostWindow host_win;
    // The host window gets exactly the view's size, so the surface can be compared with w and h
    // later on.
    host_win.global_bounds = pengui::Rect(0, 0, w, h);
    OpaqueWindowPtr window;
    window.host_window_ptr = &host_win;
    // The Mac Rect is ordered top, left, bottom, right, so the height comes before the width here,
    // unlike in the pengui Rect above. The coordinates are 16-bit, hence the casts.
    OpaqueGrafPtr port{Rect{0, 0, int16_t(h), int16_t(w)}, &window};
    // Setting a port attaches the editor to the window behind it. The window pointer can be asked
    // for only afterwards, and attaching adds one event handler and one timer.
    inst->SetViewPort(&port);
    pengui::WindowMachO* win = big_one->get_win_ptr();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->get_mac_window_ref(), &host_win);
    EXPECT_EQ(window.target.get_nbr_handlers(), 1);
    EXPECT_EQ(GetCurrentEventLoop()->get_nbr_timers(), timers + 1);

    // A press and a release at the centre make up one click. Each must return 0 from the window's
    // event target, which shows that the editor's handler is reached through the host's own route.
    for (uint32_t kind : {pengui::PlatformEvent::MOUSE_DOWN, pengui::PlatformEvent::MOUSE_UP})
    {
        OpaqueEventRef evt;
        evt.platform_event.ev_class = pengui::PlatformEvent::CLASS_MOUSE;
        evt.platform_event.kind     = kind;
        evt.platform_event.x        = float(w / 2);
        evt.platform_event.y        = float(h / 2);
        evt.platform_event.button   = 1;
        EXPECT_EQ(SendEventToEventTarget(&evt, GetWindowEventTarget(&window)), 0);
    }
    // The host's idle calls come after the click and before the surface is read, so the editor has
    // had its chance to handle the input and draw.
    for (int i = 0; i < 3; ++i) { inst->DoTokenIdle(); }

    auto* surface = dynamic_cast<pengui::HeadlessSurface*>(win->use_surface());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->get_size().x, w);
    EXPECT_EQ(surface->get_size().y, h);
    // Works as a flag rather than a count: the first pixel that differs from the top left one sets
    // it to 1, the break leaves the row and the outer condition ends the scan. Sampling every
    // seventh pixel in both directions keeps the scan short.
    int nbr_colours = 0;
    const uint32_t first = surface->get_rgb(0, 0);
    for (int y = 0; y < h && nbr_colours == 0; y += 7)
    {
        for (int x = 0; x < w; x += 7)
        {
            if (surface->get_rgb(x, y) != first)
            {
                ++nbr_colours;
                break;
            }
        }
    }
    EXPECT_GT(nbr_colours, 0);  // not blank

    // A null port detaches the editor. This has to happen while port, window and host_win, which
    // are locals of this test, still exist.
    inst->SetViewPort(nullptr);
    EXPECT_EQ(window.target.get_nbr_handlers(), 0);
    EXPECT_EQ(GetCurrentEventLoop()->get_nbr_timers(), timers);
    // The instance goes first and the view after it, the reverse of the order in which these
    // locals would be destroyed on their own, so the view is shown to outlive its instance.
    inst.reset();
    made.reset();
    EXPECT_EQ(GetCurrentEventLoop()->get_nbr_timers(), 0);
}

// In a fresh instance the editor's preset buttons recall what the instance plays and saves: the
// editor holds the bank the DSP part holds (the one its state carries), and button "1" brings
// back program 0 of it.
TEST_F(ProcessInitFixture, EditorHoldsTheSavedBankAndItsFirstButtonRecallsProgramZero)
{
    // Declared before the group and the instance, so it is destroyed after them and time stays
    // under the test's control for as long as they live.
    tvx::test::ManualClock clock;
    auto                   group = start_up();
    auto                   inst  = make_instance(*group, 1);
    ASSERT_EQ(inst->GetEffectInitError(), rtas::NO_ERR);
    auto* dsp_ptr = dynamic_cast<ZDMalvarinDsp*>(inst->get_dsp_ptr());
    ASSERT_NE(dsp_ptr, nullptr);
    auto* gui_ptr = dynamic_cast<ZDMalvarinGui*>(dsp_ptr->get_gui());
    ASSERT_NE(gui_ptr, nullptr);

    // Both are references into the banks held by the parts, not copies. They follow later changes
    // and are valid only while the instance lives.
    const mppi::BankManager& saved  = dsp_ptr->use_bank();
    const mppi::BankManager& editor = gui_ptr->use_data()._preset_mgr.use_bank();
    expect_same_names(saved, read_factory_bank());
    // Program 1 is needed below as the "other" program, so the bank must hold at least two.
    ASSERT_GE(saved.get_nbr_prog(), 2);
    // The editor may hold more programs than the saved bank; only those at the saved bank's
    // positions are compared.
    ASSERT_GE(editor.get_nbr_prog(), saved.get_nbr_prog());
    for (int i = 0; i < saved.get_nbr_prog(); ++i)
    {
        EXPECT_STREQ(editor[i].get_name(), saved[i].get_name()) << i;
        ASSERT_EQ(editor[i].get_nbr_param(), saved[i].get_nbr_param()) << i;
        for (int k = 0; k < saved[i].get_nbr_param(); ++k)
        {
            // The values are compared exactly, without a tolerance: both banks must carry the same
            // numbers, not merely similar ones.
            ASSERT_EQ(editor[i][k], saved[i][k]) << i << " " << k;
        }
    }

    // Another program first, then button "1" in the open editor.
    inst->set_program_pi_and_host(saved[1], 140, false, false);
    // Makes sure that the switch to program 1 took effect. A fresh instance already plays program
    // 0, so without this the recall below would pass even if the button did nothing.
    ASSERT_EQ(dsp_ptr->get_program_name(), saved[1].get_name());
    std::unique_ptr<CPlugInView> made(inst->CreateCPlugInView());
    auto*                        view = dynamic_cast<CNoResourceView*>(made.get());
    ASSERT_NE(view, nullptr);
    const int          w = int(view->GetWidth());
    const int          h = int(view->GetHeight());
    pengui::HostWindow host_win;
    host_win.global_bounds = pengui::Rect(0, 0, w, h);
    OpaqueWindowPtr window;
    window.host_window_ptr = &host_win;
    OpaqueGrafPtr port{Rect{0, 0, int16_t(h), int16_t(w)}, &window};
    inst->SetViewPort(&port);
    // Buttons are counted from 0, so index 0 is the one labelled "1". The event is sent to the
    // button directly, with no mouse position involved.
    gui_ptr->use_data()._presets.use_button(0).send_custom_event(0, nullptr);
    // The recall reaches the DSP part through the event loop, so the clock is moved on and the
    // loop pumped by hand: five steps of 0.1 s give it 0.5 s of simulated time without any real
    // waiting.
    for (int i = 0; i < 5; ++i)
    {
        clock.advance(0.1);
        GetCurrentEventLoop()->pump();
    }
    EXPECT_EQ(dsp_ptr->get_program_name(), saved[0].get_name());
    // A matching name alone would not prove the recall, so each parameter value in the DSP part is
    // checked against program 0 as well.
    for (int k = 0; k < ZDMalvarinDsp::NBR_PARAM; ++k)
    {
        ASSERT_EQ(dsp_ptr->get_param_ref(k).get_val(), saved[0][k]) << k;
    }
    inst->SetViewPort(nullptr);
    inst.reset();
    made.reset();
}

// A controller learned on the audio thread is bound after the next effect idle tick.
TEST_F(ProcessInitFixture, LearnedControllerIsBoundAfterTheNextIdleTick)
{
    auto group = start_up();
    auto inst  = make_instance(*group, 1);
    ASSERT_EQ(inst->GetEffectInitError(), rtas::NO_ERR);
    mppi::MidiMgr* midi_ptr = inst->use_midi_interface();
    ASSERT_NE(midi_ptr, nullptr);
    // Learning once, with parameter 5 waiting for a controller, is the state in which the next
    // controller received gets bound.
    midi_ptr->use_persistent_midi_settings().set_autobind_mode(
        mppi::PersistentMidiSettings::AutobindMode_ONCE);
    midi_ptr->set_autobind_param(5);
    // Starts at a value other than 5, so that 5 can only have come from the call below.
    int   param = 0;
    float norm  = 0;
    // Plays the audio thread's side: controller 7 arrives with value 100. Controller ids are the
    // controller number times _ctrl_id_mul, and param and norm are filled in by the call.
    midi_ptr->autobind_cc_2_param(7 * mppi::MidiMgr::_ctrl_id_mul, 100, param, norm);
    ASSERT_EQ(param, 5);
    const long cc_7 = long(7) * mppi::MidiMgr::_ctrl_id_mul;
    // The call has already answered with parameter 5, yet the mapping itself is still unchanged.
    // The binding is left to the idle tick, so the map is not modified from the audio thread.
    EXPECT_EQ(midi_ptr->get_param_mapping().count(cc_7), 0u);
    EXPECT_GE(GetCurrentEventLoop()->pump(), 1);  // the effect idle timer is due at once
    ASSERT_EQ(midi_ptr->get_param_mapping().count(cc_7), 1u);
    EXPECT_EQ(midi_ptr->get_param_mapping().at(cc_7), 5);
}

TEST_F(ProcessInitFixture, PluginDirIsEmptyWithoutTheLibraryFolder)
{
    auto group = start_up();
    auto inst  = make_instance(*group, 2);
    ::setenv("TVX_LOCAL_LIBRARY", (_roots.get_path() + "/missing").c_str(), 1);
    // The variable is changed only after the instance was made, so the folder must be looked up at
    // the time of this call and not remembered from the initialisation.
    EXPECT_EQ(inst->get_plugin_dir(), "");
}

TEST_F(ProcessInitFixture, RefusedMidiLogInStillGetsTheIdleTimer)
{
    auto group = start_up();
    // Set before the instance is made, so that its EffectInit is the one to meet the refusal.
    rtas::set_midi_log_in_fails(true);
    auto inst = make_instance(*group, 2);
    // A refused MIDI log-in is not an initialisation error: the sequence skips the delivery node
    // and carries on to its end.
    EXPECT_EQ(inst->GetEffectInitError(), rtas::NO_ERR);
    const StrList texts = log_texts(_capture, "INFO");
    EXPECT_EQ(first_missing_in_order(texts, {"RtasMacProcess::EffectInit MIDILogIn",
                                             "RtasMacProcess::EffectInit install fx_idle",
                                             "RtasMacProcess::EffectInit show rtas menu",
                                             "RtasMacProcess::EffectInit end"}),
              "");
    // Neither the success line nor a node line may appear. Searching for "DeliveryNode" catches
    // both the "new CEffectMIDIDirectDeliveryNode" and the "CEffectMIDIDirectDeliveryNode
    // Initialize" step.
    for (const std::string& t : texts)
    {
        EXPECT_EQ(t.find("MIDILogIn OK"), std::string::npos);
        EXPECT_EQ(t.find("DeliveryNode"), std::string::npos);
    }
    EXPECT_EQ(GetCurrentEventLoop()->get_nbr_timers(), 1);
    DirectMidiPacket p;
    p.mLength = 1;
    EXPECT_EQ(inst->GetMIDIWorld()->Deliver(p), 0);  // no node
}

// One way of spoiling one bank file. A file that is not present ignores the other two kinds of
// damage; otherwise the magic is overwritten first and the cut made afterwards. The last two
// members have defaults, so a case about static_presets can leave them out.
struct BankCase
{
    const char* name;
    bool        present;
    bool        wrong_magic;
    const char* end_text;
    const char* problem;                      // what the host is told of the file
    const char* file     = "static_presets";  // the bank file of the case; the other is whole
    long        kept_len = 0;                 // the file cut after this many bytes; 0: whole
};

class ProcessInitBank : public ProcessInitFixture, public ::testing::WithParamInterface<BankCase>
{
protected:
    // A bundle of its own: the real resources, but the factory bank of the case.
    void SetUp() override
    {
        namespace fs        = std::filesystem;
        const fs::path rsc  = fs::path(installed_path()) / "Contents" / "Resources";
        const fs::path real = fs::path(real_bundle) / "Contents" / "Resources";
        // vtpb is created as a real directory, not a link, because its files differ from case to
        // case and writing through a link would alter the built bundle.
        fs::create_directories(rsc / "vtpb");
        for (const auto& entry : fs::directory_iterator(real))
        {
            // Everything else under Resources is linked to the built bundle; vtpb is filled file
            // by file below.
            if (entry.path().filename() != "vtpb")
            {
                fs::create_directory_symlink(entry.path(), rsc / entry.path().filename());
            }
        }
        for (const std::string name : {"static_presets", "default_preset_bank"})
        {
            const std::string file = name + ".vtpb";
            // The bank that is not under test is linked unchanged, so that a failure can come only
            // from the file of the case.
            if (name != GetParam().file)
            {
                fs::create_symlink(real / "vtpb" / file, rsc / "vtpb" / file);
                continue;
            }
            // Writing nothing is the missing file case.
            if (!GetParam().present) { continue; }
            std::string bytes = tvx::test::read_file((real / "vtpb" / file).string());
            // Four bytes are replaced by four, so the rest of the file keeps its position and only
            // the magic is wrong.
            if (GetParam().wrong_magic) { bytes.replace(0, 4, "XXXX"); }
            // kept_len has to be smaller than the file, because resize would pad a shorter one
            // with zero bytes instead of cutting it.
            if (GetParam().kept_len > 0) { bytes.resize(size_t(GetParam().kept_len)); }
            tvx::test::write_file((rsc / "vtpb" / file).string(), bytes);
        }
    }
};

// Without its factory bank the instance is not usable, says so to the host and still goes
// cleanly.
TEST_P(ProcessInitBank, FailsWithoutMessageAndDestroysCleanly)
{
    auto group = start_up();
    auto inst  = make_instance(*group, 1);
    EXPECT_FALSE(inst->is_dsp_ok());
    EXPECT_EQ(inst->GetEffectInitError(), rtas::ERR_INIT_FAILED);
    // The host's resource file must be current again on the failure path too, not just after a
    // full sequence.
    EXPECT_EQ(rtas::get_current_resource_file(), rtas::HOST_RESOURCE_FILE);
    // The loader still logs its end line with the error code before EffectInit gives up. The
    // texts, spelling included, must match the log exactly.
    EXPECT_EQ(
        first_missing_in_order(log_texts(_capture),
                               {"RtasMacProcess::EffectInit load_bank_from_rsc...",
                                "RtasMacProcess::load_bank_from_rsc begin", GetParam().end_text,
                                "RtasMacProcess::EffectInit unkown exception"}),
        "");
    // The host is told which file is wrong and how; the log says it too.
    const std::string reason = "the factory bank " + installed_path() +
                               "/Contents/Resources/vtpb/static_presets.vtpb " +
                               GetParam().problem;
    EXPECT_EQ(inst->GetEffectInitText(), reason);
    // The errors are counted from the end, as earlier lines may come first: the last is the
    // exception line, the one before it the reason, and for a missing file the two before those
    // are from the lookup. The size check keeps these indices in range.
    const StrList errors = log_texts(_capture, "ERROR");
    // A missing file adds the resource lookup's two lines to the two the start-up writes.
    ASSERT_GE(errors.size(), GetParam().present ? 2u : 4u);
    if (!GetParam().present)
    {
        // rfind with position 0 tests for a prefix; what follows it in the line is left open and
        // printed if the check fails.
        EXPECT_EQ(errors[errors.size() - 4].rfind("sys::get_resource : ", 0), 0u)
            << errors[errors.size() - 4];
        EXPECT_EQ(errors[errors.size() - 3],
                  "*** RtasMacProcess::load_bank_from_rsc get_resource failed");
    }
    EXPECT_EQ(errors[errors.size() - 2], "RtasMacProcess::EffectInit " + reason);
    EXPECT_EQ(errors.back(), "RtasMacProcess::EffectInit unkown exception");
    // The sequence stopped before its "install fx_idle" step, so no timer may have been left
    // behind.
    EXPECT_EQ(GetCurrentEventLoop()->get_nbr_timers(), 0);
    inst.reset();
    EXPECT_EQ(log_texts(_capture, "INFO").back(), "RtasMacProcess::dtor end");
}

// The loader tells the two faults apart by code: -1010 for a file that can be read but does not
// start with the magic, -1 for one that cannot be found. GoogleTest needs the names from the
// lambda to be unique within the suite and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessInitBank,
    ::testing::Values(BankCase{"WrongMagic", true, true,
                               "RtasMacProcess::load_bank_from_rsc end with ret_val = -1010",
                               "is not a bank file (it does not begin with \"VTPB\")"},
                      BankCase{"Missing", false, false,
                               "RtasMacProcess::load_bank_from_rsc end with ret_val = -1",
                               "is missing or cannot be read"}),
    [](const auto& info) { return std::string(info.param.name); });

// Adds nothing to its base; a separate suite name lets it have its own tests and cases while
// sharing the SetUp that builds the bundle.
class ProcessInitDefaultBank : public ProcessInitBank
{
};

// The DSP part's own default bank missing or damaged: no instance either, and the host is told
// which file is wrong and how, with the DSP part's code; the log says it too.
TEST_P(ProcessInitDefaultBank, RefusalNamesTheFileAndWhatIsWrong)
{
    auto group = start_up();
    auto inst  = make_instance(*group, 1);
    EXPECT_FALSE(inst->is_dsp_ok());
    // Only the sign is checked, since the code comes from the DSP part and is not ERR_INIT_FAILED
    // by rule.
    EXPECT_LT(inst->GetEffectInitError(), 0);
    const std::string reason = "the factory bank " + installed_path() +
                               "/Contents/Resources/vtpb/default_preset_bank.vtpb " +
                               GetParam().problem;
    EXPECT_EQ(inst->GetEffectInitText(), reason);
    const StrList errors = log_texts(_capture, "ERROR");
    // The reason is searched for among all errors, as its position in the log is not fixed for
    // this failure.
    EXPECT_NE(std::find(errors.begin(), errors.end(), "RtasMacProcess::EffectInit " + reason),
              errors.end());
    EXPECT_EQ(GetCurrentEventLoop()->get_nbr_timers(), 0);
    inst.reset();
    EXPECT_EQ(log_texts(_capture, "INFO").back(), "RtasMacProcess::dtor end");
}

// end_text stays empty because this test never reads it. The cut case keeps the first 100 bytes,
// so the magic is intact and the file has to be refused for its length, not for its beginning.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessInitDefaultBank,
    ::testing::Values(
        BankCase{"Missing", false, false, "", "is missing or cannot be read",
                 "default_preset_bank"},
        BankCase{"CutAfterItsHeader", true, false, "", "is cut short", "default_preset_bank", 100},
        BankCase{"WrongMagic", true, true, "",
                 "is not a bank file (it does not begin with \"VTPB\")", "default_preset_bank"}),
    [](const auto& info) { return std::string(info.param.name); });

// A rate the engine does not run at gives no instance, and the host is told why; the range's
// ends are taken.
TEST_F(ProcessInitFixture, SampleRateOutsideTheEnginesRangeIsRefused)
{
    auto group = start_up();
    // 41999 and 384001 lie just 1 Hz outside the range, which pins both limits; 8000 and 22050 are
    // ordinary audio rates that are still too low.
    for (const int32_t rate : {1, 7, 7999, 8000, 22050, 41999, 384001})
    {
        auto inst = make_instance(*group, 1, rate);
        EXPECT_EQ(inst->GetEffectInitError(), rtas::ERR_INIT_FAILED) << rate;
        EXPECT_FALSE(inst->is_dsp_ok()) << rate;
        const std::string reason = "a sample rate of " + std::to_string(rate) +
                                   " Hz is not supported (42000 to 384000 Hz)";
        EXPECT_EQ(inst->GetEffectInitText(), reason);
        // The refusal has its own wording with "refused: " in front of the reason, and must be the
        // last error logged.
        EXPECT_EQ(log_texts(_capture, "ERROR").back(),
                  "RtasMacProcess::EffectInit refused: " + reason);
        EXPECT_EQ(GetCurrentEventLoop()->get_nbr_timers(), 0) << rate;
        // Each instance goes before the next is made, so the last INFO line belongs to the rate
        // just tried.
        inst.reset();
        EXPECT_EQ(log_texts(_capture, "INFO").back(), "RtasMacProcess::dtor end");
    }
    // Both limits are inclusive, and a successful start leaves the text for the host empty.
    for (const int32_t rate : {42000, 384000})
    {
        auto inst = make_instance(*group, 1, rate);
        EXPECT_EQ(inst->GetEffectInitError(), rtas::NO_ERR) << rate;
        EXPECT_TRUE(inst->is_dsp_ok()) << rate;
        EXPECT_EQ(inst->GetEffectInitText(), "");
    }
}

// What the doubles' init should do and what the host should then see. An empty error text marks
// the case that must succeed; a return value of 0 means that the part's init went well.
struct PartCase
{
    const char* name;
    int         dsp_init_ret;
    bool        dsp_init_throw;
    int         gui_init_ret;
    const char* error;
    int32_t     init_err;
};

// Parts made by the doubles' factories, resources from the built bundle.
class PartFixture : public ::testing::Test
{
protected:
    // The set-ups and the two singletons are shared by the whole process, so each test starts by
    // putting them into a known state; otherwise a failure requested by one test would carry over
    // to the next.
    void SetUp() override
    {
        tvx::test::use_init_setup()  = tvx::test::InitSetup{};
        tvx::test::use_probe_setup() = tvx::test::ProbeSetup{};
        sys::ResourceManager::use_instance().set_resource_method(
            sys::ResourceManager::ResourceMethod_BUNDLE_INDIVIDUAL_FILES);
        sys::VarMac::use_instance().set_plugin_path(real_bundle);
    }

    // Both members exist before SetUp runs, so the log is captured from the start of the test, and
    // the capture is destroyed before the roots.
    tvx::test::RtasTestRoots _roots;
    tvx::test::LogCapture    _capture;
};

class ProcessInitPart : public PartFixture, public ::testing::WithParamInterface<PartCase>
{
};

// Not parameterised, so its test runs once under its own suite name instead of once per PartCase.
class ProcessTeardownConcurrency : public PartFixture
{
};

// A part that fails its init leaves the instance unusable and the host is told; everything made
// so far is released once when the instance goes.
TEST_P(ProcessInitPart, FailureIsReportedAndTheInstanceGoesCleanly)
{
    const PartCase&           c = GetParam();
    mppi::RtasMacProcessGroup group("TessaronVX", int32_t(make_os_type("TSRN")),
                                    &tvx::test::init_dsp_factory, &tvx::test::probe_bkg_factory,
                                    &tvx::test::init_gui_factory, 0x800u, "Vantrel/TessaronVX",
                                    true);
    group.Initialize();  // its probe's part initialises
    ASSERT_EQ(group.GetNumTypes(), 3);
    // Set only after the group is initialised: the group's probe initialises a part too, and would
    // fail in place of the instance if these were set earlier.
    tvx::test::use_init_setup().dsp_init_ret   = c.dsp_init_ret;
    tvx::test::use_init_setup().dsp_init_throw = c.dsp_init_throw;
    tvx::test::use_init_setup().gui_init_ret   = c.gui_init_ret;
    {
        // The block ends the instance's life before the counts of made and deleted parts are
        // compared below.
        mppi::RtasMacProcessAS inst;
        // Type, sample rate and backend are all handed over before EffectInit, which works with
        // them. 44100 lies within the accepted 42000 to 384000 Hz, so the rate is no cause of
        // failure here.
        inst.SetProcessType(group.GetType(1));
        inst.SetSampleRate(44100);
        inst.set_backend(std::make_unique<pengui::HeadlessBackend>());
        inst.EffectInit();
        // A negative return from a part reaches the host unchanged, for example -5 stays -5, while
        // an exception has no code of its own and becomes ERR_INIT_FAILED.
        EXPECT_EQ(inst.GetEffectInitError(), c.init_err);
        EXPECT_EQ(inst.is_dsp_ok(), c.init_err == rtas::NO_ERR);
        EXPECT_EQ(rtas::get_current_resource_file(), rtas::HOST_RESOURCE_FILE);
        if (c.error[0] != '\0') { EXPECT_EQ(log_texts(_capture, "ERROR").back(), c.error); }
        else
        {
            EXPECT_TRUE(log_texts(_capture, "ERROR").empty());
            EXPECT_EQ(log_texts(_capture, "INFO").back(), "RtasMacProcess::EffectInit end");
            // The DSP part took the factory bank once, before any render.
            const mppi::BankManager factory = read_factory_bank();
            auto* dsp_ptr = dynamic_cast<tvx::test::FakeDsp*>(inst.get_dsp_ptr());
            ASSERT_NE(dsp_ptr, nullptr);
            EXPECT_FALSE(inst.use_shared_bank().has_new_data());
            // Exactly one bank was taken: 0 would mean that the DSP part still waits for it, and 2
            // that it was given twice.
            EXPECT_EQ(dsp_ptr->_nbr_bank_taken, 1);
            expect_same_names(dsp_ptr->_bank, factory);
            // The sizes follow the DSP part in use: 4 parameters for this double, against 1216 for
            // the product's part.
            EXPECT_EQ(inst.get_touch_flags(), std::vector<bool>(4, true));
            EXPECT_EQ(inst.use_priority_list().get_nbr_param(), 4);
        }
    }
    const tvx::test::ProbeTrace& trace = tvx::test::use_probe_trace();
    // Equality covers both kinds of error: fewer deletions than creations would be a leak, more
    // would be a double release.
    EXPECT_EQ(trace.nbr_deleted, trace.nbr_made);
    int nbr_host_made = 0;
    int nbr_host_gone = 0;
    // The host wrapper is counted through its log lines. The group is still alive here, so any
    // wrapper its probe made must be gone by now as well.
    for (const std::string& t : log_texts(_capture, "INFO"))
    {
        nbr_host_made += (t == "HostDspRtasMac::ctor called") ? 1 : 0;
        nbr_host_gone += (t == "HostDspRtasMac::dtor called") ? 1 : 0;
    }
    EXPECT_EQ(nbr_host_gone, nbr_host_made);
    EXPECT_EQ(GetCurrentEventLoop()->get_nbr_timers(), 0);
    // The view procs are kept in static state, so they are cleared here rather than left to the
    // next test.
    CCustomView::ClearViewProcs();
}

// The failing cases stop the sequence at different depths: the DSP part's init comes before the
// editor's, so GuiInitFails has an initialised DSP part to release as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessInitPart,
    ::testing::Values(PartCase{"AllPartsInitialise", 0, false, 0, "", rtas::NO_ERR},
                      PartCase{"DspInitThrows", 0, true, 0,
                               "RtasMacProcess::EffectInit exception : dsp went wrong",
                               rtas::ERR_INIT_FAILED},
                      PartCase{"DspInitFails", -5, false, 0,
                               "RtasMacProcess::EffectInit dsp init failed with -5", -5},
                      PartCase{"GuiInitFails", 0, false, -7,
                               "RtasMacProcess::EffectInit gui init failed with -7", -7}),
    [](const auto& info) { return std::string(info.param.name); });

// A thread keeps delivering host MIDI while the instance is destroyed: the teardown leaves the
// host's MIDI and detaches the delivery node before the MIDI objects go, so no delivery reaches
// freed memory. The deliveries stop when the editor goes, after the MIDI objects.
TEST_F(ProcessTeardownConcurrency, DeliveryDuringDestructionTouchesNothingFreed)
{
    mppi::RtasMacProcessGroup group("TessaronVX", int32_t(make_os_type("TSRN")),
                                    &tvx::test::init_dsp_factory, &tvx::test::probe_bkg_factory,
                                    &tvx::test::init_gui_factory, 0x800u, "Vantrel/TessaronVX",
                                    true);
    group.Initialize();
    // Held by pointer so that the destruction can be started at a chosen point, while the delivery
    // thread is running.
    auto inst = std::make_unique<mppi::RtasMacProcessAS>();
    inst->SetProcessType(group.GetType(1));
    inst->SetSampleRate(44100);
    inst->set_backend(std::make_unique<pengui::HeadlessBackend>());
    inst->EffectInit();
    ASSERT_TRUE(inst->is_dsp_ok());

    // stop is the request to end and stopped the thread's answer; two flags are needed because the
    // request alone does not show that the last Deliver has returned.
    std::atomic<bool> stop{false};
    std::atomic<bool> stopped{false};
    std::atomic<int>  nbr_delivered{0};
    // Fetched once, before the thread starts, so the thread never touches the instance itself,
    // only the world, which has to stay alive until the editor's destructor runs.
    CEffectMIDIWorld* world_ptr = inst->GetMIDIWorld();
    std::thread       midi(
        [&]
        {
            DirectMidiPacket p;
            p.mLength  = 3;
            p.mData[0] = 0x90;
            p.mData[1] = 0x3C;
            p.mData[2] = 0x64;
            while (!stop.load())
            {
                world_ptr->Deliver(p);
                nbr_delivered.fetch_add(1);
            }
            stopped.store(true);
        });
    // Waits until 100 deliveries have been made, so that the thread is certain to be in its loop
    // when the destruction begins.
    while (nbr_delivered.load() < 100) { std::this_thread::yield(); }
    // Runs inside the editor's destructor. It asks the thread to stop and holds the teardown there
    // until the thread has left its loop, so no delivery can still be under way when the rest of
    // the instance goes.
    tvx::test::use_gui_dtor_hook() = [&]
    {
        stop.store(true);
        while (!stopped.load()) { std::this_thread::yield(); }
    };
    inst.reset();
    // The hook is what ends the loop, so this returns promptly only because the reset above has
    // destroyed the editor.
    midi.join();
    // The hook refers to stop and stopped, which are locals of this test, so it must be removed
    // before they go out of scope and another editor is destroyed.
    tvx::test::use_gui_dtor_hook() = nullptr;
    CCustomView::ClearViewProcs();
}

}  // namespace
