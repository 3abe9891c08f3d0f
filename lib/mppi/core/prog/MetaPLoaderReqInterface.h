#pragma once

#include <string>

namespace mppi
{

// What the editor and the MIDI chain ask of the meta-patch loader. Each newer request replaces
// one not taken yet.
class MetaPLoaderReqInterface
{
public:
    virtual ~MetaPLoaderReqInterface() = default;

    virtual void dir_scan_req(const std::string& path) = 0;  // [editor]
    virtual void load_metapatch_req(int prog)          = 0;  // [audio]
};

}  // namespace mppi
