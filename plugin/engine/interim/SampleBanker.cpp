/*
 * Stores the bank's program count before counting the report, both atomically.
 */
#include "engine/interim/SampleBanker.h"

#include "mppi/core/BankManager.h"

void SampleBanker::reports_new_bank(const mppi::BankManager& bank) noexcept
{
    _last_nbr_prog.store(bank.get_nbr_prog());
    _nbr_reports.fetch_add(1);
}
