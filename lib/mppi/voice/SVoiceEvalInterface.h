#pragma once

namespace mppi
{

// A voice as the allocator sees it.
class SVoiceEvalInterface
{
public:
    virtual ~SVoiceEvalInterface() = default;

    virtual bool is_active() const = 0;  // the voice sounds
    virtual bool is_key_on() const = 0;  // its key is held

    // Stealing score: the lower, the better a candidate.
    float evaluate_activity() { return do_evaluate_activity(); }

protected:
    virtual float do_evaluate_activity() = 0;
};

}  // namespace mppi
