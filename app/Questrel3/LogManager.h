#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

// The installer's log: one plain-text file in the user's Logs folder, named by the resource
// "log_name.txt", with a header of installer and system information; every line is flushed at
// once. Without a file every line is dropped. Main thread only.
class LogManager
{
public:
    static LogManager& use_instance();

    static void log(const char* format_0, ...) __attribute__((format(printf, 1, 2)));
    // Logs the cause, then throws a FatalException with the unexpected-error texts.
    [[noreturn]] static void log_fatal(const char* format_0, ...)
        __attribute__((format(printf, 1, 2)));
    static void log_end();
    static void write(const char* format_0, va_list ap);

    // Texts when the unexpected-error resources themselves cannot be read.
    static const char* const FALLBACK_ERROR_0;
    static const char* const FALLBACK_EXPLANATION_0;

    virtual ~LogManager();
    LogManager(const LogManager&)            = delete;
    LogManager& operator=(const LogManager&) = delete;

    bool is_open() const noexcept { return _file_ptr != nullptr; }
    const std::string& get_file_name() const noexcept { return _file_name; }
    // The open log's full path; empty while no log is open.
    std::string get_path() const { return is_open() ? _path : std::string(); }

    // The sentence the alerts of errors end with: where the log is ("A log has been created:
    // PATH. Please send it to us."), or that none could be written.
    static std::string describe_log();
    // The open log's file descriptor, -1 without one: for a signal handler, which writes whole
    // lines to it directly (every line is flushed, so nothing of the stream's is pending).
    static int get_fd_for_signal() noexcept;
    // The cause of the last log_fatal, as it was logged.
    static const std::string& get_last_fatal_cause() noexcept;

    // Tests: closes the file and opens a fresh log as a new process would.
    static void reopen_for_test();

private:
    LogManager();
    void open();
    void write_header();
    void close();

    FILE*       _file_ptr = nullptr;
    std::string _file_name;
    std::string _path;
};
