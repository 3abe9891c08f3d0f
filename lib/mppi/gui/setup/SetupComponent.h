#pragma once

namespace mppi
{

class SetupMgr;

// Mix-in through which the setup menu's listeners reach the manager that owns them. Copies point
// at the same manager. GUI thread only.
class SetupComponent
{
public:
    SetupComponent()                                 = default;
    SetupComponent(const SetupComponent&)            = default;
    SetupComponent& operator=(const SetupComponent&) = default;
    virtual ~SetupComponent()                        = default;

    void set_setup_mgr(SetupMgr& mgr) noexcept { _setup_mgr = &mgr; }
    bool has_setup_mgr() const noexcept { return _setup_mgr != nullptr; }
    // Throws std::logic_error before set_setup_mgr, rather than following a null pointer.
    SetupMgr& use_setup_mgr() const;

private:
    SetupMgr* _setup_mgr = nullptr;  // not owned
};

}  // namespace mppi
