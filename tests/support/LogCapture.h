#pragma once

#include "zel/util/LogMgr.h"
#include "zel/zdbg/LogMgr.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tvx::test
{

// Captures the debug log's lines while it lives, through the log writer's auxiliary stream.
// Each captured line is the front end's record: name, level, text, file, function, line, each
// followed by a tab.
class LogCapture
{
public:
    LogCapture()
    {
        zel::zdbg::LogMgr::use_instance();
        _file_ptr = std::tmpfile();
        zel::util::LogMgr::use_instance().use_aux_stream(_file_ptr);
    }
    ~LogCapture()
    {
        zel::util::LogMgr::use_instance().stop_using_aux_stream();
        std::fclose(_file_ptr);
    }
    LogCapture(const LogCapture&)            = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> get_lines() const
    {
        zel::util::LogMgr::use_instance().flush();
        std::vector<std::string> lines;
        std::string              cur;
        std::rewind(_file_ptr);
        for (int c = std::fgetc(_file_ptr); c != EOF; c = std::fgetc(_file_ptr))
        {
            if (c == '\n')
            {
                lines.push_back(cur);
                cur.clear();
            }
            else { cur.push_back(char(c)); }
        }
        std::fseek(_file_ptr, 0, SEEK_END);
        return lines;
    }

    // Records of the given level name ("ERROR", "INFO", ...) with exactly this text.
    int count(const std::string& level, const std::string& text) const
    {
        int n = 0;
        for (const std::string& l : get_lines())
        {
            if (l.find("\t" + level + "\t" + text + "\t") != std::string::npos) { ++n; }
        }
        return n;
    }

private:
    FILE* _file_ptr = nullptr;
};

}  // namespace tvx::test
