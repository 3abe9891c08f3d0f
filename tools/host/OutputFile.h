#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace host
{

class HostError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Takes bytes in order; write throws HostError when they cannot be kept.
class ByteSink
{
public:
    virtual ~ByteSink()                                  = default;
    virtual void write(const void* data_ptr, size_t len) = 0;
};

// The destination of a program's output, chosen by what the path names:
// - nothing yet, or a regular file: a temporary file beside it, renamed over it by commit(), so a
//   failed run leaves the old file as it was (its permission bits are kept);
// - a symbolic link: followed to what it names, which is then written as above, so the link stays;
// - a device or a FIFO: written directly (/dev/null discards);
// - a folder or anything else: refused.
// Everything throws HostError with one line naming the path. An object that is not committed
// removes its temporary file. With Create::ON_FIRST_WRITE the temporary file is made by the first
// write (or finish) rather than at once, so that a run killed before its output is written leaves
// no empty file behind; the path is checked at once all the same.
class OutputFile : public ByteSink
{
public:
    enum class Create
    {
        AT_ONCE,
        ON_FIRST_WRITE
    };

    explicit OutputFile(const std::string& path, Create when = Create::AT_ONCE);
    ~OutputFile() override;
    OutputFile(const OutputFile&)            = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const void* data_ptr, size_t len) override;
    // Flushes and closes (both checked); the file is not yet in place. Several outputs of one run
    // are all finished before any is committed, so a failure leaves every old file as it was.
    void finish();
    // finish() when not done, then, for a file, puts it in place.
    void commit();

    // Whether the bytes go straight to the destination (device, FIFO).
    bool is_direct() const noexcept { return _direct_flag; }
    // The folder the temporary file lies in, ending in '/'; empty when direct.
    std::string get_folder() const
    {
        if (is_direct()) { return std::string(); }
        const size_t slash = _target_path.rfind('/');
        return (slash == std::string::npos) ? std::string("./") : _target_path.substr(0, slash + 1);
    }

    // The path symbolic links lead to (at most 40 of them); the path itself when it is none.
    static std::string resolve_links(const std::string& path);

private:
    [[noreturn]] void fail(const std::string& why) const;
    // Why a new file could not be made in the destination's folder (errno err).
    [[noreturn]] void fail_new_file(int err) const;
    void              open_temp();
    void              discard() noexcept;

    std::string _path;  // as given, for messages
    std::string _target_path;
    std::string _tmp_path;  // empty: direct, or not made yet
    int         _fd            = -1;
    bool        _direct_flag   = false;
    bool        _pending_flag  = false;  // the temporary file is still to be made
    bool        _finished_flag = false;
};

// Writes bytes through an OutputFile.
void write_file_safely(const std::string& path, const void* data_ptr, size_t len);

}  // namespace host
