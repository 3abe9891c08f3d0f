#pragma once

namespace pengui
{

class PicDataInterface;

// Makes picture data from a picture resource name. One process-wide factory; main thread only.
class PicDataFactory
{
public:
    virtual ~PicDataFactory() = default;

    // The installed factory, or the built-in one.
    static PicDataFactory& get_instance()
    {
        PicDataFactory* ptr = use_installed();
        return (ptr != nullptr) ? *ptr : use_default();
    }
    // Replaces the factory (a test double, the apic reader); null restores the built-in one.
    static void install(PicDataFactory* factory_ptr) noexcept { use_installed() = factory_ptr; }

    // New picture data the caller owns, or null when the resource cannot be read or decoded. The
    // built-in factory decodes no format yet, so it answers null.
    virtual PicDataInterface* create(const char* /*name_0*/) { return nullptr; }

private:
    static PicDataFactory*& use_installed() noexcept
    {
        static PicDataFactory* ptr = nullptr;
        return ptr;
    }
    static PicDataFactory& use_default()
    {
        static PicDataFactory factory;
        return factory;
    }
};

}  // namespace pengui
