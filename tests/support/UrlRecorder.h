#pragma once

#include "sys/fnc.h"

#include <string>
#include <vector>

namespace tvx::test
{

// Addresses handed to the browser while it lives, instead of starting one.
class UrlRecorder
{
public:
    UrlRecorder()
    {
        use_arr().clear();
        sys::set_url_opener(&record);
    }
    ~UrlRecorder() { sys::set_url_opener(nullptr); }
    UrlRecorder(const UrlRecorder&)            = delete;
    UrlRecorder& operator=(const UrlRecorder&) = delete;

    static std::vector<std::string>& use_arr()
    {
        static std::vector<std::string> arr;
        return arr;
    }

private:
    static int record(const char* url_ptr)
    {
        use_arr().emplace_back(url_ptr);
        return 0;
    }
};

}  // namespace tvx::test
