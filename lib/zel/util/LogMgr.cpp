/*
 * Collects log records in a ring of slots and writes them to a file and an optional second stream.
 * A writer reserves a number in _reserved without a lock, fills the matching slot and publishes it
 * through the slot's _seq. Flushing runs under the mutex, takes slots in number order and advances
 * _consumed, which frees them for reuse. Methods ending in _no_lock take no lock themselves and
 * expect the caller to hold the mutex.
 */
#include "zel/util/LogMgr.h"

#include "zel/sys/CritSec.h"
#include "zel/sys/ThreadMgr.h"
#include "zel/sys/TimerFine.h"
#include "zel/txt/out/PrintNa.h"

namespace zel::util
{

// Declared in this order so that the instance is deleted before its mutex at unload.
std::atomic<LogMgr*>    LogMgr::_instance_fast_ptr{nullptr};
sys::Mutex              LogMgr::_instance_mutex;
std::unique_ptr<LogMgr> LogMgr::_instance_ptr;

LogMgr::LogMgr(sys::Mutex& mutex)
    : _mutex(mutex), _start_time(sys::TimerFine::read()), _slot_arr(new Slot[CACHE_SIZE])
{
}

LogMgr::~LogMgr()
{
    // A local copy, because a failed exchange overwrites its first argument. The shared pointer is
    // cleared only if it refers to this object.
    LogMgr* self_ptr = this;
    _instance_fast_ptr.compare_exchange_strong(self_ptr, nullptr);
    close_file_no_guard();
}

LogMgr& LogMgr::use_instance()
{
    // Once the instance exists no lock is taken: write_cache() must stay lock-free for threads
    // that cannot wait, the audio thread among them.
    LogMgr* const ptr = _instance_fast_ptr.load(std::memory_order_acquire);
    if (ptr != nullptr) { return *ptr; }
    sys::CritSec lock(_instance_mutex, true);
    // Tested again under the lock: another thread may have created the instance since the load
    // above.
    if (!_instance_ptr)
    {
        _instance_ptr.reset(new LogMgr(_instance_mutex));
        // Stored only after construction is complete; the release pairs with the acquire above, so
        // a thread that sees the pointer also sees a finished object.
        _instance_fast_ptr.store(_instance_ptr.get(), std::memory_order_release);
    }
    return *_instance_ptr;
}

// Returns false at once when the ring is full, leaving the caller to decide whether to wait.
bool LogMgr::try_cache(const char* msg_ptr, const char* scope_ptr, long line_nbr) noexcept
{
    uint64_t ord = _reserved.load(std::memory_order_relaxed);
    do {
        // At most CACHE_SIZE - 1 records are pending, so a reserved number never maps to a slot
        // that is still waiting to be written out.
        if (ord - _consumed.load(std::memory_order_acquire) >= CACHE_SIZE - 1) { return false; }
    } while (!_reserved.compare_exchange_weak(ord, ord + 1, std::memory_order_acq_rel,
                                              std::memory_order_relaxed));
    Slot& slot = _slot_arr[ord % CACHE_SIZE];
    slot._line.set_log(long(ord), sys::TimerFine::read() - _start_time, msg_ptr, scope_ptr,
                       line_nbr);
    // Publishing comes after the copy, so the flush never reads a half-filled record. The value
    // ord + 1 is unique to this lap: one lap earlier the same slot got ord + 1 - CACHE_SIZE.
    slot._seq.store(ord + 1, std::memory_order_release);
    return true;
}

bool LogMgr::write_cache_no_lock(const char* msg_ptr, const char* scope_ptr, long line_nbr)
{
    if (try_cache(msg_ptr, scope_ptr, line_nbr)) { return true; }
    // Full: this thread writes out the pending records first. A slot still being filled by a
    // lock-free writer holds the flush back for the few instants its copy takes.
    for (;;)
    {
        flush_no_lock();
        if (try_cache(msg_ptr, scope_ptr, line_nbr)) { return true; }
        sys::ThreadMgr::yield();
    }
}

// Takes the mutex only when the ring is full; otherwise the record just waits for a later flush.
void LogMgr::write_cache(const char* msg_ptr, const char* scope_ptr, long line_nbr)
{
    if (try_cache(msg_ptr, scope_ptr, line_nbr)) { return; }
    sys::CritSec lock(_mutex, true);
    write_cache_no_lock(msg_ptr, scope_ptr, line_nbr);
}

void LogMgr::write(const char* msg_ptr, const char* scope_ptr, long line_nbr)
{
    sys::CritSec lock(_mutex, true);
    write_no_lock(msg_ptr, scope_ptr, line_nbr);
}

void LogMgr::write_no_lock(const char* msg_ptr, const char* scope_ptr, long line_nbr)
{
    write_cache_no_lock(msg_ptr, scope_ptr, line_nbr);
    flush_no_lock();
}

void LogMgr::flush()
{
    sys::CritSec lock(_mutex, true);
    flush_no_lock();
}

// Uses the same limit as try_cache(), so true means that the next record would find no room.
bool LogMgr::needs_flush() const noexcept
{
    return _reserved.load(std::memory_order_acquire) - _consumed.load(std::memory_order_acquire) >=
           CACHE_SIZE - 1;
}

// Stops at the first unpublished slot, even if later ones are ready, so that the output keeps the
// order of the numbers.
void LogMgr::flush_no_lock()
{
    bool     written_flag = false;
    uint64_t ord          = _consumed.load(std::memory_order_relaxed);
    while (ord != _reserved.load(std::memory_order_acquire))
    {
        const Slot& slot = _slot_arr[ord % CACHE_SIZE];
        // A writer still filling its slot: its record goes out at the next flush.
        if (slot._seq.load(std::memory_order_acquire) != ord + 1) { break; }
        if (_file_ptr != nullptr) { flush_line(_file_ptr, slot._line, true); }
        if (_aux_ptr != nullptr) { flush_line(_aux_ptr, slot._line, false); }
        written_flag = true;
        ++ord;
        // Hands the slot back to the writers, so it must follow both flush_line() calls; earlier,
        // a writer could overwrite the record while it is being formatted.
        _consumed.store(ord, std::memory_order_release);
    }
    // One fflush() per batch instead of one per record, and none when nothing was written.
    if (written_flag)
    {
        if (_file_ptr != nullptr) { fflush(_file_ptr); }
        if (_aux_ptr != nullptr) { fflush(_aux_ptr); }
    }
}

void LogMgr::flush_line(FILE* stream_ptr, const LogLine& line, bool full_flag)
{
    // Built with the formatter: independent of the host's numeric locale.
    char              buf[LogLine::TXT_LEN * 2 + 128];
    txt::out::PrintNa p(buf, long(sizeof(buf)) - 1);
    if (full_flag)
    {
        // The second column is the id of the thread doing the flush, as a record stores none of
        // its own.
        p.print("%1%\t%2X%\t%3fp3v%\t%4%\t%5%")
            .arg(line.get_ord())
            .arg(sys::ThreadMgr::get_current_thread_id())
            .arg(line.get_date())
            .arg(line.get_msg())
            .arg(line.get_scope());
        if (line.get_line_nbr() > 0) { p.cat(", %1%").arg(line.get_line_nbr()); }
    }
    else { p.print("%1%\t").arg(line.get_msg()); }
    p.cat("\n");
    fputs(buf, stream_ptr);
}

// The previous file is closed first, even if the new one then cannot be opened; a failure
// therefore leaves no file open and an empty filename.
int LogMgr::open_file(const char* path_ptr)
{
    sys::CritSec lock(_mutex, true);
    close_file_no_lock();
    // The "e" asks for close-on-exec, so a program started by this process does not inherit the
    // log file.
    FILE* f = (path_ptr != nullptr) ? fopen(path_ptr, "we") : nullptr;
    if (f == nullptr) { return -1; }
    _file_ptr = f;
    _filename = path_ptr;
    // Records still pending from before the opening have lower numbers and so appear ahead of this
    // line.
    write_cache_no_lock("Log started", "", -1);
    flush_no_lock();
    return 0;
}

int LogMgr::close_file()
{
    sys::CritSec lock(_mutex, true);
    return close_file_no_lock();
}

int LogMgr::close_file_no_lock()
{
    close_file_no_guard_no_lock();
    _filename.clear();
    return 0;
}

int LogMgr::close_file_no_guard()
{
    if (_file_ptr != nullptr)
    {
        {
            sys::CritSec lock(_mutex, true);
            write_cache_no_lock("Log ended", "", -1);
            flush_no_lock();
        }
        {
            sys::CritSec lock(_mutex, true);
            flush_no_lock();
        }
        fclose(_file_ptr);
        _file_ptr = nullptr;
    }
    return 0;
}

int LogMgr::close_file_no_guard_no_lock()
{
    // Without an open file nothing happens, so repeated closing leaves no stray "Log ended"
    // records in the ring.
    if (_file_ptr != nullptr)
    {
        write_cache_no_lock("Log ended", "", -1);
        flush_no_lock();
        flush_no_lock();
        fclose(_file_ptr);
        _file_ptr = nullptr;
    }
    return 0;
}

// Returns a copy made under the lock, since opening and closing change the string.
std::string LogMgr::get_filename() const
{
    sys::CritSec lock(_mutex, true);
    return _filename;
}

void LogMgr::use_aux_stream(FILE* stream_ptr)
{
    sys::CritSec lock(_mutex, true);
    // Pending records go to the previous stream first; the new one starts with later records. The
    // stream stays the caller's and is not closed by this class.
    flush_no_lock();
    _aux_ptr = stream_ptr;
}

void LogMgr::stop_using_aux_stream()
{
    sys::CritSec lock(_mutex, true);
    // Writes out what is pending before letting go; afterwards the stream is no longer used here,
    // so its owner may close it.
    flush_no_lock();
    _aux_ptr = nullptr;
}

}  // namespace zel::util
