#pragma once

// Identifiers and sizes of the plug-in state image: "PIID" ("VZDM"), "Sett" (the current
// program's image), "Bank" (the bank's image) and "Malv" (Malvarin and engine settings), all
// big-endian.

class StateChunk
{
public:
    static constexpr unsigned char _id_cur_settings[4] = {'S', 'e', 't', 't'};
    static constexpr unsigned char _id_cur_bank[4]     = {'B', 'a', 'n', 'k'};
    static constexpr unsigned char _id_m_state[4]      = {'M', 'a', 'l', 'v'};

    static constexpr int  NBR_PARAM       = 1216;
    static constexpr long EXTRA_BYTE_SIZE = 16788;
    static constexpr int  MAX_NBR_PROG    = 12;

    // "Malv" data
    static constexpr long MALV_SIZE        = 36;
    static constexpr long MALV_POS_SENSIT  = 0;   // f32, hidden parameter 5
    static constexpr long MALV_POS_OVRSPL  = 4;   // i8
    static constexpr long MALV_POS_CHANNEL = 5;   // i8, -1: all channels
    static constexpr long MALV_POS_MIDI_CH = 6;   // i16, hidden parameter 3, rounded
    static constexpr long MALV_POS_MODE    = 8;   // i16, hidden parameter 2, rounded
    static constexpr long MALV_POS_OFFSET  = 10;  // i16, hidden parameter 4, rounded
    static constexpr long MALV_POS_TIME    = 12;  // f32, hidden parameter 6
    static constexpr long MALV_POS_VOL     = 16;  // f32, hidden parameter 1
    static constexpr long MALV_POS_ZERO    = 20;  // 16 zero bytes, ignored on reading

    // Hidden-parameter indices
    static constexpr int HP_MASTER_VOL = 1;
    static constexpr int HP_MODE       = 2;
    static constexpr int HP_MIDI_CH    = 3;
    static constexpr int HP_OFFSET     = 4;
    static constexpr int HP_SENSIT     = 5;
    static constexpr int HP_TIME       = 6;

    // The current program and a bank of 12 programs of 1216 values and 16788 extra bytes.
    static long get_max_size() noexcept;
};
