/*
 * Formats a parameter's name, unit and value in fixed stack buffers, hands the text to text boxes,
 * and moves boxes in and out of group slots. A null box or group skips its step, so a panel may
 * lack some of them. print_param_texts leaves the unit to print_param_unit, which can also run
 * alone.
 */
#include "mppi/gui/panel/PanelTextFnc.h"

#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/win/CtrlGroupItem.h"
#include "pengui/menu/TextBox.h"

namespace mppi
{

namespace
{
constexpr long TXT_LEN = 128;
}

void print_param_texts(const NormalizedParamInterface& param, pengui::TextBox* name_tb_ptr,
                       pengui::TextBox* unit_tb_ptr, pengui::TextBox* val_tb_ptr)
{
    char txt_0[TXT_LEN];
    if (name_tb_ptr != nullptr)
    {
        param.get_name(txt_0, TXT_LEN);
        name_tb_ptr->set_text(txt_0);
    }
    print_param_unit(param, unit_tb_ptr);
    if (val_tb_ptr != nullptr)
    {
        param.print_val(txt_0, TXT_LEN);
        val_tb_ptr->set_text(txt_0);
    }
}

void print_param_unit(const NormalizedParamInterface& param, pengui::TextBox* unit_tb_ptr)
{
    if (unit_tb_ptr == nullptr) { return; }
    char txt_0[TXT_LEN];
    param.get_unit(txt_0, TXT_LEN);
    unit_tb_ptr->set_text(txt_0);
}

void print_norm_val(const NormalizedParamInterface& param, double val, pengui::TextBox& tb)
{
    char txt_0[TXT_LEN];
    // print_val takes a natural value, so the normalised one is converted first; the box shows the
    // value passed in, not the parameter's current one.
    param.print_val(txt_0, TXT_LEN, param.denormalize_val(float(val)));
    tb.set_text(txt_0);
}

void insert_tb(pengui::TextBox* tb_ptr, pengui::CtrlGroupItem* cgi_ptr)
{
    if (tb_ptr == nullptr || cgi_ptr == nullptr) { return; }
    cgi_ptr->push_back(*tb_ptr);
    cgi_ptr->refresh_child_coord();
    tb_ptr->refresh_display();
}

void remove_tb(pengui::TextBox* tb_ptr, pengui::CtrlGroupItem* cgi_ptr)
{
    if (tb_ptr == nullptr || cgi_ptr == nullptr) { return; }
    cgi_ptr->erase(*tb_ptr);
    cgi_ptr->invalidate_all();
}

}  // namespace mppi
