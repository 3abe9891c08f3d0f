/*
 * Keeps the cutoff knob's notches and its unit label in step with the frequency unit.
 * build_notch_list computes the notch positions from the bound parameter's range, and
 * set_freq_unit later gives them to the knob or removes them, so the list must be built before a
 * switch to notes.
 */
#include "editor/panes/fx/CutoffCtrlListener.h"

#include "mppi/gui/panel/MainParamMgrBase.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/ctrl/pot/PotInterface.h"
#include "pengui/menu/TextBox.h"

#include <cmath>
#include <typeinfo>

double CutoffCtrlListener::change_num_val(double val, int priority)
{
    return mppi::MainParamCtrlListener::change_num_val(val, priority);
}

void CutoffCtrlListener::set_freq_unit(const mppi::FreqUnit& unit)
{
    // The same unit again changes nothing, not even the display.
    if (unit.get_unit() == _freq_unit.get_unit()) { return; }
    _freq_unit = unit;
    // The unit is already stored here, so a listener without a control still keeps it.
    if (!has_ci()) { return; }
    use_ci().stop_user_action();

    if (auto* pot_ptr = dynamic_cast<pengui::PotInterface*>(&use_ci()))
    {
        if (_freq_unit.get_unit() == mppi::FreqUnit::Unit_NOTE)
        {
            pot_ptr->set_notch_list(_notch_list);
        }
        else if (_freq_unit.get_unit() == mppi::FreqUnit::Unit_HZ) { pot_ptr->remove_notch_list(); }
        update_display();
    }

    if (use_num_param_mgr() == nullptr) { return; }
    auto& mgr = dynamic_cast<mppi::MainParamMgrBase&>(*use_num_param_mgr());
    pengui::TextBox* tb_ptr = mgr.use_tb_unit_ptr();
    if (tb_ptr != nullptr && use_param() != nullptr)
    {
        char txt_0[MAX_UNIT_LEN + 1] = {};
        use_param()->get_unit(txt_0, MAX_UNIT_LEN);
        tb_ptr->set_text(txt_0);
    }
}

void CutoffCtrlListener::build_notch_list()
{
    const mppi::NormalizedParamInterface& p     = *use_param();
    const double                          f_lo  = p.denormalize_val(0.0f);
    const double                          f_hi  = p.denormalize_val(1.0f);
    // Rounding inward keeps whole notes inside the range: limits at notes 20.3 and 30.8 give first
    // 21, last 30 and ten entries.
    const int first = int(std::ceil(_freq_unit.convert_hertz_to_note(f_lo)));
    const int last  = int(std::floor(_freq_unit.convert_hertz_to_note(f_hi)));
    const int count = last - first;
    if (count < 0)
    {
        // No whole note in the range: no notch.
        _notch_list.clear();
        return;
    }
    _notch_list.resize(size_t(count) + 1);
    // Both end entries are the knob's end positions; the loop normalises just the notes between
    // them.
    _notch_list[0] = 0.0;
    for (int k = 1; k < count; ++k)
    {
        _notch_list[size_t(k)] =
            double(p.normalize_val(_freq_unit.convert_note_to_hertz(double(first + k))));
    }
    _notch_list[size_t(count)] = 1.0;
}

double CutoffCtrlListener::freq_to_norm_pos(double freq) const
{
    return double(use_param()->normalize_val(freq));
}
