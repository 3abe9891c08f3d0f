#pragma once

namespace dsp
{

// Filter slot that does nothing: lets a template with filter slots run without filtering.
class FilterBypass
{
public:
    float process_sample(float x) noexcept { return x; }
    void  clear_buffers() noexcept {}
};

}  // namespace dsp
