// The sample status lights and the user's choice of sample files: the format check on files
// written with libsndfile, the file dialog, the status protocol on the slow timer with scripted
// answers, and clicks on the lights.
#include "editor/browser/SplRig.h"

#include "FakeDsp.h"
#include "sys/ModalIdle.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace tvx::test::spl_proc_gui_test
{
namespace
{

using Strings = std::vector<std::string>;

void write_text(const std::string& path, const std::string& txt)
{
    std::ofstream(path, std::ios::binary) << txt;
}

// A mono 8-bit WAV whose header announces nbr_frames frames; the data is a hole in a sparse
// file, so a 1 GiB sample takes no room.
std::string write_long_wav(SplGuiRig& s, const std::string& name, long long nbr_frames)
{
    const std::string path = s.write_wav(name, 1, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
    std::fstream      f(path, std::ios::in | std::ios::out | std::ios::binary);
    std::string       head(64, '\0');
    f.read(head.data(), 64);
    f.clear();
    const size_t data_pos = head.find("data");
    EXPECT_NE(data_pos, std::string::npos);
    auto put32 = [&](size_t pos, uint32_t v)
    {
        char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        f.seekp(std::streamoff(pos));
        f.write(b, 4);
    };
    const long long total = (long long)data_pos + 8 + nbr_frames + (nbr_frames & 1);
    put32(4, uint32_t(total - 8));
    put32(data_pos + 4, uint32_t(nbr_frames));
    f.close();
    EXPECT_EQ(::truncate(path.c_str(), off_t(total)), 0);
    return path;
}

struct FormatCase
{
    const char* label;
    int         code;
    Strings     box;  // title and lines of the one box, empty: none
};

class SplFormatCheck : public ::testing::TestWithParam<FormatCase>
{
};

std::string make_case_file(SplGuiRig& s, const std::string& label)
{
    const std::string dir = s._dir.get_path();
    if (label == "Missing") { return dir + "/none.wav"; }
    if (label == "Pipe")
    {
        EXPECT_EQ(::mkfifo((dir + "/pipe.wav").c_str(), 0600), 0);
        return dir + "/pipe.wav";
    }
    if (label == "Folder") { return dir; }
    if (label == "NotOpenable")
    {
        write_text(dir + "/bad.wav", "not a sound file at all, only words");
        return dir + "/bad.wav";
    }
    // libsndfile takes a headerless ".au" file as raw data.
    if (label == "Raw") { return s.write_wav("raw.au", 1, 100, SF_FORMAT_RAW | SF_FORMAT_PCM_16); }
    if (label == "ThreeChannels") { return s.write_wav("three.wav", 3, 100); }
    if (label == "NoFrame") { return s.write_wav("empty.wav", 1, 0); }
    if (label == "Aiff") { return s.write_wav("ok.aif", 2, 10, SF_FORMAT_AIFF | SF_FORMAT_PCM_16); }
    return s.write_wav("ok.wav", 1, 10);
}

TEST_P(SplFormatCheck, CodeAndMessage)
{
    SplGuiRig            s(false);
    const std::string path = make_case_file(s, GetParam().label);
    int               chn  = 0;
    EXPECT_EQ(ZDMalvarinGui::check_sample_format(path.c_str(), chn), GetParam().code);
    Strings box = GetParam().box;
    for (std::string& line : box)
    {
        if (line == "<path>") { line = path; }
    }
    if (box.empty()) { EXPECT_TRUE(s.boxes().empty()); }
    else
    {
        ASSERT_EQ(s.boxes().size(), 1u);
        EXPECT_EQ(s.boxes()[0], box);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editor, SplFormatCheck,
    ::testing::Values(
        FormatCase{"Missing", -1000, {}},
        FormatCase{"NotOpenable", -1000, {"Error", "Can't open sample file", "<path>"}},
        // Opening a pipe would wait for a writer that never comes.
        FormatCase{"Pipe", -1000, {"Error", "Can't open sample file", "<path>"}},
        FormatCase{"Folder", -1000, {"Error", "Can't open sample file", "<path>"}},
        FormatCase{
            "Raw", -999, {"Error", "Plug-in cannot read the provided sample file's format."}},
        FormatCase{"ThreeChannels",
                   -998,
                   {"Error", "Sample has 3 channels.", "Only mono or stereo files are accepted."}},
        FormatCase{"NoFrame", -997, {"Error", "File is too large or too short."}},
        FormatCase{"Mono", 0, {}}, FormatCase{"Aiff", 0, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SplFormatCheck, RawWithThreeChannelsShowsBothMessagesAndSkipsTheLength)
{
    SplGuiRig s(false);
    int    chn = 1;
    // Length 0 would fail too: it is not looked at.
    EXPECT_EQ(ZDMalvarinGui::check_sample_info(false, SF_FORMAT_RAW | SF_FORMAT_PCM_16, 3, 0, chn),
              -998);
    ASSERT_EQ(s.boxes().size(), 2u);
    EXPECT_EQ(s.boxes()[0][1], "Plug-in cannot read the provided sample file's format.");
    EXPECT_EQ(s.boxes()[1][1], "Sample has 3 channels.");
    EXPECT_EQ(chn, 1);
    // An error of the opened file counts as the format message.
    EXPECT_EQ(ZDMalvarinGui::check_sample_info(true, SF_FORMAT_WAV, 2, 10, chn), -999);
}

TEST(SplFormatCheck, LengthLimitIsTwoToTheThirtyFrames)
{
    SplGuiRig            s(false);
    const long long   limit = 1LL << 30;
    const std::string at    = write_long_wav(s, "at.wav", limit);
    const std::string over  = write_long_wav(s, "over.wav", limit + 1);
    int               chn   = 0;
    EXPECT_EQ(ZDMalvarinGui::check_sample_format(at.c_str(), chn), 0);
    EXPECT_TRUE(s.boxes().empty());
    EXPECT_EQ(ZDMalvarinGui::check_sample_format(over.c_str(), chn), -997);
    ASSERT_EQ(s.boxes().size(), 1u);
    EXPECT_EQ(s.boxes()[0][1], "File is too large or too short.");
    // Beyond 32 bits the count is still compared whole.
    EXPECT_EQ(ZDMalvarinGui::check_sample_info(false, SF_FORMAT_WAV, 1, (1LL << 32) + 1, chn),
              -997);
}

struct ChannelCase
{
    const char* label;
    int         nbr_chn;
    int         chn_in;
    int         chn_out;
};

class SplChannelChoice : public ::testing::TestWithParam<ChannelCase>
{
};

TEST_P(SplChannelChoice, LoweredToTheLastChannelOfTheFile)
{
    SplGuiRig            s(false);
    const std::string path = s.write_wav("f.wav", GetParam().nbr_chn, 10);
    int               chn  = GetParam().chn_in;
    EXPECT_EQ(ZDMalvarinGui::check_sample_format(path.c_str(), chn), 0);
    EXPECT_EQ(chn, GetParam().chn_out);
}

INSTANTIATE_TEST_SUITE_P(Editor, SplChannelChoice,
                         ::testing::Values(ChannelCase{"StereoOsc1", 2, 1, 1},
                                           ChannelCase{"StereoOsc0", 2, 0, 0},
                                           ChannelCase{"MonoOsc1", 1, 1, 0},
                                           ChannelCase{"NegativeStays", 2, -1, -1}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SplFileDialog, FourFiltersAndTheTitle)
{
    SplGuiRig s(false);
    s.cancel_dialog();
    EXPECT_EQ(ZDMalvarinGui::select_sample_file(), "");
    ASSERT_EQ(s.r._dialogs._argv_arr.size(), 1u);
    EXPECT_TRUE(s.r._dialogs.has_arg(0, "--title=Load Sample File"));
    for (const char* name :
         {"All sample files (*.wav, *.aiff, *.aif) |", "Microsoft audio files (*.wav) |",
          "Macintosh audio files (*.aiff, *.aif) |", "All files (*.*) |"})
    {
        EXPECT_TRUE(s.r._dialogs.has_arg_prefix(0, std::string("--file-filter=") + name)) << name;
    }
    // No default file or folder.
    EXPECT_FALSE(s.r._dialogs.has_arg_prefix(0, "--filename="));
    const std::string path = s.write_wav("x.wav", 1, 10);
    s.choose_file(path);
    EXPECT_EQ(ZDMalvarinGui::select_sample_file(), path);
}

TEST(SplProcGui, MissingQuestionHoldsAWholeLongName)
{
    const std::string name(1023, 'n');
    EXPECT_EQ(SplProcGui::format_missing_question(1, name),
              "I cannot find the sample for oscillator #2 :\nWould you like to locate it manually "
              "?\n[ Sample name : " +
                  name + " ]");
    // A format inside a name stays text.
    const std::string q = SplProcGui::format_missing_question(0, "%s%n.wav");
    EXPECT_EQ(q.substr(q.find('[')), "[ Sample name : %s%n.wav ]");
    EXPECT_EQ(q.find("#1 :"), 40u);
}

TEST(SplProcGui, RecordsAsReported)
{
    SplGuiRig s;
    EXPECT_EQ(s.spl().use_proc(), static_cast<SplGuiProcInterface*>(&s.spl_dsp()));
    EXPECT_EQ(&s.r.gui().use_spl_proc_gui(), static_cast<SplProcGuiInterface*>(&s.spl()));
    s.link().set_osc_sample(0, 7, "/a/b.wav");
    s.link().report_osc_sample_status(0, 8, SplStatus_AVAILABLE);
    s.link().report_global_sample_status(SplProcGuiInterface::GlobStatus_FAILED);
    EXPECT_EQ(s.spl().get_osc_path(0), "/a/b.wav");
    EXPECT_EQ(s.spl().get_osc_key(0), 8);
    EXPECT_EQ(s.spl().get_osc_status(0), SplStatus_AVAILABLE);
    EXPECT_EQ(s.spl().get_global_status(), SplProcGuiInterface::GlobStatus_FAILED);
    // A path keeps key and status; a longer one is cut to 1023 characters.
    s.link().set_osc_sample(0, 9, std::string(2000, 'p').c_str());
    EXPECT_EQ(s.spl().get_osc_path(0), std::string(1023, 'p'));
    EXPECT_EQ(s.spl().get_osc_key(0), 8);
    EXPECT_EQ(s.spl().get_osc_status(0), SplStatus_AVAILABLE);
    // No path: no sample.
    s.link().set_osc_sample(0, 9, nullptr);
    EXPECT_EQ(s.spl().get_osc_path(0), "");
    EXPECT_EQ(s.spl().get_osc_key(0), 0);
    EXPECT_EQ(s.spl().get_osc_status(0), SplStatus_MISSING);
    // Oscillators the editor does not know are ignored.
    s.link().report_osc_sample_status(2, 1, SplStatus_FAILED);
    s.link().set_osc_sample(-1, 1, "/x");
    EXPECT_EQ(s.spl().get_pending_osc(), -1);
}

TEST(SplProcGui, LoadingThenFailedAsksOnceAtTheNextTick)
{
    SplGuiRig s;
    s.link().set_osc_sample(1, 5, "/Samples/Pads/pad one.wav");
    s.link().report_osc_sample_status(1, 5, SplStatus_LOADING);
    s.link().report_osc_sample_status(1, 5, SplStatus_FAILED);
    EXPECT_EQ(s.spl().get_pending_osc(), 1);
    EXPECT_TRUE(s.boxes().empty());
    s.answer_no();
    s.tick();
    ASSERT_EQ(s.boxes().size(), 1u);
    const Strings box = s.boxes()[0];
    EXPECT_EQ(box[0], "Sample loading failed");
    std::string text;
    for (size_t i = 1; i < box.size(); ++i) { text += box[i] + "\n"; }
    EXPECT_NE(text.find("#2"), std::string::npos) << text;
    EXPECT_NE(text.find("[ Sample name : pad one.wav ]"), std::string::npos) << text;
    EXPECT_EQ(s.spl().get_pending_osc(), -1);
    EXPECT_EQ(s.alphas(1), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_TRUE(s.r._dialogs._argv_arr.empty());
    // No asks nothing more, until LOADING to FAILED again.
    s.tick();
    s.link().report_osc_sample_status(1, 5, SplStatus_FAILED);
    s.tick();
    EXPECT_EQ(s.boxes().size(), 1u);
    s.answer_no();
    s.link().report_osc_sample_status(1, 5, SplStatus_LOADING);
    s.link().report_osc_sample_status(1, 5, SplStatus_FAILED);
    s.tick();
    EXPECT_EQ(s.boxes().size(), 2u);
}

class SplFailedWithoutLoading : public ::testing::TestWithParam<int>
{
};

TEST_P(SplFailedWithoutLoading, AsksNothingAndShowsFailed)
{
    SplGuiRig s;
    s.link().report_osc_sample_status(0, 5, SplStatus(GetParam()));
    s.link().report_osc_sample_status(0, 5, SplStatus_FAILED);
    s.tick();
    EXPECT_TRUE(s.boxes().empty());
    EXPECT_EQ(s.alphas(0), (std::vector<float>{0, 0, 0, 1}));
}

INSTANTIATE_TEST_SUITE_P(Editor, SplFailedWithoutLoading,
                         ::testing::Values(int(SplStatus_MISSING), int(SplStatus_AVAILABLE)));

TEST(SplProcGui, WhilePendingTheOtherOscillatorIsNotAsked)
{
    SplGuiRig s;
    for (int osc : {0, 1})
    {
        s.link().report_osc_sample_status(osc, 5, SplStatus_LOADING);
        s.link().report_osc_sample_status(osc, 5, SplStatus_FAILED);
    }
    EXPECT_EQ(s.spl().get_pending_osc(), 0);
    s.answer_no();
    s.tick();
    s.tick();
    EXPECT_EQ(s.boxes().size(), 1u);
}

class SplLocate : public ::testing::TestWithParam<bool>
{
};

TEST_P(SplLocate, YesAndAFileHandItToTheDspSideThenAskRescan)
{
    const bool        rescan_flag = GetParam();
    SplGuiRig            s;
    const std::string path = s.write_wav("found/pad.wav", 2, 10);
    s.link().set_osc_sample(1, 5, "/gone/pad.wav");
    s.link().report_osc_sample_status(1, 5, SplStatus_LOADING);
    s.link().report_osc_sample_status(1, 5, SplStatus_FAILED);
    s.answer_yes();
    s.choose_file(path);
    if (rescan_flag) { s.answer_yes(); }
    else { s.answer_no(); }
    s.tick();
    ASSERT_EQ(s.boxes().size(), 2u);
    EXPECT_EQ(s.boxes()[0][0], "Sample loading failed");
    EXPECT_EQ(s.boxes()[1],
              (Strings{"Rescan", "Now, do you want to rescan samples which",
                       "would have not been found using the directory", "you just pointed ?"}));
    const std::string port = sys::FileOp::conv_path_sys_to_port(path);
    const auto&       dirs = s.bkg().use_search_path_list();
    EXPECT_NE(std::find(dirs.begin(), dirs.end(), sys::FileOp::extract_pathname_port(port)),
              dirs.end());
    long        id     = 0;
    const char* path_0 = nullptr;
    ASSERT_TRUE(s.spl_dsp().get_requested_sample(1, id, path_0));
    EXPECT_STREQ(path_0, port.c_str());
    // A stereo file for oscillator 1 plays its channel 1.
    SplGuiBkgInterface& bkg = s.bkg();
    EXPECT_EQ(id, bkg.make_key(port.c_str(), 1));
    EXPECT_NE(id, bkg.make_key(port.c_str(), 0));
    EXPECT_EQ(s.spl().get_osc_status(1), SplStatus_MISSING);
    EXPECT_EQ(s.spl_dsp().is_rescan_all_pending(), rescan_flag);
    EXPECT_EQ(s.spl().get_pending_osc(), -1);
}

INSTANTIATE_TEST_SUITE_P(Editor, SplLocate, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Rescan" : "NoRescan"; });

TEST(SplProcGui, YesThenCancelOrABadFileChangesNothing)
{
    SplGuiRig            s;
    const std::string bad = s._dir.get_path() + "/bad.wav";
    write_text(bad, "words, not sound");
    for (int round = 0; round < 2; ++round)
    {
        s.link().report_osc_sample_status(0, 5, SplStatus_LOADING);
        s.link().report_osc_sample_status(0, 5, SplStatus_FAILED);
        if (round == 0) { s.cancel_dialog(); }
        else { s.choose_file(bad); }
        s.tick();
    }
    long        id     = 0;
    const char* path_0 = nullptr;
    EXPECT_FALSE(s.spl_dsp().get_requested_sample(0, id, path_0));
    EXPECT_TRUE(s.bkg().use_search_path_list().empty());
    EXPECT_FALSE(s.spl_dsp().is_rescan_all_pending());
    EXPECT_EQ(s.spl().get_osc_status(0), SplStatus_FAILED);
    ASSERT_EQ(s.boxes().size(), 3u);  // two questions and the open error
    EXPECT_EQ(s.boxes()[2][1], "Can't open sample file");
}

TEST(SplProcGui, ReportsWhileClosedShowAtTheFirstTickAfterOpen)
{
    SplGuiRig s(false);
    s.link().report_osc_sample_status(0, 5, SplStatus_AVAILABLE);
    s.tick();
    EXPECT_EQ(s.alphas(0), (std::vector<float>{0, 0, 0, 0}));
    ASSERT_EQ(s.r.open(), 0);
    EXPECT_EQ(s.alphas(0), (std::vector<float>{0, 0, 0, 0}));
    s.tick();
    EXPECT_EQ(s.alphas(0), (std::vector<float>{0, 0, 1, 0}));
    EXPECT_EQ(s.alphas(1), (std::vector<float>{1, 0, 0, 0}));
    // Closed again: the lights wait.
    EXPECT_EQ(s.r.gui().close(), 0);
    s.link().report_osc_sample_status(0, 5, SplStatus_LOADING);
    s.tick();
    EXPECT_EQ(s.alphas(0), (std::vector<float>{0, 0, 1, 0}));
}

TEST(SplProcGui, ATickWhileTheQuestionIsOpenDoesNothing)
{
    SplGuiRig s;
    s.link().report_osc_sample_status(0, 5, SplStatus_LOADING);
    s.link().report_osc_sample_status(0, 5, SplStatus_FAILED);
    // The box waits two turns, while the timers keep running, then is answered No.
    int                nbr_idle = 0;
    std::vector<float> seen;
    const int          hook_id = sys::add_modal_idle(
        [&]
        {
            ++nbr_idle;
            if (nbr_idle == 1)
            {
                s.link().report_osc_sample_status(1, 6, SplStatus_AVAILABLE);
                s.r._clock.advance(0.5);
            }
            if (nbr_idle == 2) { seen = s.alphas(1); }
        });
    for (int i = 0; i < 3; ++i) { s.r._msg_box.push(sys::MsgBoxEvent::Type_NULL, 0, 0, false); }
    s.answer_no();
    s.tick();
    sys::remove_modal_idle(hook_id);
    EXPECT_GE(nbr_idle, 2);
    // Still MISSING, as the tick that asked showed it: the report waits.
    EXPECT_EQ(seen, (std::vector<float>{1, 0, 0, 0}));
    EXPECT_EQ(s.boxes().size(), 1u);
    EXPECT_TRUE(s.spl().is_notified());
    s.tick();
    EXPECT_EQ(s.alphas(1), (std::vector<float>{0, 0, 1, 0}));
    EXPECT_EQ(s.boxes().size(), 1u);
}

TEST(SplProcGui, AnExceptionInTheTickIsShownAndLaterTicksWork)
{
    SplGuiRig            s;
    const std::string path = s.write_wav("pad.wav", 1, 10);
    s.link().report_osc_sample_status(0, 5, SplStatus_LOADING);
    s.link().report_osc_sample_status(0, 5, SplStatus_FAILED);
    s.choose_file(path);
    // A DSP part of another class: the hand-over throws std::bad_cast inside the tick.
    FakeDsp other(ZDMalvarinDsp::NBR_PARAM);
    s.r.gui().set_dsp(other);
    s.tick();
    s.r.gui().set_dsp(s.r.dsp());
    ASSERT_EQ(s.boxes().size(), 2u);
    EXPECT_EQ(s.boxes()[1], (Strings{"Error", "Something went wrong with sample loading..."}));
    EXPECT_EQ(s.spl().get_pending_osc(), -1);
    s.answer_no();
    s.link().report_osc_sample_status(0, 5, SplStatus_LOADING);
    s.link().report_osc_sample_status(0, 5, SplStatus_FAILED);
    s.tick();
    ASSERT_EQ(s.boxes().size(), 3u);
    EXPECT_EQ(s.boxes()[2][0], "Sample loading failed");
}

struct ClickCase
{
    const char* label;
    int         nbr_chn;
    int         osc;
    int         chn;
};

class SplLightClick : public ::testing::TestWithParam<ClickCase>
{
};

TEST_P(SplLightClick, ChosenFileIsKeyedWithItsChannel)
{
    SplGuiRig            s;
    const int         osc  = GetParam().osc;
    const std::string path = s.write_wav("drums/kick.wav", GetParam().nbr_chn, 10);
    s.choose_file(path);
    pengui::MouseClick click = SplGuiRig::click(pengui::MouseClick::PRIMARY);
    s.pane().use_sample_ctrl(osc)._light.send_custom_event(0, &click);
    const std::string port   = sys::FileOp::conv_path_sys_to_port(path);
    long              id     = 0;
    const char*       path_0 = nullptr;
    ASSERT_TRUE(s.spl_dsp().get_requested_sample(osc, id, path_0));
    EXPECT_STREQ(path_0, port.c_str());
    SplGuiBkgInterface& bkg = s.bkg();
    EXPECT_EQ(id, bkg.make_key(port.c_str(), GetParam().chn));
    // Unlike a located file, no search folder and no rescan question.
    EXPECT_TRUE(s.bkg().use_search_path_list().empty());
    EXPECT_TRUE(s.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Editor, SplLightClick,
                         ::testing::Values(ClickCase{"StereoOsc1", 2, 1, 1},
                                           ClickCase{"StereoOsc0", 2, 0, 0},
                                           ClickCase{"MonoOsc1", 1, 1, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SplLightClick, CancelOrAnotherEventChangesNothing)
{
    SplGuiRig s;
    s.cancel_dialog();
    pengui::MouseClick click = SplGuiRig::click(pengui::MouseClick::PRIMARY);
    s.pane().use_sample_ctrl(0)._light.send_custom_event(0, &click);
    s.pane().use_sample_ctrl(0)._light.send_custom_event(1, &click);
    EXPECT_EQ(s.r._dialogs._argv_arr.size(), 1u);
    long        id     = 0;
    const char* path_0 = nullptr;
    EXPECT_FALSE(s.spl_dsp().get_requested_sample(0, id, path_0));
}

TEST(SplLightClick, SecondaryClickRemovesTheSample)
{
    SplGuiRig s;
    s.link().set_osc_sample(0, 5, "/a/kick.wav");
    s.link().report_osc_sample_status(0, 5, SplStatus_AVAILABLE);
    s.tick();
    EXPECT_EQ(s.alphas(0), (std::vector<float>{0, 0, 1, 0}));
    pengui::MouseClick click = SplGuiRig::click(pengui::MouseClick::SECONDARY);
    s.pane().use_sample_ctrl(0)._light.send_custom_event(0, &click);
    long        id     = 0;
    const char* path_0 = nullptr;
    ASSERT_TRUE(s.spl_dsp().get_requested_sample(0, id, path_0));
    EXPECT_STREQ(path_0, "");
    EXPECT_TRUE(s.r._dialogs._argv_arr.empty());
    // The DSP side's next block releases the oscillator and reports it.
    s.r._rig.render(64);
    EXPECT_EQ(s.spl().get_osc_status(0), SplStatus_MISSING);
    EXPECT_EQ(s.spl().get_osc_path(0), "");
    EXPECT_EQ(s.spl().get_osc_key(0), 0);
    s.tick();
    EXPECT_EQ(s.alphas(0), (std::vector<float>{1, 0, 0, 0}));
}

}  // namespace
}  // namespace tvx::test::spl_proc_gui_test
