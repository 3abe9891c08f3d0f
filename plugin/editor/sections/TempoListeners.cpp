/*
 * Carries tempo and unit choices between the panel's controls and the DSP object. A typed tempo is
 * parsed, normalized and set on the tempo control, whose own listener prints a changed value back
 * into the box and passes the time unit on. The unit toggles turn the DSP's unit into 0 or 1 in
 * update_value() and turn a user's value back into a unit. init() must come first, because the
 * handlers skip whatever link is still null.
 */
#include "editor/sections/TempoListeners.h"

#include "editor/ZDMalvarinGui.h"
#include "engine/ZDMalvarinDsp.h"

#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/units/FreqUnit.h"
#include "mppi/units/TimeUnit.h"
#include "pengui/menu/TextBox.h"

#include <cmath>

namespace
{

// Null when the editor, its DSP or the expected DSP type is absent; callers then leave the units
// alone.
ZDMalvarinDsp* zdm_dsp(const GuiPart& part) noexcept
{
    ZDMalvarinGui* gui_ptr = part.use_gui();
    if (gui_ptr == nullptr || gui_ptr->get_dsp() == nullptr) { return nullptr; }
    return dynamic_cast<ZDMalvarinDsp*>(gui_ptr->get_dsp());
}

}  // namespace

void TempoCtrlListener::init(pengui::TextBox& tb, ZDMalvarinGui& gui) noexcept
{
    _tb_ptr = &tb;
    set_gui(gui);
}

double TempoCtrlListener::change_num_val(double norm, int)
{
    const mppi::NormalizedParamInterface* param_ptr = use_param();
    if (_tb_ptr != nullptr && param_ptr != nullptr)
    {
        char txt[TXT_LEN] = {};
        // Prints from the incoming norm, not from the parameter's stored value, so the text
        // matches the change being handled.
        param_ptr->print_val_nat(txt, TXT_LEN, param_ptr->denormalize_val(float(norm)));
        _tb_ptr->set_text(txt);
    }
    if (ZDMalvarinDsp* dsp_ptr = zdm_dsp(*this))
    {
        use_gui()->change_time_unit(dsp_ptr->get_time_unit());
    }
    return norm;
}

void TempoTextBoxListener::init(pengui::ControlInterface& ctrl, ZDMalvarinGui& gui) noexcept
{
    _ctrl_ptr = &ctrl;
    set_gui(gui);
}

void TempoTextBoxListener::send_custom_event(long event, void*)
{
    if (event != pengui::TextBox::Event_VALIDATED || _ctrl_ptr == nullptr || !has_ci()) { return; }
    auto* tb_ptr       = dynamic_cast<pengui::TextBox*>(&use_ci());
    // The parameter is reached through the tempo control's listener, so that listener must be an
    // mppi::ListenerBase with a parameter; otherwise the typed text is ignored.
    auto* listener_ptr = dynamic_cast<mppi::ListenerBase*>(_ctrl_ptr->get_listener());
    if (tb_ptr == nullptr || listener_ptr == nullptr || listener_ptr->use_param() == nullptr)
    {
        return;
    }
    const mppi::NormalizedParamInterface& param   = *listener_ptr->use_param();
    bool                                  ok_flag = false;
    const double                          val = param.scan_val(tb_ptr->get_text().c_str(), ok_flag);
    // Only a finite tempo reaches the parameter; anything else writes the current one again.
    const double norm = (ok_flag && std::isfinite(val)) ? double(param.normalize_val(val))
                                                        : double(param.get_val());
    _ctrl_ptr->set_val_user(norm, USER_PRIORITY);
}

void TempoUnitListener::update_value()
{
    ZDMalvarinDsp* dsp_ptr = zdm_dsp(*this);
    if (dsp_ptr == nullptr || !has_ci()) { return; }
    // Any unit other than seconds shows as 1.
    const bool beats = dsp_ptr->get_time_unit().get_unit() != mppi::TimeUnit::UnitType_S;
    use_ci().set_val_auto(beats ? 1.0 : 0.0, AUTO_PRIORITY);
}

double TempoUnitListener::change_num_val_user(double val, int)
{
    ZDMalvarinDsp* dsp_ptr = zdm_dsp(*this);
    if (dsp_ptr == nullptr) { return val; }
    mppi::TimeUnit unit(dsp_ptr->get_time_unit());
    // The toggle splits at 0.5: 0.49 selects seconds, 0.5 selects beats.
    unit.set_unit(val < 0.5 ? mppi::TimeUnit::UnitType_S : mppi::TimeUnit::UnitType_BEATS);
    use_gui()->change_time_unit(unit);
    return val;
}

void FreqUnitListener::update_value()
{
    ZDMalvarinDsp* dsp_ptr = zdm_dsp(*this);
    if (dsp_ptr == nullptr || !has_ci()) { return; }
    const bool notes = dsp_ptr->get_freq_unit()->get_unit() != mppi::FreqUnit::Unit_HZ;
    use_ci().set_val_auto(notes ? 1.0 : 0.0, AUTO_PRIORITY);
}

double FreqUnitListener::change_num_val_user(double val, int)
{
    ZDMalvarinDsp* dsp_ptr = zdm_dsp(*this);
    if (dsp_ptr == nullptr) { return val; }
    // Works on a copy, then assigns it to the DSP's unit directly; the time unit goes through the
    // editor instead.
    mppi::FreqUnit unit(*dsp_ptr->get_freq_unit());
    unit.set_unit(val >= 0.5 ? mppi::FreqUnit::Unit_NOTE : mppi::FreqUnit::Unit_HZ);
    *dsp_ptr->get_freq_unit() = unit;
    return val;
}
