#pragma once

// Text and step helpers shared by the product's parameter classes. Buffers are the caller's,
// max_len counts the terminator; every text is cut to fit and always terminated.

// floor(x + 0.5) by the doubling trick (halves round up).
int param_nearest(double x) noexcept;

// fmt_0 (a literal with one double) of val, cut to max_nbr_char characters (-1: no cut).
void print_num_cut(char* txt_0, long max_len, const char* fmt_0, double val, int max_nbr_char);

// Reads one number with "%lf"; "nan" is no number. ok_flag is only ever set.
bool scan_num(const char* txt_0, double& val) noexcept;

// Linear gain in decibels: "-oo" at or below 1e-5, else "%.1f" cut after 5 characters.
void print_gain_db(char* txt_0, long max_len, double gain);
// "oo" anywhere (any case) is gain 0; else decibels, at most max_gain.
double scan_gain_db(const char* txt_0, bool& ok_flag, double max_gain);

// The name of index nearest(val), "### ERROR ###" past the list.
void print_name_list(char* txt_0, long max_len, double val, const char* const name_arr[],
                     int nbr_names);
// The first name of the list found inside the text (any case) gives its index; numbers are not
// read. -1 when no name is found.
int find_name_in_txt(const char* txt_0, const char* const name_arr[], int nbr_names) noexcept;
// The same, else a number, clamped to the list.
double scan_name_list(const char* txt_0, bool& ok_flag, const char* const name_arr[],
                      int nbr_names);

// Stepped mappings: two steps 0..1 and three steps 0..2.
double two_steps_n_to_d(float val) noexcept;
float  two_steps_d_to_n(double val) noexcept;
double three_steps_n_to_d(float val) noexcept;
float  three_steps_d_to_n(double val) noexcept;
