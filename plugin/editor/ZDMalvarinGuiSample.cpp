// The editor's checks and dialog for sample files the user chooses: untrusted input, read only
// through libsndfile's header parsing, never past what it reports.
#include "editor/ZDMalvarinGui.h"

#include "sys/FileOp.h"
#include "sys/FileSelector.h"
#include "sys/SimpleMessageBox.h"
#include "zel/zdbg/LogCall.h"

#include <sndfile.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace
{

// Frames of the longest sample the oscillators take.
constexpr long long MAX_NBR_FRAMES = 1LL << 30;

}  // namespace

void ZDMalvarinGui::show_sample_error(const std::string& text) noexcept
{
    try
    {
        sys::SimpleMessageBox box;
        box.ask("Error", text, sys::SimpleMessageBox::Type_OK, 0);
    }
    catch (...)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR, "Can't show the error box: %1%",
                             text.c_str());
    }
}

std::string ZDMalvarinGui::select_sample_file()
{
    sys::FileSelector sel;
    sel.set_filter_list({
        {"All sample files (*.wav, *.aiff, *.aif)", "*.wav,*.aiff,*.aif"},
        {"Microsoft audio files (*.wav)", "*.wav"},
        {"Macintosh audio files (*.aiff, *.aif)", "*.aiff,*.aif"},
        {"All files (*.*)", "*.*"},
    });
    sel.set_active_filter(0);
    sel.set_title("Load Sample File");
    if (sel.select_file_for_opening() != 0) { return std::string(); }
    return sel.get_filename();
}

int ZDMalvarinGui::check_sample_info(bool error_flag, int format, int nbr_chn, long long nbr_frames,
                                     int& chn)
{
    int ret = 0;
    if (error_flag || (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW)
    {
        show_sample_error("Plug-in cannot read the provided sample file's format.");
        ret = -999;
    }
    if (nbr_chn != 1 && nbr_chn != 2)
    {
        show_sample_error("Sample has " + std::to_string(nbr_chn) +
                          " channels.\nOnly mono or stereo files are accepted.");
        ret = -998;
    }
    else if (nbr_frames <= 0 || nbr_frames > MAX_NBR_FRAMES)
    {
        show_sample_error("File is too large or too short.");
        ret = -997;
    }
    if (ret == 0) { chn = std::min(chn, nbr_chn - 1); }
    return ret;
}

int ZDMalvarinGui::check_sample_format(const char* path_0, int& chn)
{
    const std::string path = (path_0 != nullptr) ? path_0 : "";
    if (path.empty() || !sys::FileOp::is_existing(path)) { return -1000; }
    // A pipe or a device would block the opening, or never end: only plain files are read.
    SF_INFO  info{};
    SNDFILE* file_ptr =
        sys::FileOp::is_regular_file(path) ? sf_open(path.c_str(), SFM_READ, &info) : nullptr;
    if (file_ptr == nullptr)
    {
        show_sample_error("Can't open sample file\n" + path);
        return -1000;
    }
    // sf_error asks what sf_perror would print, without writing to the console.
    const bool error_flag = sf_error(file_ptr) != SF_ERR_NO_ERROR;
    const int  ret =
        check_sample_info(error_flag, info.format, info.channels, (long long)info.frames, chn);
    sf_close(file_ptr);
    return ret;
}
