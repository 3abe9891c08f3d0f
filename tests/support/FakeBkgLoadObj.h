#pragma once

#include "basic/bkgload/BkgLoadObjInterface.h"

#include <cstdint>
#include <functional>

namespace tvx::test
{

// Loadable object for background-loader tests: load() runs the hook, then the object is
// AVAILABLE (FAILED when the hook says so). Its handle is its address.
class FakeBkgLoadObj : public basic::BkgLoadObjInterface
{
public:
    using LoadHook = std::function<bool(FakeBkgLoadObj& obj)>;

    explicit FakeBkgLoadObj(long key, LoadHook hook = {}) : _key(key), _hook(std::move(hook)) {}

    int _val_arr[64] = {};  // filled by hooks that want data to check on the client side

protected:
    long     do_get_key() const override { return _key; }
    void     do_change_loading_info(const basic::BkgLoadObjInfoInterface&) override {}
    State    do_get_state() const override { return _state; }
    intptr_t do_get_handle() override { return reinterpret_cast<intptr_t>(this); }
    void     do_load() override { _state = (!_hook || _hook(*this)) ? AVAILABLE : FAILED; }

private:
    long     _key;
    LoadHook _hook;
    State    _state = MISSING;
};

}  // namespace tvx::test
