#pragma once

#include "mppi/gui/panel/MainParamMgrInterface.h"
#include "mppi/hp/HPGuiCmdInterface.h"
#include "mppi/hp/HPGuiMgrInterface.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/ctrl/ControlInterface.h"
#include "pengui/win/CtrlGroupItem.h"
#include "pengui/ctrl/HighlightMixin.h"
#include "pengui/ctrl/pot/Knob.h"
#include "pengui/win/MouseMessage.h"
#include "pengui/ctrl/pot/PotBehaviour.h"
#include "support/TempPrefsDir.h"
#include "pengui/ctrl/pot/PotInterface.h"
#include "pengui/menu/TextBox.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tvx::test
{

// A parameter with a given name and unit whose natural value is 100 times its normalised value,
// printed with one decimal. Its reader takes whatever strtod takes, "nan" and "inf" included, as
// a careless product parameter would.
class TextParam : public mppi::NormalizedParamInterface
{
public:
    explicit TextParam(std::string name, std::string unit = "%")
        : _name(std::move(name)), _unit(std::move(unit))
    {
    }
    void get_name(char* txt_0, long max_len) const override
    {
        std::snprintf(txt_0, size_t(max_len), "%s", _name.c_str());
    }
    void get_unit(char* txt_0, long max_len) const override
    {
        std::snprintf(txt_0, size_t(max_len), "%s", _unit.c_str());
    }
    double denormalize_val(float val) const override { return 100.0 * val; }
    float  normalize_val(double val) const override { return float(val / 100); }

    std::string _name;
    std::string _unit;

protected:
    void do_print_val(char* txt_0, long max_len, double val) const override
    {
        std::snprintf(txt_0, size_t(max_len), "%.1f", val);
    }
    double do_scan_val(const char* txt_0, bool& ok_flag) const override
    {
        char*        end_ptr = nullptr;
        const double val     = std::strtod(txt_0, &end_ptr);
        ok_flag              = end_ptr != txt_0 && *end_ptr == '\0';
        return val;
    }
};

// The editor's hidden-parameter list over TextParams named "Hidden <i>".
class FakeHPGuiMgr : public mppi::HPGuiMgrInterface
{
public:
    explicit FakeHPGuiMgr(int nbr)
    {
        for (int i = 0; i < nbr; ++i)
        {
            _param_arr.push_back(std::make_unique<TextParam>("Hidden " + std::to_string(i)));
        }
    }
    void set_param(int index, float val) override { _param_arr.at(size_t(index))->set_val(val); }
    int  get_nbr_param() const override { return int(_param_arr.size()); }
    mppi::NormalizedParamInterface& use_param_ref(int index) override
    {
        return *_param_arr.at(size_t(index));
    }
    const mppi::NormalizedParamInterface& use_param_ref(int index) const override
    {
        return *_param_arr.at(size_t(index));
    }

    std::vector<std::unique_ptr<TextParam>> _param_arr;
};

// A parent panel manager that counts the highlight checks reaching it.
class ParentMgr : public mppi::MainParamMgrInterface
{
public:
    void select() override {}
    void deselect() override {}
    void check_param_highlight() override { ++_nbr_check; }
    int  _nbr_check = 0;
};

// Command sink that records every write.
class CmdLog : public mppi::HPGuiCmdInterface
{
public:
    void set_param(int index, float val) override { _write_arr.emplace_back(index, val); }
    int  get_nbr_param() const override { return 0; }

    std::vector<std::pair<int, float>> _write_arr;
};

// A control that counts redraws, stop requests and highlight changes.
class PanelCtrl : public pengui::ControlInterface
{
public:
    void refresh_display() override { ++_nbr_refresh; }
    void stop_user_action() override { ++_nbr_stop; }
    void do_highlight(int index, bool flag) override { _highlight_arr.emplace_back(index, flag); }

    int                               _nbr_refresh = 0;
    int                               _nbr_stop    = 0;
    std::vector<std::pair<int, bool>> _highlight_arr;
};

// A pot that notes what a time listener does to it: its notch list, stop requests and redraws.
class FakePot : public pengui::PotInterface, public virtual pengui::HighlightMixin
{
public:
    void set_graduation_pic(const pengui::Picture&) override {}
    void remove_graduation_pic() override {}
    void set_mask_pic(const pengui::Picture&) override {}
    void remove_mask_pic() override {}
    void set_selection_pic(const pengui::Picture&) override {}
    void remove_selection_pic() override {}
    void set_notch_list(std::vector<double>& notch_list) override
    {
        _notch_ptr = &notch_list;
        ++_nbr_notch_set;
    }
    void remove_notch_list() override
    {
        _notch_ptr = nullptr;
        ++_nbr_notch_removed;
    }
    void set_notch_hardness(double) override {}
    void set_transparency(float t) override { _transparency = t; }
    void stop_user_action() override { ++_nbr_stop; }
    void refresh_display() override { ++_nbr_refresh; }

    float                _transparency      = 1.f;  // as a pot starts
    std::vector<double>* _notch_ptr         = nullptr;
    int                  _nbr_notch_set     = 0;
    int                  _nbr_notch_removed = 0;
    int                  _nbr_stop          = 0;
    int                  _nbr_refresh       = 0;
};

// A real knob in a control group that grants its mouse captures and timers as a window would; it
// only counts its redraws on the way.
class CountingKnob : public pengui::Knob
{
public:
    CountingKnob()
    {
        set_box(pengui::Rect(0, 0, 30, 30));
        _group.push_back(*this);
        _group.refresh_coord(pengui::Coord2D(0, 0));
    }
    // The drag ends while the group can still hear it.
    ~CountingKnob() override { stop_user_action(); }
    CountingKnob(const CountingKnob&)            = delete;
    CountingKnob& operator=(const CountingKnob&) = delete;

    void refresh_display() override
    {
        ++_nbr_refresh;
        pengui::Knob::refresh_display();
    }

    // A press in the upper half starts a drag, which holds the mouse until stopped.
    void press_to_drag()
    {
        const pengui::Coord2D p(15, 5);
        pengui::MouseClick    m(pengui::Rect(p, pengui::Coord2D(1, 1)), p,
                                pengui::MouseMessage::PRIMARY, pengui::MouseMessage::NO_KEY,
                                pengui::MouseMessage::RELEASED);
        send_message(m);
    }
    bool is_dragging() const
    {
        return get_behaviour().get_mode() == pengui::PotBehaviour::Mode_DRAGGING &&
               get_behaviour().is_captured();
    }
    const std::vector<double>* get_notch_list() const { return get_behaviour().get_notch_list(); }

    int _nbr_refresh = 0;

private:
    // A drag asks the key store for the mouse mode, and the first such question in a process
    // writes the default: into a folder of the test's own, never the user's Preferences.
    tvx::test::TempPrefsDir _prefs;

    // Stands for the window: every request sent up is granted.
    class GrantingGroup : public pengui::CtrlGroupItem
    {
    public:
        int send_message(pengui::MessageInterface& msg) override
        {
            if (dynamic_cast<pengui::MessageUp*>(&msg) != nullptr) { return 0; }
            return pengui::CtrlGroupItem::send_message(msg);
        }
    };

    GrantingGroup _group;
};

// A text box that notes its name in a shared log each time it is redrawn, so tests see the order
// in which a panel places its boxes.
class LogTextBox : public pengui::TextBox
{
public:
    LogTextBox(std::vector<std::string>& log, std::string name) : _log(log), _name(std::move(name))
    {
    }
    void refresh_display() override { _log.push_back(_name); }

    std::vector<std::string>& _log;
    std::string               _name;
};

}  // namespace tvx::test
