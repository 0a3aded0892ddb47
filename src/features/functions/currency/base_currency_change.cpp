/*
 * Moves the stored bill amounts from one currency to another and switches the profile's base
 * currency once they match it. A change runs from choosing a currency, through a confirmation and
 * a rate dialog, to the rewrite, then the profile, and last the caller's reload. The conversion of
 * a user-defined currency's bills leaves the profile alone and passes its errors to the caller.
 * Loading indicators are hidden before a dialog or toast appears.
 */
#include "features/functions/currency/base_currency_change.h"

#include "app/data_center.h"
#include "app/profile_sync.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/db.h"
#include "core/managers/base_currency_rewrite.h"
#include "core/managers/cash_manager.h"
#include "core/managers/custom_currency_manager.h"
#include "widgets/dialogs/multi_exchangerate_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/sheet/currency_choose_sheet.h"

#include <QPointer>

#include <algorithm>

QCoro::Task<> BaseCurrencyChange::changeBaseCurrency(QWidget *context, std::function<QCoro::Task<>()> reload)
{
    QPointer<QWidget> guard(context);
    const std::optional<CurrencyBean> chosen = co_await CurrencyChooseSheet::show(context);
    // A base never stored differs from every code, "CNY" included.
    if (!chosen || chosen->code == DataCenter::instance().profile().get().ext_setting.currency)
        co_return;
    const std::optional<bool> confirmed = co_await showAlertDialog(
        translate(QStringLiteral("更换本位币")),
        translate(QStringLiteral("1.原账单含有货币信息的继续保留\n2.原账单没有币种信息将使用新本位币显示\n")),
        AlertDialogOptions {translate(QStringLiteral("继续")), translate(QStringLiteral("取消"))});
    // An alert closed without an answer holds no value, which differs from true as well and counts
    // as cancelled.
    if (confirmed != true) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return;
    }
    // The base changes only with the bills: amounts are never labelled with
    // a currency they were not recomputed into.
    if (!co_await batchChangeBillCurrency(chosen->code))
        co_return;
    // `context` may have been destroyed during the awaits above, so the reload depends on the
    // guard; the base has already changed by then.
    if (guard && reload)
        co_await reload();
    showToast(translate(QStringLiteral("切换成功")));
}

QCoro::Task<bool> BaseCurrencyChange::batchChangeBillCurrency(QString newCode)
{
    LoadingGuard loading;
    try {
        SqlConnection &sql = DB::instance().sql();
        const QStringList codes = BaseCurrencyRewrite::codesToConvert(sql, newCode);
        // With no currency to convert, there are no rates to ask for and no amounts to announce,
        // so the switch happens without the dialog and the bill event.
        if (codes.isEmpty()) {
            loading.hide();
            switchBaseCurrency(newCode);
            co_return true;
        }
        const QList<CurrencyBean> listed = co_await CashManager::instance().currencyChoices(newCode, false);
        loading.hide();
        const auto target
            = std::find_if(listed.begin(), listed.end(), [&](const CurrencyBean &item) { return item.code == newCode; });
        if (target == listed.end()) {
            showToast(translate(QStringLiteral("未找到本位币")));
            co_return false;
        }
        // A dialog closed without rates ends in the failure path below, before a bill or the
        // profile was touched.
        const std::optional<CurrencyRates> confirmed
            = co_await MultiExchangerateDialog::show(BaseCurrencyRewrite::initialRates(codes, listed), *target);
        if (!confirmed)
            throw StateError(QStringLiteral("the rate dialog gave no rates"));
        LoadingGuard rewriting;
        // The rewrite comes before the switch: if it throws, the next two lines are skipped and
        // the old base still fits the amounts.
        BaseCurrencyRewrite::rewriteBillsToBase(DB::instance().sql(), newCode, *confirmed);
        switchBaseCurrency(newCode);
        postBroadBillChange();
        rewriting.hide();
        co_return true;
    } catch (const std::exception &error) {
        logError(QStringLiteral("base currency change to %1 failed").arg(newCode), error);
    }
    loading.hide();
    showToast(translate(QStringLiteral("切换本位币失败")));
    co_return false;
}

QCoro::Task<> BaseCurrencyChange::_convertCustomCurrencyBillsToBase(CurrencyBean currency)
{
    const QString base = CashManager::baseCurrency();
    // A rate the user stored for this base wins over the one in the bean: with 0.5 stored and 0.4
    // in `currency`, the bills convert at 0.5.
    const double rate
        = CustomCurrencyManager::instance().customExchangerate(base, currency.code).value_or(currency.rate);
    LoadingGuard loading;
    try {
        BaseCurrencyRewrite::convertCurrencyBillsToBase(DB::instance().sql(), currency.code, base, rate);
    } catch (...) {
        // The indicator goes first, then the same exception reaches the caller, which has to stop
        // its deletion.
        loading.hide();
        throw;
    }
    loading.hide();
    co_return;
}

qint64 BaseCurrencyChange::_billCountOfCurrency(const QString &code)
{
    return BaseCurrencyRewrite::billCountOfCurrency(DB::instance().sql(), code);
}

void BaseCurrencyChange::postBroadBillChange()
{
    AppEventBus::instance().post(EventBill {BillChange::broad, {}});
}

void BaseCurrencyChange::switchBaseCurrency(const QString &code)
{
    DataCenter &center = DataCenter::instance();
    // The profile is edited as a copy and written back whole, before the sync starts, so that the
    // sync finds the new code.
    ProfileBean profile = center.profile().get();
    profile.ext_setting.currency = code;
    center.profile().set(profile);
    // Not waited for: a failed upload tells itself and the base stays.
    QCoro::Task<bool> syncing = center.profileSync().syncProfile();
    Q_UNUSED(syncing);
}
