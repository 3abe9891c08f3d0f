#pragma once

#include "basic/SharedPtr.h"

#include <string>
#include <vector>

// A node of the tree that groups parameter names by the words they share: a folder (index -1)
// holds the words its children have in common; a leaf holds the rest of one parameter's name and
// its index. Children stay in insertion order; a folder made by a split takes the place of the
// child it absorbed. Names compare without regard to case (ASCII), a folder taking the letters of
// the name whose insertion made it.
class NameTreeMakerNode
{
public:
    using ChildList = std::vector<basic::SharedPtr<NameTreeMakerNode>>;

    NameTreeMakerNode()          = default;
    virtual ~NameTreeMakerNode() = default;

    void set_attrib(const std::string& name, int index)
    {
        _name  = name;
        _index = index;
    }
    bool               is_dir() const noexcept { return _index < 0; }
    int                get_index() const noexcept { return _index; }
    const std::string& get_name() const noexcept { return _name; }
    ChildList&         use_child_list() noexcept { return _child_list; }
    const ChildList&   use_child_list() const noexcept { return _child_list; }

    // Inserts a parameter below this folder.
    void insert_elt(const std::string& name, int index);

    // 0: the names share no whole word; 1: they begin with the same words, which common receives
    // (in the letters of a, up to the last blank both share); 2: one is a whole-word beginning of
    // the other (or they are equal), common receiving the shorter one in the letters of a.
    static int compare_names(const std::string& a, const std::string& b, std::string& common);

private:
    std::string _name;
    int         _index = -1;
    ChildList   _child_list;
};
