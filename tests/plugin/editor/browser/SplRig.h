#pragma once

// An open editor on the real DSP and background parts, with message-box pictures, sample files
// written by libsndfile into a temporary folder, and the sample link's editor end at hand.

#include "SoundFileWriter.h"
#include "editor/EditorRig.h"
#include "editor/browser/GuiPaneBrowser.h"
#include "editor/browser/SplProcGui.h"
#include "presets/samples/ZDMalvarinBkg.h"

#include "pengui/win/MouseMessage.h"
#include "support/MsgBoxPictures.h"
#include "support/TempDir.h"
#include "sys/FileOp.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tvx::test
{

struct SplGuiRig
{
    explicit SplGuiRig(bool open_flag = true)
    {
        write_msg_box_pictures(r._rig._dir.get_path() + "/T.bundle");
        if (open_flag) { EXPECT_EQ(r.open(), 0); }
    }

    SplProcGui&     spl() { return r.data()._spl_proc_gui; }
    GuiPaneBrowser& pane() { return r.data()._effect.use_pane().use_pane_browser(); }
    ZDMalvarinBkg&  bkg() { return r._rig._bkg; }
    SplDsp&         spl_dsp() { return r.dsp().use_spl_dsp(); }
    // The DSP side's reports, as its block processing makes them.
    SplProcGuiInterface& link() { return spl(); }

    // One tick of the slow timer.
    void tick() { r.run(0.5, 1); }
    // The next Yes/No box answers No; with nothing scripted a box answers its default.
    void answer_no() { r._msg_box.click(250, 210); }
    // Return: the default button, Yes.
    void answer_yes() { r._msg_box.push(sys::MsgBoxEvent::Type_KEY_DOWN, 0, 0, false, 13); }
    void choose_file(const std::string& path) { r._dialogs.push(0, path + "\n"); }
    void cancel_dialog() { r._dialogs.push(1, ""); }
    std::vector<std::vector<std::string>> boxes() const { return r._msg_box.get_boxes(); }

    std::vector<float> alphas(int osc)
    {
        std::vector<float> res;
        for (int k = 0; k < 4; ++k)
        {
            res.push_back(pane().use_sample_ctrl(osc)._light.get_alpha(k));
        }
        return res;
    }

    // A sound file of nbr_chn channels and nbr_frames frames under the temporary folder.
    std::string write_wav(const std::string& rel, int nbr_chn, int nbr_frames,
                          int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
    {
        const std::string path = _dir.get_path() + "/" + rel;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(write_sound_file(path, format, 44100, nbr_chn,
                                     std::vector<float>(size_t(nbr_chn * nbr_frames), 0.25f)))
            << path;
        return path;
    }

    static pengui::MouseClick click(pengui::MouseClick::MouseState state)
    {
        return pengui::MouseClick(pengui::Rect(), pengui::Coord2D(0, 0), state,
                                  pengui::MouseClick::NO_KEY, pengui::MouseClick::RELEASED);
    }

    EditorRig r;
    TempDir   _dir{"tvx_spl"};
};

}  // namespace tvx::test
