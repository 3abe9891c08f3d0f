#pragma once

#include <string>
#include <vector>

namespace sys
{

class FileSelector;

// The file dialog of sys::FileSelector, run by the dialog program (zenity). [gui]
class FileSelectorImpl
{
public:
    enum Mode
    {
        Mode_OPEN = 0,
        Mode_SAVE = 1
    };

    explicit FileSelectorImpl(FileSelector& selector) noexcept : _selector(selector) {}
    virtual ~FileSelectorImpl()                          = default;
    FileSelectorImpl(const FileSelectorImpl&)            = delete;
    FileSelectorImpl& operator=(const FileSelectorImpl&) = delete;

    int select_file(int mode);

    // The open dialog's listing rule: folders always, files matching any filter of the list.
    bool file_selector_impl_filter(const std::string& name, bool folder_flag) const;

    // The chosen path from the dialog's reply: the canonical parent folder, a slash and the
    // name, so a file to be saved need not exist yet. Empty when the reply is unusable.
    static std::string make_path_macho(const std::string& reply);

    // "untitled" and the active filter's extension: "*.txt" gives "untitled.txt".
    std::string make_default_save_name() const;

    // Arguments of the dialog program; start_path is empty when there is no start location.
    std::vector<std::string> make_argv(int mode, const std::string& start_path) const;

private:
    FileSelector& _selector;
};

}  // namespace sys
