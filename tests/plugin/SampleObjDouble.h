#pragma once

#include "basic/bkgload/BkgLoadObjInterface.h"
#include "dsp/osc/SplLoadObjInfo.h"
#include "presets/samples/SampleLoadObj.h"
#include "presets/samples/SplPathTweakerInterface.h"

#include <string>

namespace tvx::test
{

// A description of another kind than the sample loader's.
class FakeInfo : public basic::BkgLoadObjInfoInterface
{
public:
    explicit FakeInfo(long key) : _key(key) {}

protected:
    long do_get_key() const override { return _key; }

private:
    long _key;
};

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
