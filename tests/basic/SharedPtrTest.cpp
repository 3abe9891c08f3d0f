/*
 * Checks a pointer holder that counts its co-owners and deletes the object when the last one lets
 * go. Base adds to a counter of the test in its destructor, so a deletion that is missing, early
 * or doubled shows in the number. The tests go through copies, assignments and holders of a
 * derived type.
 */
#include "basic/SharedPtr.h"

#include <gtest/gtest.h>

namespace
{

struct Base
{
    // The counter belongs to the caller and must outlive the object, whose destructor writes to
    // it.
    explicit Base(int* del_cnt_ptr) : _del_cnt_ptr(del_cnt_ptr) {}
    virtual ~Base() { ++*_del_cnt_ptr; }
    int* _del_cnt_ptr;
};

struct Derived : Base
{
    using Base::Base;
};

TEST(SharedPtr, DefaultOwnsCountAndDeletesNothing)
{
    basic::SharedPtr<Base> sp;
    // An empty holder counts itself, so the answer is 1 and not 0.
    EXPECT_EQ(sp.get_count(), 1);
    EXPECT_FALSE(sp);
    EXPECT_TRUE(sp == nullptr);
}

TEST(SharedPtr, LastHolderDeletesOnce)
{
    for (int order = 0; order < 3; ++order)
    {
        int del_cnt = 0;
        {
            // The holders are on the heap so that they can be destroyed in a chosen order, not
            // just in reverse order of creation.
            auto* a = new basic::SharedPtr<Base>(new Base(&del_cnt));
            auto* b = new basic::SharedPtr<Base>(*a);
            auto* c = new basic::SharedPtr<Base>(*b);
            EXPECT_EQ(a->get_count(), 3);
            basic::SharedPtr<Base>* seq[3][3] = {{a, b, c}, {c, b, a}, {b, a, c}};
            delete seq[order][0];
            delete seq[order][1];
            EXPECT_EQ(del_cnt, 0);
            delete seq[order][2];
        }
        EXPECT_EQ(del_cnt, 1) << "order " << order;
    }
}

TEST(SharedPtr, AssignReleasesOldObject)
{
    int                    del_a = 0;
    int                    del_b = 0;
    basic::SharedPtr<Base> a(new Base(&del_a));
    basic::SharedPtr<Base> b(new Base(&del_b));
    // b was the sole owner of its object, so the assignment deletes that object at once.
    b = a;
    EXPECT_EQ(del_b, 1);
    EXPECT_EQ(del_a, 0);
    EXPECT_EQ(a.get_count(), 2);
    EXPECT_TRUE(a == b);

    basic::SharedPtr<Base> c(a);
    c = b;  // same object: no change
    EXPECT_EQ(a.get_count(), 3);
    c = c;
    EXPECT_EQ(a.get_count(), 3);
}

TEST(SharedPtr, SharesWithDerivedHolder)
{
    int del_cnt = 0;
    {
        basic::SharedPtr<Derived> d(new Derived(&del_cnt));
        basic::SharedPtr<Base>    b(d);
        EXPECT_EQ(d.get_count(), 2);
        basic::SharedPtr<Base> e;
        e = d;
        EXPECT_EQ(d.get_count(), 3);
    }
    EXPECT_EQ(del_cnt, 1);
}

TEST(SharedPtr, AssignFromHolderOwnedByReleasedObject)
{
    // The source holder lives inside the object that the assignment releases.
    struct Node
    {
        basic::SharedPtr<int> _child_sptr{new int(5)};
    };
    basic::SharedPtr<Node> node_sptr(new Node);
    basic::SharedPtr<int>  target;
    basic::SharedPtr<Node> holder(node_sptr);
    // Leaves holder as the node's one owner.
    node_sptr                  = basic::SharedPtr<Node>();
    basic::SharedPtr<int>& src = holder->_child_sptr;
    target                     = src;
    // This destroys the node and with it the child holder, so the int survives through target
    // alone and the count falls from 2 to 1.
    holder                     = basic::SharedPtr<Node>();
    EXPECT_EQ(*target, 5);
    EXPECT_EQ(target.get_count(), 1);
}

}  // namespace
