#pragma once

#include "basic/bkgload/BkgLoadObjInterface.h"

class SplPathTweakerInterface;

// Makes the background loader's sample objects from sample load descriptions. [bkg]
class SampleFactory : public basic::BkgLoadObjFactoryInterface
{
public:
    explicit SampleFactory(SplPathTweakerInterface& tweaker) noexcept : _tweaker(tweaker) {}

protected:
    // A new SampleLoadObj, or null for another kind of description or a failed allocation.
    basic::BkgLoadObjInterface* do_create(const basic::BkgLoadObjInfoInterface& info) override;

private:
    SplPathTweakerInterface& _tweaker;
};
