#pragma once

namespace pengui
{

// A bitmap font; measuring and drawing come with the text frames.
class FontInterface
{
public:
    virtual ~FontInterface() = default;
};

}  // namespace pengui
