#pragma once

// A manager that shows one of its panes at a time in the editor's pane area.
class PaneMgrInterface
{
public:
    virtual ~PaneMgrInterface() = default;

    virtual int  get_nbr_pane() const = 0;
    virtual void show_pane(int index) = 0;
};

// A pane told when it is shown or hidden.
class PaneInterface
{
public:
    virtual ~PaneInterface() = default;

    virtual void show() = 0;
    virtual void hide() = 0;
};
