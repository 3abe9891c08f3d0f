// The pane manager, its background switcher, the pane selector listener and the effect
// container.
#include "EditorRig.h"

#include "editor/GuiEffect.h"
#include "editor/GuiPane.h"
#include "editor/PaneSelectCtrlListener.h"
#include "editor/ZdmGuiLayout.h"

#include "FakeDsp.h"
#include "pengui/ctrl/pot/Knob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <typeinfo>
#include <vector>

namespace tvx::test
{
namespace
{

// Checks which pane hangs in the editor's pane area, which background goes with it, and how a
// control's value selects a pane. The pane tests share this rig, whose references point into the
// editor owned by r, so r must stay the first member. Showing a pane changes two things that are
// checked separately: the children of the area's split and the picture of the background item. The
// selector tests need no editor and use a recording manager instead.
struct BaseRig
{
    EditorRig               r;
    GuiPane&                pane = r.data()._effect.use_pane();
    ZdmGuiLayout&           l    = r.gui().use_gui_layout();
    pengui::CtrlGroupSplit& area = l.use_cgs(5);

    // Pictures are told apart by the address of their pixel data, so two checks agree only when
    // they share the same loaded picture.
    const void* bkg_data() const { return l.use_bki(1).get_picture().get_data(); }
    const void* pic_data(const char* name) { return r.gui().get_pic(name).get_data(); }
};

TEST(GuiPane, BuildShowsPaneZeroOnItsBackground)
{
    BaseRig p;
    EXPECT_EQ(p.pane.get_shown_pane(), 0);
    EXPECT_EQ(p.pane.use_bkg().get_shown_pane(), 0);
    ASSERT_EQ(p.area.get_nbr_subdivs(), 1);
    GuiPaneLayout& pl = p.pane.use_pane_layout();
    EXPECT_EQ(pl.use_cgs(0).get_father(), &p.area);
    // With one subdivision, the offset to position 1 is the size of the first child, here the
    // browser's height.
    EXPECT_EQ(p.area.get_total_offset_to(1), GuiPane::H_BROWSER);
    EXPECT_EQ(p.bkg_data(), p.pic_data("bkg_57"));
    // The pane's own layout: item 0 fills the area's width; split 1 and item 1 hang nowhere.
    EXPECT_EQ(pl.use_cgs(0).get_type(), 1);
    EXPECT_EQ(pl.use_cgs(0).get_total_offset_to(1), 467);
    EXPECT_EQ(pl.use_cgi(GuiPaneLayout::CgiType_BROWSER).get_coord(), pengui::Coord2D(0, 61));
    EXPECT_EQ(pl.use_cgs(1).get_type(), 0);
    EXPECT_EQ(pl.use_cgs(1).get_total_offset_to(1), 1);
    EXPECT_EQ(pl.use_cgs(1).get_father(), nullptr);
    // The cast turns the pane's address into that of its interface base, so both sides name the
    // same subobject.
    EXPECT_EQ(&p.r.gui().use_pane_mgr(), static_cast<PaneMgrInterface*>(&p.pane));
    EXPECT_EQ(p.pane.get_nbr_pane(), 1);
}

TEST(GuiPane, ShowingTheShownPaneChangesNothing)
{
    BaseRig p;
    // Another picture in the item: a repeated show must not set it back.
    p.l.use_bki(1).set_picture(p.r.gui().get_pic("bkg_58"));
    p.pane.show_pane(0);
    EXPECT_EQ(p.area.get_nbr_subdivs(), 1);
    EXPECT_EQ(p.bkg_data(), p.pic_data("bkg_58"));
    // Open, close and open again: the tree stays.
    ASSERT_EQ(p.r.open(), 0);
    EXPECT_EQ(p.r.gui().close(), 0);
    ASSERT_EQ(p.r.open(), 0);
    EXPECT_EQ(p.area.get_nbr_subdivs(), 1);
}

TEST(GuiPane, AnotherIndexEmptiesTheAreaAndKeepsTheBackground)
{
    BaseRig p;
    ASSERT_EQ(p.r.open(), 0);
    // Index 1 is beyond the single pane there is. It is still recorded as shown, and it takes pane
    // 0 out of the tree.
    p.pane.show_pane(1);
    EXPECT_EQ(p.pane.get_shown_pane(), 1);
    EXPECT_EQ(p.area.get_nbr_subdivs(), 0);
    EXPECT_FALSE(p.pane.use_pane_layout().use_cgs(0).is_shown());
    // No background entry for pane 1: the picture stays instead of reading past the table.
    EXPECT_EQ(p.pane.use_bkg().get_shown_pane(), 1);
    EXPECT_EQ(p.bkg_data(), p.pic_data("bkg_57"));
    // Going back must hang the same layout in the area again, which shows that it was detached and
    // not destroyed.
    p.pane.show_pane(0);
    EXPECT_EQ(p.area.get_nbr_subdivs(), 1);
    EXPECT_TRUE(p.pane.use_pane_layout().use_cgs(0).is_shown());
    EXPECT_EQ(p.bkg_data(), p.pic_data("bkg_57"));
}

TEST(GuiPane, EmptyTreeErasesEveryChild)
{
    pengui::CtrlGroupSplit split;
    split.set_type(0);
    // Emptying a split that has no children must be harmless.
    GuiPane::empty_tree(split);
    EXPECT_EQ(split.get_nbr_subdivs(), 0);
    pengui::CtrlGroupItem a;
    pengui::CtrlGroupItem b;
    split.push_back(a, 10);
    split.push_back(b, 20);
    // Two children are needed here: a loop that stepped its index forward after each erase would
    // leave the second one behind.
    GuiPane::empty_tree(split);
    EXPECT_EQ(split.get_nbr_subdivs(), 0);
}

// Records which panes were asked for.
class FakePaneMgr : public PaneMgrInterface
{
public:
    explicit FakePaneMgr(int nbr) : _nbr(nbr) {}
    int  get_nbr_pane() const override { return _nbr; }
    // Each call adds an entry, so comparing the whole list also checks how many times a pane was
    // asked for.
    void show_pane(int index) override { _shown.push_back(index); }

    int              _nbr;
    std::vector<int> _shown;
};

struct SelectRow
{
    int    nbr;
    double val;
    int    pane;
};

TEST(PaneSelectCtrlListener, ValueSelectsPaneRoundingHalfUp)
{
    // The pane is the value times (nbr - 1), with halves rounded up. With three panes, 0.24 gives
    // 0.48 and pane 0, 0.25 gives 0.5 and pane 1, and 0.75 gives 1.5 and pane 2. A single pane
    // leaves only index 0, whatever the value.
    const SelectRow rows[] = {
        {1, 0.0, 0},  {1, 0.4, 0},  {1, 1.0, 0},  {3, 0.0, 0},  {3, 0.24, 0},
        {3, 0.25, 1}, {3, 0.26, 1}, {3, 0.74, 1}, {3, 0.75, 2}, {3, 1.0, 2},
    };
    for (const SelectRow& row : rows)
    {
        FakePaneMgr            mgr(row.nbr);
        PaneSelectCtrlListener listener;
        listener.set_pane_mgr(mgr);
        EXPECT_EQ(listener.change_num_val_user(row.val, 200), row.val);
        EXPECT_EQ(mgr._shown, std::vector<int>{row.pane}) << row.nbr << " " << row.val;
    }
}

TEST(PaneSelectCtrlListener, ControlKeepsItsValue)
{
    FakePaneMgr            mgr(3);
    PaneSelectCtrlListener listener;
    pengui::Knob           knob;
    knob.set_listener(&listener);
    // Without a manager nothing is shown and nothing breaks.
    knob.set_val_user(0.5, 200);
    listener.set_pane_mgr(mgr);
    knob.set_val_user(0.26, 200);
    // 0.26 selects pane 1, whose exact position would be 0.5, yet the knob is not snapped to it.
    // The single entry below also shows that the earlier change, made without a manager, was not
    // replayed.
    EXPECT_DOUBLE_EQ(knob.get_val(), 0.26);
    EXPECT_EQ(mgr._shown, std::vector<int>{1});
    // A value that is not a number selects nothing.
    EXPECT_TRUE(
        std::isnan(listener.change_num_val_user(std::numeric_limits<double>::quiet_NaN(), 200)));
    EXPECT_EQ(mgr._shown, std::vector<int>{1});
}

TEST(GuiEffect, ForeignDspPartIsABadCast)
{
    EditorRig r;
    // Built with the real part's parameter count, so what sets it apart here is its type. A failed
    // dynamic_cast to a reference throws std::bad_cast.
    FakeDsp   other(ZDMalvarinDsp::NBR_PARAM);
    r.gui().set_dsp(other);
    GuiEffect effect;
    EXPECT_THROW(effect.init(r.gui()), std::bad_cast);
    // The fake is declared after the rig and dies first, so the editor must be given its own DSP
    // part back before the rig is torn down.
    r.gui().set_dsp(r.dsp());
}

}  // namespace
}  // namespace tvx::test
