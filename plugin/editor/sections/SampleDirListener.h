#pragma once

#include "pengui/menu/MenuListenerInterface.h"

class ZDMalvarinBkg;

// The setup menu's "Select sample directory..." line: the folder the user picks becomes the
// background part's user sample folder (and "sample_path"), then the DSP part retries every
// sample that failed. A cancelled dialog changes nothing. Editor thread only.
class SampleDirListener : public pengui::MenuListenerInterface
{
public:
    static constexpr char TITLE_0[] = "Select your sample directory:";

    void set_bkg(ZDMalvarinBkg& bkg) noexcept { _bkg_ptr = &bkg; }

protected:
    // Does nothing without a background part; std::bad_cast, after the folder is stored, when
    // the background part's DSP part is not the product's.
    int do_act() override;

private:
    ZDMalvarinBkg* _bkg_ptr = nullptr;  // not owned
};
