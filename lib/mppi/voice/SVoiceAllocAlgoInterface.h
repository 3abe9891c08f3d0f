#pragma once

namespace mppi
{

class SVoiceAllocator;

class SVoiceAllocAlgoInterface
{
public:
    virtual ~SVoiceAllocAlgoInterface() = default;

    void set_allocator(const SVoiceAllocator& allocator) { _allocator_ptr = &allocator; }
    const SVoiceAllocator& use_allocator() const { return *_allocator_ptr; }

    // Slot for a new note; negative means no voice.
    int allocate_voice() { return do_allocate_voice(); }

protected:
    virtual int do_allocate_voice() = 0;

private:
    const SVoiceAllocator* _allocator_ptr = nullptr;
};

}  // namespace mppi
