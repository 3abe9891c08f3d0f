/*
 * Links the master strip's controls to the polyphony parameter and to the DSP object's channel
 * filter, panic request and output peaks. A typed polyphony is sent through the spin, so both
 * controls share one write path. A typed or dialled channel goes to the on-screen keyboard and the
 * DSP object together, and the channel box is later reprinted from what the DSP object reports.
 * The VU listener polls the peak and moves its needle only on a visible change. Pointers that were
 * never set make these handlers do nothing.
 */
#include "editor/sections/MasterListeners.h"

#include "editor/ZDMalvarinGui.h"
#include "engine/ZDMalvarinDsp.h"
#include "engine/fx/Effect.h"

#include "basic/fnc.h"
#include "mppi/gui/keyboard/MidiGuiKeyboardMgr.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/ctrl/button/PushButton.h"
#include "pengui/menu/TextBox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

double PolyCtrlListener::change_num_val(double norm, int id)
{
    // The text is printed from the value the base returns, not from the one passed in, so it
    // matches what the base made of it.
    norm = HPListenerBase::change_num_val(norm, id);
    update_text(norm);
    return norm;
}

void PolyCtrlListener::update_text(double norm)
{
    const mppi::NormalizedParamInterface* param_ptr = use_param();
    if (_tb_ptr == nullptr || param_ptr == nullptr) { return; }
    char txt[TXT_LEN] = {};
    param_ptr->print_val_nat(txt, TXT_LEN, param_ptr->denormalize_val(float(norm)));
    _tb_ptr->set_text(txt);
}

// The text is scanned to a natural value, normalized, converted to a spin position and sent to the
// spin as a user edit; nothing is written to the parameter here.
void PolyTbListener::send_custom_event(long event, void*)
{
    if (event != pengui::TextBox::Event_VALIDATED || _ctrl_listener_ptr == nullptr || !has_ci())
    {
        return;
    }
    auto*                                 tb_ptr    = dynamic_cast<pengui::TextBox*>(&use_ci());
    const mppi::NormalizedParamInterface* param_ptr = use_param();
    if (tb_ptr == nullptr || param_ptr == nullptr) { return; }

    bool         ok_flag = false;
    const double val     = param_ptr->scan_val(tb_ptr->get_text().c_str(), ok_flag);
    // The finite test keeps an infinity or NaN that the scan accepted from reaching the spin.
    if (ok_flag && std::isfinite(val) && _ctrl_listener_ptr->has_ci())
    {
        const double pos =
            _ctrl_listener_ptr->convert_norm_val_to_ctrl_pos(param_ptr->normalize_val(val));
        pengui::ControlInterface& spin = _ctrl_listener_ptr->use_ci();
        spin.stop_user_action();
        spin.set_val_user(pos, USER_PRIORITY);
        return;
    }
    // Also reached when the spin listener has no control yet; the box then returns to the
    // parameter's current value.
    char txt[PolyCtrlListener::TXT_LEN] = {};
    param_ptr->print_val(txt, PolyCtrlListener::TXT_LEN);
    tb_ptr->set_text(txt);
}

void MidiPanicListener::send_custom_event(long event, void*)
{
    if (event == pengui::PushButton::Event_PRESSED && _dsp_ptr != nullptr)
    {
        _dsp_ptr->send_midi_panic_async();
    }
}

const char* const MidiChListenerBase::CH_NAME[NBR_CH_NAMES] = {
    "Omni", "CH 1",  "CH 2",  "CH 3",  "CH 4",  "CH 5",  "CH 6",  "CH 7", "CH 8",
    "CH 9", "CH 10", "CH 11", "CH 12", "CH 13", "CH 14", "CH 15", "CH 16"};

void MidiChListenerBase::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    // A reference cast throws on a wrong type, but dereferencing null would be undefined, so a
    // missing DSP part is given the same exception by hand.
    if (gui.get_dsp() == nullptr) { throw std::bad_cast(); }
    _dsp_ptr = &dynamic_cast<ZDMalvarinDsp&>(*gui.get_dsp());
}

int MidiChListenerBase::get_synth_channel() const noexcept
{
    return (_dsp_ptr != nullptr) ? _dsp_ptr->get_synth_channel() : -1;
}

void MidiChListenerBase::set_synth_channel(int chn)
{
    // Without both targets neither is changed, so the keyboard and the filter cannot part here.
    if (use_gui() == nullptr || _dsp_ptr == nullptr) { return; }
    // The keyboard plays on one channel: channel 1 while the synth takes them all.
    use_gui()->use_kbd_mgr().set_channel(chn < 0 ? 0 : chn);
    _dsp_ptr->set_synth_channel(chn);
}

const char* MidiChListenerBase::ch_name(int chn) noexcept
{
    // Channel -1 reads entry 0 and channel 15 entry 16. Values below -1 clamp to "Omni", values
    // above 15 to "CH 16".
    return CH_NAME[std::clamp(chn + 1, 0, NBR_CH_NAMES - 1)];
}

void MidiChListenerBase::print_val(char* txt_0, long len, int chn) const
{
    basic::strncpy_0(txt_0, ch_name(chn), len);
}

int MidiChListenerBase::scan_ch_val(const char* txt_0, bool& ok_flag) const
{
    if (txt_0 == nullptr) { return -1; }
    // "CH 1" is inside "CH 12": the longest name found is the one meant.
    int    best     = -1;
    size_t best_len = 0;
    for (int k = 0; k < NBR_CH_NAMES; ++k)
    {
        const size_t len = std::strlen(CH_NAME[k]);
        if (len > best_len && basic::search_str_ci(CH_NAME[k], txt_0) >= 0)
        {
            best     = k;
            best_len = len;
        }
    }
    if (best >= 0)
    {
        ok_flag = true;
        // Entries sit one above their channel: "ch 12" first matches entry 1, then the longer
        // entry 12, and returns channel 11.
        return best - 1;
    }
    // strtol saturates where the number overflows a long.
    char*      end_ptr = nullptr;
    const long nbr     = std::strtol(txt_0, &end_ptr, 10);
    // No digits were read; ok_flag keeps the caller's value.
    if (end_ptr == txt_0) { return -1; }
    ok_flag = true;
    // "0" gives -1 (Omni), "7" gives 6, and "99" is clamped to 16 and gives 15.
    return int(std::clamp(nbr, 0L, 16L)) - 1;
}

double MidiChCtrlListener::change_num_val_user(double pos, int)
{
    // Rounds to the nearest sixteenth: position 0.5 gives floor(8.5) = 8, so channel 7, shown as
    // "CH 8". Clamping happens before the int conversion, which is undefined for values out of
    // range, and a non-finite position falls back to Omni.
    const double k_dbl = std::floor(16.0 * pos + 0.5);
    const int    k     = std::isfinite(k_dbl) ? int(std::clamp(k_dbl, 0.0, 16.0)) : 0;
    const int    chn   = k - 1;
    set_synth_channel(chn);
    update_display(chn);
    return pos;
}

void MidiChCtrlListener::update_display(int chn)
{
    if (_tb_ptr != nullptr) { _tb_ptr->set_text(ch_name(chn)); }
}

void MidiChTbListener::send_custom_event(long event, void*)
{
    if (event != pengui::TextBox::Event_VALIDATED || !has_ci()) { return; }
    auto* tb_ptr = dynamic_cast<pengui::TextBox*>(&use_ci());
    if (tb_ptr == nullptr) { return; }
    bool ok_flag = false;
    set_synth_channel(scan_ch_val(tb_ptr->get_text().c_str(), ok_flag));
    // The typed text stays until the next tick, which prints the name even when the channel
    // did not change.
    _last_chn = -2;
}

int MidiChTbListener::send_message(pengui::MessageInterface&)
{
    const int chn = get_synth_channel();
    if (chn != _last_chn && has_ci())
    {
        if (auto* tb_ptr = dynamic_cast<pengui::TextBox*>(&use_ci()))
        {
            char txt[TXT_LEN] = {};
            print_val(txt, TXT_LEN, chn);
            tb_ptr->set_text(txt);
            // Recorded only once the text is written, so a box that is not available is tried
            // again on the next tick.
            _last_chn = chn;
        }
    }
    return 1;
}

double VuMeterMainListener::map_peak(float val) noexcept
{
    constexpr double FLOOR = 1e-6;
    // The floor keeps log10 away from zero and negative input. NaN needs its own test because
    // std::max would return it.
    const double     lin   = std::isnan(val) ? FLOOR : std::max(double(val), FLOOR);
    const double     db    = 20 * std::log10(lin);
    // Full level, 0 dB, lands at 94 / 120, about 0.78; the floor's -120 dB comes out negative and
    // clamps to 0.
    return std::clamp((2 * db + 94) / 120, 0.0, 1.0);
}

void VuMeterMainListener::send_custom_event(long, void*) { refresh_val(); }

void VuMeterMainListener::set_precision(float nbr_steps) noexcept
{
    // 120 steps give a threshold of about 0.0083. A NaN step count fails the comparison and takes
    // the 1e-9 branch.
    _precision = (nbr_steps > 0) ? double(1.f / nbr_steps) : 1e-9;
}

void VuMeterMainListener::refresh_val()
{
    if (_dsp_ptr == nullptr || !has_ci()) { return; }
    const Effect* effect_ptr = _dsp_ptr->use_effect();
    if (effect_ptr == nullptr) { return; }
    move_to(map_peak(effect_ptr->get_peak_out_val(_chn)));
}

void VuMeterMainListener::move_to(double pos)
{
    // Written as a negated "greater than" so that a NaN position is rejected too. _last_pos
    // advances only on a move, so a slow drift adds up until it passes the threshold.
    if (!has_ci() || !(std::fabs(pos - _last_pos) > _precision)) { return; }
    use_ci().set_val_user(pos, VU_PRIORITY);
    _last_pos = pos;
}
