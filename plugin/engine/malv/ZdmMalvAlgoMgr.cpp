#include "engine/malv/ZdmMalvAlgoMgr.h"

#include "engine/malv/MalvarinLfoMorpher1.h"
#include "engine/malv/MalvarinLfoMorpher2.h"
#include "engine/malv/MalvarinMultiParamCtrl.h"

#include "basic/fnc.h"
#include "mppi/malv/algo/MalvAlgoBase.h"
#include "mppi/malv/MalvLedMgrDspInterface.h"
#include "mppi/malv/algo/MalvarinMutate.h"
#include "mppi/malv/algo/MalvarinMutatePart.h"
#include "mppi/malv/algo/MalvarinPresetBfKbd.h"
#include "mppi/malv/algo/MalvarinPresetKbd.h"

const char* const ZdmMalvAlgoMgr::MODE_NAME_0[NBR_MODES] = {
    "Morphing",           "Morphing Back&Forth",  "LFO Modifier MW",
    "LFO Modifier Notes", "Multi-parameter Ctrl", "Mutate",
    "Part mutation"};

namespace
{

// Key maps of the LFO modes, as (key, depth id, period id); a modulated parameter of base b has
// its LFO depth at b + 2 and its period at b + 1.
struct LfoKeyEntry
{
    int _key;
    int _base;
};

constexpr int band_base(int k) { return 652 + 141 * k; }
constexpr int mix_base(int j) { return 406 + 14 * j; }

// Mode 2, "LFO Modifier MW": keys 7 to 11 have none.
constexpr LfoKeyEntry lfo_map_mw[] = {
    {0, 390},  // VCA
    {1, 234},  // voice filter cutoff
    {2, band_base(0) + 15},
    {2, band_base(1) + 15},  // band cutoffs
    {2, band_base(2) + 15},
    {2, band_base(3) + 15},  //
    {3, 29},
    {3, 145},  // slave coarse transp.
    {4, 263},  // sub brightness
    {5, 362},  // oscillator spread,
    {5, mix_base(8)},
    {5, mix_base(9)},
    {5, mix_base(10)},  // then mix gains 8..15
    {5, mix_base(11)},
    {5, mix_base(12)},
    {5, mix_base(13)},  //
    {5, mix_base(14)},
    {5, mix_base(15)},  //
    {6, band_base(0) + 127},
    {6, band_base(1) + 127},  // band pans
    {6, band_base(2) + 127},
    {6, band_base(3) + 127},  //
};

// Mode 3, "LFO Modifier Notes": keys 5 to 11 have none.
constexpr LfoKeyEntry lfo_map_notes[] = {
    {0, 390},  // VCA
    {1, 234},  // voice filter cutoff
    {2, band_base(0) + 15},
    {2, band_base(1) + 15},  // band cutoffs
    {2, band_base(2) + 15},
    {2, band_base(3) + 15},  //
    {3, 29},
    {3, 145},  // slave coarse transp.
    {4, 263},
    {4, 362},  // sub brightness, spread,
    {4, mix_base(8)},
    {4, mix_base(9)},
    {4, mix_base(10)},  // mix gains 8..15
    {4, mix_base(11)},
    {4, mix_base(12)},
    {4, mix_base(13)},  //
    {4, mix_base(14)},
    {4, mix_base(15)},  //
};

template <typename M, std::size_t N> void add_lfo_map(M& morph, const LfoKeyEntry (&map)[N])
{
    for (const LfoKeyEntry& e : map) { morph.add_lfo(e._key, e._base + 2, e._base + 1); }
}

}  // namespace

ZdmMalvAlgoMgr::ZdmMalvAlgoMgr()
{
    replace_algo(Mode_MORPH, new mppi::MalvarinPresetKbd<KEY_RANGE>);
    replace_algo(Mode_MORPH_BF, new mppi::MalvarinPresetBfKbd<KEY_RANGE>);
    replace_algo(Mode_LFO_MW, new MalvarinLfoMorpher1);
    replace_algo(Mode_LFO_NOTES, new MalvarinLfoMorpher2);
    replace_algo(Mode_MULTI_PARAM, new MalvarinMultiParamCtrl);
    replace_algo(Mode_MUTATE, new mppi::MalvarinMutate(NBR_PARAM));
    replace_algo(Mode_PART_MUTATION, new mppi::MalvarinMutatePart(NBR_PARAM));
}

void ZdmMalvAlgoMgr::replace_algo(int mode, mppi::MalvAlgoBase* algo_ptr)
{
    _algo_arr[std::size_t(mode)] = basic::SharedPtr<mppi::MalvAlgoInterface>(algo_ptr);
    _base_arr[std::size_t(mode)] = algo_ptr;
}

int ZdmMalvAlgoMgr::init(mppi::DspInterface& dsp, mppi::PMorpherCmdInterface& morph_cmd,
                         mppi::BankManager& bank, mppi::MalvLedMgrDspInterface& led_mgr)
{
    _toolkit.init(dsp, bank, morph_cmd, use_preset_mutator(), led_mgr);
    init_mutator();
    for (mppi::MalvAlgoBase* algo_ptr : _base_arr) { algo_ptr->set_toolkit(_toolkit); }

    if (auto* mutate_ptr = dynamic_cast<mppi::MalvarinMutate*>(_base_arr[Mode_MUTATE]))
    {
        mutate_ptr->set_consistency(_consistency);
    }
    if (auto* part_ptr = dynamic_cast<mppi::MalvarinMutatePart*>(_base_arr[Mode_PART_MUTATION]))
    {
        part_ptr->set_consistency(_consistency);
        part_ptr->set_zone_selector(_zone_sel);
    }

    configure_morph_algos();
    for (mppi::MalvAlgoBase* algo_ptr : _base_arr) { algo_ptr->init(); }

    // The mode stays -1, so that the first mode change, whatever it is, switches fully.
    change_algo(*_algo_arr[Mode_MORPH_BF], nullptr);
    return 0;
}

void ZdmMalvAlgoMgr::restore()
{
    for (mppi::MalvAlgoBase* algo_ptr : _base_arr) { algo_ptr->restore(); }
    _toolkit.restore();
    _mode = -1;
}

void ZdmMalvAlgoMgr::init_mutator() { _mutator_table.init_mutator(*_toolkit.use_dsp()); }

void ZdmMalvAlgoMgr::configure_morph_algos()
{
    // The lists are only appended to: a second init keeps those of the first.
    if (_configured_flag) { return; }
    _configured_flag = true;
    if (auto* mw_ptr = dynamic_cast<MalvarinLfoMorpher1*>(_algo_arr[Mode_LFO_MW].get()))
    {
        add_lfo_map(*mw_ptr, lfo_map_mw);
    }
    if (auto* notes_ptr = dynamic_cast<MalvarinLfoMorpher2*>(_algo_arr[Mode_LFO_NOTES].get()))
    {
        add_lfo_map(*notes_ptr, lfo_map_notes);
    }
    if (auto* multi_ptr = dynamic_cast<MalvarinMultiParamCtrl*>(_algo_arr[Mode_MULTI_PARAM].get()))
    {
        multi_ptr->add_product_groups();
    }
}

MalvarinMultiParamCtrl& ZdmMalvAlgoMgr::use_multi_param_ctrl() const
{
    return dynamic_cast<MalvarinMultiParamCtrl&>(*_base_arr[Mode_MULTI_PARAM]);
}

void ZdmMalvAlgoMgr::do_set_mode(int mode)
{
    if (mode == _mode) { return; }
    // Out of range: nothing to switch to, and the current algorithm stays active.
    if (mode < 0 || mode >= NBR_MODES) { return; }
    _mode                             = mode;
    mppi::MalvAlgoInterface* algo_ptr = _algo_arr[std::size_t(mode)].get();
    if (algo_ptr == nullptr) { return; }
    change_algo(*algo_ptr, _toolkit.use_led_mgr());
}

int ZdmMalvAlgoMgr::do_get_mode_name(int mode, char* txt_0, int max_len) const
{
    const char* name_0 = (mode >= 0 && mode < NBR_MODES) ? MODE_NAME_0[mode] : "";
    basic::strncpy_0(txt_0, name_0, max_len);
    return 0;
}

void ZdmMalvAlgoMgr::do_set_sample_freq(float sample_freq)
{
    for (const auto& algo_sptr : _algo_arr) { algo_sptr->set_sample_freq(sample_freq); }
}

void ZdmMalvAlgoMgr::do_set_sensitivity(float sensitivity)
{
    MalvAlgoMgrMixin::do_set_sensitivity(sensitivity);
    // The other modes keep the sensitivity they were made with.
    _base_arr[Mode_MORPH]->set_sensibility(sensitivity);
    _base_arr[Mode_MORPH_BF]->set_sensibility(sensitivity);
}

void ZdmMalvAlgoMgr::do_set_max_morph_time(float sec)
{
    MalvAlgoMgrMixin::do_set_max_morph_time(sec);
    for (mppi::MalvAlgoBase* algo_ptr : _base_arr) { algo_ptr->set_max_morph_time(sec); }
}
