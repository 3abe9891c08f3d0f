#pragma once

// Two-slot exchange for exactly one writer thread and one reader thread, for values of which
// only the newest matters (a whole bank, a folder path, a request). The newest value wins, each
// value is delivered at most once, and the reader never waits (it may be the audio thread).
//
// Besides the writer's busy flag, the reader raises its own busy flag around each attempt. The
// writer waits for that flag to drop before it picks a slot, so it can never fill the slot the
// reader is copying out of. Only the writer ever waits, and only for one copy.

#include <atomic>
#include <cstdint>
#include <thread>

namespace basic
{

template <typename T> class LockFreeBuffer
{
public:
    LockFreeBuffer()                                 = default;
    virtual ~LockFreeBuffer()                        = default;
    LockFreeBuffer(const LockFreeBuffer&)            = delete;
    LockFreeBuffer& operator=(const LockFreeBuffer&) = delete;

    // [owner] Copies val into both slots; slot 0 stays pending. Before the threads start.
    void init(const T& val);

    void write(const T& val);  // [writer]
    // [writer] In-place form of write(): fill the returned slot, then call end_write().
    T&   begin_write();
    void end_write() noexcept;
    // [writer] Runs fnc(const T& pending) on the newest value while the reader has not taken it
    // yet; false when nothing is pending. The reader may take it meanwhile: both only read it.
    template <typename F> bool visit_pending(F&& fnc) const;

    bool has_new_data() const noexcept;  // [reader]
    bool read(T& dest);                  // [reader] false when nothing pending or writer busy
    bool discard() noexcept;             // [reader] read() without the copy
    // [reader] read() with the copy done by copy_fnc(const T& pending), for a caller that copies
    // into storage of its own (for example without allocating on the audio thread).
    template <typename F> bool read_with(F&& copy_fnc);

private:
    // Destroyed in reverse order: slot 1, then slot 0.
    T                    _slot_0{};
    T                    _slot_1{};
    std::atomic<int32_t> _write_idx{0};
    std::atomic<int32_t> _read_idx{1};  // slot 0 counts as pending from the start
    std::atomic<bool>    _read_flag{false};
    std::atomic<bool>    _busy_flag{false};
    std::atomic<bool>    _reader_busy_flag{false};

    T& use_slot(int32_t idx) noexcept { return (idx == 0) ? _slot_0 : _slot_1; }
    const T& use_slot(int32_t idx) const noexcept { return (idx == 0) ? _slot_0 : _slot_1; }
};

template <typename T> void LockFreeBuffer<T>::init(const T& val)
{
    _slot_0 = val;
    _slot_1 = val;
}

template <typename T> void LockFreeBuffer<T>::write(const T& val)
{
    begin_write() = val;
    end_write();
}

template <typename T> T& LockFreeBuffer<T>::begin_write()
{
    // Sequentially consistent throughout: the writer's busy store and the reader's busy store
    // are each followed by a load of the other side's flag, so at least one side sees the other.
    _busy_flag.store(true);
    while (_reader_busy_flag.load()) { std::this_thread::yield(); }
    int32_t w = _write_idx.load();
    if (_read_idx.load() == w && _read_flag.load())
    {
        w = 1 - w;
        _write_idx.store(w);
        _read_flag.store(false);
    }
    return use_slot(w);
}

template <typename T> void LockFreeBuffer<T>::end_write() noexcept { _busy_flag.store(false); }

template <typename T> template <typename F> bool LockFreeBuffer<T>::visit_pending(F&& fnc) const
{
    // Only the writer fills slots, and it is the caller: the pending slot cannot change under
    // fnc.
    const int32_t w = _write_idx.load();
    if (_read_idx.load() == w) { return false; }
    fnc(use_slot(w));
    return true;
}

template <typename T> bool LockFreeBuffer<T>::has_new_data() const noexcept
{
    return _read_idx.load() != _write_idx.load();
}

template <typename T> template <typename F> bool LockFreeBuffer<T>::read_with(F&& copy_fnc)
{
    // Drops the reader's flag on every way out, a throwing copy included, so the writer never
    // waits forever.
    struct ReaderBusy
    {
        std::atomic<bool>& _flag;
        explicit ReaderBusy(std::atomic<bool>& flag) : _flag(flag) { _flag.store(true); }
        ~ReaderBusy() { _flag.store(false); }
    } reader_busy(_reader_busy_flag);

    _read_flag.store(true);
    const int32_t r = _read_idx.load();
    if (r == _write_idx.load() || _busy_flag.load()) { return false; }
    copy_fnc(static_cast<const T&>(use_slot(1 - r)));
    _read_idx.store(1 - r);
    return true;
}

template <typename T> bool LockFreeBuffer<T>::read(T& dest)
{
    return read_with([&dest](const T& src) { dest = src; });
}

template <typename T> bool LockFreeBuffer<T>::discard() noexcept
{
    return read_with([](const T&) {});
}

}  // namespace basic
