#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tvx::test
{

struct ProgramResult
{
    int         code = -1;  // exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
    long        max_rss_kb = 0;  // the program's peak resident memory
};

// Runs argv[0] with the arguments that follow, its output and errors caught in files inside
// scratch_dir. env entries ("NAME=value") replace those of the same name in this process's
// environment.
ProgramResult run_program(const std::vector<std::string>& argv, const std::string& scratch_dir,
                          const std::vector<std::string>& env = {});

// run_program that sends the program signal sig once ready() answers true (asked every
// millisecond while it runs, for at most 60 s).
ProgramResult run_program_signalled(const std::vector<std::string>& argv,
                                    const std::string& scratch_dir,
                                    const std::vector<std::string>& env, int sig,
                                    const std::function<bool()>& ready);
// The same, ready() given the program's process id (to look at what it holds open).
ProgramResult run_program_signalled(const std::vector<std::string>& argv,
                                    const std::string&              scratch_dir,
                                    const std::vector<std::string>& env, int sig,
                                    const std::function<bool(pid_t)>& ready);
// Whether process pid holds a file open whose path (as /proc shows it) contains part.
bool holds_file_open(pid_t pid, const std::string& part);

// A device node inside dir with the major and minor numbers of a system device (1, 3: the null
// device; 1, 7: the full device), so tests never touch /dev. False when making device nodes is not
// permitted here.
bool make_device_node(const std::string& path, unsigned major, unsigned minor);

// While it lives, this process and the programs it starts cannot write a file beyond max_bytes:
// such a write fails with EFBIG, as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(long max_bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&)            = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long _prev_cur    = 0;
    unsigned long _prev_max    = 0;
    void (*_prev_handler)(int) = nullptr;
};

}  // namespace tvx::test
