#pragma once

namespace mppi
{

// A target of the editor's copy and paste buttons. GUI thread only.
class CopyPasteInterface
{
public:
    virtual ~CopyPasteInterface() = default;

    virtual void copy()  = 0;
    virtual void paste() = 0;
};

}  // namespace mppi
