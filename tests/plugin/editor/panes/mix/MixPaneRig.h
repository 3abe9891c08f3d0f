#pragma once

#include "../../EditorRig.h"

#include "editor/GuiPaneLayout.h"
#include "editor/panes/main/ZdmMainParamMgr.h"

#include "mppi/core/iface/MetaControl.h"
#include "mppi/gui/listen/MainParamCtrlListener.h"
#include "mppi/gui/panel/ModParamMgr.h"
#include "mppi/units/TimeUnit.h"
#include "pengui/ctrl/pot/Knob.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tvx::test
{

// An editing pane on a built editor with the real DSP part, in a pane layout of its own. The
// pane is detached and destroyed before the editor, as its owner does.
template <class P> struct PaneRig
{
    EditorRig          _r;
    GuiPaneLayout      _layout;
    std::unique_ptr<P> _pane_uptr = std::make_unique<P>();

    explicit PaneRig(bool build_flag = true)
    {
        _r.gui().use_data()._mod.init(_r.gui());
        _layout.init(_r.gui());
        _layout.build();
        if (build_flag)
        {
            pane().init(_r.gui());
            pane().build(_layout);
        }
    }
    ~PaneRig()
    {
        if (_pane_uptr) { _pane_uptr->detach(); }
    }
    PaneRig(const PaneRig&)            = delete;
    PaneRig& operator=(const PaneRig&) = delete;

    P&                     pane() { return *_pane_uptr; }
    pengui::CtrlGroupItem& cgi() { return _layout.use_cgi(GuiPaneLayout::CgiType_SPARE); }
    std::vector<pengui::ControlInterface*> group()
    {
        std::vector<pengui::ControlInterface*> v;
        const pengui::CtrlGroupItem&           g = cgi();
        for (int k = 0; k < g.get_nbr_controls(); ++k) { v.push_back(g.use_control(k)); }
        return v;
    }
    std::string name_of(int index)
    {
        char txt_0[256];
        _r.dsp().get_param_ref(index).get_name(txt_0, sizeof(txt_0));
        return txt_0;
    }
};

// One bound control of a pane as the tests see it.
struct BoundCtrl
{
    pengui::ControlInterface*    ctrl;
    mppi::MainParamCtrlListener* listener;
    ZdmMainParamMgr*             mgr;
    int                          index;
    int                          x, y;
    bool                         mod_flag;
};

template <class B> BoundCtrl bound(B& b, int index, int x, int y, bool mod_flag = true)
{
    return BoundCtrl{&b._ctrl, &b._listener, &b._mgr, index, x, y, mod_flag};
}

// The control bound to its parameter (with panels on the next 13 indices when modulatable),
// placed and reached by its meta-control.
template <class R> void expect_bound(R& rig, const BoundCtrl& c)
{
    SCOPED_TRACE(c.index);
    EXPECT_EQ(c.ctrl->get_listener(), c.listener);
    EXPECT_EQ(c.listener->use_param(), &rig._r.dsp().get_param_ref(c.index));
    EXPECT_EQ(c.mgr->get_index(), c.index);
    EXPECT_EQ(c.mgr->use_ctrl_listener_ptr(), c.listener);
    EXPECT_EQ(c.mgr->has_mod(), c.mod_flag);
    EXPECT_EQ(c.mgr->use_lfo_mgr().get_index(mppi::LfoParamMgr::DEPTH),
              c.mod_flag ? c.index + 2 : -1);
    EXPECT_EQ(c.mgr->use_adsr_mgr().get_index(mppi::AdsrParamMgr::VELO),
              c.mod_flag ? c.index + 13 : -1);
    EXPECT_EQ(c.ctrl->get_rel_coord(), pengui::Coord2D(c.x, c.y));
    mppi::MetaControl& meta = rig._r.gui().use_mcl()[size_t(c.index)];
    EXPECT_EQ(meta.use_control(), c.ctrl);
    EXPECT_EQ(meta.use_listener(), static_cast<mppi::ListenerBase*>(c.listener));
}

// Each control bound and in the group in table order.
template <class R> void expect_bound_and_built(R& rig, const std::vector<BoundCtrl>& table)
{
    std::vector<pengui::ControlInterface*> order;
    for (const BoundCtrl& c : table)
    {
        expect_bound(rig, c);
        order.push_back(c.ctrl);
    }
    EXPECT_EQ(rig.group(), order);
}

// The indices of the manager's LFO and envelope panels, rising.
inline std::vector<int> panel_indices(ZdmMainParamMgr& mgr)
{
    std::vector<int> v;
    for (int s = 0; s < mppi::LfoParamMgr::NBR_SLOTS; ++s)
    {
        v.push_back(mgr.use_lfo_mgr().get_index(s));
    }
    for (int s = 0; s < mppi::AdsrParamMgr::NBR_SLOTS; ++s)
    {
        v.push_back(mgr.use_adsr_mgr().get_index(s));
    }
    std::erase(v, -1);
    std::sort(v.begin(), v.end());
    return v;
}

// Managers of the table whose LFO period knob snaps to beat notches.
inline int nbr_in_beats(const std::vector<BoundCtrl>& table)
{
    int n = 0;
    for (const BoundCtrl& c : table)
    {
        auto* knob_ptr =
            dynamic_cast<pengui::Knob*>(c.mgr->use_lfo_mgr().use_sub_mgr(0).use_ctrl());
        if (knob_ptr != nullptr && knob_ptr->get_behaviour().get_notch_list() != nullptr) { ++n; }
    }
    return n;
}

inline mppi::TimeUnit time_unit(mppi::TimeUnit::UnitType type)
{
    mppi::TimeUnit u;
    u.set_unit(type);
    return u;
}

}  // namespace tvx::test
