// The JSON forms of the bill and of the side-ledger records (budgets, target
// days, savings, installments, asset logs, reminders, repeat rules).
#include "fuzz_support.h"

#include "common/bounded_json.h"
#include "core/db/beans/asset_log_bean.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/budget_bean.h"
#include "core/db/beans/installment_bean.h"
#include "core/db/beans/notify_bean.h"
#include "core/db/beans/recycle_date.h"
#include "core/db/beans/repeat_bean.h"
#include "core/db/beans/saving_bank_bean.h"
#include "core/db/beans/target_day_bean.h"
#include "core/managers/budget_statistics.h"
#include "core/managers/saving_plan_records.h"

#include <nlohmann/json.hpp>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    refusedOrRead([&] {
        const nlohmann::ordered_json form = BoundedJson::parseOrdered(textOf(data, size));
        refusedOrRead([&] { (void)BillBean::formJson(form).toJson(); });
        refusedOrRead([&] { (void)BudgetBean::formJson(form); });
        refusedOrRead([&] { (void)BudgetSetting::fromJson(form).toJson(); });
        refusedOrRead([&] { (void)TargetDayBean::fromJson(form); });
        refusedOrRead([&] {
            SavingBankBean plan = SavingBankBean::fromJson(form);
            // The slot walk is bounded by its own limits; the count is held
            // down only so that one input stays within the run's time limit.
            if (plan.times)
                plan.times = std::clamp<qint64>(*plan.times, -5, 20000);
            const QList<SavingRecord> pending = SavingPlanRecords::todoRecords(plan);
            for (qsizetype i = 1; i < pending.size(); ++i)
                if (pending.at(i).date < pending.at(i - 1).date)
                    __builtin_trap();
            (void)SavingPlanRecords::savedRecords(plan);
            (void)plan.targetMoney();
            (void)plan.endDateString();
        });
        refusedOrRead([&] { (void)SavingRecord::fromJson(form); });
        refusedOrRead([&] { (void)InstallmentComponent::fromJson(form); });
        refusedOrRead([&] { (void)InstallmentExtraInfo::fromJson(form); });
        refusedOrRead([&] { (void)MortgageInfo::fromJson(form); });
        refusedOrRead([&] { (void)AssetLog::fromJson(form); });
        refusedOrRead([&] { (void)NotifyBean::fromJson(form); });
        refusedOrRead([&] { (void)RecycleDate::fromJson(form); });
        refusedOrRead([&] { (void)RepeatBean::fromJson(form); });
    });
    return 0;
}
