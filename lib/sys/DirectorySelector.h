#pragma once

#include <memory>
#include <string>

namespace sys
{

class DirectorySelectorImpl;

// Asks the user for a folder. Blocks until the dialog closes; results: 0 chosen
// (get_dir_path() holds it, without a trailing separator), 1 cancelled, -1023 no valid reply,
// -1024 the reply names no readable folder. The stored path changes only on success. [gui]
class DirectorySelector
{
public:
    DirectorySelector();
    virtual ~DirectorySelector();
    DirectorySelector(const DirectorySelector&)            = delete;
    DirectorySelector& operator=(const DirectorySelector&) = delete;

    void               set_title(const std::string& title) { _title = title; }
    const std::string& get_title() const noexcept { return _title; }
    void               set_dir_path(const std::string& dir_path) { _dir_path = dir_path; }
    const std::string& get_dir_path() const noexcept { return _dir_path; }

    int select_directory();

private:
    std::string                            _dir_path;
    std::string                            _title;
    std::unique_ptr<DirectorySelectorImpl> _impl_ptr;
};

}  // namespace sys
