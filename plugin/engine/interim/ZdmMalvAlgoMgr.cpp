/*
 * Owns the seven algorithms, wires them to their shared helpers and switches between them by mode
 * number. init has to run before a mode is chosen, because it hands out the toolkit that the
 * algorithms work with. Rate and morph time go to the whole array, sensitivity only to its first
 * two entries.
 */
#include "engine/interim/ZdmMalvAlgoMgr.h"

#include "basic/fnc.h"
#include "mppi/malv/MalvLedMgrDspInterface.h"

// Indexed by mode, so the order must match that of the algorithm array filled in the constructor.
const char* const ZdmMalvAlgoMgr::_mode_name_arr[NBR_MODES] = {
    "Morphing",           "Morphing Back&Forth",  "LFO Modifier MW",
    "LFO Modifier Notes", "Multi-parameter Ctrl", "Mutate",
    "Part mutation"};

ZdmMalvAlgoMgr::ZdmMalvAlgoMgr()
    : _algo_arr{&_kbd, &_bf_kbd, &_lfo_mw, &_lfo_notes, &_multi, &_mutate, &_mutate_part}
{
}

int ZdmMalvAlgoMgr::init(mppi::DspInterface& dsp, mppi::PMorpherCmdInterface& morph_cmd,
                         mppi::BankManager& bank, mppi::MalvLedMgrDspInterface& led_mgr)
{
    _led_ptr = &led_mgr;
    // Full parameters have put their LFO and envelope rules in while they registered.
    _table.use_preset_mutator().set_dsp(dsp);
    _table.init_mutator(dsp);
    _toolkit.init(dsp, bank, morph_cmd, _table.use_preset_mutator(), led_mgr);
    // The toolkit and the mutation helpers are handed over before the loop below calls init on the
    // algorithms.
    for (mppi::MalvAlgoBase* algo_ptr : _algo_arr) { algo_ptr->set_toolkit(_toolkit); }
    _mutate.set_consistency(_consistency);
    _mutate_part.set_consistency(_consistency);
    _mutate_part.set_zone_selector(_zones);
    if (_multi.use_group(0).empty()) { _multi.add_product_groups(); }  // once, init may run again
    for (mppi::MalvAlgoBase* algo_ptr : _algo_arr) { algo_ptr->init(); }
    // Starts in mode 1, so a following request for mode 1 is treated as no change.
    _mode = 1;
    change_algo(*_algo_arr[1], nullptr);
    return 0;
}

void ZdmMalvAlgoMgr::restore()
{
    for (mppi::MalvAlgoBase* algo_ptr : _algo_arr) { algo_ptr->restore(); }
    _toolkit.restore();
    _led_ptr = nullptr;
    // With -1 stored, the next request for a valid mode is not mistaken for a repeat.
    _mode    = -1;
}

void ZdmMalvAlgoMgr::do_set_mode(int mode)
{
    // Repeating the current mode leaves the running algorithm undisturbed.
    if (mode == _mode) { return; }
    _mode = mode;
    if (mode < 0 || mode >= NBR_MODES) { return; }
    change_algo(*_algo_arr[size_t(mode)], _led_ptr);
}

int ZdmMalvAlgoMgr::do_get_mode_name(int mode, char* txt_0, int max_len) const
{
    // A mode outside 0 to 6 yields an empty name, and the result is still 0.
    const char* name_0 = (mode >= 0 && mode < NBR_MODES) ? _mode_name_arr[mode] : "";
    basic::strncpy_0(txt_0, name_0, max_len);
    return 0;
}

void ZdmMalvAlgoMgr::do_set_sample_freq(float sample_freq)
{
    for (mppi::MalvAlgoBase* algo_ptr : _algo_arr) { algo_ptr->set_sample_freq(sample_freq); }
}

void ZdmMalvAlgoMgr::do_set_sensitivity(float sensitivity)
{
    MalvAlgoMgrMixin::do_set_sensitivity(sensitivity);
    _algo_arr[0]->set_sensibility(sensitivity);
    _algo_arr[1]->set_sensibility(sensitivity);
}

void ZdmMalvAlgoMgr::do_set_max_morph_time(float sec)
{
    MalvAlgoMgrMixin::do_set_max_morph_time(sec);
    for (mppi::MalvAlgoBase* algo_ptr : _algo_arr) { algo_ptr->set_max_morph_time(sec); }
}
