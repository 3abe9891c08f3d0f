#include "editor/presetpanel/PresetTimeDisplayListener.h"

#include "editor/presetpanel/PresetTimeFaderListener.h"
#include "editor/presetpanel/ZdmPresetPaneToolkit.h"

#include "basic/LocaleC.h"
#include "pengui/menu/TextBox.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{

constexpr int USER_FLAGS = 200;

}  // namespace

std::string PresetTimeDisplayListener::format_time(double t) const
{
    // A field or precision past the text's room would only be cut off: they stop there, which
    // also keeps a huge setting from making printf pad for long.
    const int width    = std::clamp(_width, 0, MAX_TXT_LEN);
    const int decimals = std::clamp(_nbr_decimals, 0, MAX_TXT_LEN);
    char      txt_0[MAX_TXT_LEN + 1];
    if (decimals != 0)
    {
        if (_right_align_flag)
        {
            basic::snprintf_c(txt_0, sizeof(txt_0), "%-*.*f", width, decimals, t);
        }
        else { basic::snprintf_c(txt_0, sizeof(txt_0), "%0*.*f", width, decimals, t); }
    }
    else
    {
        // Halves round upwards; times beyond an int stop at its ends.
        const double r = std::isnan(t) ? 0.0 : std::floor(t + 0.5);
        const int    n = int(std::clamp(r, double(INT_MIN), double(INT_MAX)));
        if (_right_align_flag) { basic::snprintf_c(txt_0, sizeof(txt_0), "%-*d", width, n); }
        else { basic::snprintf_c(txt_0, sizeof(txt_0), "%0*d", width, n); }
    }
    return txt_0;
}

void PresetTimeDisplayListener::print_time(double t)
{
    if (!has_ci()) { return; }
    if (auto* tb_ptr = dynamic_cast<pengui::TextBox*>(&use_ci()))
    {
        tb_ptr->set_text(format_time(t).c_str());
    }
}

void PresetTimeDisplayListener::send_custom_event(long event, void*)
{
    if (event != pengui::TextBox::Event_VALIDATED || !has_ci()) { return; }
    auto* tb_ptr = dynamic_cast<pengui::TextBox*>(&use_ci());
    if (tb_ptr == nullptr) { return; }
    const double             t = scan_time(tb_ptr->get_text());
    PresetTimeFaderListener& fader =
        ZdmPresetPaneToolkit::use_from(*this).use_time_fader_listener();
    if (fader.has_ci())
    {
        fader.use_ci().set_val_user(PresetTimeFaderListener::normalize_time(t), USER_FLAGS);
    }
}

double PresetTimeDisplayListener::scan_time(const std::string& txt)
{
    double t = 0.0;
    if (basic::sscanf_c(txt.c_str(), "%lf", &t) != 1) { t = 0.0; }
    // "nan" reads as a number: it would reach the knob and the shared time.
    if (std::isnan(t)) { t = 0.0; }
    return std::clamp(t, 0.0, PresetTimeFaderListener::MAX_TIME);
}
