#pragma once

namespace pengui
{

class ApicFile;
class PicDataInterface;

// Makes picture data from an "apic2" picture resource. One process-wide factory; main thread only.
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
    // Replaces the factory (a test double); null restores the built-in one.
    static void install(PicDataFactory* factory_ptr) noexcept { use_installed() = factory_ptr; }

    // New picture data the caller owns, pointing into the resource's bytes. Throws
    // std::runtime_error when the resource is missing, damaged or not a picture.
    virtual PicDataInterface* create(const char* name_0);

    // The picture data of a validated resource; the name labels the errors.
    static PicDataInterface* create_from(const ApicFile& file, const char* name_0);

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
