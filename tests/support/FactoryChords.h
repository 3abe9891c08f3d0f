#pragma once

// The factory check's eight-key chords: keys as a hand or two may press them, close and spread,
// from the bottom of the bass range to the top of the keyboard.
namespace tvx::test
{

struct FactoryChord
{
    const char* _name_0;
    int         _note_arr[8];
};

inline constexpr FactoryChord FACTORY_CHORDS[] = {
    {"close", {48, 52, 55, 59, 60, 64, 67, 71}},
    {"spread", {48, 55, 60, 64, 67, 72, 76, 79}},
    {"held", {48, 52, 55, 59, 62, 65, 69, 72}},
    {"cluster", {60, 61, 62, 63, 64, 65, 66, 67}},
    {"four octaves down", {36, 43, 48, 55, 60, 67, 72, 84}},
    {"four octaves up", {48, 60, 64, 67, 72, 79, 84, 96}},
    {"low close", {36, 40, 43, 47, 48, 52, 55, 59}},
    {"low spread", {24, 31, 36, 43, 48, 52, 55, 60}},
    {"high", {72, 74, 76, 77, 79, 81, 83, 84}},
    {"open high", {60, 67, 72, 76, 79, 84, 88, 91}},
    {"low open", {36, 43, 48, 52, 55, 60, 64, 67}},
    {"high cluster", {84, 86, 88, 89, 91, 93, 95, 96}},
};

}  // namespace tvx::test
