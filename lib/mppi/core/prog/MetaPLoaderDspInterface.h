#pragma once

namespace mppi
{

class MetaPFilterProgChange;

// The meta-patch loader as the DSP part's block loop sees it.
class MetaPLoaderDspInterface
{
public:
    virtual ~MetaPLoaderDspInterface() = default;

    virtual void                   post_load_check() = 0;  // [audio] start of every block
    virtual MetaPFilterProgChange& use_midi_filter() = 0;
};

}  // namespace mppi
