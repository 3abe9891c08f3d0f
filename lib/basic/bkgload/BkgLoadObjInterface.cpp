/*
 * Turns a load state into text and keeps exceptions inside the factory call: whatever do_create
 * throws reaches the caller as null.
 */
#include "basic/bkgload/BkgLoadObjInterface.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"

namespace basic
{

void BkgLoadObjInterface::print_state(char* buf_ptr, long len, State state)
{
    static const char* const name_arr[] = {"INVALID", "MISSING", "LOADING", "AVAILABLE", "FAILED"};
    if (state >= INVALID && state <= FAILED)
    {
        // INVALID is -1, so the index is shifted by one: AVAILABLE, 2, reads entry 3.
        strncpy_0(buf_ptr, name_arr[state + 1], len + 1);
        return;
    }
    strncpy_0(buf_ptr, "Unknown state: ", len + 1);
    char nbr_txt[16];
    snprintf_c(nbr_txt, sizeof(nbr_txt), "%d", int(state));
    strncat_0(buf_ptr, nbr_txt, len + 1);
}

BkgLoadObjInterface*
BkgLoadObjFactoryInterface::create(const BkgLoadObjInfoInterface& info) noexcept
{
    try
    {
        return do_create(info);
    }
    catch (...)
    {
        return nullptr;
    }
}

}  // namespace basic
