#pragma once

#include "rtas/RtasTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CEffectProcess;

using EffectProcessCreator = CEffectProcess* (*)();

// One channel configuration a group offers: identity, names, stem formats and the creator of its
// processes. Owned by the group once added. [main]
class CEffectType
{
public:
    CEffectType(OSType type_id, OSType product_id, uint32_t category);
    virtual ~CEffectType()                     = default;
    CEffectType(const CEffectType&)            = delete;
    CEffectType& operator=(const CEffectType&) = delete;

    static constexpr int MAX_TYPE_NAME_LEN = 63;

    void DefineTypeNames(const char* names_ptr);
    void DefineSampleRateSupport(int32_t support) noexcept { _sample_rate_support = support; }
    void DefineStemFormats(int32_t input_format, int32_t output_format,
                           int32_t third_format) noexcept;
    void AttachEffectProcessCreator(EffectProcessCreator creator, void* context_ptr) noexcept;
    void AddGestalt(int32_t gestalt);

    // The first name, length-prefixed, cut to max_len and to MAX_TYPE_NAME_LEN characters:
    // name_ptr holds at least one byte more than that.
    void GetProcessTypeName(int32_t max_len, unsigned char* name_ptr) const noexcept;

    OSType             GetTypeID() const noexcept { return _type_id; }
    OSType             GetProductID() const noexcept { return _product_id; }
    uint32_t           GetCategory() const noexcept { return _category; }
    const std::string& GetTypeNames() const noexcept { return _names; }
    int32_t            GetSampleRateSupport() const noexcept { return _sample_rate_support; }
    int32_t            GetInputStemFormat() const noexcept { return _input_format; }
    int32_t            GetOutputStemFormat() const noexcept { return _output_format; }
    int32_t            GetThirdStemFormat() const noexcept { return _third_format; }
    // 1 for mono, 2 for stereo, 0 for a format this library does not know.
    int32_t GetNumInputs() const noexcept { return channels_of(_input_format); }
    int32_t GetNumOutputs() const noexcept { return channels_of(_output_format); }
    bool    HasGestalt(int32_t gestalt) const noexcept;
    void*   GetCreatorContext() const noexcept { return _creator_context_ptr; }

    // A new process from the attached creator, or null (no creator, or the creator failed).
    CEffectProcess* CreateProcess() const;

    static int32_t channels_of(int32_t stem_format) noexcept;

private:
    OSType               _type_id;
    OSType               _product_id;
    uint32_t             _category;
    std::string          _names;
    int32_t              _sample_rate_support = 0;
    int32_t              _input_format        = -1;
    int32_t              _output_format       = -1;
    int32_t              _third_format        = -1;
    EffectProcessCreator _creator             = nullptr;
    void*                _creator_context_ptr = nullptr;
    std::vector<int32_t> _gestalt_arr;
};

// The type of a process that renders through RenderAudio.
class CEffectTypeRTAS : public CEffectType
{
public:
    using CEffectType::CEffectType;
};
