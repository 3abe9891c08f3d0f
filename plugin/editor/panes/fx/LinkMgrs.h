#pragma once

#include "editor/panes/common/GuiMiscMgrBase.h"

// Side managers of the effect pane's link and routing flags. The editor's notifications, not
// these managers, redraw what a flag changes; they are attached so that a later edition can
// hook the flags' edits here.
class BandPathMgr final : public GuiMiscMgrBase
{
};

class DelayLinkMgr final : public GuiMiscMgrBase
{
};

class FreqLinkMgr final : public GuiMiscMgrBase
{
};
