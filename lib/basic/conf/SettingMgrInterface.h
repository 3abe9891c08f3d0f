#pragma once

// Saves the settings of its registered clients into one configuration-key text file and loads
// them back. Derived managers hook in before and after each pass. One thread at a time.

#include <string>
#include <vector>

namespace basic
{

class ConfKeyMulti;
class SettingClientInterface;

class SettingMgrInterface
{
public:
    enum Err : int
    {
        Err_OK                 = 0,
        Err_WRITE_TEXT         = -1015,  // the tree could not be written as text
        Err_ROOT_IS_DATA       = -1016,
        Err_WRITE_FILE         = -1017,
        Err_OPEN_WRITE         = -1018,
        Err_READ_FILE          = -1019,
        Err_OPEN_READ          = -1020,
        Err_STILL_REGISTERED   = -1021,
        Err_NOT_REGISTERED     = -1022,
        Err_ALREADY_REGISTERED = -1023,
        // The reader's code minus this offset: -1024 for a file without any key, -2039 for a
        // text that does not begin with a key, -2044 for text refused by the lexer.
        Err_READER_OFFSET    = 1024,
        Err_INVALID_KEY_NAME = -2044
    };

    virtual ~SettingMgrInterface() = default;

    int  register_client(SettingClientInterface& client);
    int  unregister_client(SettingClientInterface& client);
    int  unregister_all_clients();
    long get_client_pos(const SettingClientInterface& client) const;

    int save_settings(const std::string& path);
    int load_settings(const std::string& path);

    // Replaces the file only once the new text is completely written; the old file stays
    // intact on any failure.
    int save_file(const std::string& txt, const std::string& path);
    int load_file(std::string& txt, const std::string& path);

protected:
    virtual void do_load_settings_pre(const ConfKeyMulti& root, const std::string& path, int& err);
    virtual void do_load_settings_post(const ConfKeyMulti& root, const std::string& path, int& err);
    virtual void do_save_settings_pre(ConfKeyMulti& root, const std::string& path, int& err);
    virtual void do_save_settings_post(ConfKeyMulti& root, const std::string& path, int& err);

private:
    std::vector<SettingClientInterface*> _client_list;  // not owned; may repeat
};

}  // namespace basic
