/*
 * Builds the setup menu from member nodes, keeps it current and pops it up through the editor's
 * button. The constructor links the listeners to the manager, init() stores the editor's objects
 * and fills the menu, and display_menu() refreshes the changing lines before it sends the request.
 * The menu refers to its nodes without owning them, so items, device entries and appended nodes
 * must live as long as they are listed. init() can run again: it empties the menu, enables the
 * items and, when it succeeds, lists the appended nodes once more.
 */
#include "mppi/gui/setup/SetupMgr.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/GuiInterface.h"
#include "mppi/core/iface/HostGuiInterface.h"
#include "mppi/core/iface/PropertyName.h"
#include "mppi/core/setting/SettingMgr.h"
#include "mppi/midi/dev/MidiDevSelectorInterface.h"
#include "mppi/midi/MidiMgr.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/ctrl/button/PushButton.h"
#include "pengui/menu/MenuRequest.h"

#include <algorithm>
#include <stdexcept>

namespace mppi
{

namespace
{

// Turns a link that is still null into an exception naming the accessor, so that a call made too
// early does not end in a null dereference.
template <class T> T& use_linked(T* ptr, const char* name_0)
{
    if (ptr == nullptr)
    {
        throw std::logic_error(std::string("mppi::SetupMgr::") + name_0 + "() : Not initialised.");
    }
    return *ptr;
}

}  // namespace

void SetupMgr::MidiDeviceMenu::build(SetupMgr& mgr, SetupMLMidiDevice::Type type,
                                     const std::vector<std::string>& name_arr)
{
    // Makes a second build replace the first instead of adding to it.
    clear();
    _entry_arr.reserve(name_arr.size() + 1);
    // Starts at -1 for "None", so two devices give three entries, with the indexes -1, 0 and 1
    // passed to their listeners.
    for (int i = -1; i < int(name_arr.size()); ++i)
    {
        auto   entry_uptr = std::make_unique<Entry>();
        Entry& entry      = *entry_uptr;
        entry._item.set_label((i < 0) ? "None" : name_arr[size_t(i)].c_str());
        entry._listener.set_setup_mgr(mgr);
        entry._listener.set_device(type, i);
        entry._item.set_listener(entry._listener);
        _entry_arr.push_back(std::move(entry_uptr));
        // The menu keeps referring to this item. The entry sits on the heap, so its address holds
        // while _entry_arr grows and takes over the pointer.
        _menu.push_back(entry._item);
    }
}

void SetupMgr::MidiDeviceMenu::clear()
{
    // The menu goes first: freeing the entries before it would leave it pointing at destroyed
    // items.
    _menu.clear();
    _entry_arr.clear();
}

void SetupMgr::MidiDeviceMenu::check(int cur_id)
{
    for (int k = 0; k < int(_entry_arr.size()); ++k)
    {
        // Sets every entry, so the old mark goes as the new one comes. A cur_id of 1 marks entry
        // 2; an id past the last device marks none.
        _entry_arr[size_t(k)]->_item.set_check((k == 0) ? cur_id < 0 : cur_id == k - 1);
    }
}

SetupMgr::SetupMgr(bool web_menu_flag, bool nrpn_menu_flag)
    : _web_menu_flag(web_menu_flag), _nrpn_menu_flag(nrpn_menu_flag)
{
    _ctrl_listener.set_setup_mgr(*this);
    _about_listener.set_setup_mgr(*this);
    if (_web_menu_flag)
    {
        // The order must match enum Web and _web_item_arr, since init() pairs item k with listener
        // k. A swapped pair would open the wrong page.
        static constexpr WebSiteJumpInterface::Type type_arr[Web_NBR_ELT] = {
            WebSiteJumpInterface::Type_PRODUCT_INFO, WebSiteJumpInterface::Type_UPDATES,
            WebSiteJumpInterface::Type_DOCUMENTATION, WebSiteJumpInterface::Type_PRESETS};
        for (int k = 0; k < Web_NBR_ELT; ++k)
        {
            _web_listener_arr[size_t(k)].set_setup_mgr(*this);
            _web_listener_arr[size_t(k)].set_jump(type_arr[k]);
        }
    }
    for (SetupComponent* comp_ptr : std::initializer_list<SetupComponent*>{
             &_load_listener, &_save_listener, &_autoload_listener, &_mouse_listener,
             &_autobind_listener, &_unbind_listener, &_nrpn_listener, &_au_listener,
             &_rtas_listener})
    {
        comp_ptr->set_setup_mgr(*this);
    }
}

SetupMgr::~SetupMgr()
{
    // The button outlives the manager in the editor: it must not call a freed listener.
    if (_button == nullptr) { return; }
    // A destructor is noexcept by default, so an exception leaving it would end the program.
    try
    {
        _button->remove_listener(&_ctrl_listener);
    }
    catch (const std::runtime_error&)
    {
        // Only a button in the middle of its own dispatch refuses.
    }
}

int SetupMgr::init(GuiInterface& gui, MetaControlList& mcl, pengui::PushButton& button,
                   WebSiteJumpInterface& jump, bool updates_flag)
{
    // The links are stored before the checks below, so after a result of -1 use_gui() and
    // use_mcl() already work, while use_host_gui() throws if the editor has no host services.
    _mcl                  = &mcl;
    _gui                  = &gui;
    _host_gui             = gui.get_host();
    _jump                 = &jump;
    DspInterface* dsp_ptr = gui.get_dsp();
    // On a repeated init with another button, the old one must let go of the listener, or it would
    // still open this menu.
    if (_button != nullptr && _button != &button) { _button->remove_listener(&_ctrl_listener); }
    _button = &button;
    button.set_listener(&_ctrl_listener);
    // Emptied before the first early return, which is why a failed init leaves no lines of a
    // former build.
    _menu.clear();
    // A second build starts from the nodes as they were made.
    for (pengui::MenuItem* item_ptr :
         {&_about_item, &_web_item_arr[0], &_web_item_arr[1], &_web_item_arr[2], &_web_item_arr[3],
          &_load_item, &_save_item, &_autoload_item, &_mouse_item, &_autobind_item, &_unbind_item,
          &_nrpn_item, &_au_item, &_rtas_item})
    {
        item_ptr->disable(false);
    }
    if (_host_gui == nullptr || dsp_ptr == nullptr) { return -1; }

    const int    ret        = _ab_mgr.init(mcl, *_host_gui);
    MidiMgr*     midi_ptr   = _host_gui->use_midi_interface();
    const double hide_param = dsp_ptr->get_property(prop::HIDE_PARAMETERS);
    if (ret != 0) { return ret; }

    _about_item.set_listener(_about_listener);
    _menu.push_back(_about_item);

    if (_web_menu_flag)
    {
        for (int k = 0; k < Web_NBR_ELT; ++k)
        {
            _web_item_arr[size_t(k)].set_listener(_web_listener_arr[size_t(k)]);
        }
        _menu.push_back(_web_delim);
        for (pengui::MenuItem& item : _web_item_arr) { _menu.push_back(item); }
        // The line stays in the menu, greyed out, so the other web entries keep their places.
        if (!updates_flag) { _web_item_arr[Web_UPDATES].disable(true); }
    }

    _load_item.set_listener(_load_listener);
    _save_item.set_listener(_save_listener);
    _autoload_item.set_listener(_autoload_listener);
    _mouse_item.set_listener(_mouse_listener);
    _nrpn_item.set_listener(_nrpn_listener);
    _au_item.set_listener(_au_listener);
    _rtas_item.set_listener(_rtas_listener);

    _menu.push_back(_settings_delim);
    _menu.push_back(_load_item);
    _menu.push_back(_save_item);
    _menu.push_back(_autoload_item);
    _menu.push_back(_mouse_item);

    // Called even with a null MIDI manager: the MIDI lines are then listed but disabled, and the
    // device sub-menus are empty.
    add_midi_menu(midi_ptr);

    if (_nrpn_menu_flag)
    {
        _menu.push_back(_nrpn_item);
        if (midi_ptr == nullptr) { _nrpn_item.disable(true); }
    }

    _menu.push_back(_au_delim);
    _menu.push_back(_au_item);
    _menu.push_back(_rtas_delim);
    _menu.push_back(_rtas_item);
    // Both compatibility groups are always listed and only their visibility changes. These calls
    // carry over flags that were set before init.
    show_au_automation_compatibility(_au_menu_flag);
    show_rtas_menu(_rtas_menu_flag);

    if (hide_param == 1.0)
    {
        for (pengui::MenuItem* item_ptr :
             {&_load_item, &_save_item, &_autoload_item, &_autobind_item, &_unbind_item})
        {
            item_ptr->disable(true);
        }
    }

    // The extension comes from the settings manager and goes into both the shown text and the
    // pattern, so the two cannot differ.
    const std::string ext = SettingMgr::FILE_EXT_0;
    _file_selector.set_filter_list(
        {sys::FileSelector::Filter{"Vantrel plug-in setting file (*." + ext + ")", "*." + ext}});
    _file_selector.set_active_filter(0);

    // Nodes the editor appended before this build keep their place at the end.
    for (pengui::MenuNodeInterface* node_ptr : _extra_entry_arr) { _menu.push_back(*node_ptr); }
    return 0;
}

MetaControlList& SetupMgr::use_mcl() const { return use_linked(_mcl, "use_mcl"); }

GuiInterface& SetupMgr::use_gui() const { return use_linked(_gui, "use_gui"); }

HostGuiInterface& SetupMgr::use_host_gui() const { return use_linked(_host_gui, "use_host_gui"); }

WebSiteJumpInterface& SetupMgr::use_jump() const { return use_linked(_jump, "use_jump"); }

void SetupMgr::add_midi_menu(MidiMgr* midi_ptr)
{
    _autobind_item.set_listener(_autobind_listener);
    _unbind_item.set_listener(_unbind_listener);
    _midi_in_menu.use_menu().set_label("Input device");
    _midi_out_menu.use_menu().set_label("Output device");

    _menu.push_back(_midi_delim);
    _menu.push_back(_autobind_item);
    _menu.push_back(_unbind_item);
    // The sub-menus are listed before they are filled. That works because the menu refers to them,
    // so the entries built below appear in it.
    _menu.push_back(_midi_in_menu.use_menu());
    _menu.push_back(_midi_out_menu.use_menu());

    MidiDevSelectorInterface* sel_ptr =
        (midi_ptr != nullptr) ? midi_ptr->use_dev_selector() : nullptr;
    if (midi_ptr == nullptr)
    {
        // Learn and unbind depend on the MIDI manager alone; with a manager but no device selector
        // they stay enabled.
        _autobind_item.disable(true);
        _unbind_item.disable(true);
    }
    if (sel_ptr == nullptr)
    {
        // Also a MIDI manager without a device selector: nothing to offer.
        _midi_in_menu.clear();
        _midi_out_menu.clear();
        return;
    }
    add_midi_menu_dev_in(*sel_ptr);
    add_midi_menu_dev_out(*sel_ptr);
}

void SetupMgr::add_midi_menu_dev_in(MidiDevSelectorInterface& sel)
{
    std::vector<std::string> name_arr;
    // No device may be skipped here: the position in name_arr becomes the index given to the
    // listener and compared with the selector's current id.
    for (int i = 0; i < sel.get_nbr_dev_in(); ++i)
    {
        name_arr.push_back(sel.get_dev_in_prop(i)._name);
    }
    _midi_in_menu.build(*this, SetupMLMidiDevice::Type_IN, name_arr);
}

void SetupMgr::add_midi_menu_dev_out(MidiDevSelectorInterface& sel)
{
    std::vector<std::string> name_arr;
    for (int i = 0; i < sel.get_nbr_dev_out(); ++i)
    {
        // As for the inputs, position i must stay the selector's number for output device i.
        name_arr.push_back(sel.get_dev_out_prop(i)._name);
    }
    _midi_out_menu.build(*this, SetupMLMidiDevice::Type_OUT, name_arr);
}

int SetupMgr::display_menu()
{
    // Covers a call before init and an init that found no host services.
    if (_button == nullptr || _host_gui == nullptr) { return -1; }
    MidiMgr* midi_ptr = _host_gui->use_midi_interface();
    if (midi_ptr != nullptr)
    {
        // The refreshes come before the request because the menu is shown and acted on inside
        // send_message().
        update_midi_menu(*midi_ptr);
        if (_nrpn_menu_flag) { _nrpn_listener.update(); }
    }
    _autoload_listener.update();
    _mouse_listener.update();
    if (_au_menu_flag) { _au_listener.update(); }
    // Skipped while the line is hidden, since this update also writes the stored choice and
    // refreshes the parameter controls.
    if (_rtas_menu_flag) { _rtas_listener.update(); }

    pengui::MenuRequest request(_menu, pengui::Coord2D(0, 0));
    return _button->send_message(request);
}

void SetupMgr::update_midi_menu(MidiMgr& midi)
{
    update_autobind_items(midi);
    MidiDevSelectorInterface* sel_ptr = midi.use_dev_selector();
    // The learn and unbind lines are already up to date here; only the device marks need a
    // selector.
    if (sel_ptr == nullptr) { return; }
    _midi_in_menu.check(sel_ptr->get_dev_in_cur_id());
    _midi_out_menu.check(sel_ptr->get_dev_out_cur_id());
}

void SetupMgr::update_autobind_items(MidiMgr& midi)
{
    const NormalizedParamInterface* param_ptr = _ab_mgr.get_autobind_candidate_ref();
    const int                       index     = _ab_mgr.get_autobind_candidate_index();
    const bool                      active    = _ab_mgr.is_autobind_activated();

    // Zero-filled, so the name reads as empty if get_name() writes nothing.
    char        name_0[128] = {};
    const char* label_0     = nullptr;
    BindState   state       = BindState_NOT_BOUND;
    int         ctrl_id     = 0;
    if (param_ptr != nullptr)
    {
        param_ptr->get_name(name_0, sizeof(name_0));
        // Ends the text even if get_name() fills the whole buffer; a name is cut at 127
        // characters.
        name_0[sizeof(name_0) - 1] = '\0';
        label_0                    = name_0;
        if (midi.is_autobinded(index))
        {
            // ctrl_id counts only when the read succeeds. For the other states make_unbind_label()
            // ignores it, so its 0 is never shown as a controller.
            state = midi.get_binded_cc(index, ctrl_id) ? BindState_BOUND : BindState_UNREADABLE;
        }
    }
    _autobind_item.set_check(active);
    _autobind_item.set_label(make_autobind_label(label_0, active).c_str());
    _unbind_item.set_label(make_unbind_label(label_0, state, ctrl_id).c_str());
    _unbind_item.disable(state == BindState_NOT_BOUND);
}

std::string SetupMgr::make_autobind_label(const char* name_0, bool active_flag)
{
    std::string label = "Auto-bind";
    // A candidate takes precedence over the prompt: "Cutoff" gives "Auto-bind [target : Cutoff]"
    // whether learn is on or off. The prompt needs learn on and no candidate.
    if (name_0 != nullptr) { label += std::string(" [target : ") + name_0 + "]"; }
    else if (active_flag) { label += " [now select a parameter]"; }
    return label;
}

std::string SetupMgr::make_unbind_label(const char* name_0, BindState state, long ctrl_id)
{
    std::string label = "Un-bind";
    // Without a name the state is not looked at, so callers may pass any value for it.
    if (name_0 == nullptr) { return label + " [no parameter selected]"; }
    label += std::string(" [") + name_0;
    switch (state)
    {
    case BindState_NOT_BOUND: label += " (not binded)"; break;
    case BindState_UNREADABLE: label += " (error)"; break;
    // Only this case reads ctrl_id. The closing bracket is added after the switch, so an unbound
    // "Cutoff" gives "Un-bind [Cutoff (not binded)]".
    case BindState_BOUND: label += " (" + MidiMgr::label_ctrl_id(ctrl_id) + ")"; break;
    }
    return label + "]";
}

void SetupMgr::add_menu_entry(pengui::MenuNodeInterface& node)
{
    // Compares addresses, not labels: two different nodes with the same text are both accepted.
    if (std::find(_extra_entry_arr.begin(), _extra_entry_arr.end(), &node) !=
        _extra_entry_arr.end())
    {
        return;
    }
    // Recorded as well as listed, because init() empties the menu and takes the appended nodes
    // from this array.
    _extra_entry_arr.push_back(&node);
    _menu.push_back(node);
}

void SetupMgr::remove_menu_entry(pengui::MenuNodeInterface& node)
{
    const auto it = std::find(_extra_entry_arr.begin(), _extra_entry_arr.end(), &node);
    if (it == _extra_entry_arr.end()) { return; }
    // Must leave both lists: a node kept here would return at the next init. The pointers are raw,
    // so the caller has to remove a node before destroying it while the manager is in use.
    _extra_entry_arr.erase(it);
    _menu.erase(node);
}

void SetupMgr::show_rtas_menu(bool flag)
{
    // Kept besides the visibility because display_menu() refreshes the line only while it is set,
    // and init() applies it again.
    _rtas_menu_flag = flag;
    _rtas_delim.set_visible(flag);
    _rtas_item.set_visible(flag);
}

void SetupMgr::show_au_automation_compatibility(bool flag)
{
    // Works before or after init, like the flag of the RTAS line.
    _au_menu_flag = flag;
    _au_delim.set_visible(flag);
    _au_item.set_visible(flag);
}

}  // namespace mppi
