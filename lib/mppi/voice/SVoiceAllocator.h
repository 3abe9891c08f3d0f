#pragma once

#include <vector>

namespace mppi
{

class SVoiceAllocAlgoInterface;
class SVoiceEvalInterface;

// Voices of an instrument, one per slot, and the algorithm that picks a slot for a new note.
// Users keep 1 <= polyphony <= number of voices and fill every slot below the polyphony before
// the first allocation. Allocation runs on the audio thread and allocates nothing.
class SVoiceAllocator
{
public:
    explicit SVoiceAllocator(int nbr_voices);
    SVoiceAllocator(int nbr_voices, SVoiceAllocAlgoInterface& algo);
    virtual ~SVoiceAllocator() = default;

    void set_algo(SVoiceAllocAlgoInterface& algo);
    int  get_nbr_voices() const { return _nbr_voices; }
    void set_polyphony(int polyphony) { _polyphony = polyphony; }
    int  get_polyphony() const { return _polyphony; }

    void set_voice(int slot, SVoiceEvalInterface* voice_ptr) { _voice_arr[slot] = voice_ptr; }
    SVoiceEvalInterface* use_voice(int slot) const { return _voice_arr[slot]; }
    void                 clear_voice_list();

    int allocate_voice();  // slot index, negative for none

private:
    int                               _nbr_voices;
    int                               _polyphony;
    std::vector<SVoiceEvalInterface*> _voice_arr;
    SVoiceAllocAlgoInterface*         _algo_ptr = nullptr;
};

}  // namespace mppi
