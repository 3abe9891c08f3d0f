#pragma once

#include <sndfile.h>

// libsndfile opens a file without close-on-exec, so a program the plug-in starts while it is
// held (the web page opener, a file dialog) would inherit it: the file is opened here with the
// flag and handed over. fd receives the descriptor, which stays the caller's: close_sample_file
// closes both. Null (and fd -1) when the file cannot be opened or read as a sound file. Without
// the file's name libsndfile cannot guess a headerless file's format from its extension: such a
// file does not open, where by name it would open as raw data.
SNDFILE* open_sample_file(const char* sys_path_0, SF_INFO& info, int& fd) noexcept;
void     close_sample_file(SNDFILE*& file_ptr, int& fd) noexcept;
