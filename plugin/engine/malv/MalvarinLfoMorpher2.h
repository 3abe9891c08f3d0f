#pragma once

#include "engine/malv/MalvarinLfoWriter.h"

#include "mppi/malv/algo/MalvAlgoBase.h"

#include <array>
#include <cstddef>
#include <vector>

// Malvarin mode "LFO Modifier Notes": each of five groups of LFOs has a pair of keys; the first
// multiplies the periods of the group's LFOs by s b, the second divides them by s b, with
// s = ceil(2 velocity) and b = 3 while key 10 is held, else 2. While key 11 is held the pair
// lowers or raises the depths by a quarter of the velocity instead. Every change is written
// through the host at the morph priority.
//
// Groups are filled once by add_lfo while the manager configures, before audio; keys and resets
// come on the audio thread and allocate nothing.
class MalvarinLfoMorpher2 : public mppi::MalvAlgoBase
{
public:
    using LfoData = MalvarinLfoData;

    enum KeyType : int
    {
        KeyType_FIRST = 0,  // multiplies, or lowers the depth
        KeyType_SECOND      // divides, or raises the depth
    };

    static constexpr int   NBR_GROUPS = 5;
    static constexpr int   KEY_RANGE  = 12;
    static constexpr int   KEY_TRIPLE = 10;
    static constexpr int   KEY_AMP    = 11;
    static constexpr float AMP_STEP   = 0.25f;  // depth change per unit of velocity

    static const int _group_map[NBR_GROUPS][2];  // key pairs of groups 0..4

    // An invalid group is ignored.
    void                        add_lfo(int group, int amp_param, int freq_param);
    const std::vector<LfoData>& use_group(int group) const
    {
        return _group_arr[std::size_t(group)];
    }

    // True with the group and the key's place in its pair when key belongs to a group.
    static bool find_group(int key, int& group, KeyType& type) noexcept;

    void modulate_lfo_frequency(int group, double factor);
    void modulate_lfo_amp(int group, float delta);

    bool is_amp_shift_held() const noexcept { return _amp_flag; }
    bool is_triple_shift_held() const noexcept { return _triple_flag; }

protected:
    void do_set_sample_freq(float) override {}
    void do_tick(long) override {}
    void do_send_key_down(int key, float velo) override;
    void do_send_key_up(int key, float velo) override;
    void do_send_modifier(float) override {}
    void do_reset() override;
    int  do_get_key_range() const override { return KEY_RANGE; }
    void do_activate(bool) override {}
    void do_init() override {}
    void do_restore() override {}

private:
    std::array<std::vector<LfoData>, NBR_GROUPS> _group_arr;
    bool                                         _amp_flag    = false;  // key 11 held
    bool                                         _triple_flag = false;  // key 10 held
};
