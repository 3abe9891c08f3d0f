#pragma once

namespace pengui
{
class TextBox;
}

namespace mppi
{

class MalvarinListenerBase;

// Ties one knob of the editor's Malvarin panel to its text boxes and listeners, so the panel's
// listeners can reach each other. Editor thread only; nothing is owned, any link may be null.
class MalvarinParamMgr
{
public:
    virtual ~MalvarinParamMgr() = default;

    void set_tb_name(pengui::TextBox* tb_ptr) noexcept { _tb_name_ptr = tb_ptr; }
    void set_tb_unit(pengui::TextBox* tb_ptr) noexcept { _tb_unit_ptr = tb_ptr; }
    void set_tb_val(pengui::TextBox* tb_ptr) noexcept { _tb_val_ptr = tb_ptr; }
    void set_ctrl_listener(MalvarinListenerBase* listener_ptr) noexcept
    {
        _ctrl_listener_ptr = listener_ptr;
    }
    void set_tb_val_listener(MalvarinListenerBase* listener_ptr) noexcept
    {
        _tb_val_listener_ptr = listener_ptr;
    }

    pengui::TextBox*      use_tb_name_ptr() const noexcept { return _tb_name_ptr; }
    pengui::TextBox*      use_tb_unit_ptr() const noexcept { return _tb_unit_ptr; }
    pengui::TextBox*      use_tb_val_ptr() const noexcept { return _tb_val_ptr; }
    MalvarinListenerBase* use_ctrl_listener_ptr() const noexcept { return _ctrl_listener_ptr; }
    MalvarinListenerBase* use_tb_val_listener_ptr() const noexcept { return _tb_val_listener_ptr; }

private:
    pengui::TextBox*      _tb_name_ptr         = nullptr;
    pengui::TextBox*      _tb_unit_ptr         = nullptr;  // only the morph-time knob has one
    pengui::TextBox*      _tb_val_ptr          = nullptr;
    MalvarinListenerBase* _ctrl_listener_ptr   = nullptr;  // the knob's
    MalvarinListenerBase* _tb_val_listener_ptr = nullptr;  // the value text box's
};

}  // namespace mppi
