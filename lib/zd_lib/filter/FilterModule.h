#pragma once

#include "zd_lib/filter/FilterBreedBiquad.h"
#include "zd_lib/filter/FilterBreedComb.h"
#include "zd_lib/filter/FilterBreedMoog.h"
#include "zd_lib/filter/FilterBreedRingMod.h"
#include "zd_lib/filter/FilterBreedShelf.h"
#include "zd_lib/filter/FilterBreedSvf.h"
#include "zd_lib/filter/FilterType.h"

#include <cstdint>
#include <variant>

namespace zd_lib
{

// Band filter of one of the 30 types, built from six breeds. The comb is a permanent member (it
// is the only breed with heap memory); the others are built in place when the type needs them,
// so a type change never allocates at an unchanged sample rate. Audio thread, except
// construction and set_sample_freq.
class FilterModule
{
public:
    enum FilterBreed : int32_t
    {
        FilterBreed_NONE = -1,
        FilterBreed_BIQUAD,
        FilterBreed_SHELF,
        FilterBreed_SVF,
        FilterBreed_MOOG,
        FilterBreed_COMB,
        FilterBreed_RING_MOD,

        FilterBreed_NBR_ELT
    };

    FilterModule();
    virtual ~FilterModule()                      = default;
    FilterModule(const FilterModule&)            = delete;
    FilterModule& operator=(const FilterModule&) = delete;

    // Built once per process, whoever constructs the first module; safe from any thread.
    static void init_tables();

    FilterBreed get_filter_breed_from_filter_type(FilterType type) const noexcept;
    static int  get_filter_shape(FilterType type) noexcept;    // -1 outside 0..29
    static int  get_filter_cascade(FilterType type) noexcept;  // -1 outside 0..29

    // Numbers outside 0..29 are ignored.
    void set_type(FilterType type) noexcept;
    void set_filter_breed(FilterBreed breed) noexcept;

    void set_sample_freq(float fs);  // may resize the comb's line
    void set_freq(float freq) noexcept;
    void set_reso(float reso) noexcept;
    void set_fatness(float fatness) noexcept;
    void update_filter() noexcept { _breed_ptr->update_filter(); }
    void clear_buffers() noexcept { _breed_ptr->clear_buffers(); }
    // dst may be src.
    void process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept;
    void get_aux_label(char txt_ptr[], long len) const noexcept
    {
        _breed_ptr->get_aux_label(txt_ptr, len);
    }

    FilterType                  get_type() const noexcept { return _type; }
    FilterBreed                 get_breed() const noexcept { return _breed; }
    float                       get_sample_freq() const noexcept { return _sample_freq; }
    float                       get_freq() const noexcept { return _freq; }
    float                       get_reso() const noexcept { return _reso; }
    float                       get_fatness() const noexcept { return _fatness; }
    const FilterBreedInterface& use_breed() const noexcept { return *_breed_ptr; }
    FilterBreedInterface&       use_breed() noexcept { return *_breed_ptr; }
    const FilterBreedComb&      use_comb() const noexcept { return _comb; }

private:
    using InPlace = std::variant<std::monostate, FilterBreedBiquad, FilterBreedShelf,
                                 FilterBreedSvf, FilterBreedMoog, FilterBreedRingMod>;

    static int32_t _filter_type_to_breed[NBR_FILTER_TYPES];
    static int32_t _filter_shape[NBR_FILTER_TYPES];
    static int32_t _filter_cascade[NBR_FILTER_TYPES];

    FilterType            _type        = -1;  // -1 until the first set_type and during one
    FilterBreed           _breed       = FilterBreed_NONE;
    float                 _sample_freq = 44100.f;  // Hz
    float                 _freq        = 2000.f;   // Hz
    float                 _reso        = 0.f;
    float                 _fatness     = 1.f;
    FilterBreedInterface* _breed_ptr   = nullptr;  // into _in_place, or &_comb
    InPlace               _in_place;
    FilterBreedComb       _comb;
};

}  // namespace zd_lib
