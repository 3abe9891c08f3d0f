#pragma once

#include "mppi/core/iface/PluginInternal.h"
#include "mppi/core/morph/PMorpherCfInterface.h"
#include "mppi/core/morph/PMorpherSettingInterface.h"

#include <memory>
#include <string>

namespace mppi
{

class PMorpher;
class PMorpherTargetHook;
class PMorpherBkg;
class PMorpherCmdInterface;
class PMorpherDspInterface;

// Mix-in of the DSP object that owns the preset morpher and its background part. It keeps the
// parameter-change frequency within its bounds and stores it as the persistent key
// "malvarin_quality" of the plug-in's preference folder.
class PMorpherDspPart : public PMorpherCfInterface,
                        public PMorpherSettingInterface,
                        public virtual DspInterface,
                        public virtual PluginInternal
{
public:
    static const char QUALITY_KEY_0[];  // "malvarin_quality"

    // Writes per second; the DSP object passes 10000 and 30000.
    PMorpherDspPart(float min_freq, float max_freq);
    ~PMorpherDspPart() override;

    // [main] Once every parameter is registered. 0.
    int  init_morpher();
    void restore_morpher();  // [main]

    void tick_morpher(int nbr_spl);                 // [audio] once per sub-block
    bool is_morph_switch_pending() const noexcept;  // [audio] see PMorpher::is_switch_pending
    void cancel_morph(const float* val_arr, int nbr) noexcept;  // [audio] see PMorpher::cancel
    void set_sample_freq_morpher(float sample_freq);            // [main] while not processing
    // [main] After init_morpher; see PMorpher::tie_to_discrete.
    void tie_morph_params(int discrete_index, int cont_index);
    // [main] After init_morpher; see PMorpher::mark_level.
    void mark_morph_level(int cont_index, bool louder_high);
    // [main] After init_morpher; see PMorpher::set_target_hook.
    void set_morph_target_hook(PMorpherTargetHook* hook_ptr) noexcept;
    // [main] After init_morpher; see PMorpher::mark_shape.
    void mark_morph_shape(int cont_index, bool longer_only);

    PMorpherCmdInterface*       use_preset_morpher_cmd() noexcept;
    const PMorpherCmdInterface* use_preset_morpher_cmd() const noexcept;
    PMorpherDspInterface*       use_preset_morpher_dsp() noexcept;
    const PMorpherDspInterface* use_preset_morpher_dsp() const noexcept;
    PMorpherBkg*                use_preset_morpher_bkg() noexcept;
    const PMorpherBkg*          use_preset_morpher_bkg() const noexcept;

    float              get_min_freq() const noexcept { return _min_freq; }
    float              get_max_freq() const noexcept { return _max_freq; }
    const std::string& get_morpher_pref_path() const noexcept { return _pref_path; }

    // The stored text as "%f" reads it: true and freq set when it holds a number; a value that is
    // not finite gives the middle of the range, others are clamped to [min_freq, max_freq].
    static bool parse_param_change_freq(const std::string& txt, float min_freq, float max_freq,
                                        float& freq);

protected:
    void  do_set_param_change_freq(float freq) override;  // [gui] no clamp; saves the value
    float do_get_param_change_freq() const override;
    int   do_load_morpher_param_freq(float& freq) override;
    void  do_save_morpher_param_freq(float freq) override;

private:
    std::unique_ptr<PMorpher>    _morpher_uptr;
    std::unique_ptr<PMorpherBkg> _bkg_uptr;
    std::string                  _pref_path;
    float                        _min_freq = 0;
    float                        _max_freq = 0;
};

}  // namespace mppi
