/*
 * Owns the meta-patch loader and hands out the same object under the interface each user needs:
 * background step, requests, audio block or settings. The pointers stay owned here and end with
 * this part.
 */
#include "mppi/core/prog/MetaPProgChangeDspPart.h"

#include "mppi/core/prog/MetaPLoader.h"

namespace mppi
{

MetaPProgChangeDspPart::MetaPProgChangeDspPart() : _loader_uptr(std::make_unique<MetaPLoader>())
{
    // This object is still under construction here; the loader's do_set_dsp only stores the
    // pointer.
    _loader_uptr->set_dsp(*this);
}

// Defined where MetaPLoader is a complete type, which deleting it requires.
MetaPProgChangeDspPart::~MetaPProgChangeDspPart() = default;

BkgInterface* MetaPProgChangeDspPart::use_metapatch_loader_bkg() noexcept
{
    return _loader_uptr.get();
}

MetaPLoaderReqInterface* MetaPProgChangeDspPart::use_metapatch_loader_req() noexcept
{
    return _loader_uptr.get();
}

MetaPLoaderDspInterface* MetaPProgChangeDspPart::use_metapatch_loader_dsp() noexcept
{
    return _loader_uptr.get();
}

basic::SettingClientInterface* MetaPProgChangeDspPart::use_metapatch_loader_settings() noexcept
{
    return _loader_uptr.get();
}

int MetaPProgChangeDspPart::init_prog_change(const std::string& ext)
{
    if (_loader_uptr) { _loader_uptr->init(ext); }
    return 0;
}

void MetaPProgChangeDspPart::restore_prog_change()
{
    if (_loader_uptr) { _loader_uptr->restore(); }
}

}  // namespace mppi
