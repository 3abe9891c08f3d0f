#pragma once

namespace mppi
{

class PresetStLdData;
class PresetStLdMgr;

// What the listeners of one preset pane share; the product's pane toolkits add their controls.
// Nothing is owned. Editor thread only.
class PresetListenerToolkitBase
{
public:
    virtual ~PresetListenerToolkitBase() = default;

    void set_stld_mgr(PresetStLdMgr& mgr) noexcept { _mgr_ptr = &mgr; }
    void set_stld_data(PresetStLdData& data) noexcept { _data_ptr = &data; }
    // Only once set.
    PresetStLdMgr&        use_stld_mgr() noexcept { return *_mgr_ptr; }
    const PresetStLdMgr&  use_stld_mgr() const noexcept { return *_mgr_ptr; }
    PresetStLdData&       use_stld_data() noexcept { return *_data_ptr; }
    const PresetStLdData& use_stld_data() const noexcept { return *_data_ptr; }

private:
    PresetStLdMgr*  _mgr_ptr  = nullptr;
    PresetStLdData* _data_ptr = nullptr;
};

}  // namespace mppi
