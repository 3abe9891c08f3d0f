#pragma once

// Background loader of mono sample data: a basic::BkgLoader bound for its whole life to one
// object factory (owned by the caller, which must outlive this object). process() runs on the
// owner's background thread; each port has one client thread.

#include "basic/bkgload/BkgLoader.h"

namespace dsp
{

class SplLoadMono
{
public:
    SplLoadMono(int nbr_ports, basic::BkgLoadObjFactoryInterface& factory);
    virtual ~SplLoadMono()                     = default;
    SplLoadMono(const SplLoadMono&)            = delete;
    SplLoadMono& operator=(const SplLoadMono&) = delete;

    basic::BkgLoadBidiPort&       use_port(int port) noexcept { return _loader.use_port(port); }
    const basic::BkgLoadBidiPort& use_port(int port) const noexcept
    {
        return _loader.use_port(port);
    }
    void set_max_op_per_process(int nbr) noexcept { _loader.set_max_op_per_process(nbr); }
    void process() { _loader.process(); }  // [bkg]
    bool is_busy() const noexcept { return _loader.is_busy(); }  // [bkg]

private:
    basic::BkgLoader                   _loader;
    basic::BkgLoadObjFactoryInterface& _factory;
};

}  // namespace dsp
