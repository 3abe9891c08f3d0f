/*
 * Runs three scrolling scopes and the timer that redraws them. Selecting a parameter attaches the
 * manager's probes to it and shows them; unselecting detaches them and returns to the idle probes.
 * The timer needs two flags at once, _drawing_flag for an open editor and _display_flag for the
 * user's switch, and _timer_id holds -1 while no timer is set. init() styles the scopes and loads
 * the switch, build() places them, then start_drawing() and stop_drawing() bracket each opening.
 * Ticks come back through send_message().
 */
#include "editor/sections/GuiOscilloMgr.h"

#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiLayout.h"
#include "engine/voice/param/FullZdmParamBase.h"

#include "mppi/core/iface/PluginInternal.h"
#include "pengui/win/TimerMessage.h"
#include "sys/PersistentKeyList.h"
#include "zel/zdbg/LogCall.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

namespace
{

struct ScopeStyle
{
    int   x;
    int   y;
    int   h;
    float amp;
    float offset;
};

// With a height of 50 and a factor of 1 this gives 48, and the offset in the table is then (50 -
// 48) * 0.5 = 1, the same values that the other two scopes get.
constexpr float PARAM_AMP =
    float(GuiOscilloMgr::PARAM_OSCILLO_H - 2) * GuiOscilloMgr::_oscillo_amp_factor;

// By scope index: parameter, LFO, ADSR.
constexpr ScopeStyle STYLE_ARR[GuiOscilloMgr::Scope_NBR_ELT] = {
    {GuiOscilloMgr::PARAM_OSCILLO_X, GuiOscilloMgr::PARAM_OSCILLO_Y, GuiOscilloMgr::PARAM_OSCILLO_H,
     PARAM_AMP, (float(GuiOscilloMgr::PARAM_OSCILLO_H) - PARAM_AMP) * 0.5f},
    {GuiOscilloMgr::LFO_OSCILLO_X, GuiOscilloMgr::LFO_OSCILLO_Y, GuiOscilloMgr::LFO_OSCILLO_H,
     float(GuiOscilloMgr::LFO_OSCILLO_H) - 2.0f, 1.0f},
    {GuiOscilloMgr::ADSR_OSCILLO_X, GuiOscilloMgr::ADSR_OSCILLO_Y, GuiOscilloMgr::ADSR_OSCILLO_H,
     float(GuiOscilloMgr::ADSR_OSCILLO_H) - 2.0f, 1.0f},
};

// Bytes in memory: blue, green, red, alpha.
constexpr pengui::AlphaRGB DRAW_COLOR{GuiOscilloMgr::OSCILLO_DRAW_COLOR_B,
                                      GuiOscilloMgr::OSCILLO_DRAW_COLOR_G,
                                      GuiOscilloMgr::OSCILLO_DRAW_COLOR_R, 255};
constexpr pengui::AlphaRGB FILL_COLOR{GuiOscilloMgr::OSCILLO_FILL_COLOR_B,
                                      GuiOscilloMgr::OSCILLO_FILL_COLOR_G,
                                      GuiOscilloMgr::OSCILLO_FILL_COLOR_R, 0};

}  // namespace

// The sizes follow the order of ScopeIndex, because the scopes, their styles and their shown
// probes are all looked up by it.
GuiOscilloMgr::GuiOscilloMgr()
    : _scope_arr{{Scope(pengui::Coord2D(PARAM_OSCILLO_W, PARAM_OSCILLO_H)),
                  Scope(pengui::Coord2D(LFO_OSCILLO_W, LFO_OSCILLO_H)),
                  Scope(pengui::Coord2D(ADSR_OSCILLO_W, ADSR_OSCILLO_H))}}
{
}

// Sends the message itself instead of calling stop_drawing_internal(), which would also clear and
// redraw the scopes during destruction.
GuiOscilloMgr::~GuiOscilloMgr()
{
    // A timer left running would tick a destroyed manager.
    if (_timer_id >= 0)
    {
        pengui::ClearTimer msg(_timer_id);
        if (pengui::MessageHandlerInterface* handler_ptr = use_timer_handler())
        {
            handler_ptr->send_message(msg);
        }
        _timer_id = -1;
    }
}

int GuiOscilloMgr::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    for (int k = 0; k < Scope_NBR_ELT; ++k)
    {
        Scope&            scope = _scope_arr[size_t(k)];
        const ScopeStyle& style = STYLE_ARR[k];
        Scope::Renderer&  rend  = scope.use_renderer();
        rend.set_drawing_color(DRAW_COLOR);
        scope.use_display().set_filling_color(FILL_COLOR);
        rend.set_thickness(_oscillo_thickness);
        rend.set_amp(style.amp);
        rend.set_offset(style.offset);
        rend.set_brightness(float(0.3 * double(style.h)));
        rend.set_scrolling_speed(30.0f);
    }
    show_probe(Scope_PARAM, _idle_onepole_probe);
    show_probe(Scope_LFO, _idle_bipole_probe);
    show_probe(Scope_ADSR, _idle_bipole_probe);
    _idle_bipole_probe.reset();
    _idle_onepole_probe.reset();

    // A missing DSP part fails in the same way as one of the wrong type, for which the reference
    // cast below throws std::bad_cast.
    if (gui.get_dsp() == nullptr) { throw std::bad_cast(); }
    const auto& plugin = dynamic_cast<const mppi::PluginInternal&>(*gui.get_dsp());
    // The path must be set before load_settings(), which does nothing while it is empty.
    _pref_path         = plugin.get_pref_path();
    load_settings();
    return 0;
}

int GuiOscilloMgr::build()
{
    ZDMalvarinGui& gui = *use_gui();
    for (int k = 0; k < Scope_NBR_ELT; ++k)
    {
        Scope&            scope = _scope_arr[size_t(k)];
        const ScopeStyle& style = STYLE_ARR[k];
        scope.set_box(pengui::Rect(0, 0, 118, 50));
        scope.set_rel_coord(pengui::Coord2D(style.x, style.y));
        scope.set_screen_pic(gui.get_pic("os_03"));
        scope.use_display().enable_prefilling(true);
        scope.use_display().clear_buffers();
        scope.use_renderer().clear_buffers();
        scope.set_custom_checker(_click_checker);
    }
    pengui::CtrlGroupItem& group = gui.use_gui_layout().use_cgi(SCOPE_GROUP);
    group.push_back(use_scope(Scope_LFO));
    group.push_back(use_scope(Scope_ADSR));
    group.push_back(use_scope(Scope_PARAM));
    return 0;
}

// The period is kept even while the display is off, so that enable_display() can start the timer
// with it later.
void GuiOscilloMgr::start_drawing(float period)
{
    _drawing_period = period;
    _drawing_flag   = true;
    if (_display_flag) { start_drawing_internal(); }
}

void GuiOscilloMgr::stop_drawing()
{
    stop_drawing_internal();
    _drawing_flag = false;
}

// Switching on while the editor is closed just saves the choice, and start_drawing() picks it up
// at the next opening. Switching on again while drawing restarts the timer with blank scopes.
void GuiOscilloMgr::enable_display(bool flag)
{
    _display_flag = flag;
    if (flag && _drawing_flag) { start_drawing_internal(); }
    else if (!flag) { stop_drawing_internal(); }
    save_settings();
}

int GuiOscilloMgr::send_message(pengui::MessageInterface&)
{
    for (Scope& scope : _scope_arr) { scope.refresh_display(); }
    return 0;
}

pengui::MessageHandlerInterface* GuiOscilloMgr::use_timer_handler() const
{
    ZDMalvarinGui* gui_ptr = use_gui();
    if (gui_ptr == nullptr) { return nullptr; }
    // Control group 0 passes timer requests up to the window.
    return &gui_ptr->use_gui_layout().use_cgs(0);
}

void GuiOscilloMgr::start_drawing_internal()
{
    // A running timer is cleared first, so that its id is not lost and a new period takes effect.
    if (_timer_id >= 0) { stop_drawing_internal(); }
    clear_scopes();
    pengui::MessageHandlerInterface* handler_ptr = use_timer_handler();
    if (handler_ptr == nullptr) { return; }
    int              id = -1;
    pengui::SetTimer msg(*this, _drawing_period, id);
    // The id is stored only when the handler answers 0; after a refusal _timer_id stays at -1 and
    // a later stop has nothing to clear.
    if (handler_ptr->send_message(msg) == 0) { _timer_id = id; }
}

void GuiOscilloMgr::stop_drawing_internal()
{
    // Without a timer nothing is cleared or redrawn, so a second stop in a row changes nothing.
    if (_timer_id < 0) { return; }
    pengui::ClearTimer msg(_timer_id);
    if (pengui::MessageHandlerInterface* handler_ptr = use_timer_handler())
    {
        handler_ptr->send_message(msg);
    }
    _timer_id = -1;
    clear_scopes();
    // Shows the blank screens: the renderer would draw a first column again at once.
    for (Scope& scope : _scope_arr) { scope.Scope::Base::refresh_display(); }
}

void GuiOscilloMgr::clear_scopes()
{
    for (Scope& scope : _scope_arr)
    {
        scope.use_display().clear_buffers();
        scope.use_renderer().clear_buffers();
    }
}

void GuiOscilloMgr::show_probe(ScopeIndex k, pengui::OscilloProbeInterface& probe)
{
    _scope_arr[size_t(k)].use_renderer().set_probe(probe);
    _shown_probe_arr[size_t(k)] = &probe;
}

// The probes are attached to the parameter before the scopes show them. A null parameter attaches
// nothing, yet the scopes still leave the idle probes.
void GuiOscilloMgr::do_select(FullZdmParamBase* param_ptr)
{
    if (param_ptr != nullptr)
    {
        param_ptr->set_main_probe(_param_probe);
        param_ptr->use_lfo().set_probe(_lfo_probe);
        param_ptr->use_adsr().set_probe(_adsr_probe);
    }
    show_probe(Scope_PARAM, _param_probe);
    show_probe(Scope_LFO, _lfo_probe);
    show_probe(Scope_ADSR, _adsr_probe);
}

// Detaches the probes first, then puts the scopes back on the idle ones. It also drops the
// parameter's MIDI probe, which do_select() does not set.
void GuiOscilloMgr::do_unselect(FullZdmParamBase* param_ptr)
{
    if (param_ptr != nullptr)
    {
        param_ptr->remove_main_probe();
        param_ptr->use_lfo().remove_probe();
        param_ptr->use_adsr().remove_probe();
        param_ptr->remove_midi_probe();
    }
    show_probe(Scope_PARAM, _idle_onepole_probe);
    show_probe(Scope_LFO, _idle_bipole_probe);
    show_probe(Scope_ADSR, _idle_bipole_probe);
}

void GuiOscilloMgr::parse_display_flag(const std::string& txt, bool& flag) noexcept
{
    // As "%d" reads: blanks, a sign and at least one digit; what follows does not matter. A
    // number too large for an int is still a number other than 0.
    const char* beg_ptr = txt.c_str();
    char*       end_ptr = nullptr;
    // strtol() does not reset errno, so a leftover ERANGE would make a stored "0" switch the
    // display on.
    errno               = 0;
    const long val      = std::strtol(beg_ptr, &end_ptr, 10);
    // For example, "-12abc" reads as -12 and gives true, "0x1" stops after the 0 and gives false,
    // and "on" has no digits and leaves flag alone.
    if (end_ptr == beg_ptr) { return; }
    flag = (val != 0 || errno == ERANGE);
}

// Failures go to the log and not to the caller, so enable_display() still takes effect when the
// preferences cannot be written.
void GuiOscilloMgr::save_settings()
{
    if (_pref_path.empty()) { return; }
    try
    {
        sys::PersistentKeyList keys(_pref_path, true);
        if (keys.set_key(_key_display_0, _display_flag ? "1" : "0") != 0)
        {
            zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                                 "GuiOscilloMgr::save_settings : cannot store %1%.",
                                 _key_display_0);
        }
    }
    catch (const std::exception& e)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "GuiOscilloMgr::save_settings : '%1%'", e.what());
    }
}

void GuiOscilloMgr::load_settings()
{
    if (_pref_path.empty()) { return; }
    try
    {
        sys::PersistentKeyList keys(_pref_path, true);
        std::string            txt;
        // A key that cannot be read leaves _display_flag as it was, true by default, and logs
        // nothing.
        if (keys.get_key(_key_display_0, txt) == 0) { parse_display_flag(txt, _display_flag); }
    }
    catch (const std::exception& e)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "GuiOscilloMgr::load_settings : '%1%'", e.what());
    }
}
