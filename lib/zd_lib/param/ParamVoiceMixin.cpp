#include "zd_lib/param/ParamVoiceMixin.h"

#include "basic/fnc.h"

namespace zd_lib
{

void ParamVoiceMixin::do_get_name_prefix(char* txt_0, long max_len) const
{
    basic::strncpy_0(txt_0, "B", max_len);
}

}  // namespace zd_lib
