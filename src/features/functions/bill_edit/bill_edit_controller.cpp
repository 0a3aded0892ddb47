/*
 * Holds the state of one open bill editor. onInit settles the book, then the kind, type, account,
 * tags and amount, and connects its listeners after those first writes. bill_ is the centre of it:
 * a step copies it, changes the copy and writes it back, so a copy must be read again after any
 * call that may have written bill_. Asynchronous loads pass through trackLoad, whose counter lets
 * settled wait for them. A stored fee or combined payment is rebuilt after the plain amount is
 * shown, because it raises or replaces that amount. onClose drops the connections and the route
 * parameter that onInit read.
 */
#include "features/functions/bill_edit/bill_edit_controller.h"

#include "app/app_navigator.h"
#include "app/data_center.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/optional_text.h"
#include "core/db/app_database.h"
#include "core/db/beans/invoice_bean.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_default_params.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/share_book_manager.h"
#include "core/managers/tag_manager.h"
#include "widgets/bill_param_rules.h"
#include "platform/haptics.h"
#include "widgets/animation/shaker_box.h"
#include "widgets/focus_node.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QTimer>

#include <algorithm>

BillEditServices &BillEditServices::instance()
{
    // Built once, on first use, and shared afterwards. Only the two share-book services get a
    // default here; chooseCurrency and choosePhotos stay empty functions until they are assigned,
    // and calling an empty std::function throws.
    static BillEditServices services = [] {
        BillEditServices made;
        made.deleteSharedBillOnServer = [](QString sRid) {
            return ShareBookManager::instance().deleteBillOnServer(std::move(sRid));
        };
        made.throttleSyncBill = [] { ShareBookManager::instance().throttleSyncBill(); };
        return made;
    }();
    return services;
}

BillEditController::BillEditController(std::optional<BillBean> bill, bool copy,
                                       std::optional<QDateTime> initialBillTime, std::optional<qint64> initialInvoiceId,
                                       bool pinCash, bool pinIncome)
    : initialBill_(std::move(bill))
    , copy_(copy)
    , initialInvoiceId_(initialInvoiceId)
    , pinCash_(pinCash)
    , pinIncome_(pinIncome)
    , amountShakeNotifier_(new ShakeNotifier(this))
    , expressShakeNotifier_(new ShakeNotifier(this))
    , remarkFocusNode_(new FocusNode(this))
{
    // A pinned account counts as chosen by hand from the start.
    cashTouched = pinCash;
    // Works on a copy, so initialBill_ keeps the bill as it was opened and the page can later
    // compare the two. initialBillTime counts only when no bill was passed; a passed bill without
    // a time gets the current one.
    BillBean edited = initialBill_ ? initialBill_->copy() : BillBean();
    if (!initialBill_)
        edited.billTime = initialBillTime.value_or(QDateTime::currentDateTime());
    else if (!edited.billTime)
        edited.billTime = QDateTime::currentDateTime();
    bill_.replace(edited);
}

BillEditController::~BillEditController() = default;

int BillEditController::tabOfIncome(std::optional<qint64> income)
{
    // An empty optional equals neither 2 nor 1, so a bill without a kind falls through to tab 2,
    // as a transfer (3) does.
    if (income == 2)
        return 0;
    if (income == 1)
        return 1;
    return 2;
}

qint64 BillEditController::incomeOfTab(int tab)
{
    switch (tab) {
    case 0:
        return 2;
    case 1:
        return 1;
    default:
        return 3;
    }
}

namespace {

// Runs one of the start's loads; a failure is logged and changes nothing.
template<class F> void quietly(F &&load)
{
    // Catches std::exception and what derives from it; anything else still leaves onInit. What the
    // load had assigned before it threw stays assigned.
    try {
        load();
    } catch (const std::exception &error) {
        logError(QStringLiteral("bill_edit_controller"), error);
    }
}

bool listsType(const QList<BillTypeBean> &types, qint64 tid)
{
    return std::any_of(types.begin(), types.end(), [tid](const BillTypeBean &type) { return type.tid == tid; });
}

// Gives 0 for text that is not a whole number: " 42 " becomes 42, "4x" becomes 0. The loop over
// the combined payment's ids relies on this and drops the zeros.
qint64 parsedId(const QString &text)
{
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

} // namespace

// The order matters: the book decides which types are allowed, and the amount must be shown before
// the fee is added to it. The tab is set before its listener is connected, so this first write
// does not go back into the bill or start another account load.
void BillEditController::onInit()
{
    BookManager &books = BookManager::instance();
    BillBean edited = bill_.get();

    // A flag that is already true in the bill counts as the user's own choice. False or missing
    // leaves the mark down.
    if (edited.excludeBudget == true)
        excludeBudgetTouched = true;
    if (edited.noStatistics == true)
        noStatisticsTouched = true;

    // The all-books view (0) is no book of its own: a bill opened there
    // goes to book 1.
    BillBookBean startBook = books.bookOf(edited.bid ? *edited.bid : DataCenter::instance().currentBookId().get());
    edited.bid = startBook.bid && *startBook.bid != 0 ? *startBook.bid : 1;

    // A quick-record link names the type to start with.
    QVariantMap &route = AppNavigator::routeParameters();
    const QString typeKey = QStringLiteral("type");
    if (route.contains(typeKey)) {
        // The link's type replaces the one the bill came with; text that is no number clears it.
        // The parameters are shared by the application, so onClose removes the entry, or the next
        // editor would start with it too.
        bool ok = false;
        const qint64 tid = route.value(typeKey).toString().toLongLong(&ok);
        edited.tid = ok ? std::optional<qint64>(tid) : std::nullopt;
        const QHash<qint64, BillTypeBean> &types = BillTypeManager::instance().typeMap();
        // Only a known type moves the kind and the book. An unknown id stays in tid for now, and
        // for a new bill the check against the book's lists below removes it.
        if (edited.tid && *edited.tid > 0 && types.contains(*edited.tid)) {
            const BillTypeBean type = types.value(*edited.tid);
            edited.income = static_cast<int>(type.income.value_or(BillKind::expense));
            // Type and book must belong together: a shared type takes the bill to its shared book
            // if that is found, while a type of one's own in a shared start book takes it to book
            // 1.
            if (type.isShare()) {
                if (const std::optional<BillBookBean> shared = books.bookOfSBid(type.sBid)) {
                    edited.bid = shared->bid;
                    edited.sBid = shared->sBid;
                }
            } else if (startBook.isShare()) {
                edited.bid = 1;
                edited.sBid.reset();
                startBook = books.bookOf(1);
            }
        }
    }

    // The link may have moved the bill to another book. The record is fetched again so that bid,
    // sBid and book_ describe the same book.
    if (startBook.bid != edited.bid)
        startBook = books.bookOf(edited.bid.value_or(1));
    edited.sBid = startBook.sBid;
    book_.replace(startBook);
    bill_.replace(edited);

    const bool isNew = !edited.rid;
    // The type the bill came with decides the type preselection below, not
    // what the book change made of it meanwhile.
    const std::optional<qint64> givenTid = edited.tid;
    if (isNew) {
        // A QCoro task runs at once up to its first suspension, so onBookChanged may already have
        // written bill_ when trackLoad returns. The local copy is read again for that reason;
        // writing the old one back would lose those values.
        trackLoad(onBookChanged(startBook, true));
        edited = bill_.get();
        // The book's default kind applies only when neither a pinned kind nor a type has settled
        // it.
        if (!pinIncome_ && !edited.tid)
            edited.income = static_cast<int>(BillDefaultParams::settingsOf(edited.bid.value_or(1)).income);
    }
    // A book of bookType 1 takes no transfers here, so such a bill starts as an expense.
    if (edited.income == BillKind::transfer && book_.get().bookType == 1)
        edited.income = BillKind::expense;
    bill_.replace(edited);

    // Applies to new bills only: a stored bill keeps its type even if the book no longer lists it.
    if (isNew) {
        const BillBookBean &book = book_.get();
        const QList<BillTypeBean> incomeTypes = book.incomeTypesOrAll();
        const QList<BillTypeBean> payoutTypes = book.payoutTypesOrAll();
        const auto listed = [&](qint64 tid) { return listsType(incomeTypes, tid) || listsType(payoutTypes, tid); };
        if (!givenTid) {
            std::optional<BillBean> last;
            // Looks up the last bill of the same book and kind, if the book's settings ask for it.
            // A failed lookup leaves `last` empty and the bill without a type.
            quietly([&] {
                if (BillDefaultParams::settingsOf(edited.bid.value_or(1)).billType == 0)
                    last = BillController::instance().lastBill(book.bid.value_or(1), bill_.get().income);
            });
            // bill_ is read afresh, because the book change may have filled in a type meanwhile,
            // and that one stays. The last bill's type is taken only if that bill was income or
            // expense and the book still lists the type.
            if (last && !bill_.get().tid && (last->income == BillKind::income || last->income == BillKind::expense)
                && last->tid && listed(*last->tid)) {
                BillBean typed = bill_.get();
                typed.tid = last->tid;
                bill_.replace(typed);
                trackLoad(onTypeChanged(last->tid));
            }
        } else if (listed(*givenTid)) {
            trackLoad(onTypeChanged(givenTid));
        } else {
            BillBean untyped = bill_.get();
            untyped.tid.reset();
            bill_.replace(untyped);
        }
    }

    edited = bill_.get();
    remarkController_.set(edited.remark.value_or(QString()));
    trackLoad(reloadCash(false));

    if (hasText(edited.tags)) {
        QList<TagBean> tags = selectedTags_.get();
        // Merges the stored tags into those already selected and compares by tagId: with 3
        // selected and 3, 5 stored, the result is 3, 5.
        QList<TagBean> stored;
        quietly([&] { stored = TagManager::instance().tagsOf(JsonKinds::idList(edited.tags)); });
        for (const TagBean &tag : stored) {
            const bool chosen = std::any_of(tags.begin(), tags.end(),
                                            [&tag](const TagBean &kept) { return kept.tagId == tag.tagId; });
            if (!chosen)
                tags.append(tag);
        }
        selectedTags_.set(tags);
    }

    showBillAmount();
    edited = bill_.get();
    tabIndex_.set(tabOfIncome(edited.income));

    // The fee and the combined payment of a stored bill come after the
    // amount: they rebuild it from their own rows. A copy of a combined
    // payment takes every account's share of it, not only the holder's.
    if (!isNew || copy_) {
        quietly([&] {
            BillController &engine = BillController::instance();
            // For a transfer, extend1 holds the id of the bill that carries its fee.
            if (edited.income == BillKind::transfer && hasText(edited.extend1)) {
                if (const std::optional<BillBean> fee = engine.billOf(parsedId(*edited.extend1)))
                    rebuildFee(*fee);
            }
            if (hasText(edited.combine)) {
                QList<qint64> ids;
                // combine is a comma-separated list of bill ids; parts that give no number are
                // skipped, so "12,x,15" yields 12 and 15.
                for (const QString &part : edited.combine->split(QLatin1Char(','))) {
                    if (const qint64 id = parsedId(part); id != 0)
                        ids.append(id);
                }
                if (!ids.isEmpty()) {
                    BillQuery query;
                    query.where.rids = ids;
                    // A fixed order matters, since rebuildCombinedPayment takes the group's
                    // currency from the first bill.
                    query.orderBy = SqlFragment("rid ASC");
                    const QList<BillBean> parts = engine.queryBills(query);
                    if (!parts.isEmpty())
                        rebuildCombinedPayment(parts);
                }
            }
        });
    }

    book_.replace(books.bookOf(bill_.get().bid.value_or(1)));

    // When the books reload, the open book is looked up again by its id and the bill takes the id
    // of the record found, so the two stay on one book. The accounts are fetched anew as well,
    // because cash_ and toCash_ hold copies.
    booksSubscription_ = connect(&books.observableBooks(), &ObservableBase::changed, this, [this] {
        BookManager &manager = BookManager::instance();
        book_.replace(manager.bookOf(book_.get().bid.value_or(1)));
        BillBean moved = bill_.get();
        moved.bid = book_.get().bid;
        bill_.replace(moved);
        cash_.set(displayCash());
        toCash_.set(CashManager::instance().cashOfOrNull(bill_.get().toCid));
    });

    // The tab is the source of the kind: the page writes tabIndex_, and this listener carries it
    // into the bill. Only the transfer tab reloads the accounts here.
    tabSubscription_ = tabIndex_.listen(this, [this](int tab) {
        BillBean changed = bill_.get();
        changed.income = static_cast<int>(incomeOfTab(tab));
        bill_.replace(changed);
        if (tab != 0 && tab != 1)
            trackLoad(reloadCash());
    });

    // An invoice named by the opener wins, and the stored links are then not read at all.
    if (initialInvoiceId_) {
        invoiceId_.set(initialInvoiceId_);
    } else if (const std::optional<qint64> rid = bill_.get().rid) {
        std::optional<qint64> linked;
        std::optional<InvoiceBean> newest;
        QList<InvoiceBean> invoices;
        quietly([&] { invoices = dbInstance().dao<InvoiceDao>().findWithBillId(*rid); });
        for (const InvoiceBean &invoice : invoices) {
            if (invoice.del.value_or(0) != 0)
                continue;
            // Orders by invoice time, then by id: of two invoices with the same time and ids 7 and
            // 9, 9 wins. A missing time becomes an invalid QDateTime, which sorts before any valid
            // one.
            const auto key = [](const InvoiceBean &inv) {
                return std::make_pair(inv.invoiceTime.value_or(QDateTime()), inv.invId.value_or(0));
            };
            if (!newest || key(*newest) < key(invoice))
                newest = invoice;
        }
        if (newest)
            linked = newest->invId;
        // An invoice named meanwhile is never replaced by the stored link.
        if (!invoiceId_.get())
            invoiceId_.set(linked);
    }

    remarkFocusSubscription_ = connect(remarkFocusNode_, &FocusNode::focusChanged, this, [this](bool hasFocus) {
        // The keys go back to the keypad when the remark let go of them, not
        // when the user moved on to another control by Tab or a click.
        if (!hasFocus && keyboardController_.restoreFocus && !QApplication::focusWidget())
            keyboardController_.restoreFocus();
    });
}

void BillEditController::onClose()
{
    closed_ = true;
    disconnect(remarkFocusSubscription_);
    disconnect(booksSubscription_);
    booksSubscription_ = {};
    disconnect(tabSubscription_);
    AppNavigator::routeParameters().remove(QStringLiteral("type"));
}

// Called by the page when it adopts a controller that is already running; it replaces an invoice
// found by onInit.
void BillEditController::applyInitialInvoiceId(qint64 invoiceId)
{
    invoiceId_.set(invoiceId);
}

// The text goes to two places: the keypad's own field, and the observable that tells the page. The
// field is written first, so a listener that reads the keypad finds the new text.
void BillEditController::setExpress(const QString &text)
{
    keyboardController_.express = text;
    expressText_.replace(text);
}

bool BillEditController::applyMemberResult(const BillMembers &result)
{
    BillBean edited = bill_.get();
    // Must be taken before the rules change the copy. If the amount was 0 and comes back as 50,
    // the keypad shows 50; if it was 80 before, the keypad is left alone.
    const bool hadNoAmount = NumExtension::isZero(edited.amount.value_or(0.0));
    if (!BillParamRules::applyMemberResult(edited, result))
        return false;
    membersTouched = true;
    bill_.replace(edited);
    // A split by amounts on a bill without amount gives the bill its amount;
    // the save reads the amount from what the keypad shows, so it shows it.
    if (hadNoAmount && !NumExtension::isZero(edited.amount.value_or(0.0)))
        showAmount(*edited.amount);
    return true;
}

void BillEditController::showAmount(double value)
{
    // amount_ keeps the value as given, while the keypad gets it as text made with 2 decimals.
    amount_.set(value);
    setExpress(NumExtension::toStringAsFixedWithoutZero(value, 2));
}

void BillEditController::showBillAmount()
{
    const BillBean &edited = bill_.get();
    // The amount in the bill's own currency comes first, then the plain amount. With 80 and a
    // discount of 20, an expense shows 100 and a transfer 80.
    const double base = edited.currencyAmount.value_or(edited.amount.value_or(0.0));
    const double discount = edited.discount.value_or(0.0);
    if (base > 0 || discount > 0)
        showAmount(edited.income == BillKind::transfer ? base : base + discount);
}

void BillEditController::rebuildFee(const BillBean &feeBill)
{
    const BillBean &edited = bill_.get();
    // The fee bill always leaves the transfer's own account, so the account
    // alone cannot tell the two sources apart; the choice saved with the
    // transfer decides, and the account only for bills stored without it.
    const bool fromAmount = edited.extraValue().value_or(feeBill.cid == edited.cid);
    if (!fromAmount) {
        feeFromAmount_.set(false);
        feeAmount_.set(feeBill.payAmountOrAmount());
        return;
    }
    // The fee was taken out of the typed amount, so it is added back: 100 shown and a fee of 2
    // give 102. This needs the plain amount in amount_ already, and a second call would add the
    // fee again.
    feeFromAmount_.set(true);
    const double fee = feeBill.currencyAmount.value_or(feeBill.amount.value_or(0.0));
    feeAmount_.set(fee);
    showAmount(amount_.get() + fee);
}

void BillEditController::rebuildCombinedPayment(const QList<BillBean> &bills)
{
    // Needs a non-empty list, because first() is read at once; onInit checks that. Bills without
    // an account are left out of the group.
    PaymentCashGroup group;
    group.currencyCode = bills.first().currencyCode;
    for (const BillBean &part : bills) {
        if (!part.cid)
            continue;
        PaymentCash payment;
        payment.cid = *part.cid;
        const double discount = part.discount.value_or(0.0);
        // Bills store amounts after the discount, the group holds them before it: 45 with a
        // discount of 5 becomes 50.
        payment.amount = part.currencyAmount.value_or(part.amount.value_or(0.0)) + discount;
        payment.discount = part.discount;
        payment.currencyCode = part.currencyCode;
        payment.payCode = part.payCode;
        // The discount is converted for the paying side: a discount of 5 at an exchangerate of 7
        // gives a payDiscount of 35, and a payAmount of 315 then becomes 350. Without a rate both
        // sides use the same discount.
        if (part.exchangerate) {
            payment.rate = PaymentCash::rateFromBillExchangerate(part.exchangerate);
            payment.payDiscount = discount * *part.exchangerate;
        } else {
            payment.payDiscount = discount;
        }
        payment.payAmount = part.payAmount.value_or(part.amount.value_or(0.0)) + payment.payDiscount.value_or(0.0);
        group.payments.append(payment);
    }
    // Must follow the last append, since showAmount reads the group's amount right after it.
    group.recompute();
    paymentCashGroup_.set(group);
    showAmount(group.amount);
}

std::optional<qint64> BillEditController::displayCashCid() const
{
    const BillBean &edited = bill_.get();
    if (edited.payState == 1 && edited.bnplPreCid)
        return edited.bnplPreCid;
    return edited.cid;
}

std::optional<CashBean> BillEditController::displayCash() const
{
    return CashManager::instance().cashOfOrNull(displayCashCid());
}

QString BillEditController::billCurrencyCode() const
{
    if (const std::optional<QString> &code = bill_.get().currencyCode; hasText(code))
        return *code;
    return BillAmountEnvironment::current().baseCodeOrDefault();
}

QString BillEditController::billPayCode() const
{
    if (const std::optional<QString> &code = bill_.get().payCode; hasText(code))
        return *code;
    return BillAmountEnvironment::current().baseCodeOrDefault();
}

// An unknown code gives a blank record, not an error; the page recognises it by its empty code and
// then opens no rate dialog.
CurrencyBean BillEditController::currency() const
{
    return CashManager::instance().currencyOf(billCurrencyCode()).value_or(CurrencyBean {});
}

CurrencyBean BillEditController::payCurrency() const
{
    return CashManager::instance().currencyOf(billPayCode()).value_or(CurrencyBean {});
}

bool BillEditController::currencyEnable() const
{
    return BillAmountEnvironment::current().multiCurrencyOn() && !book_.get().isShare();
}

void BillEditController::amountShake()
{
    shake(amountShakeNotifier_, &amountShaking_);
}

void BillEditController::expressShake()
{
    shake(expressShakeNotifier_, &expressShaking_);
}

void BillEditController::shake(ShakeNotifier *notifier, Observable<bool> *shaking)
{
    // Both timers have the controller as context, so they are cancelled when it is destroyed; the
    // notifier and the flag they touch belong to it. The flag rises after 250 ms and falls 1000 ms
    // later.
    QTimer::singleShot(250, this, [this, notifier, shaking] {
        Haptics &haptics = Haptics::current();
        if (haptics.isAvailable())
            haptics.vibrate(500);
        notifier->notifyListeners();
        shaking->set(true);
        QTimer::singleShot(1000, this, [shaking] { shaking->set(false); });
    });
}

bool BillEditController::isAutoMode() const
{
    return !bill_.get().rid && initialBill_ && initialBill_->amount.value_or(0) != 0 && !copy_;
}

namespace {

// Takes its arguments by value, because they live in the coroutine's frame and the caller returns
// before the load ends. `done` uses the controller, so it runs only while the guard still points
// to it.
QCoro::Task<> awaitThen(QCoro::Task<> task, QPointer<QObject> guard, std::function<void()> done)
{
    // A load that fails reports nothing: what it would have set keeps its
    // value.
    try {
        co_await task;
    } catch (const std::exception &error) {
        logError(QStringLiteral("bill_edit_controller"), error);
    }
    if (guard)
        done();
}

} // namespace

void BillEditController::trackLoad(QCoro::Task<> task)
{
    // Counted before the waiting starts, because a load that is already finished runs `done`
    // inside the next call. The signal comes only when the counter returns to 0, so with two loads
    // running the first to end stays silent. Dropping the task object does not stop the coroutine.
    ++runningLoads_;
    QCoro::Task<> tracked = awaitThen(std::move(task), QPointer<QObject>(this), [this] {
        if (--runningLoads_ == 0)
            Q_EMIT loadsSettled();
    });
    Q_UNUSED(tracked);
}

QCoro::Task<> BillEditController::settled()
{
    // Loops because a new load may have started by the time the signal resumes this coroutine. The
    // guard is tested each time, as the controller may be gone by then.
    QPointer<BillEditController> self(this);
    while (self && self->runningLoads_ > 0)
        co_await qCoro(self.data(), &BillEditController::loadsSettled);
}
