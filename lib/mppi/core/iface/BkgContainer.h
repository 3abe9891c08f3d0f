#pragma once

#include "mppi/core/iface/BkgInterface.h"

#include <vector>

namespace mppi
{

// A background part made of background parts: process() runs each pushed part in push order.
// Parts are pushed while the DSP object initialises and removed while it restores, never while
// process() runs; they stay owned by whoever made them. Main thread.
class BkgContainer : public BkgInterface
{
public:
    void push(BkgInterface& bkg) { _bkg_arr.push_back(&bkg); }
    void pop() { _bkg_arr.pop_back(); }  // the container must not be empty
    void restore() { std::vector<BkgInterface*>().swap(_bkg_arr); }
    int  get_nbr_bkg() const noexcept { return int(_bkg_arr.size()); }

protected:
    void do_process() override
    {
        for (BkgInterface* bkg_ptr : _bkg_arr) { bkg_ptr->process(); }
    }
    DspInterface* do_get_dsp() const override { return _dsp_ptr; }
    // Only the link: the pushed parts are linked to the DSP part by their owners.
    void do_set_dsp(DspInterface& dsp) override { _dsp_ptr = &dsp; }

private:
    DspInterface*              _dsp_ptr = nullptr;
    std::vector<BkgInterface*> _bkg_arr;  // not owned, push order
};

}  // namespace mppi
