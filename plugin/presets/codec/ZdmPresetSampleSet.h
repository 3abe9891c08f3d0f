#pragma once

// Sample reference of one oscillator. While inactive, id and name are meaningless.
class ZdmPresetSampleSet
{
public:
    static constexpr long NAME_SIZE = 1024;  // terminator included

    ZdmPresetSampleSet() noexcept                                           = default;
    ZdmPresetSampleSet(const ZdmPresetSampleSet& other) noexcept            = default;
    ZdmPresetSampleSet& operator=(const ZdmPresetSampleSet& other) noexcept = default;
    virtual ~ZdmPresetSampleSet()                                           = default;

    bool is_active() const noexcept { return _active_flag; }
    void set_activity(bool active_flag) noexcept { _active_flag = active_flag; }
    long get_id() const noexcept { return _id; }
    void set_id(long id) noexcept { _id = int(id); }

    // At most len - 1 characters, always terminated when len >= 1.
    void        get_name(char* txt_0, long len) const noexcept;
    void        set_name(const char* name_0) noexcept;  // cut to NAME_SIZE - 1 characters
    long        get_name_len() const noexcept;
    const char* use_name() const noexcept { return _name_0; }

private:
    char _name_0[NAME_SIZE] = {};
    int  _id                = 0;  // sample banker id, 32 bits as stored
    bool _active_flag       = false;
};
