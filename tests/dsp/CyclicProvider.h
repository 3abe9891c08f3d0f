/*
 * Feeds a mip mapper from a function instead of a file, and records how it was used. A test sets
 * _restart_err or _fail_at_get beforehand to provoke an error, then reads the counters and the
 * restart position.
 */
#pragma once

#include "dsp/osc/SampleData.h"
#include "dsp/osc/SampleMipMapper.h"

#include <functional>
#include <utility>

namespace tvx::test
{

// Delivers fnc(index mod len) from any index on, as the sample reader does with a file.
class CyclicProvider : public dsp::SampleMipMapper<dsp::SampleDataMip>::SampleProviderInterface
{
public:
    // len must not be 0, as positions are reduced modulo it.
    CyclicProvider(long len, std::function<double(long)> fnc) : _len(len), _fnc(std::move(fnc)) {}

    int restart(long pos) override
    {
        _restart_pos = pos;
        _pos         = pos;
        return _restart_err;
    }
    int get_block(float dst_ptr[], long nbr_spl) override
    {
        // Counting comes first, so 1 fails the first call, and the default -1 is never met. A
        // failing call leaves the position and the destination untouched.
        if (++_nbr_get == _fail_at_get) { return -1234; }
        for (long i = 0; i < nbr_spl; ++i, ++_pos)
        {
            // % keeps the sign of a negative position: with len 10, -3 gives -3, then 7.
            dst_ptr[i] = static_cast<float>(_fnc(((_pos % _len) + _len) % _len));
        }
        _nbr_read += nbr_spl;
        return 0;
    }
    int store_block(short dst_ptr[], const float src_ptr[], long nbr_spl) override
    {
        dsp::SampleMipMapper<dsp::SampleDataMip>::store_block_16(dst_ptr, src_ptr, nbr_spl);
        return 0;
    }
    int stop() override
    {
        ++_nbr_stop;
        return 0;
    }

    long                        _len;
    std::function<double(long)> _fnc;
    long                        _pos         = 0;
    long                        _restart_pos = 0;
    int                         _restart_err = 0;
    int                         _fail_at_get = -1;
    int                         _nbr_get     = 0;
    long                        _nbr_read    = 0;
    int                         _nbr_stop    = 0;
};

}  // namespace tvx::test
