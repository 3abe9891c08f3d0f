/*
 * Hands a formatted log text to the process-wide log, by the cached or the direct route, after
 * joining source path and build date into one file field.
 */
#include "zel/zdbg/LogCall.h"

#include "zel/zdbg/LogMgr.h"

namespace zel::zdbg::detail
{

void log_send(bool cache_flag, Debugger::Level level, const char* txt_ptr, const LogFmt& fmt)
{
    char              file[1024];
    txt::out::PrintNa p(file, 1023);
    file[0] = '\0';
    p.print("%1%, %2%").arg(fmt._file_ptr).arg(__DATE__);
    LogMgr& log = LogMgr::use_instance();
    if (cache_flag) { log.write_cache(level, txt_ptr, file, fmt._fnc_ptr, fmt._line); }
    else { log.write(level, txt_ptr, file, fmt._fnc_ptr, fmt._line); }
}

}  // namespace zel::zdbg::detail
