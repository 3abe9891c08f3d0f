#pragma once

#include "zd_lib/param/ParamVoicePercent.h"

namespace zd_lib
{

// Distortion character 0..1, from overdrive to punch; shown as percent and the nearer
// character's name, read as percent only.
class ParamVoiceDistType : public ParamVoicePercent
{
public:
    static const char* const TYPE_NAME_0[2];  // "Odrv", "Pnch"

    ~ParamVoiceDistType() override = default;
    void get_unit(char* txt_0, long max_len) const override;

protected:
    void do_get_name(char* txt_0, long max_len) const override;
    void do_print_val(char* txt_0, long max_len, double val) const override;
};

// Distortion drive 0..1.
class ParamVoiceDistLvl : public ParamVoicePercent
{
public:
    ~ParamVoiceDistLvl() override = default;

protected:
    void do_get_name(char* txt_0, long max_len) const override;
    void do_print_val(char* txt_0, long max_len, double val) const override;
};

// Distortion density 0..1.
class ParamVoiceDistDensity : public ParamVoicePercent
{
public:
    ~ParamVoiceDistDensity() override = default;

protected:
    void do_get_name(char* txt_0, long max_len) const override;
};

}  // namespace zd_lib
