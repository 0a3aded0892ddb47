// The JSON forms of the bill and of the side-ledger records (budgets, target
// days, savings, installments, asset logs, reminders, repeat rules), the
// subscription icon list of the server, and the subscription rules over any
// stored extra text.
#include "fuzz_support.h"

#include "common/bounded_json.h"
#include "core/db/beans/asset_bean.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/asset_log_bean.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/budget_bean.h"
#include "core/db/beans/installment_bean.h"
#include "core/db/beans/installment_calculator.h"
#include "core/db/beans/notify_bean.h"
#include "features/functions/installment/installment_progress_layout.h"
#include "core/db/beans/recycle_date.h"
#include "core/db/beans/repeat_bean.h"
#include "core/db/beans/saving_bank_bean.h"
#include "core/db/beans/target_day_bean.h"
#include "core/managers/budget_statistics.h"
#include "core/managers/saving_plan_records.h"
#include "features/functions/subscription/subscription_icon.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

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
        refusedOrRead([&] {
            const QList<SubscriptionIcon> icons = SubscriptionIcons::readList(form);
            for (const SubscriptionIcon &icon : icons)
                if (icon.name.size() > SubscriptionIcon::kMaxText
                    || (!icon.icon.isEmpty() && !icon.icon.startsWith(QLatin1String("http"), Qt::CaseInsensitive)))
                    __builtin_trap();
        });
        // A plan row as a backup or a shared book may hold it: every period's
        // figures, the header sums and the progress bar, within the bounded term.
        refusedOrRead([&] {
            // Fields of the wrong kind read as absent, as the row reader's do;
            // amounts stay within what a ledger holds.
            const auto number = [&form](const char *key) {
                const auto found = form.find(key);
                if (found == form.end() || !found->is_number())
                    return 0.0;
                const double value = found->get<double>();
                return std::isfinite(value) ? std::clamp(value, -1e12, 1e12) : 0.0;
            };
            const auto whole = [&form](const char *key) {
                const auto found = form.find(key);
                if (found == form.end() || !found->is_number_integer())
                    return 0;
                return int(std::clamp<std::int64_t>(found->get<std::int64_t>(), -1000000, 1000000));
            };
            InstallmentBean plan;
            plan.type = whole("type");
            plan.amount = number("amount");
            plan.interest = number("interest");
            plan.periods = whole("periods");
            plan.method = whole("method");
            plan.remainMethod = whole("remainMethod");
            plan.date = QDateTime(QDate(2024, 1, 31), QTime(9, 0));
            if (form.contains("extra"))
                plan.extra = QString::fromStdString(form["extra"].dump());
            if (form.contains("rids") && form["rids"].is_string())
                plan.rids = QString::fromStdString(form["rids"].get<std::string>());
            const int count = plan.realPeriods();
            if (count > InstallmentBean::kMaxPeriods)
                __builtin_trap();
            if (form.contains("components") && form["components"].is_array()) {
                QList<InstallmentComponent> components;
                for (const auto &item : form["components"]) {
                    if (item.is_object() && components.size() < InstallmentBean::kMaxPeriods)
                        components << InstallmentComponent::fromJson(item);
                }
                plan.components = components;
            }
            for (int period = 1; period <= count; ++period)
                (void)InstallmentCalculator::getComponentByPeriod(plan, period, false);
            // The header sums and the progress bar of the detail page.
            InstallmentCalculator::recomputePaid(plan);
            (void)plan.remainTotal();
            (void)plan.paidPeriod();
            (void)plan.mortgage();
            const InstallmentProgressLayout bar = InstallmentProgressLayout::of(plan, 400);
            if (bar.markerX < 0 || bar.markerX > 400 || bar.periods > InstallmentBean::kMaxPeriods)
                __builtin_trap();
        });
    });
    // A restored backup may hold any text as a subscription's extra: every
    // rule reads it without failing, and a start centuries back stays cheap.
    refusedOrRead([&] {
        const std::string_view text = textOf(data, size);
        AssetBean row;
        row.type = 3;
        row.unitPrice = 9.9;
        row.extra = QString::fromUtf8(text.data(), qsizetype(text.size()));
        row.date = QDateTime(QDate(1900 + int(size % 200), 1, 31), QTime(10, 0));
        const QDateTime now(QDate(2025, 3, 30), QTime(1, 30));
        const auto extra = std::dynamic_pointer_cast<SubscriptionExtra>(row.extraInfo());
        if (!extra)
            __builtin_trap();
        const std::optional<QDateTime> next = extra->getNextRenewDate(*row.date, now);
        if (next && *next <= now)
            __builtin_trap();
        (void)extra->getEndDate(*row.date, now);
        (void)extra->getTotalPeriods(*row.date, now);
        (void)extra->repeat(*row.date);
        (void)extra->recycleDescription();
        (void)extra->typeDescription();
        (void)row.cacluteSubscriptionTotalCost(now);
    });
    return 0;
}
