#pragma once

namespace pengui
{

class FontInterface;

// Makes a font from a font resource name. One process-wide factory; main thread only.
class FontFactory
{
public:
    virtual ~FontFactory() = default;

    static FontFactory& get_instance()
    {
        FontFactory* ptr = use_installed();
        return (ptr != nullptr) ? *ptr : use_default();
    }
    // Replaces the factory (a test double, the font reader); null restores the built-in one.
    static void install(FontFactory* factory_ptr) noexcept { use_installed() = factory_ptr; }

    // A new font the caller owns, or null when the resource cannot be read. The built-in factory
    // reads no format yet, so it answers null.
    virtual FontInterface* create(const char* /*name_0*/) { return nullptr; }

private:
    static FontFactory*& use_installed() noexcept
    {
        static FontFactory* ptr = nullptr;
        return ptr;
    }
    static FontFactory& use_default()
    {
        static FontFactory factory;
        return factory;
    }
};

}  // namespace pengui
