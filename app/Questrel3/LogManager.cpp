/*
 * Keeps one log file for the run, opened when the single instance is first used and closed by
 * log_end() or the destructor. log() and log_fatal() both go through write(), which drops the line
 * when there is no file, so a log that cannot be opened does not stop the installer. log_fatal()
 * also keeps the formatted cause, then throws the FatalException with the texts for the user.
 * g_opening_flag keeps messages logged during the opening away from the unfinished instance.
 */
#include "Questrel3/LogManager.h"

#include "Questrel3/FatalException.h"
#include "Questrel3/Platform.h"
#include "Questrel3/ResourceManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

const char* const LogManager::FALLBACK_ERROR_0 = "An unexpected error occurred.";
const char* const LogManager::FALLBACK_EXPLANATION_0 = "The installation cannot go on.";

namespace
{

constexpr size_t MAX_PATH_LEN = 1024;

// Set while the instance opens its file: what it reads must not come back to it.
bool g_opening_flag = false;
std::string g_last_fatal_cause;
// Of a type that a signal handler may read while the program changes it; -1 means no log is open.
volatile sig_atomic_t g_log_fd = -1;

std::string banner(const char* title_0)
{
    std::string b = std::string("/**** ") + title_0 + " ";
    // Stars fill up to 77 characters and the slash makes 78, the width of the header's first line.
    // A longer title is not cut.
    while (b.size() < 77) { b += '*'; }
    return b + "/";
}

constexpr uint32_t code(char a, char b, char c, char d) noexcept
{
    // The first letter takes the top byte: 's','y','s','v' gives 0x73797376. Going through uint8_t
    // keeps a negative char from spreading its sign over the other bytes.
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) |
           (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d));
}

// Opens for writing, emptied, without following a link at the name, mode 0600; only a regular
// file (a FIFO or device at that name is not written).
FILE* open_log_file(const std::string& path)
{
    // O_NONBLOCK makes opening a FIFO without a reader fail at once instead of hanging. O_TRUNC is
    // left out because the file is emptied only after its type is known.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          0600);
    if (fd < 0) { return nullptr; }
    struct stat st{};
    // The checks use the descriptor, not the path, so they apply to the very file that was opened
    // even if the name changes meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0)
    {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = ::fdopen(fd, "w");
    // Once fdopen() succeeds the stream owns the descriptor and fclose() closes it; only on
    // failure must it be closed by hand.
    if (f == nullptr) { ::close(fd); }
    return f;
}

}  // namespace

LogManager& LogManager::use_instance()
{
    static LogManager instance;
    return instance;
}

LogManager::LogManager() { open(); }

LogManager::~LogManager() { close(); }

void LogManager::open()
{
    bool        make_flag = false;
    std::string folder    = installer::platform::get_user_logs_folder(&make_flag);
    if (folder.empty() || folder.size() > MAX_PATH_LEN) { return; }
    // "/home/u/Logs//" becomes "/home/u/Logs", while a lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/') { folder.pop_back(); }
    // A missing name leaves the installer without a log rather than failing through the log
    // being opened.
    g_opening_flag = true;
    const bool ok  = ResourceManager::read_text("log_name.txt", _file_name) == 0;
    g_opening_flag = false;
    if (!ok) { return; }
    // A fresh account has no Logs folder yet; the log is private, and so is what holds it.
    if (make_flag) { installer::platform::make_folders(folder, 0700); }
    _path     = folder + "/" + _file_name;
    _file_ptr = open_log_file(_path);
    if (_file_ptr != nullptr)
    {
        write_header();
        // Published after the header is written and flushed, so that output sent straight to the
        // descriptor comes after it.
        g_log_fd = ::fileno(_file_ptr);
    }
}

void LogManager::write_header()
{
    std::string stars(77, '*');
    std::fprintf(_file_ptr, "/%s\n\n", stars.c_str());
    std::fprintf(_file_ptr, "        LogManager output\n");
    std::fprintf(_file_ptr, "\n*Tab=3%s/\n", std::string(71, '*').c_str());
    std::fprintf(_file_ptr, "\n\n\n");
    std::fprintf(_file_ptr, "%s\n\n", banner("INSTALLER INFORMATIONS").c_str());
    std::string bundle = installer::platform::get_bundle_path();
    if (bundle.size() > MAX_PATH_LEN) { bundle.resize(MAX_PATH_LEN); }
    std::fprintf(_file_ptr, "\tBundle Path       = %s\n", bundle.c_str());
    std::fprintf(_file_ptr, "\n\n\n");
    std::fprintf(_file_ptr, "%s\n\n", banner("SYSTEM INFORMATIONS").c_str());
    struct Line
    {
        const char* label_0;
        uint32_t    selector;
    };
    static const Line lines[] = {
        {"System version   ", code('s', 'y', 's', 'v')},
        {"System update    ", code('s', 'y', 's', 'u')},
        {"Carbon version   ", code('c', 'b', 'o', 'n')},
        {"QuickTime version", code('q', 't', 'i', 'm')},
        {"ImageComp version", code('i', 'c', 'm', 'p')},
        {"MacOS Compat     ", code('b', 'b', 'o', 'x')},
        {"CPU type         ", code('c', 'p', 'u', 't')},
        {"HFS+ API support ", 12},
        {"inter posix path ", 14},
    };
    for (const Line& l : lines)
    {
        const uint32_t val = installer::platform::get_system_value(l.selector);
        std::fprintf(_file_ptr, "\t%s = 0x%08X\n", l.label_0, unsigned(val));
    }
    std::fprintf(_file_ptr, "\n\n\n");
    std::fprintf(_file_ptr, "%s\n\n", banner("LOG").c_str());
    std::fflush(_file_ptr);
}

void LogManager::close()
{
    if (_file_ptr != nullptr)
    {
        // Cleared before fclose(), so a signal arriving in between does not pick up a closed
        // descriptor, or one reused for another file.
        g_log_fd = -1;
        std::fclose(_file_ptr);
        // Makes a second close() harmless, such as the destructor's after log_end(), and turns
        // later log lines into no-ops.
        _file_ptr = nullptr;
    }
}

void LogManager::write(const char* format_0, va_list ap)
{
    // Must come before use_instance(): at first use the constructor is still running, and entering
    // the initialization of the same static again is undefined behaviour.
    if (g_opening_flag) { return; }
    LogManager& lm = use_instance();
    if (lm._file_ptr == nullptr) { return; }
    std::fputc('\t', lm._file_ptr);
    std::vfprintf(lm._file_ptr, format_0, ap);
    std::fputc('\n', lm._file_ptr);
    // Flushed line by line, so the lines already logged are not lost in the buffer if the process
    // ends abruptly.
    std::fflush(lm._file_ptr);
}

void LogManager::log(const char* format_0, ...)
{
    va_list ap;
    va_start(ap, format_0);
    write(format_0, ap);
    va_end(ap);
}

void LogManager::log_fatal(const char* format_0, ...)
{
    va_list ap;
    va_start(ap, format_0);
    va_list ap_copy;
    // write() uses up ap, so the second formatting needs a copy of its own, taken beforehand.
    va_copy(ap_copy, ap);
    write(format_0, ap);
    va_end(ap);
    char cause[1024];
    std::vsnprintf(cause, sizeof(cause), format_0, ap_copy);
    va_end(ap_copy);
    // Holds at most 1023 characters; the log line itself is not cut. The user's texts do not
    // include this cause.
    g_last_fatal_cause = cause;
    // Read without going through log_fatal again: a missing text must not recurse.
    std::string error;
    std::string explanation;
    if (ResourceManager::read_text("error.unexpected.txt", error) != 0)
    {
        error = FALLBACK_ERROR_0;
    }
    if (ResourceManager::read_text("explanation.unexpected.txt", explanation) != 0)
    {
        explanation = FALLBACK_EXPLANATION_0;
    }
    // The user is told where the log is, or that there is none to send.
    throw FatalException(error, explanation + " " + describe_log());
}

std::string LogManager::describe_log()
{
    // While the log opens, there is none yet.
    const std::string path = g_opening_flag ? std::string() : use_instance().get_path();
    if (path.empty()) { return "No log could be written."; }
    return "A log has been created: " + path + ". Please send it to us.";
}

// Only reads the variable and does not touch the instance, since a signal handler must neither
// construct it nor use its stream.
int LogManager::get_fd_for_signal() noexcept { return int(g_log_fd); }

const std::string& LogManager::get_last_fatal_cause() noexcept { return g_last_fatal_cause; }

void LogManager::log_end()
{
    LogManager& lm = use_instance();
    // A second call ends here, so the closing banner is written once per opened file.
    if (lm._file_ptr == nullptr) { return; }
    std::fprintf(lm._file_ptr, "\n\n\n%s\n", banner("EOF").c_str());
    lm.close();
}

void LogManager::reopen_for_test()
{
    LogManager& lm = use_instance();
    lm.close();
    lm._file_name.clear();
    // Opening empties the file, so under an unchanged name the earlier lines are gone.
    lm.open();
}
