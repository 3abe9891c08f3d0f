/*
 * Turns a click on a status light into a set_sample() call on the DSP side, either with a key and
 * path or with key 0 and a null path to remove the sample. The route for a new sample is file
 * choice, format check, path conversion, key, then set_sample(), so a cancelled choice or a
 * refused file leaves the current sample alone.
 */
#include "editor/browser/GuiPaneOscSplListener.h"

#include "editor/ZDMalvarinGui.h"
#include "engine/ZDMalvarinDsp.h"
#include "presets/samples/SplGuiProcInterface.h"
#include "presets/samples/ZDMalvarinBkg.h"

#include "pengui/win/MessageInterface.h"
#include "pengui/win/MouseMessage.h"
#include "sys/FileOp.h"

#include <string>
#include <typeinfo>

int GuiPaneOscSplListener::init(ZDMalvarinGui& gui, long event_id, int osc)
{
    set_gui(gui);
    _event_id = event_id;
    _osc      = osc;
    return 0;
}

ZDMalvarinDsp& GuiPaneOscSplListener::use_dsp() const
{
    // A missing editor or DSP part raises the same exception as one of the wrong type, so callers
    // have one failure to handle.
    if (use_gui() == nullptr || use_gui()->get_dsp() == nullptr) { throw std::bad_cast(); }
    return dynamic_cast<ZDMalvarinDsp&>(*use_gui()->get_dsp());
}

void GuiPaneOscSplListener::send_custom_event(long id, void* data_ptr)
{
    if (id != _event_id) { return; }
    try
    {
        const auto* click_ptr = static_cast<const pengui::MouseClick*>(data_ptr);
        if (click_ptr != nullptr && (int(click_ptr->get_state()) & 2) != 0)
        {
            SplGuiProcInterface& proc = use_dsp().use_spl_dsp();
            proc.set_sample(_osc, 0, nullptr);
        }
        else { select_and_load_sample(); }
    }
    catch (...)
    {
        ZDMalvarinGui::show_sample_error(ZDMalvarinGui::SAMPLE_LOADING_ERROR_0);
    }
}

void GuiPaneOscSplListener::select_and_load_sample()
{
    const std::string path = ZDMalvarinGui::select_sample_file();
    if (!path.empty()) { load_sample(path.c_str()); }
}

int GuiPaneOscSplListener::load_sample(const char* path_0)
{
    // Starts as the oscillator number, passes through the format check and then becomes part of
    // the key.
    int       chn = _osc;
    const int ret = ZDMalvarinGui::check_sample_format(path_0, chn);
    if (ret != 0) { return ret; }
    ZDMalvarinDsp&    dsp  = use_dsp();
    // The key and the DSP side both get the portable form; only the format check uses the system
    // path.
    const std::string port = sys::FileOp::conv_path_sys_to_port(path_0);
    if (dsp.get_bkg() == nullptr) { throw std::bad_cast(); }
    auto&      bkg = dynamic_cast<ZDMalvarinBkg&>(*dsp.get_bkg());
    const long key = static_cast<SplGuiBkgInterface&>(bkg).make_key(port.c_str(), chn);
    static_cast<SplGuiProcInterface&>(dsp.use_spl_dsp()).set_sample(_osc, key, port.c_str());
    return 0;
}
