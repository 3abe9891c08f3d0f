#pragma once

#include <string>

namespace mppi
{

// Common part of the modulation graph's sources, destinations and channels: a display name and a
// process-wide unique id (1 for the first element built, then in order of construction).
class ModBase
{
public:
    ModBase();
    explicit ModBase(const std::string& name);
    ModBase(const ModBase&)            = delete;
    ModBase& operator=(const ModBase&) = delete;
    virtual ~ModBase()                 = default;

    const std::string& get_name() const noexcept { return _name; }
    void               set_name(const std::string& name) { _name = name; }
    int                get_id() const noexcept { return _id; }

    static int generate_id() noexcept;  // [any]

private:
    std::string _name;
    int         _id = 0;
};

}  // namespace mppi
