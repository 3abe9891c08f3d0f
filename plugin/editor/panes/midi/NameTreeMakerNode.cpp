/*
 * Builds a tree of names one insertion at a time. insert_elt asks compare_names for the first
 * child that begins with the same words, then either goes on inside that child or puts a new
 * folder in its place; with no match the name becomes a new leaf at the end. Since the first match
 * wins, the shape of the tree depends on the order of insertion.
 */
#include "editor/panes/midi/NameTreeMakerNode.h"

#include "basic/fnc.h"

#include <algorithm>

namespace
{

constexpr char TRIM_SET_0[] = " \n\t\b\v";

std::string trimmed_tail(const std::string& txt, size_t len)
{
    // The clamp matters because substr throws when its start lies beyond the end; here a length
    // too large gives an empty rest.
    std::string rest = txt.substr(std::min(len, txt.size()));
    basic::trim_string(rest, TRIM_SET_0);
    return rest;
}

basic::SharedPtr<NameTreeMakerNode> make_node(const std::string& name, int index)
{
    basic::SharedPtr<NameTreeMakerNode> node_sptr(new NameTreeMakerNode);
    node_sptr->set_attrib(name, index);
    return node_sptr;
}

}  // namespace

int NameTreeMakerNode::compare_names(const std::string& a, const std::string& b,
                                     std::string& common)
{
    common.clear();
    const size_t len = std::min(a.size(), b.size());
    if (len == 0) { return 0; }

    size_t pos = 0;
    while (pos < len && basic::to_lower_ascii(a[pos]) == basic::to_lower_ascii(b[pos]))
    {
        common += a[pos];
        ++pos;
    }
    if (pos == 0) { return 0; }

    // One name is used up. "Osc" against "Osc 1" ends on a word and gives 2; "Osc Ga" against "Osc
    // Gain" stops inside a word, so the search below falls back to "Osc" and gives 1.
    if (pos == len)
    {
        const bool a_word_end = (a.size() == len || basic::is_space_ascii(a[len]));
        const bool b_word_end = (b.size() == len || basic::is_space_ascii(b[len]));
        if (a_word_end && b_word_end) { return 2; }
        if (len < 2) { return 0; }
        common.pop_back();  // positions below len lie within both names
    }

    // Going backwards finds the last shared blank, hence the most shared words. "Osc 1 Pan" and
    // "Osc 1 Gain" match over 6 characters, and the blank at 5 leaves "Osc 1".
    for (size_t j = common.size(); j >= 1; --j)
    {
        if (basic::is_space_ascii(a[j]) && basic::is_space_ascii(b[j]))
        {
            common.resize(j);
            return 1;
        }
    }
    return 0;
}

void NameTreeMakerNode::insert_elt(const std::string& name, int index)
{
    // An empty name shares no word with anything, so it goes straight in as a leaf.
    if (name.empty() || _child_list.empty())
    {
        _child_list.push_back(make_node(name, index));
        return;
    }

    std::string common;
    int         ret = 0;
    size_t      pos = 0;
    for (; pos < _child_list.size(); ++pos)
    {
        const std::string& child_name = _child_list[pos]->get_name();
        if (child_name.empty()) { continue; }
        ret = compare_names(name, child_name, common);
        if (ret != 0) { break; }
    }
    if (ret == 0)
    {
        _child_list.push_back(make_node(name, index));
        return;
    }

    const std::string                   rest       = trimmed_tail(name, common.size());
    basic::SharedPtr<NameTreeMakerNode> child_sptr = _child_list[pos];
    if (child_sptr->is_dir() && ret == 2)
    {
        child_sptr->insert_elt(rest, index);
        return;
    }

    // Splits the child: leaf "Osc 1 Gain" met by "Osc 1 Pan" becomes folder "Osc 1" holding "Gain"
    // and "Pan". A child whose whole name is shared keeps an empty name, as "Osc" does when "Osc
    // 1" arrives. An absorbed folder keeps its own children.
    basic::SharedPtr<NameTreeMakerNode> dir_sptr = make_node(common, -1);
    child_sptr->_name                            = trimmed_tail(child_sptr->_name, common.size());
    dir_sptr->_child_list.push_back(child_sptr);
    dir_sptr->_child_list.push_back(make_node(rest, index));
    _child_list[pos] = dir_sptr;
}
