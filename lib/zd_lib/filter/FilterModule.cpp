#include "zd_lib/filter/FilterModule.h"

#include <mutex>

namespace zd_lib
{

int32_t FilterModule::_filter_type_to_breed[NBR_FILTER_TYPES];
int32_t FilterModule::_filter_shape[NBR_FILTER_TYPES];
int32_t FilterModule::_filter_cascade[NBR_FILTER_TYPES];

FilterModule::FilterModule()
{
    init_tables();
    set_type(4);
}

void FilterModule::init_tables()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       struct Row
                       {
                           FilterBreed _breed;
                           int32_t     _shape;
                           int32_t     _cascade;
                       };
                       constexpr int32_t POS = FilterBreedComb::Polarity_POSITIVE;
                       constexpr int32_t NEG = FilterBreedComb::Polarity_NEGATIVE;
                       // Stored in programs: rows never move.
                       static constexpr Row row_arr[NBR_FILTER_TYPES] = {
                           {FilterBreed_SVF, FilterShape_LP, 1},        // LP SVF 12dB
                           {FilterBreed_SVF, FilterShape_LP, 2},        // LP SVF 24dB
                           {FilterBreed_SVF, FilterShape_LP, 3},        // LP SVF 36dB
                           {FilterBreed_SHELF, FilterShape_LP, 0},      // LP STD 6dB
                           {FilterBreed_BIQUAD, FilterShape_LP, 1},     // LP STD 12dB
                           {FilterBreed_BIQUAD, FilterShape_LP, 2},     // LP STD 24dB
                           {FilterBreed_BIQUAD, FilterShape_LP, 3},     // LP STD 36dB
                           {FilterBreed_SVF, FilterShape_HP, 1},        // HP SVF 12dB
                           {FilterBreed_SVF, FilterShape_HP, 2},        // HP SVF 24dB
                           {FilterBreed_SVF, FilterShape_HP, 3},        // HP SVF 36dB
                           {FilterBreed_SHELF, FilterShape_HP, 0},      // HP STD 6dB
                           {FilterBreed_BIQUAD, FilterShape_HP, 1},     // HP STD 12dB
                           {FilterBreed_BIQUAD, FilterShape_HP, 2},     // HP STD 24dB
                           {FilterBreed_BIQUAD, FilterShape_HP, 3},     // HP STD 36dB
                           {FilterBreed_SVF, FilterShape_BP, 1},        // BP SVF 6dB
                           {FilterBreed_SVF, FilterShape_BP, 2},        // BP SVF 12dB
                           {FilterBreed_SVF, FilterShape_BP, 2},        // BP SVF 18dB, as 12dB
                           {FilterBreed_BIQUAD, FilterShape_BP, 1},     // BP STD 6dB
                           {FilterBreed_BIQUAD, FilterShape_BP, 2},     // BP STD 12dB
                           {FilterBreed_BIQUAD, FilterShape_BP, 3},     // BP STD 18dB
                           {FilterBreed_SVF, FilterShape_PEAK, 1},      // Peak SVF 2-p
                           {FilterBreed_SVF, FilterShape_PEAK, 2},      // Peak SVF 4-p
                           {FilterBreed_BIQUAD, FilterShape_PEAK, 1},   // Peak STD 2-p
                           {FilterBreed_BIQUAD, FilterShape_PEAK, 2},   // Peak STD 4-p
                           {FilterBreed_SVF, FilterShape_NOTCH, 1},     // Notch SVF
                           {FilterBreed_BIQUAD, FilterShape_NOTCH, 1},  // Notch STD
                           {FilterBreed_MOOG, FilterShape_LP, 0},       // LP Moog
                           {FilterBreed_COMB, POS, 0},                  // Comb +
                           {FilterBreed_COMB, NEG, 0},                  // Comb -
                           {FilterBreed_RING_MOD, FilterShape_LP, 0},   // Ring Mod
                       };
                       for (int t = 0; t < NBR_FILTER_TYPES; ++t)
                       {
                           _filter_type_to_breed[t] = row_arr[t]._breed;
                           _filter_shape[t]         = row_arr[t]._shape;
                           _filter_cascade[t]       = row_arr[t]._cascade;
                       }
                   });
}

FilterModule::FilterBreed
FilterModule::get_filter_breed_from_filter_type(FilterType type) const noexcept
{
    if (type < 0 || type >= NBR_FILTER_TYPES) { return FilterBreed_NONE; }
    return FilterBreed(_filter_type_to_breed[type]);
}

int FilterModule::get_filter_shape(FilterType type) noexcept
{
    if (type < 0 || type >= NBR_FILTER_TYPES) { return -1; }
    return _filter_shape[type];
}

int FilterModule::get_filter_cascade(FilterType type) noexcept
{
    if (type < 0 || type >= NBR_FILTER_TYPES) { return -1; }
    return _filter_cascade[type];
}

// Coefficients are left to the breed's next update.
void FilterModule::set_type(FilterType type) noexcept
{
    if (type == _type || type < 0 || type >= NBR_FILTER_TYPES) { return; }
    _type               = -1;
    const auto    breed = FilterBreed(_filter_type_to_breed[type]);
    const int32_t shape = _filter_shape[type];
    const int32_t nbr   = _filter_cascade[type];
    set_filter_breed(breed);
    switch (breed)
    {
    case FilterBreed_BIQUAD:
    {
        auto& b = std::get<FilterBreedBiquad>(_in_place);
        b.set_shape(FilterShape(shape));
        b.set_nbr_stages(nbr);
        break;
    }
    case FilterBreed_SHELF:
        std::get<FilterBreedShelf>(_in_place).set_shape(FilterShape(shape));
        break;
    case FilterBreed_SVF:
    {
        auto& b = std::get<FilterBreedSvf>(_in_place);
        b.set_shape(FilterShape(shape));
        b.set_nbr_stages(nbr);
        break;
    }
    case FilterBreed_COMB: _comb.set_polarity(FilterBreedComb::Polarity(shape)); break;
    default: break;
    }
    _type = type;
    _breed_ptr->set_freq(_freq);
    _breed_ptr->set_reso(_reso);
    _breed_ptr->set_aux(_fatness);
}

// A breed left and taken again starts from its construction state, except the comb, which keeps
// its settings (its line is cleared by the rate hand-over).
void FilterModule::set_filter_breed(FilterBreed breed) noexcept
{
    if (breed == _breed) { return; }
    _in_place.emplace<std::monostate>();
    _breed     = FilterBreed_NONE;
    _breed_ptr = nullptr;
    switch (breed)
    {
    case FilterBreed_BIQUAD: _breed_ptr = &_in_place.emplace<FilterBreedBiquad>(); break;
    case FilterBreed_SHELF: _breed_ptr = &_in_place.emplace<FilterBreedShelf>(); break;
    case FilterBreed_SVF: _breed_ptr = &_in_place.emplace<FilterBreedSvf>(); break;
    case FilterBreed_MOOG: _breed_ptr = &_in_place.emplace<FilterBreedMoog>(); break;
    case FilterBreed_COMB: _breed_ptr = &_comb; break;
    case FilterBreed_RING_MOD: _breed_ptr = &_in_place.emplace<FilterBreedRingMod>(); break;
    default: return;
    }
    _breed = breed;
    // The rate is unchanged here, so the comb's line keeps its length and only gets cleared.
    _breed_ptr->set_sample_freq(_sample_freq);
}

// The comb takes the rate even while inactive, so that switching to it later on the audio thread
// finds its line already sized.
void FilterModule::set_sample_freq(float fs)
{
    _sample_freq = fs;
    if (_breed_ptr != &_comb) { _comb.set_sample_freq(fs); }
    _breed_ptr->set_sample_freq(fs);
}

void FilterModule::set_freq(float freq) noexcept
{
    _freq = freq;
    _breed_ptr->set_freq(freq);
}

void FilterModule::set_reso(float reso) noexcept
{
    _reso = reso;
    _breed_ptr->set_reso(reso);
}

void FilterModule::set_fatness(float fatness) noexcept
{
    _fatness = fatness;
    _breed_ptr->set_aux(fatness);
}

void FilterModule::process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept
{
    if (nbr_spl <= 0) { return; }
    if (_breed_ptr->is_update_needed()) { _breed_ptr->update_filter(); }
    _breed_ptr->process_block(dst_ptr, src_ptr, nbr_spl);
}

}  // namespace zd_lib
