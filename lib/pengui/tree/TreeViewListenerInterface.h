#pragma once

namespace pengui
{

class KeyPressed;
class MouseClick;
class TreeViewNode;

// What a tree view reports: clicks on lines, folding requests and keys that its owner passes on.
// The long argument is the line's index in the flattened list, not its row on screen.
// GUI thread only.
class TreeViewListenerInterface
{
public:
    virtual ~TreeViewListenerInterface() = default;

    void click_on_line(TreeViewNode& node, long pos, const MouseClick& click)
    {
        do_click_on_line(node, pos, click);
    }
    // expand_flag: the state the node is about to get. The listener may fill the node's children
    // and rebuild the tree view.
    void toggle_folding_pre(TreeViewNode& node, long pos, const MouseClick& click, bool expand_flag)
    {
        do_toggle_folding_pre(node, pos, click, expand_flag);
    }
    int key_pressed(KeyPressed& msg) { return do_key_pressed(msg); }

protected:
    virtual void do_click_on_line(TreeViewNode& node, long pos, const MouseClick& click) = 0;
    virtual void do_toggle_folding_pre(TreeViewNode& node, long pos, const MouseClick& click,
                                       bool expand_flag)                                 = 0;
    virtual int  do_key_pressed(KeyPressed& msg)                                         = 0;
};

}  // namespace pengui
