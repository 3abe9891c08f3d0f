#pragma once

#include <string>
#include <vector>

namespace mppi
{

// One audio pin of the DSP part: its name and one name per channel; the number of channel names
// is the pin's channel count. Channel indices must lie below that count (not tested).
class PinProperty
{
public:
    PinProperty() : PinProperty(1) {}
    explicit PinProperty(int nbr_chn);

    const std::string& get_name() const noexcept { return _name; }
    void               set_name(const std::string& name) { _name = name; }

    int                get_nbr_chn() const noexcept { return int(_chn_name_arr.size()); }
    void               set_nbr_chn(int nbr_chn);  // names that stay keep their text
    const std::string& get_chn_name(int chn) const { return _chn_name_arr[chn]; }
    void               set_chn_name(int chn, const std::string& name) { _chn_name_arr[chn] = name; }

private:
    std::string              _name;
    std::vector<std::string> _chn_name_arr;
};

}  // namespace mppi
