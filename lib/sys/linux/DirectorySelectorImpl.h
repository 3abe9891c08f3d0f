#pragma once

#include <string>
#include <vector>

namespace sys
{

class DirectorySelector;

// The folder dialog of sys::DirectorySelector, run by the dialog program (zenity). [gui]
class DirectorySelectorImpl
{
public:
    explicit DirectorySelectorImpl(DirectorySelector& selector) noexcept : _selector(selector) {}
    virtual ~DirectorySelectorImpl()                               = default;
    DirectorySelectorImpl(const DirectorySelectorImpl&)            = delete;
    DirectorySelectorImpl& operator=(const DirectorySelectorImpl&) = delete;

    int select_directory();

    // Arguments of the dialog program; start_path is empty when there is no start location.
    std::vector<std::string> make_argv(const std::string& start_path) const;

private:
    DirectorySelector& _selector;
};

}  // namespace sys
