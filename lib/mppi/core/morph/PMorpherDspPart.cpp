/*
 * Owns the morpher and its background part, connects them to this DSP object and keeps the
 * parameter-change frequency in a key store between sessions. Most methods hand their arguments
 * straight to the morpher. init_morpher has to run before parameters are tied or marked, since the
 * morpher rejects every index while its parameter count is still 0. The preference path read there
 * also enables loading and saving, until restore_morpher clears it.
 */
#include "mppi/core/morph/PMorpherDspPart.h"

#include "basic/LocaleC.h"
#include "mppi/core/morph/PMorpher.h"
#include "mppi/core/morph/PMorpherBkg.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "sys/PersistentKeyList.h"

#include <cmath>

namespace mppi
{

// Loading and saving share this key; under another name, values already stored would not be found.
const char PMorpherDspPart::QUALITY_KEY_0[] = "malvarin_quality";

PMorpherDspPart::PMorpherDspPart(float min_freq, float max_freq)
    : _morpher_uptr(std::make_unique<PMorpher>()), _bkg_uptr(std::make_unique<PMorpherBkg>()),
      _min_freq(min_freq), _max_freq(max_freq)
{
}

// Defaulted here, where PMorpher and PMorpherBkg are complete types, as unique_ptr needs in order
// to delete them.
PMorpherDspPart::~PMorpherDspPart() = default;

int PMorpherDspPart::init_morpher()
{
    // The order matters: the background part counts the parameters through the pointer set here,
    // and the path must be known before the frequency is loaded.
    _bkg_uptr->set_dsp(*this);
    _bkg_uptr->init();
    _morpher_uptr->init(*this, *_bkg_uptr);
    _pref_path = get_pref_path();
    float freq = _min_freq;
    if (load_morpher_param_freq(freq) == 0) { _morpher_uptr->set_param_change_freq(freq); }
    else { _morpher_uptr->set_param_change_freq((_min_freq + _max_freq) * 0.5f); }
    return 0;
}

void PMorpherDspPart::restore_morpher()
{
    _bkg_uptr->restore();
    _morpher_uptr->restore();
    _pref_path.clear();
}

void PMorpherDspPart::set_morph_target_hook(PMorpherTargetHook* hook_ptr) noexcept
{
    _morpher_uptr->set_target_hook(hook_ptr);
}

void PMorpherDspPart::tick_morpher(int nbr_spl) { _morpher_uptr->tick(nbr_spl); }

void PMorpherDspPart::tie_morph_params(int discrete_index, int cont_index)
{
    _morpher_uptr->tie_to_discrete(discrete_index, cont_index);
}

// True from a start that changes a stepped setting until the next tick, which applies the setting
// and moves the elapsed count off 0.
bool PMorpherDspPart::is_morph_switch_pending() const noexcept
{
    return _morpher_uptr != nullptr && _morpher_uptr->is_switch_pending();
}

void PMorpherDspPart::cancel_morph(const float* val_arr, int nbr) noexcept
{
    if (_morpher_uptr != nullptr) { _morpher_uptr->cancel(val_arr, nbr); }
}

void PMorpherDspPart::mark_morph_level(int cont_index, bool louder_high)
{
    _morpher_uptr->mark_level(cont_index, louder_high);
}

void PMorpherDspPart::mark_morph_shape(int cont_index, bool longer_only)
{
    _morpher_uptr->mark_shape(cont_index, longer_only);
}

// A morph's length in samples is fixed when it starts, whereas the writes per tick are worked out
// from the current rate at each tick.
void PMorpherDspPart::set_sample_freq_morpher(float sample_freq)
{
    _morpher_uptr->set_sample_freq(sample_freq);
}

// The part keeps ownership; the pointer stays valid through restore_morpher, until the part is
// destroyed.
PMorpherCmdInterface* PMorpherDspPart::use_preset_morpher_cmd() noexcept
{
    return _morpher_uptr.get();
}

const PMorpherCmdInterface* PMorpherDspPart::use_preset_morpher_cmd() const noexcept
{
    return _morpher_uptr.get();
}

PMorpherDspInterface* PMorpherDspPart::use_preset_morpher_dsp() noexcept
{
    return _morpher_uptr.get();
}

const PMorpherDspInterface* PMorpherDspPart::use_preset_morpher_dsp() const noexcept
{
    return _morpher_uptr.get();
}

PMorpherBkg* PMorpherDspPart::use_preset_morpher_bkg() noexcept { return _bkg_uptr.get(); }

const PMorpherBkg* PMorpherDspPart::use_preset_morpher_bkg() const noexcept
{
    return _bkg_uptr.get();
}

void PMorpherDspPart::do_set_param_change_freq(float freq)
{
    // The morpher takes the value first, so its next tick uses it whatever becomes of the stored
    // copy.
    _morpher_uptr->set_param_change_freq(freq);
    save_morpher_param_freq(freq);
}

float PMorpherDspPart::do_get_param_change_freq() const
{
    return _morpher_uptr->get_param_change_freq();
}

// Returns false and leaves freq alone when the text does not start with a number. With limits 100
// and 1000, "50" gives 100, "2000" gives 1000 and "inf" gives 550. The finite test comes first
// because NaN would fail both comparisons and pass through.
bool PMorpherDspPart::parse_param_change_freq(const std::string& txt, float min_freq,
                                              float max_freq, float& freq)
{
    float val = 0;
    if (basic::sscanf_c(txt.c_str(), "%f", &val) != 1) { return false; }
    // "nan" and "inf" read as numbers; either would reach the tick's write count.
    if (!std::isfinite(val)) { val = (min_freq + max_freq) * 0.5f; }
    else if (val < min_freq) { val = min_freq; }
    else if (val > max_freq) { val = max_freq; }
    freq = val;
    return true;
}

int PMorpherDspPart::do_load_morpher_param_freq(float& freq)
{
    if (_pref_path.empty()) { return -1; }  // before init_morpher: no folder to read
    try
    {
        sys::PersistentKeyList key_list(_pref_path, true);
        std::string            txt;
        const int              ret_val = key_list.get_key(QUALITY_KEY_0, txt);
        if (ret_val == 0) { parse_param_change_freq(txt, _min_freq, _max_freq, freq); }
        return ret_val;
    }
    catch (...)
    {
        return -1;  // key store unusable: as if nothing were stored
    }
}

void PMorpherDspPart::do_save_morpher_param_freq(float freq)
{
    // Large enough for any float: the greatest has 39 digits before the point, which with sign,
    // point, six decimals and terminator makes 48 characters.
    char txt_0[64] = "";
    if (_pref_path.empty()) { return; }
    if (basic::snprintf_c(txt_0, sizeof(txt_0), "%f", double(freq)) < 1) { return; }
    try
    {
        sys::PersistentKeyList key_list(_pref_path, true);
        key_list.set_key(QUALITY_KEY_0, txt_0);
    }
    catch (...)
    {
        // the value is lost for the next session, nothing else
    }
}

}  // namespace mppi
