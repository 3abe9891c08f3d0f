#pragma once

namespace basic
{

class ConfKeyMulti;

// A component whose settings go into the shared settings file, in keys of its own under the
// root block.
class SettingClientInterface
{
public:
    virtual ~SettingClientInterface() = default;

    // Add or replace the client's keys; 0, or a code that stops the save.
    virtual int save_settings(ConfKeyMulti& root) = 0;
    // Read the client's keys; 0, or a code that stops the load.
    virtual int load_settings(const ConfKeyMulti& root) = 0;
};

}  // namespace basic
