/*
 * Turns what the user picks in the bill form (book, type, account, currency, discount, photos,
 * template) into changes to the draft in bill_. The handlers edit a copy of bill_ and put it back
 * with replace, so a copy taken before a helper ran or a wait ended is stale and must be read
 * again. A book change runs the type change, which ends in reloadCash; that resolves the accounts,
 * the two currency codes and the rate. Rates are shared through exchangeRates_, keyed by the
 * ordered currency pair. Coroutines that go on after a wait hold a QPointer and stop if the
 * controller is gone.
 */
#include "features/functions/bill_edit/bill_edit_controller.h"

#include "common/num_extension.h"
#include "common/optional_text.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/core_settings.h"
#include "core/db/beans/json_kinds.h"
#include "core/http/apis.h"
#include "core/managers/bill_default_params.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "widgets/focus_node.h"

#include <QPointer>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {

// Tolerance for comparing doubles here: a rate closer than this to 1 counts as 1, and a discount
// closer than this to 0 counts as none.
constexpr double kZero = 1e-10;

// Both ends belong to the range: 495 and 512 match, 494 and 513 do not. onTypeChanged clears a
// type that matches.
bool isSystemType(qint64 tid)
{
    return tid >= 495 && tid <= 512;
}

// The account's currency, else the profile's, else "CNY".
QString currencyCodeOf(const CashBean &cash)
{
    if (hasText(cash.currency))
        return *cash.currency;
    return BillAmountEnvironment::current().baseCodeOrDefault();
}

bool multiCurrencyOn()
{
    return BillAmountEnvironment::current().multiCurrencyOn();
}

std::optional<QString> profileCurrency()
{
    // The settings are asked only when the environment holds no value at all. A value that is
    // present but has no text does not fall through to them; the result is then empty.
    std::optional<QString> base = BillAmountEnvironment::current().baseCurrency;
    if (!base)
        base = coreSettings().baseCurrency();
    return hasText(base) ? base : std::nullopt;
}

bool typeExcludedFromBudget(std::optional<qint64> tid)
{
    return BillTypeManager::instance().typeOfTid(tid.value_or(0)).noBudget();
}

} // namespace

// Moves the draft to another book: first the fields tied to the old kind of book, then the type,
// then the accounts, then the rules of a shared book. With init set, the shown account is not
// checked against the new book.
QCoro::Task<> BillEditController::onBookChanged(BillBookBean book, bool init)
{
    BillBean edited = bill_.get();
    // Has to run while book_ still holds the old book. Crossing between a personal and a shared
    // book in either direction drops these fields; moving between two books of the same kind keeps
    // them.
    if (book_.get().isShare() != book.isShare()) {
        edited.tid.reset();
        edited.payer.reset();
        edited.members.reset();
        edited.creator.reset();
        edited.merchantId.reset();
        edited.tags.reset();
        selectedTags_.set({});
    }
    edited.bid = book.bid;
    edited.sBid = book.sBid;
    bill_.replace(edited);
    // Goes before onTypeChanged, which reads book_ to decide whether the type may stay.
    book_.replace(book);

    QPointer<BillEditController> self(this);
    QCoro::Task<> typed = onTypeChanged(edited.tid);
    co_await typed;
    if (!self)
        co_return;

    // Checked after the type change, because the defaults applied there can put another account on
    // a new bill.
    const QList<CashBean> usable = book.cashs();
    const auto isUsable = [&usable](std::optional<qint64> cid) {
        return std::any_of(usable.begin(), usable.end(), [cid](const CashBean &cash) { return cash.cid == cid; });
    };
    if (!init) {
        if (const std::optional<qint64> shown = displayCashCid(); shown && !isUsable(shown)) {
            QCoro::Task<> reload = reloadCash();
            co_await reload;
            if (!self)
                co_return;
            // Read again because reloadCash has just replaced the bill; clearing the ids on the
            // earlier copy would undo what it wrote.
            BillBean cleared = bill_.get();
            cleared.cid.reset();
            cleared.bnplPreCid.reset();
            bill_.replace(cleared);
            cash_.set(std::nullopt);
        }
    }
    edited = bill_.get();
    if (edited.toCid && !isUsable(edited.toCid)) {
        edited.toCid.reset();
        toCash_.set(std::nullopt);
    }

    if (book.isShare()) {
        // The book lists its types as ids joined by commas. With "12,15" a bill of type 15 keeps
        // it and one of type 7 loses it; a book without a list clears whatever type is set.
        const QStringList listed = book.types.value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (edited.tid && !listed.contains(QString::number(*edited.tid)))
            edited.tid.reset();
        edited.resetCurrency();
        edited.canReimbursement.reset();
        edited.rbid.reset();
        edited.extend1.reset();
        edited.extend2.reset();
        edited.extend3.reset();
        edited.creator.reset();
        edited.updator.reset();
        edited.merchantId.reset();

        const MemberManager &members = MemberManager::instance();
        const qint64 uid = UserController::instance().uid();
        const QString sBid = book.sBid.value_or(QString());
        const double amount = edited.amount.value_or(0.0);
        // The current user becomes the member only on a new bill that has no members yet, and only
        // if the book's default settings name none either.
        const bool noMembers = !edited.members || edited.members->members.isEmpty();
        if (!edited.rid && noMembers && BillDefaultParams::settingsOf(book.bid.value_or(1)).member.isEmpty()) {
            if (const std::optional<MemberBean> mine = members.memberWithUserId(uid, sBid); mine && mine->mid)
                edited.members = BillMembers::fromMember(*mine->mid, amount);
        }
        // Such a book overrides the members and payer set so far, on saved bills too: everyone in
        // the book takes part and the current user pays. The payer is cleared if the user has no
        // member entry with an id.
        if (book.bookType == 1) {
            const std::optional<MemberBean> mine = members.memberWithUserId(uid, sBid);
            edited.payer = mine && mine->mid ? std::optional<QString>(QString::number(*mine->mid)) : std::nullopt;
            QList<qint64> everyone;
            for (const MemberBean &member : members.members()) {
                if (member.sBid == book.sBid && member.mid)
                    everyone.append(*member.mid);
            }
            edited.members = BillMembers::fromMembers(everyone, amount);
        }
    }
    bill_.replace(edited);
}

// Settles the type against the current book, then fills in what follows from it. An empty tid is
// valid and still runs the defaults and the reload.
QCoro::Task<> BillEditController::onTypeChanged(std::optional<qint64> tid)
{
    const BillBookBean &book = book_.get();
    if (tid) {
        const BillTypeBean type = BillTypeManager::instance().typeOfTid(*tid);
        // A shared book accepts only types with its own sBid, and a personal book accepts none
        // that are shared.
        const bool dropped
            = isSystemType(*tid) || (book.isShare() && type.sBid != book.sBid) || (!book.isShare() && type.isShare());
        if (dropped)
            tid.reset();
    }
    BillBean edited = bill_.get();
    edited.tid = tid;
    const bool isNew = !edited.rid;
    // The budget flag follows the type and the account only while the bill is unsaved and the flag
    // is untouched; either of the two being excluded is enough.
    if (!excludeBudgetTouched && isNew) {
        const std::optional<CashBean> &account = cash_.get();
        edited.excludeBudget = typeExcludedFromBudget(tid) || (account && account->excludeBudget.value_or(false));
    }
    if (!copy_ && isNew) {
        // Remembered so that the currency is reset only if the defaults really changed the
        // account. Otherwise each change of type would overwrite a currency the user had picked.
        const std::optional<qint64> cidBefore = edited.cid;
        BillDefaultParams::setBillDefParam(edited, cashTouched, membersTouched, payerTouched, tagsTouched);
        if (hasText(edited.tags))
            selectedTags_.set(TagManager::instance().tagsOf(JsonKinds::idList(edited.tags)));
        if (multiCurrencyOn() && edited.cid != cidBefore) {
            const std::optional<CashBean> account = CashManager::instance().cashOfOrNull(edited.cid);
            edited.currencyCode = account ? std::optional<QString>(currencyCodeOf(*account)) : std::nullopt;
        }
        if (!edited.cid)
            cash_.set(std::nullopt);
    }
    bill_.replace(edited);
    // Comes after the replace, since reloadCash starts from bill_ and not from this copy.
    trackLoad(reloadCash());
    co_return;
}

// Derives the shown accounts, the payment currency and the bill's currency from the ids in the
// bill. Passing false for exchangerate leaves the rate already in the bill alone. There is no
// co_await inside, and QCoro starts a task at once, so the work is done when the call returns.
QCoro::Task<> BillEditController::reloadCash(bool exchangerate)
{
    cash_.set(displayCash());
    BillBean edited = bill_.get();
    toCash_.set(CashManager::instance().cashOfOrNull(edited.toCid));

    const std::optional<CashBean> &account = cash_.get();
    edited.payCode = account && hasText(account->currency) ? account->currency : profileCurrency();
    // A transfer takes its currency from the receiving account: from a CNY account to a USD one,
    // currencyCode is USD and payCode CNY. Without a target the currency is empty.
    if (edited.income == BillKind::transfer) {
        const std::optional<CashBean> &target = toCash_.get();
        edited.currencyCode = target ? target->currency : std::nullopt;
    } else {
        if (!excludeBudgetTouched && !edited.rid)
            edited.excludeBudget
                = (account && account->excludeBudget.value_or(false)) || typeExcludedFromBudget(edited.tid);
        // Fills a gap only; a currency chosen earlier survives a change of account unless the
        // caller has reset it.
        if (!edited.currencyCode)
            edited.currencyCode = edited.payCode;
    }
    bill_.replace(edited);
    if (multiCurrencyOn() && exchangerate) {
        // Unknown until the server or the user gives a real rate: the save
        // refuses a foreign pair without one.
        edited.exchangerate = exchangerateOf(billCurrencyCode(), billPayCode());
        bill_.replace(edited);
    }
    co_return;
}

// The order counts: "USD-CNY" and "CNY-USD" are separate entries. It must be built the same way as
// the keys in exchangerateOf and onCurrencyTap.
QString BillEditController::ratePairKey() const
{
    return billCurrencyCode() + QLatin1Char('-') + billPayCode();
}

// An entry in exchangeRates_ has three states: absent means the pair must be asked for, present
// but empty means a request is under way, and a number is the answer. Equal codes give 1.0 without
// a lookup.
std::optional<double> BillEditController::exchangerateOf(const QString &from, const QString &to)
{
    if (from == to)
        return 1.0;
    const QString key = from + QLatin1Char('-') + to;
    if (const auto known = exchangeRates_.constFind(key); known != exchangeRates_.constEnd())
        return *known;
    // Stored before the request starts, so that further calls for the pair find the empty entry
    // and do not send a second request.
    exchangeRates_.insert(key, std::nullopt);
    trackLoad(requestExchangerate(key, from, to));
    return std::nullopt;
}

// The strings are taken by value because the coroutine outlives the caller's locals.
QCoro::Task<> BillEditController::requestExchangerate(QString key, QString from, QString to)
{
    QPointer<BillEditController> self(this);
    const Apis::ExchangeRateAnswer answer = co_await Apis::exchangerate(from, to);
    if (!self || closed_)
        co_return;
    if (!answer.isOk()) {
        // Asked again at the next reload; the bill keeps no made-up rate.
        exchangeRates_.remove(key);
        co_return;
    }
    const double rate = *answer.rate;
    if (std::abs(rate - 1.0) < kZero)
        exchangeRates_.remove(key);
    else
        exchangeRates_.insert(key, rate);
    // The pair may have changed during the wait. If USD-CNY is answered when the bill already
    // shows EUR-CNY, the rate is kept in the cache but not written to the bill.
    if (ratePairKey() == key) {
        BillBean edited = bill_.get();
        edited.exchangerate = rate;
        bill_.replace(edited);
    }
}

QCoro::Task<> BillEditController::onCurrencyTap(QWidget *context)
{
    remarkFocusNode_->unfocus();
    if (!currencyEnable())
        co_return;
    if (bill_.get().income == BillKind::transfer) {
        showToast(translate(QStringLiteral("转账不支持切换币种")));
        co_return;
    }
    const auto &choose = BillEditServices::instance().chooseCurrency;
    if (!choose)
        co_return;
    // Fixed before the chooser opens, so the rate request and the stored payCode use the same
    // payment currency.
    const QString pay = billPayCode();
    QPointer<BillEditController> self(this);
    QCoro::Task<std::optional<CurrencyBean>> chooser = choose(context, pay);
    const std::optional<CurrencyBean> chosen = co_await chooser;
    if (!self || closed_ || !chosen || chosen->code.isEmpty())
        co_return;

    BillBean edited = bill_.get();
    edited.currencyCode = chosen->code;
    edited.payCode = pay;
    std::optional<double> rate;
    if (chosen->code == pay) {
        rate = 1.0;
    } else {
        LoadingGuard loading;
        const Apis::ExchangeRateAnswer answer = co_await Apis::exchangerate(chosen->code, pay);
        loading.hide();
        if (!self || closed_)
            co_return;
        // Without a rate in the answer the bill still takes the new currency, with exchangerate
        // left empty. As in requestExchangerate, a rate of practically 1 is not cached.
        rate = answer.rate;
        if (rate && std::abs(*rate - 1.0) >= kZero)
            exchangeRates_.insert(chosen->code + QLatin1Char('-') + pay, *rate);
    }
    // Read again so that edits made while the rate was loading are not lost.
    edited = bill_.get();
    edited.currencyCode = chosen->code;
    edited.payCode = pay;
    edited.exchangerate = rate;
    bill_.replace(edited);
}

void BillEditController::onDiscountTap(std::optional<double> discount)
{
    BillBean edited = bill_.get();
    // Zero is stored as no discount, so 0.0 and an empty value end up the same. Negative values
    // are kept.
    edited.discount = !discount || std::abs(*discount) < kZero ? std::nullopt : discount;
    bill_.replace(edited);
}

QCoro::Task<> BillEditController::onImageTap(QWidget *context)
{
    const auto &choose = BillEditServices::instance().choosePhotos;
    if (!choose)
        co_return;
    QPointer<BillEditController> self(this);
    QCoro::Task<std::optional<QStringList>> sheet
        = choose(context, bill_.get().photoUrls(), [self](const QString &path) {
              // The sheet may call back after the controller is gone, hence the guarded pointer in
              // place of this.
              if (self)
                  self->imageMixin_.notePickedFile(path);
          });
    const std::optional<QStringList> photos = co_await sheet;
    if (!self || closed_ || !photos)
        co_return;
    BillBean edited = bill_.get();
    // An empty list means every photo was removed and clears the field, whereas no list at all
    // returned above and left the photos alone. Several paths are joined as "a,b".
    edited.photos = photos->isEmpty() ? std::nullopt : std::optional<QString>(photos->join(QLatin1Char(',')));
    bill_.replace(edited);
}

// Leaves currencyCode in place; only the account ids and the codes on the paying side go.
void BillEditController::clearAccount()
{
    cash_.set(std::nullopt);
    paymentCashGroup_.set(std::nullopt);
    BillBean edited = bill_.get();
    if (edited.payState == 1)
        edited.bnplPreCid.reset();
    edited.cid.reset();
    edited.baseCode.reset();
    edited.payCode.reset();
    bill_.replace(edited);
}

// Takes either a single account or a group of payments. An empty choice of either kind clears the
// account, a group of one is handled as a single account, and a larger group stays in
// paymentCashGroup_. While payState is 1 the account id belongs in bnplPreCid and cid stays empty.
QCoro::Task<> BillEditController::applyCashResult(BillCashChoice result)
{
    QPointer<BillEditController> self(this);
    if (!result.group) {
        if (!result.cash.cid) {
            clearAccount();
        } else {
            const qint64 cid = *result.cash.cid;
            cash_.set(result.cash);
            cashTouched = true;
            paymentCashGroup_.set(std::nullopt);
            BillBean edited = bill_.get();
            const bool pending = edited.payState == 1;
            // Picking the account the bill already has changes nothing in it, so a foreign
            // currency chosen before keeps its rate.
            if (pending ? edited.bnplPreCid != cid : edited.cid != cid) {
                if (pending) {
                    edited.bnplPreCid = cid;
                    edited.cid.reset();
                } else {
                    edited.cid = cid;
                }
                if (multiCurrencyOn()) {
                    // Both codes start out as the account's currency, so outside a transfer the
                    // reload finds equal codes and a rate of 1.
                    edited.currencyCode = currencyCodeOf(result.cash);
                    edited.payCode = edited.currencyCode;
                }
                bill_.replace(edited);
                QCoro::Task<> reload = reloadCash();
                co_await reload;
                if (!self)
                    co_return;
            }
        }
    } else {
        PaymentCashGroup group = *result.group;
        if (group.payments.isEmpty()) {
            clearAccount();
        } else if (group.payments.size() == 1) {
            const PaymentCash payment = group.payments.first();
            paymentCashGroup_.set(std::nullopt);
            cash_.set(CashManager::instance().cashOf(payment.cid));
            cashTouched = true;
            if (displayCashCid() != payment.cid) {
                BillBean edited = bill_.get();
                if (edited.payState == 1) {
                    edited.bnplPreCid = payment.cid;
                    edited.cid.reset();
                } else {
                    edited.cid = payment.cid;
                }
                edited.discount = payment.discount;
                edited.currencyAmount = payment.amount;
                edited.payAmount = payment.payAmount;
                bill_.replace(edited);
                showAmount(payment.amount);
                QCoro::Task<> reload = reloadCash();
                co_await reload;
                if (!self)
                    co_return;
            }
        } else {
            // The totals are computed before the group is published, since the bill takes its
            // amount and discount from them. No single account is shown for a split payment.
            group.recompute();
            paymentCashGroup_.set(group);
            cash_.set(std::nullopt);
            BillBean edited = bill_.get();
            edited.currencyAmount = group.amount;
            edited.discount = group.discount;
            bill_.replace(edited);
        }
    }
    if (const std::optional<PaymentCashGroup> &group = paymentCashGroup_.get())
        showAmount(group->amount);
    paymentCashGroup_.refresh();
    bill_.refresh();
}

// Replaces the draft with the template but carries over what identifies the current bill, such as
// rid, so applying a template to a saved bill still edits that record.
QCoro::Task<> BillEditController::onFavTap(QWidget *context, TemplateBillBean favorite)
{
    // A reference into bill_, not a copy: everything needed from the old draft, its day included,
    // must be read before the replace below.
    const BillBean &edited = bill_.get();
    BillBean next = favorite.bill.copy();
    next.rid = edited.rid;
    next.combine = edited.combine;
    next.isAuto = edited.isAuto;
    next.reimburseGroup = edited.reimburseGroup;
    next.billTime = edited.billTime;
    next.extend1 = edited.extend1;
    next.extend2 = edited.extend2;
    next.extend3 = edited.extend3;
    next.rbid = edited.rbid;
    next.createTime = edited.createTime;
    next.photos = edited.photos;
    if (favorite.bill.billTime) {
        // A template keeps its time of day as milliseconds after midnight, UTC.
        const QTime timeOfDay = favorite.bill.billTime->toUTC().time();
        // Only the time comes from the template; the day stays the bill's, or today if it has
        // none. A stored 45000000 ms is 12:30, set as 12:30 local time with seconds dropped.
        const QDate day = edited.billTime ? edited.billTime->date() : QDate::currentDate();
        next.billTime = QDateTime(day, QTime(timeOfDay.hour(), timeOfDay.minute()));
    }
    bill_.replace(next);
    // Set before the reload, which would otherwise work out excludeBudget anew for an unsaved bill
    // and override the template's choice.
    excludeBudgetTouched = true;
    noStatisticsTouched = true;
    // The book is switched directly and not through onBookChanged, which could clear the type,
    // tags or members the template has just supplied.
    if (next.bid != book_.get().bid)
        book_.replace(BookManager::instance().bookOf(next.bid.value_or(1)));

    cash_.set(std::nullopt);
    toCash_.set(std::nullopt);
    cashTouched = true;
    QPointer<BillEditController> self(this);
    // False keeps the exchange rate stored in the template.
    QCoro::Task<> reload = reloadCash(false);
    co_await reload;
    if (!self)
        co_return;

    showBillAmount();
    const BillBean &applied = bill_.get();
    if (hasText(applied.tags)) {
        selectedTags_.set({});
        selectedTags_.set(TagManager::instance().tagsOf(JsonKinds::idList(applied.tags)));
    }
    if (hasText(favorite.bill.remark))
        remarkController_.set(*favorite.bill.remark);
    tabIndex_.set(tabOfIncome(applied.income));

    // Comes last, so that the save sees the reloaded account, the tags and the remark.
    if (favorite.immediately) {
        QCoro::Task<bool> save = onSaveBill(context);
        co_await save;
    }
}

void BillEditController::updateBill(BillBean recognised)
{
    bill_.replace(recognised);
    showAmount(recognised.amount.value_or(0.0));
    if (recognised.bid)
        trackLoad(onBookChanged(BookManager::instance().bookOf(*recognised.bid)));
    // The tasks onBookChanged awaits finish without suspending, so the book's changes are already
    // in bill_ when this reload starts from it.
    trackLoad(reloadCash());
    bill_.refresh();
}
