#pragma once

#include "dsp/osc/SplLoadMono.h"
#include "presets/samples/SampleFactory.h"

class SplPathTweakerInterface;

// The sample loading machine of one plug-in instance: the background loader and the factory of
// its sample objects. Destroying it destroys every sample object the loader holds.
class TotalSampleObject
{
public:
    static constexpr int NBR_PORTS       = 2;
    static constexpr int MAX_OP_PER_PASS = 2;  // keeps one idle tick short

    explicit TotalSampleObject(SplPathTweakerInterface& tweaker);
    virtual ~TotalSampleObject()                           = default;
    TotalSampleObject(const TotalSampleObject&)            = delete;
    TotalSampleObject& operator=(const TotalSampleObject&) = delete;

    dsp::SplLoadMono&       use_spl_loader() noexcept { return _spl_loader; }
    const dsp::SplLoadMono& use_spl_loader() const noexcept { return _spl_loader; }

private:
    // The factory is built before the loader that keeps a reference to it, and outlives it.
    SampleFactory    _factory;
    dsp::SplLoadMono _spl_loader;
};
