/*
 * Stores one load request, copying the path so the caller's string may go.
 */
#include "dsp/osc/SplLoadObjInfo.h"

#include "basic/fnc.h"

namespace dsp
{

void SplLoadObjInfo::set_info(long key, const char* path_0, int chn) noexcept
{
    basic::strncpy_0(_path, path_0, PATH_SIZE);
    _key = key;
    _chn = chn;
}

}  // namespace dsp
