#pragma once

// Message of the background loader's port rings, copied by value. Words a type does not use
// carry no meaning. Words are address-wide: a use request carries the info object's address
// and handles may be addresses.

#include "basic/bkgload/BkgLoadObjInterface.h"

#include <cstdint>

namespace basic
{

struct BkgLoadMsgSvrUseAck
{
    long                       _key;
    BkgLoadObjInterface::State _state;
    intptr_t                   _handle;  // 0 unless AVAILABLE
};

struct BkgLoadMsgSvrStateObj
{
    long                       _key;
    BkgLoadObjInterface::State _state;
};

struct BkgLoadMsgSvrReady
{
    long     _key;
    intptr_t _handle;
};

struct BkgLoadMsg
{
    enum Type : int32_t
    {
        CLI_USE           = 1,  // word 0: address of a BkgLoadObjInfoInterface
        CLI_RELEASE       = 2,  // word 0: key
        CLI_GET_STATE_OBJ = 3,  // word 0: key
        SVR_USE_ACK       = 6,  // key, state, handle
        SVR_STATE_OBJ     = 7,  // key, state
        SVR_READY         = 9   // key, handle
    };

    int32_t  _type        = 0;
    intptr_t _word_arr[3] = {0, 0, 0};

    static BkgLoadMsg make_cli_use(const BkgLoadObjInfoInterface& info) noexcept
    {
        return {CLI_USE, {reinterpret_cast<intptr_t>(&info), 0, 0}};
    }
    static BkgLoadMsg make_cli_release(long key) noexcept { return {CLI_RELEASE, {key, 0, 0}}; }
    static BkgLoadMsg make_cli_get_state_obj(long key) noexcept
    {
        return {CLI_GET_STATE_OBJ, {key, 0, 0}};
    }
    static BkgLoadMsg make_svr_use_ack(long key, BkgLoadObjInterface::State state,
                                       intptr_t handle) noexcept
    {
        return {SVR_USE_ACK, {key, state, handle}};
    }
    static BkgLoadMsg make_svr_state_obj(long key, BkgLoadObjInterface::State state) noexcept
    {
        return {SVR_STATE_OBJ, {key, state, 0}};
    }
    static BkgLoadMsg make_svr_ready(long key, intptr_t handle) noexcept
    {
        return {SVR_READY, {key, handle, 0}};
    }

    const BkgLoadObjInfoInterface* get_cli_use_info() const noexcept
    {
        return reinterpret_cast<const BkgLoadObjInfoInterface*>(_word_arr[0]);
    }
    long                get_cli_key() const noexcept { return long(_word_arr[0]); }
    BkgLoadMsgSvrUseAck get_svr_use_ack() const noexcept
    {
        return {long(_word_arr[0]), BkgLoadObjInterface::State(_word_arr[1]), _word_arr[2]};
    }
    BkgLoadMsgSvrStateObj get_svr_state_obj() const noexcept
    {
        return {long(_word_arr[0]), BkgLoadObjInterface::State(_word_arr[1])};
    }
    BkgLoadMsgSvrReady get_svr_ready() const noexcept { return {long(_word_arr[0]), _word_arr[1]}; }
};

}  // namespace basic
