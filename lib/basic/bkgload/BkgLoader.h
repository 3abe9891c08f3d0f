#pragma once

// Cooperative loading server. Clients on other threads ask for objects by key through numbered
// ports; process(), called periodically by the owner on one thread, reads all requests,
// destroys objects nobody uses, loads at most the configured number of objects and tells the
// clients. An object shared by several clients is loaded once and destroyed with its last
// release.
//
// Client side, per port (one client thread): push CLI_USE with the address of an info object
// (kept valid until SVR_USE_ACK arrives), then pop SVR_USE_ACK, SVR_STATE_OBJ and SVR_READY;
// CLI_GET_STATE_OBJ asks again; CLI_RELEASE ends the use (no answer; the handle is then dead).

#include "basic/bkgload/BkgLoadBidiPort.h"
#include "basic/bkgload/BkgLoadMsg.h"
#include "basic/bkgload/BkgLoadObjInterface.h"
#include "basic/bkgload/BkgLoadStateObjLoad.h"
#include "basic/DynArray.h"

#include <map>

namespace basic
{

class BkgLoader
{
public:
    explicit BkgLoader(int nbr_ports);
    virtual ~BkgLoader()        = default;  // records (and their objects) first, then the ports
    BkgLoader(const BkgLoader&) = delete;
    BkgLoader& operator=(const BkgLoader&) = delete;

    void                   attach_loader_factory(BkgLoadObjFactoryInterface& factory) noexcept;
    BkgLoadBidiPort&       use_port(int port) noexcept { return _port_arr[port]; }
    const BkgLoadBidiPort& use_port(int port) const noexcept { return _port_arr[port]; }
    void                   set_max_op_per_process(int nbr) noexcept { _max_op_per_process = nbr; }
    int                    get_nbr_ports() const noexcept { return _nbr_ports; }

    void process();  // [server thread]
    // A request waits in a port, or an object for its load or for its clients to hear of it.
    // [server thread]
    bool is_busy() const noexcept;

private:
    using ObjMap = std::map<long, BkgLoadStateObjLoad>;

    void process_read_message_queue();
    void process_message(int port, const BkgLoadMsg& msg);
    void process_message_cli_use(int port, const BkgLoadObjInfoInterface& info);
    void process_message_cli_release(int port, long key);
    void process_message_cli_get_state_obj(int port, long key);
    void send_reply(int port, const BkgLoadMsg& msg) noexcept;
    void broadcast_notification(long key, BkgLoadStateObjLoad& rec,
                                BkgLoadObjInterface::State state);
    void process_destroy();
    void process_load();
    void process_one_operation(ObjMap::iterator& it, bool& load_flag);

    int                         _nbr_ports          = 0;
    int                         _max_op_per_process = 1;
    BkgLoadObjFactoryInterface* _factory_ptr        = nullptr;
    DynArray<BkgLoadBidiPort>   _port_arr;
    // Declared after the ports so that it is destroyed first.
    ObjMap _obj_map;
};

}  // namespace basic
