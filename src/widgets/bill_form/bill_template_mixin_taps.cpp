// What the taps on the bill form's rows do: the choosers, pickers and
// dialogs they open and what their answers write into the bill.
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/action_sheet_dialog.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/others/currency_bean.h"
#include "core/http/apis.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/tag_manager.h"
#include "widgets/bill_form/time_of_day_dialog.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/book_cover.h"
#include "widgets/dialogs/exchange_rate_dialog.h"
#include "widgets/dialogs/full_screen_input_dialog.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/multi_image.h"
#include "widgets/sheet/bill_image_choose_sheet.h"
#include "widgets/sheet/bill_members_sheet.h"
#include "widgets/sheet/bill_type_choose_sheet.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/sheet/contact_choose_sheet.h"
#include "widgets/sheet/tag_choose_sheet.h"
#include "widgets/sheet/used_currency_choose_sheet.h"

#include <QApplication>
#include <QPointer>

#include <cmath>

// ---- what the taps do ----

QCoro::Task<> BillTemplateMixin::onRemarkExpand(QWidget *context)
{
    // The form can be destroyed while the input is open. This guard turns null then, and it has to
    // be checked after the await before any member is touched.
    QPointer<BillTemplateMixin> self(this);
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    const auto &input = BillFormServices::instance().fullscreenInput;
    if (!input)
        co_return;
    QCoro::Task<std::optional<QString>> asked
        = input(context, remarkTextController.text(), translate(QStringLiteral("点击输入备注...")));
    const std::optional<QString> text = co_await asked;
    // An empty text counts as a dismissal here, so this path can replace a remark but not blank
    // it.
    if (!self || !text || text->isEmpty())
        co_return;
    // The answer goes to the text controller and not directly into formBill, unlike the answers of
    // the other rows.
    remarkTextController.setText(*text);
}

// Flips one flag on a copy of the bill and puts the copy back whole. An unset flag reads as false,
// so the first tap on it stores true and the second stores false.
void BillTemplateMixin::toggleChip(int chip)
{
    BillBean bill = formBill.get();
    switch (chip) {
    case kChipNoStatistics:
        bill.noStatistics = !bill.noStatistics.value_or(false);
        break;
    case kChipExcludeBudget:
        bill.excludeBudget = !bill.excludeBudget.value_or(false);
        break;
    case kChipReimbursable:
        bill.canReimbursement = !bill.canReimbursement.value_or(false);
        break;
    default:
        // An unknown chip returns before the replace, so observers of the bill get no signal for
        // it.
        return;
    }
    formBill.replace(bill);
}

QCoro::Task<> BillTemplateMixin::onTagsTap(QWidget *context)
{
    // An empty std::function throws when called, so a chooser that is not installed has to end the
    // tap here.
    const auto &choose = BillFormServices::instance().chooseTags;
    if (!choose)
        co_return;
    QPointer<BillTemplateMixin> self(this);
    const BillBean &bill = formBill.get();
    // The tags arrive through the callback rather than as the result of the await. The callback
    // holds the guard and not a bare this, because the form may be gone when it runs.
    QCoro::Task<> chooser = choose(
        context, bill.sBid,
        [self](const QList<TagBean> &tags) {
            if (!self)
                return;
            QStringList ids;
            // Tags without an id are skipped. Ids 3 and 8 are stored as "3,8", and an empty
            // selection is stored as an empty string, not as an unset value.
            for (const TagBean &tag : tags)
                if (tag.tagId)
                    ids.append(QString::number(*tag.tagId));
            // The bill is read again here, so changes other rows made while the chooser was open
            // are kept.
            BillBean edited = self->formBill.get();
            edited.tags = ids.join(QLatin1Char(','));
            self->formBill.replace(edited);
        },
        shownTags(bill));
    co_await chooser;
}

QCoro::Task<> BillTemplateMixin::onPayerTap(QWidget *context)
{
    const auto &choose = BillFormServices::instance().choosePayer;
    if (!choose)
        co_return;
    QPointer<BillTemplateMixin> self(this);
    const BillBean &bill = formBill.get();
    const QString title = translate(QStringLiteral("选择"))
        + translate(bill.income == BillKind::expense ? QStringLiteral("付款人") : QStringLiteral("收款人"));
    // The current payer is passed as the preselected member. The last argument is mustChoose,
    // which is true for a book whose bookType is 1.
    QCoro::Task<std::optional<MemberBean>> chooser
        = choose(context, bill.sBid, {bill.payerMid()}, title, bill.book().bookType == 1);
    const std::optional<MemberBean> chosen = co_await chooser;
    // Dismissing the chooser keeps the payer; its "不选择" entry clears it.
    if (!self || !chosen)
        co_return;
    BillBean edited = formBill.get();
    // A missing mid and a mid below 1 both mean that nobody was picked. Any other id is stored as
    // decimal text, so 42 becomes "42".
    const qint64 mid = chosen->mid.value_or(0);
    if (mid < 1)
        edited.payer.reset();
    else
        edited.payer = QString::number(mid);
    formBill.replace(edited);
}

// Tries the split on a copy of the bill. Passing none skips the check and clears the split, while
// a split that ensureMembers() throws on leaves formBill untouched and unsignalled.
void BillTemplateMixin::onMembersChanged(std::optional<BillMembers> members)
{
    BillBean edited = formBill.get();
    edited.members = std::move(members);
    if (edited.members) {
        // A split the bill refuses is not written: the form keeps the one
        // it had, and the user is told why.
        try {
            edited.ensureMembers();
        } catch (const std::exception &error) {
            showToast(translate(QString::fromUtf8(error.what())));
            return;
        }
    }
    formBill.replace(edited);
}

QCoro::Task<> BillTemplateMixin::onMembersTap(QWidget *context)
{
    const auto &choose = BillFormServices::instance().chooseMembers;
    if (!choose)
        co_return;
    QPointer<BillTemplateMixin> self(this);
    const BillBean &bill = formBill.get();
    // A transfer asks for a single member, the other kinds may take several. An unset amount is
    // handed over as 0.
    QCoro::Task<std::optional<BillMembers>> chooser
        = choose(context, bill.sBid, bill.income == BillKind::transfer, bill.amount.value_or(0.0));
    const std::optional<BillMembers> chosen = co_await chooser;
    // An empty member list is treated like a dismissal. Clearing the split has its own answer,
    // handled next.
    if (!self || !chosen || chosen->members.isEmpty())
        co_return;
    BillBean edited = formBill.get();
    // A first member with mid 0 is the chooser's way of saying "no member", so the stored split is
    // removed and the rest of the answer is ignored.
    if (chosen->members.first().mid == 0) {
        edited.members.reset();
        formBill.replace(edited);
        co_return;
    }
    // With the setting on, a bill of amount 0 and a fixed-amount split whose sumAmount() is 50
    // becomes a bill of 50. A bill that already has an amount keeps it.
    if (settings_.splitTotalSetsZeroAmount && chosen->calcType == 2
        && NumExtension::isZero(edited.amount.value_or(0.0))) {
        try {
            edited.setAmount(chosen->sumAmount(), edited.discount.value_or(0.0), false);
        } catch (const std::exception &error) {
            // A refused amount is only logged. The split itself is still written below.
            logError(QStringLiteral("bill form split total"), error);
        }
    }
    edited.members = *chosen;
    formBill.replace(edited);
}

// Serves both the merchant and the contact row. The flag selects the chooser, the current value
// and the field to write, and these three must stay in step.
QCoro::Task<> BillTemplateMixin::chooseGroup(QWidget *context, bool merchant)
{
    const BillFormServices &services = BillFormServices::instance();
    const auto &choose = merchant ? services.chooseMerchant : services.chooseContact;
    if (!choose)
        co_return;
    QPointer<BillTemplateMixin> self(this);
    const BillBean &bill = formBill.get();
    QCoro::Task<std::optional<CommonGroupBean>> chooser = choose(context, merchant ? bill.merchantId : bill.contact);
    const std::optional<CommonGroupBean> chosen = co_await chooser;
    // Dismissing keeps the group; the chooser's "不选择" entry clears it.
    if (!self || !chosen)
        co_return;
    BillBean edited = formBill.get();
    // This reference points into the local copy, so writing through it reaches the form only with
    // the replace at the end. An id of 0 or none resets the field.
    std::optional<qint64> &field = merchant ? edited.merchantId : edited.contact;
    if (chosen->cmgid.value_or(0) >= 1)
        field = chosen->cmgid;
    else
        field.reset();
    formBill.replace(edited);
}

QCoro::Task<> BillTemplateMixin::onMerchantTap(QWidget *context)
{
    // This passes on the task of chooseGroup without being a coroutine itself, so the caller
    // awaits that task directly.
    return chooseGroup(context, true);
}

QCoro::Task<> BillTemplateMixin::onContactTap(QWidget *context)
{
    return chooseGroup(context, false);
}

QCoro::Task<> BillTemplateMixin::onPhotoTap(QWidget *context)
{
    const auto &choose = BillFormServices::instance().choosePhotos;
    if (!choose)
        co_return;
    QPointer<BillTemplateMixin> self(this);
    QCoro::Task<std::optional<QStringList>> chooser = choose(context, formBill.get().photoUrls());
    const std::optional<QStringList> chosen = co_await chooser;
    if (!self || !chosen)
        co_return;
    BillBean edited = formBill.get();
    // An empty list is a real answer, meaning no photos are left, and is stored as unset.
    // Otherwise the entries are joined with commas, which is why an entry must not contain one.
    if (chosen->isEmpty())
        edited.photos.reset();
    else
        edited.photos = chosen->join(QLatin1Char(','));
    formBill.replace(edited);
}

QCoro::Task<> BillTemplateMixin::onDateTap(QWidget *context)
{
    const auto &choose = BillFormServices::instance().chooseDate;
    if (!choose)
        co_return;
    QPointer<BillTemplateMixin> self(this);
    // Whether the picker offers a time of day comes from the user's profile setting, not from the
    // bill's current time.
    QCoro::Task<std::optional<QDateTime>> chooser
        = choose(context, formBill.get().billTime, DataCenter::instance().profile().get().bill_setting.billTime);
    const std::optional<QDateTime> chosen = co_await chooser;
    if (!self || !chosen)
        co_return;
    BillBean edited = formBill.get();
    edited.billTime = chosen;
    formBill.replace(edited);
}

QCoro::Task<> BillTemplateMixin::onTimeTap(QWidget *context)
{
    const auto &choose = BillFormServices::instance().chooseTimeOfDay;
    if (!choose)
        co_return;
    QPointer<BillTemplateMixin> self(this);
    // The picker starts at the current time and not at the bill's. Seconds are dropped, so
    // 14:35:52 starts it at 14:35.
    const QTime now = QTime::currentTime();
    QCoro::Task<std::optional<TimeOfDayChoice>> chooser = choose(context, QTime(now.hour(), now.minute()));
    const std::optional<TimeOfDayChoice> chosen = co_await chooser;
    // Dismissing keeps the time; the picker's "不选择" clears it.
    if (!self || !chosen)
        co_return;
    BillBean edited = formBill.get();
    // Two levels of optional give three outcomes: no choice keeps the time, a choice without a
    // time clears it, and a valid time is converted by timeOfDay(). The result goes into billTime,
    // the same field the date row writes.
    if (chosen->time && chosen->time->isValid())
        edited.billTime = timeOfDay(*chosen->time);
    else
        edited.billTime.reset();
    formBill.replace(edited);
}

QCoro::Task<> BillTemplateMixin::onAmountTap(Observable<BillBean> &bill, QString dialogTitle)
{
    // The bill may be an observable other than formBill, so the guard watches that object and not
    // this form. After the await the code uses no member of the form.
    QPointer<ObservableBase> watched(&bill);
    NumberDialogRequest request;
    request.title = translate(dialogTitle);
    request.placeholder = translate(QStringLiteral("点击输入..."));
    const std::optional<double> entered = co_await showNumberDialog(request);
    if (!watched || !entered)
        co_return;
    BillBean edited = bill.get();
    try {
        // The new amount is set together with the discount the bill already has. If setAmount()
        // throws, the edited copy is dropped and the bill stays as it was.
        edited.setAmount(*entered, edited.discount.value_or(0.0), false);
    } catch (const std::exception &error) {
        logError(QStringLiteral("bill form amount"), error);
        co_return;
    }
    bill.replace(edited);
}

// The codes are taken by value because a coroutine keeps its parameters in its own frame.
// References could dangle while the request is running.
QCoro::Task<std::optional<double>> BillTemplateMixin::fetchRate(QString from, QString to, bool showLoading)
{
    // Equal currencies need no request, so CNY to CNY gives 1.0 at once and cannot fail.
    if (from == to)
        co_return 1.0;
    if (showLoading)
        ::showLoading();
    const Apis::ExchangeRateAnswer answer = co_await Apis::exchangerate(from, to);
    // The loading display is taken down before the answer is examined, so the failure path below
    // closes it too.
    if (showLoading)
        hideLoading();
    if (!answer.isOk()) {
        logInfo(QStringLiteral("no rate from %1 to %2: %3").arg(from, to, answer.message),
                QStringLiteral("BillTemplateMixin"));
        showToast(answer.message.isEmpty() ? translate(QStringLiteral("汇率获取失败")) : answer.message);
        co_return std::nullopt;
    }
    co_return answer.rate;
}

QCoro::Task<> BillTemplateMixin::onCurrencyTap(QWidget *context, Observable<BillBean> &bill,
                                               std::function<void()> onChanged)
{
    if (!BillAmountEnvironment::current().multiCurrencyOn())
        co_return;
    // A transfer gets its currencies from its two accounts: onCashTap writes payCode and
    // onToCashTap writes currencyCode. Switching one here would break that link.
    if (bill.get().income == BillKind::transfer) {
        showToast(translate(QStringLiteral("转账不支持切换币种")));
        co_return;
    }
    const auto &choose = BillFormServices::instance().chooseCurrency;
    if (!choose)
        co_return;
    QPointer<ObservableBase> watched(&bill);
    // The paying currency is fixed before the chooser opens, and the same value is used for the
    // request and for the stored bill. With CNY here and USD picked, the rate is asked from USD to
    // CNY.
    const QString pay = bill.get().payCode.value_or(BillAmountEnvironment::current().baseCodeOrDefault());
    QCoro::Task<std::optional<CurrencyBean>> chooser = choose(context, pay);
    const std::optional<CurrencyBean> chosen = co_await chooser;
    if (!watched || !chosen || chosen->code.isEmpty())
        co_return;
    const std::optional<double> rate = co_await fetchRate(chosen->code, pay, true);
    // The rate request is a second suspension, so the bill has to be checked again.
    if (!watched)
        co_return;
    BillBean edited = bill.get();
    edited.currencyCode = chosen->code;
    edited.payCode = pay;
    // After a failed request this is none, which also removes the old rate. That rate belonged to
    // the previous currency pair and must not convert the new one.
    edited.exchangerate = rate;
    recompute(edited);
    bill.replace(edited);
    // The callback runs after the replace, so it finds the new currency and amounts in the bill.
    if (onChanged)
        onChanged();
}

QCoro::Task<> BillTemplateMixin::onRateTap(Observable<BillBean> &bill, std::function<void()> onChanged)
{
    const BillBean &shown = bill.get();
    const std::optional<CurrencyBean> from = CashManager::instance().currencyOf(shown.currencyCodeOrBaseCode());
    const std::optional<CurrencyBean> to = CashManager::instance().currencyOf(shown.payCodeOrBaseCode());
    // The dialog needs both currency records. If either code is not known to the CashManager, the
    // tap does nothing.
    if (!from || !to)
        co_return;
    const auto &enter = BillFormServices::instance().enterRate;
    if (!enter)
        co_return;
    // The label names what the converted amount is: with an account it is the sum moved into it
    // for income or taken from it otherwise, and without an account it is the base currency
    // amount.
    QString label = QStringLiteral("本位币金额");
    if (shown.cid.value_or(0) > 0)
        label = shown.income == BillKind::income ? QStringLiteral("转入金额") : QStringLiteral("扣款金额");
    QPointer<ObservableBase> watched(&bill);
    QCoro::Task<std::optional<double>> dialog
        = enter(*from, *to, shown.exchangerate, translate(label), enteredAmount(shown));
    const std::optional<double> rate = co_await dialog;
    if (!watched || !rate)
        co_return;
    BillBean edited = bill.get();
    edited.exchangerate = rate;
    // The amounts depend on the rate, so they are recomputed on the copy first and observers see
    // the new rate and amounts together.
    recompute(edited);
    bill.replace(edited);
    if (onChanged)
        onChanged();
}

QCoro::Task<> BillTemplateMixin::onDiscountTap()
{
    QPointer<BillTemplateMixin> self(this);
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("优惠金额"));
    request.placeholder = translate(QStringLiteral("点击输入..."));
    const std::optional<double> entered = co_await showNumberDialog(request);
    if (!self || !entered)
        co_return;
    BillBean edited = formBill.get();
    // The entered amount goes with the new discount, as every other row
    // hands it, so a transfer's amounts come out the same whichever row
    // changed last.
    const double amount = enteredAmount(edited);
    // The entered amount was read above while the copy still held its old discount. Keep that
    // order, so the amount reflects the bill as it stood.
    edited.discount = *entered;
    try {
        edited.setAmount(amount, *entered, false);
    } catch (const std::exception &error) {
        logError(QStringLiteral("bill form discount"), error);
        // Leaving here drops the copy, so a refused discount is not stored either.
        co_return;
    }
    formBill.replace(edited);
}

QCoro::Task<> BillTemplateMixin::onIncomeTap()
{
    QPointer<BillTemplateMixin> self(this);
    const QList<ActionSheetItem> items {
        {translate(QStringLiteral("收入")), BillKind::income, false},
        {translate(QStringLiteral("支出")), BillKind::expense, false},
        {translate(QStringLiteral("转账")), BillKind::transfer, false},
    };
    const std::optional<int> chosen = co_await showActionSheetDialog(translate(QStringLiteral("收支类型")), items);
    // Picking the kind the bill already has changes nothing, which also keeps its type from being
    // cleared below.
    if (!self || !chosen || *chosen == formBill.get().income)
        co_return;
    BillBean edited = formBill.get();
    edited.income = *chosen;
    // Types are chosen per kind, as onTypeTap passes income to the chooser, so the old type does
    // not carry over to the new kind.
    edited.tid.reset();
    formBill.replace(edited);
}

QCoro::Task<> BillTemplateMixin::onTypeTap(QWidget *context)
{
    if (!settings_.typeChangeable)
        co_return;
    const auto &choose = BillFormServices::instance().chooseType;
    if (!choose)
        co_return;
    QPointer<BillTemplateMixin> self(this);
    const BillBean &bill = formBill.get();
    QCoro::Task<std::optional<BillTypeBean>> chooser = choose(context, bill.income, bill.bid, bill.tid);
    const std::optional<BillTypeBean> chosen = co_await chooser;
    // An answer without a tid is ignored, so this row can change the type but not clear it.
    if (!self || !chosen || !chosen->tid)
        co_return;
    BillBean edited = formBill.get();
    edited.tid = chosen->tid;
    formBill.replace(edited);
}

QCoro::Task<> BillTemplateMixin::onBookTap(QWidget *context)
{
    const auto &choose = BillFormServices::instance().chooseBook;
    if (!choose)
        co_return;
    QPointer<BillTemplateMixin> self(this);
    const BillBean &bill = formBill.get();
    std::optional<BillBookBean> current;
    if (bill.bid.value_or(0) >= 1)
        current = BookManager::instance().bookOf(*bill.bid);
    QCoro::Task<std::optional<BillBookBean>> chooser = choose(context, settings_.bookChooseType, current);
    const std::optional<BillBookBean> chosen = co_await chooser;
    if (!self || !chosen)
        co_return;
    BillBean edited = formBill.get();
    // An empty sBid is turned into none on both sides. Otherwise a move from "" to none would look
    // like a change of shared book.
    const std::optional<QString> newSBid
        = chosen->sBid && !chosen->sBid->isEmpty() ? chosen->sBid : std::optional<QString>();
    // The old value has to be read before edited.sBid is overwritten below, or the comparison
    // would find no change.
    const std::optional<QString> oldSBid
        = edited.sBid && !edited.sBid->isEmpty() ? edited.sBid : std::optional<QString>();
    const bool sharedBookChanged = newSBid != oldSBid;
    edited.bid = chosen->bid;
    edited.sBid = newSBid;
    edited.toCid.reset();
    if (settings_.bookClearsCash)
        edited.cid.reset();
    if (settings_.bookClearsType)
        edited.tid.reset();
    // The split refers to members of the shared book. Moving between two local books compares none
    // with none and keeps it, while entering, leaving or switching a shared book drops it.
    if (sharedBookChanged)
        edited.members.reset();
    // This is asked after the new book has been written. A bill in a shared book is limited to
    // income or expense, so a transfer becomes an expense, and tags, merchant, contact and foreign
    // currency are dropped.
    if (edited.isShare()) {
        if (edited.income != BillKind::income && edited.income != BillKind::expense)
            edited.income = BillKind::expense;
        edited.tags.reset();
        edited.merchantId.reset();
        edited.contact.reset();
        edited.resetCurrency();
    }
    formBill.replace(edited);
}

CashChooseSheet::Inputs BillTemplateMixin::cashInputs(const BillBean &bill) const
{
    CashChooseSheet::Inputs inputs;
    // "不选择账户" is how the account is cleared; closing the chooser keeps it.
    inputs.mustChoose = false;
    // A transfer outside a shared book chooses among local accounts with bid 0. Other bills pass
    // their own book, or 0 when they have none.
    if (bill.income == BillKind::transfer && !bill.isShare()) {
        inputs.localOnly = true;
        inputs.bid = 0;
    } else {
        inputs.bid = bill.bid.value_or(0);
    }
    return inputs;
}

QCoro::Task<> BillTemplateMixin::refreshRate(Observable<BillBean> &bill)
{
    if (!BillAmountEnvironment::current().multiCurrencyOn())
        co_return;
    QPointer<ObservableBase> watched(&bill);
    const BillBean &shown = bill.get();
    // No loading display is shown for this request, but a failure still brings up the toast from
    // fetchRate.
    const std::optional<double> rate
        = co_await fetchRate(shown.currencyCodeOrBaseCode(), shown.payCodeOrBaseCode(), false);
    if (!watched)
        co_return;
    // The bill is read again after the wait, so edits made meanwhile survive. A failed request
    // writes none over the old rate.
    BillBean edited = bill.get();
    edited.exchangerate = rate;
    bill.replace(edited);
}

QCoro::Task<> BillTemplateMixin::onCashTap(QWidget *context)
{
    if (!cashEnabled(formBill.get()))
        co_return;
    const std::optional<CashBean> chosen = co_await chooseCash(context);
    // chooseCash also gives none when the form was destroyed while the chooser was open. This
    // check therefore protects the use of formBill below and must come first.
    if (!chosen)
        co_return;
    BillBean edited = formBill.get();
    // A chosen entry without a cid is "不选择账户", which clears the account and the currency settings
    // tied to it.
    if (!chosen->cid) {
        edited.cid.reset();
        edited.resetCurrency();
    } else {
        edited.cid = chosen->cid;
        // The paying currency follows the account, with the base currency for an account that
        // names none. A bill without its own currency takes the same code, so a USD account gives
        // USD on both sides and a rate of 1.0.
        edited.payCode = chosen->currency && !chosen->currency->isEmpty()
            ? *chosen->currency
            : BillAmountEnvironment::current().baseCodeOrDefault();
        if (!edited.currencyCode)
            edited.currencyCode = edited.payCode;
    }
    co_await takeCash(std::move(edited));
}

// The counterpart of onCashTap for a transfer's target account. It sets currencyCode where the
// other sets payCode, so the two accounts supply the two sides of the rate.
QCoro::Task<> BillTemplateMixin::onToCashTap(QWidget *context)
{
    const std::optional<CashBean> chosen = co_await chooseCash(context);
    if (!chosen)
        co_return;
    BillBean edited = formBill.get();
    if (!chosen->cid) {
        edited.toCid.reset();
        edited.currencyCode.reset();
    } else {
        edited.toCid = chosen->cid;
        // An account without a currency leaves the code unset, and refreshRate then falls back to
        // the base code through currencyCodeOrBaseCode().
        edited.currencyCode
            = chosen->currency && !chosen->currency->isEmpty() ? chosen->currency : std::optional<QString>();
    }
    co_await takeCash(std::move(edited));
}

QCoro::Task<std::optional<CashBean>> BillTemplateMixin::chooseCash(QWidget *context)
{
    const auto &choose = BillFormServices::instance().chooseCash;
    if (!choose)
        co_return std::nullopt;
    QPointer<BillTemplateMixin> self(this);
    QCoro::Task<std::optional<CashBean>> chooser = choose(context, cashInputs(formBill.get()));
    const std::optional<CashBean> chosen = co_await chooser;
    // Returning none for a destroyed form spares both callers a guard of their own.
    if (!self)
        co_return std::nullopt;
    co_return chosen;
}

QCoro::Task<> BillTemplateMixin::takeCash(BillBean edited)
{
    QPointer<BillTemplateMixin> self(this);
    // The edited bill has to be in formBill before the rate is asked for, because refreshRate
    // reads the two currency codes from there.
    formBill.replace(edited);
    co_await refreshRate(formBill);
    if (!self)
        co_return;
    // The form's bill is taken afresh, since it now holds the new rate and perhaps other edits.
    // Reusing the older copy would write the old rate back.
    edited = formBill.get();
    recompute(edited);
    formBill.replace(edited);
}
