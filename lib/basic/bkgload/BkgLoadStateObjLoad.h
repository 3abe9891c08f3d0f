#pragma once

#include "basic/bkgload/BkgLoadObjInterface.h"
#include "basic/SharedPtr.h"

#include <set>

namespace basic
{

// The background loader's record of one key: the object, the ports using it, and whether it is
// queued for loading and whether its clients await its next final state.
class BkgLoadStateObjLoad
{
public:
    virtual ~BkgLoadStateObjLoad() = default;

    BkgLoadObjInterface*       use_obj() noexcept { return _obj_sptr.get(); }
    const BkgLoadObjInterface* use_obj() const noexcept { return _obj_sptr.get(); }
    std::set<int>&             use_client_list() noexcept { return _client_list; }
    const std::set<int>&       use_client_list() const noexcept { return _client_list; }

    // Takes ownership of obj; the previous object is released.
    void set_object(BkgLoadObjInterface& obj);

    void queue_for_later_loading(bool flag) noexcept { _waiting_flag = flag; }
    bool is_waiting_to_be_loaded() const noexcept { return _waiting_flag; }
    void request_notification(bool flag) noexcept { _notify_flag = flag; }
    bool is_notification_requested() const noexcept { return _notify_flag; }

private:
    SharedPtr<BkgLoadObjInterface> _obj_sptr;
    std::set<int>                  _client_list;  // port numbers, ascending
    bool                           _waiting_flag = false;
    bool                           _notify_flag  = false;
};

}  // namespace basic
