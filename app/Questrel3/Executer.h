#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// Runs one shell command line of the installation script at a time in a child process, without
// blocking the window: exec starts it, is_finished polls it. Its standard output and error go to
// "Executer_execute.out" and "Executer_execute.err" in a private folder (mode 0700) made for
// each command, and reach the log once the command has ended; the folder is then removed. A
// failing command is only logged and counted.
//
// The command runs in a process group of its own, led by a small supervising process (the
// installer's child, whose pid get_pid gives, named "tvx-step-watch") that runs a guard
// ("tvx-step-guard"), which runs the shell; the supervisor ends with the line's status. A
// command still running when the installer ends (its Executer destroyed, the process ended by its
// window or by SIGTERM, SIGINT or SIGHUP) is stopped: SIGTERM to its group, whose steps undo what
// they did (install_tree.sh), then SIGKILL to what is left after STOP_WAIT_S; its folder is
// removed. A signal's stop is told on standard error and in the log, with what the step wrote on
// its standard error; between two steps, what was done and what was not (the note). Whoever of
// the three dies without a word (SIGKILL), the others stop the command the same way: the
// supervisor when the installer dies, the guard when the supervisor dies, the installer (polling)
// and the supervisor when the one below them is killed; the last one left tells the log and
// removes the folder, however slowly the killed end: a watcher that cannot be sure whether the
// one above will tell waits for it to end or tell. The folder is locked (flock) while it lives,
// so a later run removes the folders of killed runs and never a running one's.
class Executer
{
public:
    static const char* const OUT_NAME_0;  // "Executer_execute.out"
    static const char* const ERR_NAME_0;  // "Executer_execute.err"
    // Status of a command that could not be started.
    static constexpr int STATUS_NOT_STARTED = 127;

    // How long a stopped command may take to undo its work before it is killed.
    static constexpr double STOP_WAIT_S = 30;

    // The private folders are made in $TMPDIR when it names an absolute folder, else in /tmp.
    Executer();
    explicit Executer(const std::string& work_parent);
    virtual ~Executer();
    Executer(const Executer&)            = delete;
    Executer& operator=(const Executer&) = delete;

    void exec(const std::string& cmd);
    bool is_finished(int& status);

    static void write_file(const std::string& content, const std::string& path);
    // The text as one shell word: single-quoted, a quote written as '\''.
    static std::string shell_quote(const std::string& s);
    static void read_file(std::string& content, const std::string& path);

    // Where the private folder is made (before the first command).
    void        set_work_parent(const std::string& parent) { _work_parent = parent; }
    std::string get_out_path() const { return _work_dir + "/" + OUT_NAME_0; }
    std::string get_err_path() const { return _work_dir + "/" + ERR_NAME_0; }
    const std::string& get_work_dir() const noexcept { return _work_dir; }
    int  get_nbr_failed() const noexcept { return _nbr_failed; }
    pid_t get_pid() const noexcept { return _pid; }

    // Stops the running command as described above; its output reaches the log.
    void stop();
    // stop() for every Executer alive, their folders removed: before the process ends at once.
    static void stop_all();
    // SIGTERM, SIGINT and SIGHUP stop the running command and remove its folder (what a signal
    // handler can do), say so, then end the process by the signal.
    static void install_signal_handlers();
    // Removes the folders "Executer.XXXXXX" below parent that this user owns and no live run
    // holds, with the two output files in them; anything else inside keeps a folder.
    static void remove_leftovers(const std::string& parent);

    // What a signal between two installation steps tells: that the installation is not complete,
    // what was done and what was not (a text for standard error, lines for the log). Empty: none.
    struct Note
    {
        std::string              err_text;
        std::vector<std::string> log_lines;
    };
    // Told from now on (none when empty).
    static void publish_note(const Note& note);
    static void clear_note() noexcept;
    // Told once the next command ends with status 0; a command that fails clears the note.
    void set_note_if_done(Note note) { _note_if_done = std::move(note); }

    // The program's arguments, which the supervising processes write their names over.
    static void set_program_args(int argc, char** argv) noexcept;

    // Tests shorten STOP_WAIT_S.
    static void set_stop_wait_s(double wait_s) noexcept;

    // Tests replace process creation to see a failed launch.
    static void set_fork_function(pid_t (*fork_fnc)()) noexcept;

private:
    bool make_work_dir();
    // The ended command's status counted and logged with its output; the folder removed.
    void finish(int status);
    // Removes and creates the file exclusively, not following a link at its name.
    static bool renew_file(const std::string& path);
    void remove_work_dir();

    // After a killed supervisor, whether its group has ended; once it has, the command ends.
    bool is_group_stopped(int& status);

    void close_alive() noexcept;

    pid_t       _pid         = 0;
    int         _alive_rd    = -1;  // the alive pipe, held while the command runs: see Executer.cpp
    int         _alive_wr    = -1;
    bool        _leader_gone = false;  // the supervisor killed, its group being stopped
    int         _leader_status = 0;
    bool        _killed        = false;
    long        _stop_until    = 0;  // monotonic ms
    std::string _work_parent;
    std::string _work_dir;
    int         _lock_fd = -1;  // the folder, locked while it lives
    int         _nbr_failed = 0;
    Note        _note_if_done;
};
