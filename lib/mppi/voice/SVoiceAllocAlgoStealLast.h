#pragma once

#include "mppi/voice/SVoiceAllocAlgoInterface.h"

namespace mppi
{

// The first inactive voice searching from the voice allocated last (included), otherwise the
// voice with the lowest score below 999, otherwise the voice allocated last again.
class SVoiceAllocAlgoStealLast : public SVoiceAllocAlgoInterface
{
public:
    bool find_free_voice();
    bool find_released_voice();
    int  get_last_voice() const { return _last_voice; }

protected:
    int do_allocate_voice() override;

private:
    int _last_voice = 0;
};

}  // namespace mppi
