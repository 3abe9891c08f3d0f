/*
 * Polls the background part while one is connected and counts each call; after restore, calls only
 * count until a new connection.
 */
#include "engine/interim/SplDsp.h"

#include "presets/SplProcBkgInterface.h"

void SplDsp::check_events() noexcept
{
    if (_bkg_ptr != nullptr) { _bkg_ptr->check_events(); }
    _nbr_check.fetch_add(1, std::memory_order_relaxed);
}

void SplDsp::restore() noexcept
{
    _loader_ptr = nullptr;
    _bkg_ptr    = nullptr;
}

void SplDsp::do_report_sample_status(long, SplStatus, SampleLoadObj*) { ++_nbr_reports; }
