#pragma once

#include "editor/GuiPart.h"
#include "editor/sections/OscilloMgrInterface.h"

#include "pengui/ctrl/BoundingBoxNullChecker.h"
#include "pengui/pic/PicData24.h"
#include "pengui/pic/TrapezSubPixColRenderer.h"
#include "pengui/win/MessageHandlerInterface.h"
#include "zd_lib/gui/OscilloCtrl.h"
#include "zd_lib/gui/OscilloProbeBiPole.h"
#include "zd_lib/gui/OscilloProbeOnePole.h"

#include <array>
#include <string>

// Three scrolling scopes for one selected synthesis parameter: its modulated value, its LFO and
// its envelope, fed by probes that the parameter ticks on the audio thread. Without a selection
// the scopes show idle probes. The scopes have their own redraw timer, which runs while the
// editor is open and the user's display switch ("scope_display" in the plug-in's preferences)
// is on. This edition places the scopes in a control group outside the window's tree, so they
// run but are never seen.
//
// Threads: everything but the probes' tick runs on the editor's thread. A probe stays attached
// only while selected; the probes live as long as the manager, which the editor keeps until the
// DSP part no longer renders.
class GuiOscilloMgr : public pengui::MessageHandlerInterface,
                      public OscilloMgrInterface,
                      public GuiPart
{
public:
    using Scope = zd_lib::OscilloCtrl<pengui::PicData24, pengui::PixBlenderOpaque>;

    static constexpr int PARAM_OSCILLO_X      = 16;
    static constexpr int PARAM_OSCILLO_Y      = 14;
    static constexpr int PARAM_OSCILLO_W      = 118;
    static constexpr int PARAM_OSCILLO_H      = 50;
    static constexpr int LFO_OSCILLO_X        = 15;
    static constexpr int LFO_OSCILLO_Y        = 14;
    static constexpr int LFO_OSCILLO_W        = 118;
    static constexpr int LFO_OSCILLO_H        = 50;
    static constexpr int ADSR_OSCILLO_X       = 17;
    static constexpr int ADSR_OSCILLO_Y       = 15;
    static constexpr int ADSR_OSCILLO_W       = 118;
    static constexpr int ADSR_OSCILLO_H       = 50;
    static constexpr int OSCILLO_DRAW_COLOR_R = 128;
    static constexpr int OSCILLO_DRAW_COLOR_G = 255;
    static constexpr int OSCILLO_DRAW_COLOR_B = 109;
    static constexpr int OSCILLO_FILL_COLOR_R = 18;
    static constexpr int OSCILLO_FILL_COLOR_G = 50;
    static constexpr int OSCILLO_FILL_COLOR_B = 18;
    static constexpr int SCOPE_GROUP          = 5;  // control-group item of the layout

    static constexpr float _oscillo_amp_factor = 1.0f;
    static constexpr float _oscillo_thickness  = 1.5f;
    static constexpr char  _key_display_0[]    = "scope_display";

    enum ScopeIndex
    {
        Scope_PARAM = 0,
        Scope_LFO,
        Scope_ADSR,

        Scope_NBR_ELT
    };

    GuiOscilloMgr();
    // Clears a running timer; its editor's layout and window must still exist then (the editor
    // stops the scopes before it deletes its window).
    ~GuiOscilloMgr() override;

    // Styles the scopes and reads the display switch. The DSP part must be a
    // mppi::PluginInternal (std::bad_cast otherwise).
    int init(ZDMalvarinGui& gui);
    // Places the scopes in their control group.
    int build();

    // The editor opened (period in seconds) or closed.
    void start_drawing(float period);
    void stop_drawing();
    // The user's switch: starts or stops the timer while open and saves the choice.
    void               enable_display(bool flag);
    bool               is_display_enabled() const noexcept { return _display_flag; }
    bool               is_drawing() const noexcept { return _drawing_flag; }
    int                get_timer_id() const noexcept { return _timer_id; }
    float              get_drawing_period() const noexcept { return _drawing_period; }
    const std::string& get_pref_path() const noexcept { return _pref_path; }

    // The timer's tick, whatever the message: every scope draws what fell due. Answers 0.
    int send_message(pengui::MessageInterface& msg) override;

    void save_settings();
    void load_settings();

    // The stored text of the display switch: a number as "%d" reads it switches the display on
    // exactly when it is not 0; anything else leaves flag as it was.
    static void parse_display_flag(const std::string& txt, bool& flag) noexcept;

    Scope&                       use_scope(ScopeIndex k) noexcept { return _scope_arr[size_t(k)]; }
    zd_lib::OscilloProbeOnePole& use_param_probe() noexcept { return _param_probe; }
    zd_lib::OscilloProbeBiPole&  use_lfo_probe() noexcept { return _lfo_probe; }
    zd_lib::OscilloProbeBiPole&  use_adsr_probe() noexcept { return _adsr_probe; }
    zd_lib::OscilloProbeBiPole&  use_idle_bipole_probe() noexcept { return _idle_bipole_probe; }
    zd_lib::OscilloProbeOnePole& use_idle_onepole_probe() noexcept { return _idle_onepole_probe; }
    // The probe each scope shows, as last given to its renderer.
    pengui::OscilloProbeInterface* get_shown_probe(ScopeIndex k) const noexcept
    {
        return _shown_probe_arr[size_t(k)];
    }

protected:
    void do_select(FullZdmParamBase* param_ptr) override;
    void do_unselect(FullZdmParamBase* param_ptr) override;

private:
    void                             start_drawing_internal();
    void                             stop_drawing_internal();
    void                             clear_scopes();
    void                             show_probe(ScopeIndex k, pengui::OscilloProbeInterface& probe);
    pengui::MessageHandlerInterface* use_timer_handler() const;

    int         _timer_id       = -1;
    float       _drawing_period = 0.03f;  // s
    bool        _drawing_flag   = false;
    bool        _display_flag   = true;
    std::string _pref_path;
    // In the order parameter, LFO, ADSR.
    std::array<Scope, Scope_NBR_ELT>                          _scope_arr;
    zd_lib::OscilloProbeOnePole                               _param_probe;
    zd_lib::OscilloProbeBiPole                                _lfo_probe;
    zd_lib::OscilloProbeBiPole                                _adsr_probe;
    zd_lib::OscilloProbeBiPole                                _idle_bipole_probe;
    zd_lib::OscilloProbeOnePole                               _idle_onepole_probe;
    pengui::BoundingBoxNullChecker                            _click_checker;
    std::array<pengui::OscilloProbeInterface*, Scope_NBR_ELT> _shown_probe_arr{};
};
