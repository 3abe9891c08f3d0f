#pragma once

namespace mppi
{

// Keeps the morpher's parameter-change frequency between sessions.
class PMorpherSettingInterface
{
public:
    virtual ~PMorpherSettingInterface() = default;

    // 0 when a stored value was found; freq is written only when the stored text is a number.
    int  load_morpher_param_freq(float& freq) { return do_load_morpher_param_freq(freq); }
    void save_morpher_param_freq(float freq) { do_save_morpher_param_freq(freq); }

protected:
    virtual int  do_load_morpher_param_freq(float& freq) = 0;
    virtual void do_save_morpher_param_freq(float freq)  = 0;
};

}  // namespace mppi
