#pragma once

// Loadable objects of the background loader, the description a client sends to ask for one,
// and the factory that makes them. Keys and handles belong to the loader's user; a handle is
// wide enough to carry an address.

#include <cstdint>

namespace basic
{

// Describes an object to load. Sent by address: the client keeps it valid and unchanged until
// the server has acknowledged the request.
class BkgLoadObjInfoInterface
{
public:
    virtual ~BkgLoadObjInfoInterface() = default;
    long get_key() const { return do_get_key(); }

protected:
    virtual long do_get_key() const = 0;
};

class BkgLoadObjInterface : public BkgLoadObjInfoInterface
{
public:
    enum State : int32_t
    {
        INVALID   = -1,  // no state; to broadcast_notification: the object's current state
        MISSING   = 0,
        LOADING   = 1,
        AVAILABLE = 2,  // the handle is valid
        FAILED    = 3
    };

    // Takes what it needs from info (copies it), for a retry with other information.
    void  change_loading_info(const BkgLoadObjInfoInterface& info) { do_change_loading_info(info); }
    State get_state() const { return do_get_state(); }
    intptr_t get_handle() { return do_get_handle(); }
    void     load() { do_load(); }

    // The state's name, at most len characters (buf holds len + 1 bytes).
    static void print_state(char* buf_ptr, long len, State state);
    static bool is_final_state(State state) noexcept
    {
        return state == AVAILABLE || state == FAILED;
    }

protected:
    virtual void     do_change_loading_info(const BkgLoadObjInfoInterface& info) = 0;
    virtual State    do_get_state() const                                        = 0;
    virtual intptr_t do_get_handle()                                             = 0;
    virtual void     do_load()                                                   = 0;
};

class BkgLoadObjFactoryInterface
{
public:
    virtual ~BkgLoadObjFactoryInterface() = default;

    // A new object owned by the caller, or null; no exception leaves it.
    BkgLoadObjInterface* create(const BkgLoadObjInfoInterface& info) noexcept;

protected:
    virtual BkgLoadObjInterface* do_create(const BkgLoadObjInfoInterface& info) = 0;
};

}  // namespace basic
