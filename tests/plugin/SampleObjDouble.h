#pragma once

#include "dsp/osc/SplLoadObjInfo.h"
#include "presets/SampleLoadObj.h"
#include "presets/SplPathTweakerInterface.h"

#include <string>

namespace tvx::test
{

// A path tweaker that knows no other folder.
class NoPathTweaker : public SplPathTweakerInterface
{
protected:
    bool do_tweak_path(std::string&, const int&) override { return false; }
};

// Base of samples that tests fill in memory instead of loading them from a file.
class MemorySampleObj : public SampleLoadObj
{
public:
    MemorySampleObj() : SampleLoadObj(make_info(), _tweaker) {}

private:
    static const dsp::SplLoadObjInfo& make_info()
    {
        static const dsp::SplLoadObjInfo info;
        return info;
    }
    static inline NoPathTweaker _tweaker;
};

}  // namespace tvx::test
