#pragma once

#include "engine/malv/MalvarinLfoWriter.h"

#include "mppi/malv/algo/MalvAlgoBase.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Malvarin mode "LFO Modifier MW": group keys select groups of LFOs while held, ratio keys scale
// the periods of the selected LFOs by 4, 2, 1/2 or 1/4 (6, 3, 1/3, 1/6 while the switch key is
// held), and the modulation wheel moves their depths by its own movement. Every change is written
// through the host at the morph priority.
//
// Groups are filled once by add_lfo while the manager configures, before audio; keys, the wheel
// and resets come on the audio thread and allocate nothing.
class MalvarinLfoMorpher1 : public mppi::MalvAlgoBase
{
public:
    using LfoData = MalvarinLfoData;

    enum MapType : int
    {
        MapType_GROUP = 0,
        MapType_MOD,
        MapType_SWITCH
    };

    static constexpr int NBR_GROUPS = 7;
    static constexpr int NBR_MODS   = 4;
    static constexpr int KEY_RANGE  = 12;

    static const int _group_map[NBR_GROUPS];  // keys of groups 0..6
    static const int _mod_map[NBR_MODS];      // keys of the ratios 0..3
    static const int _switch_map[1];          // the key that turns base 2 into base 3

    // An invalid group is ignored.
    void                        add_lfo(int group, int amp_param, int freq_param);
    const std::vector<LfoData>& use_group(int group) const
    {
        return _group_arr[std::size_t(group)];
    }

    // Position of key in one of the maps, -1 when absent or for another type.
    static int get_note_index_in_map(MapType type, int key) noexcept;
    // 2b, b, 1/b, 1/(2b) for index 0..3 with b = 3 while the switch is held, else 2.
    double compute_lfo_freq_factor(int index) const noexcept;
    // The wheel's movement since the last value; the new value becomes the last one.
    float compute_delta_from_modifier(float val) noexcept;

    void select_group(int group) noexcept;
    void deselect_group(int group) noexcept;
    bool is_group_selected(int group) const noexcept;
    bool is_group_selected() const noexcept { return _selected != 0; }

    // On every LFO of every selected group, groups in order, LFOs in list order.
    void modulate_lfo_frequency(double factor);
    void modulate_lfo_amp(float delta);

    bool  is_switch_held() const noexcept { return _switch_flag; }
    float get_last_modifier() const noexcept { return _last_modifier; }

protected:
    void do_set_sample_freq(float) override {}
    void do_tick(long) override {}
    void do_send_key_down(int key, float velo) override;
    void do_send_key_up(int key, float velo) override;
    void do_send_modifier(float val) override;
    void do_reset() override;
    bool do_is_capturing_modifier() const override { return _capturing_flag; }
    int  do_get_key_range() const override { return KEY_RANGE; }
    void do_activate(bool) override {}
    void do_init() override {}
    void do_restore() override {}

private:
    template <typename F> void for_each_selected_lfo(F&& fnc);

    std::array<std::vector<LfoData>, NBR_GROUPS> _group_arr;
    float                                        _last_modifier  = 0;
    bool                                         _switch_flag    = false;
    bool                                         _capturing_flag = false;
    std::uint8_t                                 _selected       = 0;  // bit g: group g
};
