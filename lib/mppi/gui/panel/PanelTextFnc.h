#pragma once

namespace pengui
{
class CtrlGroupItem;
class TextBox;
}  // namespace pengui

namespace mppi
{

class NormalizedParamInterface;

// Steps the parameter panels share.

// Shows param's name, unit and current natural value in the boxes that are set.
void print_param_texts(const NormalizedParamInterface& param, pengui::TextBox* name_tb_ptr,
                       pengui::TextBox* unit_tb_ptr, pengui::TextBox* val_tb_ptr);
// Shows param's unit when the box is set.
void print_param_unit(const NormalizedParamInterface& param, pengui::TextBox* unit_tb_ptr);
// Shows the natural value of the normalised val.
void print_norm_val(const NormalizedParamInterface& param, double val, pengui::TextBox& tb);
// Puts the box into its group when both are set, places it and redraws it.
void insert_tb(pengui::TextBox* tb_ptr, pengui::CtrlGroupItem* cgi_ptr);
// Takes the box out of its group when both are set and redraws the group.
void remove_tb(pengui::TextBox* tb_ptr, pengui::CtrlGroupItem* cgi_ptr);

}  // namespace mppi
