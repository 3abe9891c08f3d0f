/*
 * Serves load requests from the port rings and keeps one record per key in a map. Requests only
 * change records and send immediate answers; destruction and loading happen afterwards, in
 * separate passes over the map. Two flags in each record carry the work between passes: one queues
 * the load, the other stays set until a final state has been announced. Replies go back through
 * the ring of each port listed in the record.
 */
#include "basic/bkgload/BkgLoader.h"

namespace basic
{

BkgLoader::BkgLoader(int nbr_ports) : _nbr_ports(nbr_ports)
{
    _port_arr.resize((nbr_ports > 0) ? (unsigned long)nbr_ports : 0);
}

void BkgLoader::attach_loader_factory(BkgLoadObjFactoryInterface& factory) noexcept
{
    _factory_ptr = &factory;
}

void BkgLoader::process()
{
    // Requests come first, so a key released by one port and requested by another in the same
    // round keeps its object. Destroying before loading avoids spending a load on an object
    // without clients.
    process_read_message_queue();
    process_destroy();
    process_load();
}

bool BkgLoader::is_busy() const noexcept
{
    for (int port = 0; port < _nbr_ports; ++port)
    {
        if (!_port_arr[port].use_cli_to_svr().is_empty()) { return true; }
    }
    for (const auto& [key, rec] : _obj_map)
    {
        // An object whose load finishes later keeps its notification flag, so the loader stays
        // busy until process() has announced the result.
        if (rec.is_waiting_to_be_loaded() || rec.is_notification_requested()) { return true; }
    }
    return false;
}

void BkgLoader::process_read_message_queue()
{
    for (int port = 0; port < _nbr_ports; ++port)
    {
        LockFreeRingFifo<BkgLoadMsg>& ring = _port_arr[port].use_cli_to_svr();
        BkgLoadMsg                    msg;
        // Each port is drained before the next one, so requests keep their order within a port but
        // not between ports.
        while (ring.pop(msg)) { process_message(port, msg); }
    }
}

void BkgLoader::process_message(int port, const BkgLoadMsg& msg)
{
    switch (msg._type)
    {
    case BkgLoadMsg::CLI_USE:
        if (msg.get_cli_use_info() != nullptr)
        {
            process_message_cli_use(port, *msg.get_cli_use_info());
        }
        break;
    case BkgLoadMsg::CLI_RELEASE: process_message_cli_release(port, msg.get_cli_key()); break;
    case BkgLoadMsg::CLI_GET_STATE_OBJ:
        process_message_cli_get_state_obj(port, msg.get_cli_key());
        break;
    default: break;  // not a request
    }
}

void BkgLoader::process_message_cli_use(int port, const BkgLoadObjInfoInterface& info)
{
    const long key = info.get_key();
    auto       it  = _obj_map.find(key);
    if (it == _obj_map.end())
    {
        BkgLoadObjInterface* const obj_ptr =
            (_factory_ptr != nullptr) ? _factory_ptr->create(info) : nullptr;
        if (obj_ptr == nullptr)
        {
            // Nothing to load: the client learns at once, and no record keeps a missing object.
            // A later request tries the factory again.
            send_reply(port, BkgLoadMsg::make_svr_use_ack(key, BkgLoadObjInterface::FAILED, 0));
            return;
        }
        BkgLoadStateObjLoad rec;
        rec.set_object(*obj_ptr);
        // The map's copy shares the object's count with the local record; when the local one goes
        // out of scope, the map is the sole owner.
        it = _obj_map.emplace(key, rec).first;
    }

    BkgLoadStateObjLoad&             rec   = it->second;
    BkgLoadObjInterface&             obj   = *rec.use_obj();
    // Read before anything is queued: the acknowledgement reports this state, so a client retrying
    // a failed object first receives FAILED, then LOADING when the retry starts.
    const BkgLoadObjInterface::State state = obj.get_state();
    const intptr_t handle = (state == BkgLoadObjInterface::AVAILABLE) ? obj.get_handle() : 0;
    // Only the first request after a failure replaces the loading information; later ones join the
    // retry already queued.
    if (state == BkgLoadObjInterface::FAILED && !rec.is_waiting_to_be_loaded())
    {
        obj.change_loading_info(info);
    }
    if (state == BkgLoadObjInterface::MISSING || state == BkgLoadObjInterface::FAILED)
    {
        rec.queue_for_later_loading(true);
        rec.request_notification(true);
    }
    // A port is listed once however often it asks, so a single release ends its use. Being listed
    // here also keeps a new record from being removed by process_destroy in the same round.
    rec.use_client_list().insert(port);
    send_reply(port, BkgLoadMsg::make_svr_use_ack(key, state, handle));
}

void BkgLoader::process_message_cli_release(int port, long key)
{
    const auto it = _obj_map.find(key);
    // Only the port leaves the list; the object itself goes in process_destroy.
    if (it != _obj_map.end()) { it->second.use_client_list().erase(port); }
}

void BkgLoader::process_message_cli_get_state_obj(int port, long key)
{
    const auto it = _obj_map.find(key);
    // A port that does not use the object gets no answer.
    if (it != _obj_map.end() && it->second.use_client_list().count(port) != 0)
    {
        send_reply(port, BkgLoadMsg::make_svr_state_obj(key, it->second.use_obj()->get_state()));
    }
}

void BkgLoader::send_reply(int port, const BkgLoadMsg& msg) noexcept
{
    _port_arr[port].use_svr_to_cli().push(msg);  // dropped when full
}

void BkgLoader::broadcast_notification(long key, BkgLoadStateObjLoad& rec,
                                       BkgLoadObjInterface::State state)
{
    BkgLoadObjInterface& obj = *rec.use_obj();
    if (state == BkgLoadObjInterface::INVALID) { state = obj.get_state(); }
    for (int port : rec.use_client_list())
    {
        if (state == BkgLoadObjInterface::AVAILABLE)
        {
            send_reply(port, BkgLoadMsg::make_svr_ready(key, obj.get_handle()));
        }
        else { send_reply(port, BkgLoadMsg::make_svr_state_obj(key, state)); }
    }
    // Cleared after any broadcast, LOADING included, which is why process_one_operation sets it
    // again after the load.
    rec.request_notification(false);
}

void BkgLoader::process_destroy()
{
    // Restart after each removal: deleting an object may run arbitrary code.
    bool removed_flag = true;
    while (removed_flag)
    {
        removed_flag = false;
        for (auto it = _obj_map.begin(); it != _obj_map.end(); ++it)
        {
            if (it->second.use_client_list().empty())
            {
                // The record holds the last count, so this deletes the object.
                _obj_map.erase(it);
                removed_flag = true;
                break;
            }
        }
    }
}

void BkgLoader::process_load()
{
    int  nbr_loads = 0;
    auto it        = _obj_map.begin();
    // Every call starts at the lowest key and stops once the limit is reached. With a limit of 1
    // and keys 3, 5 and 8, if 5 is the first to load, 8 is not looked at until a later call.
    while (it != _obj_map.end() && nbr_loads < _max_op_per_process)
    {
        bool load_flag = false;
        process_one_operation(it, load_flag);
        // Only loads count towards the limit; announcing a result is free.
        if (load_flag) { ++nbr_loads; }
    }
}

void BkgLoader::process_one_operation(ObjMap::iterator& it, bool& load_flag)
{
    load_flag                = false;
    const long           key = it->first;
    BkgLoadStateObjLoad& rec = it->second;
    BkgLoadObjInterface& obj = *rec.use_obj();
    if (rec.is_waiting_to_be_loaded())
    {
        // Sent before load(), which may reach a final state before it returns; clients then still
        // see LOADING first.
        broadcast_notification(key, rec, BkgLoadObjInterface::LOADING);
        obj.load();
        rec.queue_for_later_loading(false);
        rec.request_notification(true);
        load_flag = true;
    }
    // Tested after the load so that a result reached inside load() is announced in the same call.
    // Otherwise the flag remains and later calls test again.
    if (rec.is_notification_requested() && BkgLoadObjInterface::is_final_state(obj.get_state()))
    {
        broadcast_notification(key, rec, BkgLoadObjInterface::INVALID);
    }
    ++it;
}

}  // namespace basic
