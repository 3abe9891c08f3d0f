/*
 * Moves the settings of all registered clients into one text file and back. Saving builds a key
 * tree, passes it to the pre hook, to the clients in registration order and to the post hook, then
 * turns it into text for save_file. Loading runs from load_file through the key factory to the
 * same three stages. One err code travels through the hooks and clients: once it is non-zero the
 * remaining clients are skipped, but the post hook still runs. Clients are kept as bare pointers,
 * so each must stay alive while registered.
 */
#include "basic/conf/SettingMgrInterface.h"

#include "basic/conf/ConfKeyContentMulti.h"
#include "basic/conf/ConfKeyData.h"
#include "basic/conf/ConfKeyFactory.h"
#include "basic/conf/ConfKeyMulti.h"
#include "basic/conf/SettingClientInterface.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace basic
{

int SettingMgrInterface::register_client(SettingClientInterface& client)
{
    // Searched before the push, because afterwards the client would always be found. A repeated
    // client is added all the same: it is then called twice per pass and needs two unregister
    // calls.
    const bool known_flag = (get_client_pos(client) >= 0);
    _client_list.push_back(&client);
    return known_flag ? Err_ALREADY_REGISTERED : Err_OK;
}

int SettingMgrInterface::unregister_client(SettingClientInterface& client)
{
    const long pos = get_client_pos(client);
    if (pos < 0) { return Err_NOT_REGISTERED; }
    // Removes the first occurrence only; the search that follows tells whether another one
    // remains.
    _client_list.erase(_client_list.begin() + pos);
    return (get_client_pos(client) >= 0) ? Err_STILL_REGISTERED : Err_OK;
}

int SettingMgrInterface::unregister_all_clients()
{
    _client_list.clear();
    return Err_OK;
}

long SettingMgrInterface::get_client_pos(const SettingClientInterface& client) const
{
    const auto it = std::find(_client_list.begin(), _client_list.end(), &client);
    return (it == _client_list.end()) ? -1 : long(it - _client_list.begin());
}

int SettingMgrInterface::save_settings(const std::string& path)
{
    int          err = Err_OK;
    ConfKeyMulti root("Default");
    do_save_settings_pre(root, path, err);
    for (size_t k = 0; k < _client_list.size() && err == Err_OK; ++k)
    {
        err = _client_list[k]->save_settings(root);
    }
    // Runs even after a failure. It gets err by reference, so a derived manager can still set or
    // clear the code that decides whether the file is written.
    do_save_settings_post(root, path, err);
    if (err != Err_OK) { return err; }
    std::string txt;
    try
    {
        // The whole text is built in memory before the disk is touched, so a failure here leaves
        // the existing file as it was.
        root.write_to_string(txt);
    }
    catch (const std::runtime_error&)
    {
        return Err_WRITE_TEXT;
    }
    return save_file(txt, path);
}

int SettingMgrInterface::load_settings(const std::string& path)
{
    std::string txt;
    int         err = load_file(txt, path);
    if (err != Err_OK) { return err; }

    std::unique_ptr<ConfKeyInterface> key_uptr;
    ConfKeyFactory&                   factory = ConfKeyFactory::get_instance();
    try
    {
        key_uptr.reset(factory.create_key(txt));
    }
    catch (const std::runtime_error&)
    {
        return Err_INVALID_KEY_NAME;  // a key name holding a path delimiter
    }
    // A tree read only in part is refused: clients never see a truncated tree as complete.
    if (!key_uptr || factory.get_last_error() != 0)
    {
        // A null key with a last error of 0 gives 0 - 1024 = -1024, so it cannot pass for Err_OK.
        return int(factory.get_last_error() - Err_READER_OFFSET);
    }

    // Borrowed from key_uptr: the tree dies when this method returns, so clients must copy what
    // they want to keep.
    ConfKeyMulti* root_ptr = dynamic_cast<ConfKeyMulti*>(key_uptr.get());
    if (root_ptr == nullptr)
    {
        // An empty block reads back as a data key holding an empty list.
        const ConfKeyData&         data = static_cast<const ConfKeyData&>(*key_uptr);
        const ConfKeyContentMulti* list_ptr =
            dynamic_cast<const ConfKeyContentMulti*>(&data.use_content());
        if (list_ptr == nullptr || list_ptr->get_nbr_contents() != 0) { return Err_ROOT_IS_DATA; }
        // The name is read before the assignment destroys the old key. From here on data and
        // list_ptr dangle and must not be used.
        key_uptr = std::make_unique<ConfKeyMulti>(data.get_name());
        root_ptr = static_cast<ConfKeyMulti*>(key_uptr.get());
    }

    do_load_settings_pre(*root_ptr, path, err);
    for (size_t k = 0; k < _client_list.size() && err == Err_OK; ++k)
    {
        err = _client_list[k]->load_settings(*root_ptr);
    }
    do_load_settings_post(*root_ptr, path, err);
    return err;
}

int SettingMgrInterface::save_file(const std::string& txt, const std::string& path)
{
    // The temporary file sits beside the target because rename cannot cross file systems. mkostemp
    // overwrites the six X in place, so tmp_path then holds the real name for the later unlink and
    // rename.
    std::string tmp_path = path + ".XXXXXX";
    const int   fd       = mkostemp(tmp_path.data(), O_CLOEXEC);
    if (fd < 0) { return Err_OPEN_WRITE; }
    // mkstemp gives 0600; keep the mode of the file being replaced, else a usual one.
    struct stat st = {};
    fchmod(fd, (stat(path.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0644);

    bool        ok_flag = true;
    const char* src_ptr = txt.data();
    size_t      left    = txt.size();
    while (ok_flag && left > 0)
    {
        const ssize_t n = write(fd, src_ptr, left);
        if (n < 0 && errno == EINTR) { continue; }
        // A short write is no error: the pointer advances and the loop writes the rest.
        ok_flag = (n > 0);
        if (ok_flag)
        {
            src_ptr += n;
            left -= size_t(n);
        }
    }
    // The data must reach the disk before the rename makes it visible under the final name. The
    // calls stand left of && so that the descriptor is closed even when an earlier step failed.
    ok_flag = (fsync(fd) == 0) && ok_flag;
    ok_flag = (close(fd) == 0) && ok_flag;
    if (!ok_flag)
    {
        unlink(tmp_path.c_str());
        return Err_WRITE_FILE;
    }
    if (rename(tmp_path.c_str(), path.c_str()) != 0)
    {
        unlink(tmp_path.c_str());
        return Err_OPEN_WRITE;  // the file could not be replaced
    }
    return Err_OK;
}

int SettingMgrInterface::load_file(std::string& txt, const std::string& path)
{
    txt.clear();
    // Not a stream: a program the plug-in starts meanwhile must not inherit the file.
    std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path.c_str(), "rbe"), &fclose);
    if (!file) { return Err_OPEN_READ; }
    char buf[4096];
    // fread returns 0 both at the end of the file and on an error; ferror below tells them apart.
    for (size_t n; (n = fread(buf, 1, sizeof(buf), file.get())) > 0;) { txt.append(buf, n); }
    if (ferror(file.get()) != 0) { return Err_READ_FILE; }
    // Every line ends with a line end, the last one too.
    if (!txt.empty() && txt.back() != '\n') { txt += '\n'; }
    return Err_OK;
}

void SettingMgrInterface::do_load_settings_pre(const ConfKeyMulti&, const std::string&, int&) {}
void SettingMgrInterface::do_load_settings_post(const ConfKeyMulti&, const std::string&, int&) {}
void SettingMgrInterface::do_save_settings_pre(ConfKeyMulti&, const std::string&, int&) {}
void SettingMgrInterface::do_save_settings_post(ConfKeyMulti&, const std::string&, int&) {}

}  // namespace basic
