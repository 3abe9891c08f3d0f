/*
 * Holds the voice slots and passes each allocation request to the linked algorithm, which reads
 * the slots and polyphony back through its own pointer.
 */
#include "mppi/voice/SVoiceAllocator.h"

#include "mppi/voice/SVoiceAllocAlgoInterface.h"

namespace mppi
{

SVoiceAllocator::SVoiceAllocator(int nbr_voices)
    : _nbr_voices(nbr_voices), _polyphony(nbr_voices), _voice_arr(nbr_voices, nullptr)
{
}

SVoiceAllocator::SVoiceAllocator(int nbr_voices, SVoiceAllocAlgoInterface& algo)
    : SVoiceAllocator(nbr_voices)
{
    set_algo(algo);
}

void SVoiceAllocator::set_algo(SVoiceAllocAlgoInterface& algo)
{
    _algo_ptr = &algo;
    // The link goes both ways, so each object must outlive its use by the other.
    algo.set_allocator(*this);
}

void SVoiceAllocator::clear_voice_list()
{
    for (SVoiceEvalInterface*& v : _voice_arr) { v = nullptr; }
}

int SVoiceAllocator::allocate_voice()
{
    return (_algo_ptr != nullptr) ? _algo_ptr->allocate_voice() : -1;
}

}  // namespace mppi
