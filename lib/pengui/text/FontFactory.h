#pragma once

namespace pengui
{

class ApicFile;
class FontInterface;

// Makes a font from an "apic2" font resource: a mask sheet gives a UnicolorFont, an 8-bit alpha
// sheet a MulticolorFont. One process-wide factory; main thread only.
class FontFactory
{
public:
    virtual ~FontFactory() = default;

    static FontFactory& get_instance()
    {
        FontFactory* ptr = use_installed();
        return (ptr != nullptr) ? *ptr : use_default();
    }
    // Replaces the factory (a test double); null restores the built-in one.
    static void install(FontFactory* factory_ptr) noexcept { use_installed() = factory_ptr; }

    // A new font the caller owns, pointing into the resource's bytes. Throws std::runtime_error
    // when the resource is missing, damaged or not a font sheet.
    virtual FontInterface* create(const char* name_0);

    // The font of a validated resource; the name labels the errors.
    static FontInterface* create_from(const ApicFile& file, const char* name_0);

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
