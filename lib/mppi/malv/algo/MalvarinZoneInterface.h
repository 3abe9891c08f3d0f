#pragma once

namespace basic
{
class Subset;
}

namespace mppi
{

// Which parameters a numbered zone of the sound covers, for partial mutation.
class MalvarinZoneInterface
{
public:
    virtual ~MalvarinZoneInterface() = default;

    // Fills param_set with the parameter indices of the zone.
    void get_zone(int zone, basic::Subset& param_set) const { do_get_zone(zone, param_set); }

protected:
    virtual void do_get_zone(int zone, basic::Subset& param_set) const = 0;
};

}  // namespace mppi
