#pragma once

#include "mppi/core/iface/DspInterface.h"

#include <memory>
#include <string>

namespace basic
{
class SettingClientInterface;
}

namespace mppi
{

class MetaPLoader;
class MetaPLoaderDspInterface;
class MetaPLoaderReqInterface;

// DSP-part mix-in owning the meta-patch loader and handing out its faces. The DSP part's
// initialisation calls init_prog_change("zdm"), pushes the background face into its background
// container, puts the MIDI filter into its receiver chain and registers the settings face.
class MetaPProgChangeDspPart : public virtual DspInterface
{
public:
    MetaPProgChangeDspPart();
    ~MetaPProgChangeDspPart() override;

    BkgInterface*                  use_metapatch_loader_bkg() noexcept;
    MetaPLoaderReqInterface*       use_metapatch_loader_req() noexcept;
    MetaPLoaderDspInterface*       use_metapatch_loader_dsp() noexcept;
    basic::SettingClientInterface* use_metapatch_loader_settings() noexcept;

    int  init_prog_change(const std::string& ext);
    void restore_prog_change();

private:
    std::unique_ptr<MetaPLoader> _loader_uptr;
};

}  // namespace mppi
