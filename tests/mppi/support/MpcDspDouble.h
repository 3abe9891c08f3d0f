#pragma once

#include "mppi/mpc/MPCDspPart.h"
#include "mppi/mpc/MPCMgrInterface.h"
#include "mppi/mpc/MPCPresetConf.h"
#include "mppi/param/ParamReserved.h"
#include "mppi/core/prog/PresetDesc.h"

#include "mppi/support/PluginInternalDouble.h"
#include "support/MpcFakes.h"

#include <functional>
#include <string>
#include <utility>

namespace tvx::test
{

// A DSP object made of its parameter registry, its hidden parameters and the MPC part; the
// host parameters for which is_midi holds take MIDI modulation.
class MpcDspDouble : public PluginInternalDouble, public mppi::MPCDspPart
{
public:
    MpcDspDouble(int nbr_param, int nbr_hidden_before, std::function<bool(int)> is_midi)
        : mppi::MPCDspPart(nbr_param, nbr_hidden_before), _nbr_param(nbr_param),
          _nbr_hidden_before(nbr_hidden_before), _is_midi(std::move(is_midi))
    {
    }

    // The order the product's DSP object follows: host parameters, its own hidden ones, the
    // links, then the MPC. nbr_reg host parameters are registered the first time (default: the
    // table's size).
    int init_all(const mppi::MPCPresetConf& conf, int nbr_reg = -1)
    {
        if (get_next_param_id() == 0)
        {
            const int nbr = (nbr_reg < 0) ? _nbr_param : nbr_reg;
            for (int i = 0; i < nbr; ++i)
            {
                mppi::NormalizedParamInterface* param_ptr = nullptr;
                if (_is_midi(i)) { param_ptr = new ModParamFake; }
                else { param_ptr = new mppi::ParamReserved; }
                param_ptr->init(0.5, 0);
                register_param(basic::SharedPtr<mppi::NormalizedParamInterface>(param_ptr));
            }
        }
        for (int k = 0; k < _nbr_hidden_before; ++k)
        {
            use_hp_dsp_mgr().register_param(
                basic::SharedPtr<mppi::NormalizedParamInterface>(new mppi::ParamReserved));
        }
        init_hp();
        return init_mpc(conf);
    }

    void restore_all()
    {
        restore_mpc();
        restore_hp();
    }

    std::string hidden_name(int index)
    {
        char txt_0[64];
        use_hp_dsp_mgr().use_param_ref(index).get_name(txt_0, sizeof(txt_0));
        return txt_0;
    }

    std::string hidden_text(int index)
    {
        char txt_0[64];
        use_hp_dsp_mgr().use_param_ref(index).print_val(txt_0, sizeof(txt_0));
        return txt_0;
    }

    // Writes a hidden parameter from its natural value, as the editor would.
    void write_hidden_nat(int index, double val_nat)
    {
        const mppi::NormalizedParamInterface& param = use_hp_dsp_mgr().use_param_ref(index);
        use_hp_dsp_cmd().set_param(index, param.normalize_val(val_nat));
    }

    mppi::MidiModParam& midi_param(int i) { return *get_midi_mod_param(i); }

private:
    int                      _nbr_param;
    int                      _nbr_hidden_before;
    std::function<bool(int)> _is_midi;
};

}  // namespace tvx::test
