#pragma once

#include "mppi/malv/algo/MalvAlgoBase.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// "Multi-parameter Ctrl": each key stands for a group of parameters; while keys are held, every
// move of the modulation wheel moves the parameters of the held groups by as much as the wheel
// moved, and the synth does not get the wheel. [audio]
class MalvarinMultiParamCtrl : public virtual mppi::MalvAlgoBase
{
public:
    static constexpr int NBR_KEYS = 12;

    // While the manager sets up, before any key. [main]
    void add_param_to_key(int key, int param_index);
    // The product's twelve groups (61 entries; 241 is in two). [main]
    void                    add_product_groups();
    const std::vector<int>& use_group(int key) const { return _group_arr[std::size_t(key)]; }

    void select_group(int key) noexcept;
    void deselect_group(int key) noexcept;
    bool is_group_selected(int key) const noexcept;
    bool is_group_selected() const noexcept;

    // The wheel's change since the previous value, which it then replaces.
    float compute_delta_from_modifier(float val) noexcept;
    void  modulate_param(float delta);

protected:
    void do_init() override {}
    void do_restore() override {}
    void do_set_sample_freq(float) override {}
    void do_tick(long) override {}
    void do_activate(bool) override {}
    void do_send_key_down(int key, float velo) override;
    void do_send_key_up(int key, float velo) override;
    void do_send_modifier(float val) override;
    void do_reset() override;
    bool do_is_capturing_modifier() const override { return _capturing_flag; }
    int  do_get_key_range() const override { return NBR_KEYS; }

private:
    std::array<std::vector<int>, NBR_KEYS> _group_arr;
    float                                  _last_modifier  = 0;
    std::uint8_t                           _sel_arr[2]     = {0, 0};  // bit k of byte k / 8
    bool                                   _capturing_flag = false;
};
