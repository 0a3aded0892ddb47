/*
 * Runs the form page that records an addition to a loan or a payment on it, one widget whose
 * `kind_` picks titles, rows, checks and the save call. The bill held by the form is the working
 * state: the setters write to it, and its listener rebuilds the rows and carries account, book and
 * currency over to a second bill for the interest. Saving checks the bill, uploads photos, hands
 * over to `LoanSave` and closes the page with true, which the static openers return to their
 * caller. Callbacks and coroutines hold the page by `QPointer`, since it may be gone when they
 * resume.
 */
#include "features/functions/loan/loan_pages.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/bill_operations.h"
#include "core/db/beans/cash_dates.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "features/functions/loan/loan_card.h"
#include "features/functions/loan/loan_figures.h"
#include "features/functions/loan/loan_save.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/cash_icon.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/form_rows.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_pop_route.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The interest as typed: an amount in a chosen currency wins over the plain amount, so
// `currencyAmount` 10 with `amount` 70 gives 10. With neither set the result is 0, which lets a
// payment go to the check without interest.
double loanBillEntered(const BillBean &bill)
{
    if (bill.currencyAmount)
        return *bill.currencyAmount;
    return bill.amount.value_or(0);
}

// The loan a stored loan bill names, or none (said once in the log).
std::optional<LoanBean> loanOfBill(const BillBean &bill)
{
    // A bill without a loan id and one whose id the manager does not know end the same way: a log
    // line, a toast and no loan.
    const std::optional<qint64> lid = BillOperations::lid(bill);
    if (lid) {
        if (std::optional<LoanBean> loan = CashManager::instance().loanOf(*lid))
            return loan;
    }
    logInfo(QStringLiteral("bill %1 names no loan").arg(bill.rid.value_or(0)), QStringLiteral("Loan"));
    showToast(translate(QStringLiteral("操作失败")));
    return std::nullopt;
}

// Loan and bill come by value and are captured by copy, because this coroutine is suspended while
// the page is open and the caller's objects may not last that long.
QCoro::Task<bool> openBillPage(QWidget *context, LoanBillPage::Kind kind, LoanBean loan, std::optional<BillBean> bill)
{
    const std::optional<QVariant> result = co_await LoanParts::open(
        context, [kind, loan, bill](int, bool isDialog, std::function<void()>) -> QWidget * {
            return new LoanBillPage(kind, loan, bill, isDialog);
        });
    // True only after a save. Back and Escape close the page without a value, and an absent result
    // or an invalid variant both read as false.
    co_return result && result->toBool();
}

} // namespace

// The order matters: the working bill is completed first, then put in the form, then the interest
// and the loan's currency are derived from it, and only then are rows and listener made, so
// setting up does not refresh half-built rows.
LoanBillPage::LoanBillPage(Kind kind, LoanBean loan, std::optional<BillBean> given, bool isDialog, QWidget *parent)
    : QWidget(parent)
    , kind_(kind)
    , loan_(std::move(loan))
    , given_(std::move(given))
    , form_(new BillTemplateMixin(kind == Kind::pay ? BillFormHost::loanPay : BillFormHost::loanAdd, this))
{
    setObjectName(kind_ == Kind::pay ? QStringLiteral("LoanPayPage") : QStringLiteral("LoanAddPage"));
    const qint64 loanType = loan_.loanType;
    BillBean working;
    if (given_) {
        // A copy: leaving the page leaves the caller's bill as it was.
        working = given_->copy();
        // Set by hand so that the working copy surely carries the id of the stored bill.
        working.rid = given_->rid;
    } else {
        // A new bill starts at 0 on the loan's own account and in the current book. Its category
        // depends on both kind and direction: repayment for a payment, principal for an addition.
        working.income = BillKind::loan;
        working.amount = 0.0;
        working.tid = kind_ == Kind::pay ? LoanFigures::repaymentTid(loanType) : LoanFigures::principalTid(loanType);
        working.cid = loan_.cid;
        working.bid = DataCenter::instance().currentLocalBook();
        // The link to the loan, kept as text: loan id 12 becomes "12", and a loan without an id
        // gives "0".
        working.extend3 = QString::number(loan_.lid.value_or(0));
    }
    // An addition needs a real book, so 0 becomes book 1. A given bill with no book at all is left
    // alone, since an empty optional does not equal 0.
    if (kind_ == Kind::add && working.bid == 0)
        working.bid = 1;
    // The photos the bill had on opening. The upload step gets them beside the current list when
    // saving.
    const QStringList photos = working.photoUrls();
    if (!photos.isEmpty())
        startPhotos_ = photos;
    // An absent id, 0 and negative ids all mean no account; `cash_` then stays empty and the
    // account row shows no value.
    if (working.cid.value_or(0) > 0) {
        const CashBean cash = CashManager::instance().cashOf(*working.cid, CashBean());
        cash_ = cash;
        BillOperations::setPayCodeWithDefaultCurrencyCode(working, cash.currency);
        // The account's currency replaces the bill's, for a given bill too. An account with no
        // currency leaves the bill's code as it is.
        if (cash.currency)
            working.currencyCode = cash.currency;
    }
    // Must come before `syncInterest` and `initLoanCurrency`, which both read the bill back from
    // the form.
    form_->formBill.replace(working);
    // While the page is open the remark lives in the text field, not in the bill; `onSaveBtn`
    // copies it back.
    form_->remarkTextController.setText(working.remark.value_or(QString()));
    BillBean interest;
    interest.amount = 0.0;
    interest.income = LoanFigures::interestKind(loanType);
    interest.tid = LoanFigures::interestTid(loanType);
    interestBill_.replace(interest);
    syncInterest();
    initLoanCurrency();

    QPointer<LoanBillPage> self(this);
    // The row builders capture this by value because they run again on each refresh, long after
    // the constructor's locals are gone.
    const auto tap = [this](QCoro::Task<> (LoanBillPage::*action)()) { return FormRows::starter(this, action); };
    const bool borrowed = LoanFigures::isBorrowed(loanType);
    const QWidget *place = this;
    // Whether the book can be chosen is asked anew at each build, since picking another account
    // can lock or free it. A locked row gets no tap handler and is disabled.
    auto *bookRow = new LoanRowSlot([this, tap]() -> QWidget * {
        const BillBean current = bill();
        const QString name = current.bid ? BookManager::instance().bookOf(*current.bid).name : QString();
        QWidget *row
            = LoanParts::formRow(QStringLiteral("LoanBillBook"), translate(QStringLiteral("记录账本")), true,
                                 PageKit::text(name,
                                               PageKit::TextLook {.size = 15,
                                                                  .color = ZyContextExtensions::color87,
                                                                  .alignment = Qt::AlignRight | Qt::AlignVCenter}),
                                 bookEnabled() ? tap(&LoanBillPage::onBookTap) : std::function<void()>());
        row->setEnabled(bookEnabled());
        return row;
    });
    // Shows `cash_`, not the bill's account id, so the two have to be changed together, as
    // `setCash` does.
    auto *cashRow = new LoanRowSlot([this, tap, borrowed, place]() -> QWidget * {
        QWidget *value = cash_ ? LoanParts::cashValue(*cash_, place) : nullptr;
        QString title;
        if (kind_ == Kind::pay)
            title = translate(borrowed ? QStringLiteral("还款账户") : QStringLiteral("收款账户"));
        else
            title = translateArgs(QStringLiteral("%s账户"), {translate(LoanFigures::directionWord(loan_.loanType))});
        return LoanParts::formRow(QStringLiteral("LoanBillCash"), title, kind_ == Kind::add, value,
                                  tap(&LoanBillPage::onCashTap));
    });
    auto *dateRow = new LoanRowSlot([this, tap]() -> QWidget * {
        // Only the display falls back to the present time. The bill itself stays without a time
        // until it is saved or a date is chosen.
        const QDateTime time = bill().billTime.value_or(Clock::now());
        return LoanParts::formRow(QStringLiteral("LoanBillDate"), translate(QStringLiteral("时间")), false,
                                  PageKit::text(formatDate(time, LoanParts::showsTime()),
                                                PageKit::TextLook {.size = 15,
                                                                   .color = ZyContextExtensions::color87,
                                                                   .alignment = Qt::AlignRight | Qt::AlignVCenter}),
                                  tap(&LoanBillPage::onDateTap));
    });
    // Filled before the listener below is registered, because that listener refreshes exactly
    // these rows.
    slots_ = {bookRow, cashRow, dateRow};
    // The book and the account follow the bill wherever it changes.
    form_->formBill.listen(this, [self](const BillBean &) {
        if (self) {
            // Writes to the interest bill only, so the listener does not set itself off again.
            self->syncInterest();
            self->refreshRows();
        }
    });

    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 4, 8, 0);
    rows->setSpacing(0);
    // Editing the amount or the rate also syncs the interest, which has no currency or rate of its
    // own and takes those of the main bill.
    QList<QWidget *> first {form_->amountWidget(this, [self] {
                                if (self)
                                    self->syncInterest();
                            }),
                            form_->exchangerateWidget(this, [self] {
                                if (self)
                                    self->syncInterest();
                            })};
    if (kind_ == Kind::pay) {
        const QString interestTitle = borrowed ? QStringLiteral("利息支出") : QStringLiteral("利息收入");
        // Bound to `interestBill_`, so the interest typed here never mixes with the main amount.
        first.append(form_->amountWidgetFor(this, interestBill_, false, interestTitle, true, interestTitle));
        first.append(bookRow);
        first.append(cashRow);
    } else {
        // For an addition the account stands above the book, as the account chosen can decide the
        // book.
        first.append(cashRow);
        first.append(bookRow);
    }
    rows->addWidget(BillTemplateMixin::collection(first));
    rows->addWidget(BillTemplateMixin::collection({dateRow, form_->photoWidget(this), form_->remarkWidget(this)}));
    rows->addSpacing(24);
    QList<QWidget *> actions;
    // A payment has two save controls, one under the rows and one in the title bar. Both lead to
    // `onSaveBtn`, where `saving_` keeps a second press from saving twice.
    if (kind_ == Kind::pay) {
        auto *confirm = new ZyConfirmButton(translate(QStringLiteral("保 存")), [self] {
            if (self)
                self->onSaveBtn();
        });
        confirm->setObjectName(QStringLiteral("LoanBillConfirm"));
        rows->addWidget(confirm);
        auto *saveLabel = new QLabel(translate(QStringLiteral("保存")));
        auto *save = new ZyAppbarTextButton(saveLabel, [self] {
            if (self)
                self->onSaveBtn();
        });
        save->setObjectName(QStringLiteral("LoanBillSave"));
        actions.append(save);
    }
    rows->addSpacing(30);
    rows->addStretch(1);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new FittedScrollArea(body), 1);
    // The bar is added beside the scroll area, not inside it, so it stays in view while the rows
    // scroll.
    if (kind_ == Kind::add) {
        auto *bar = new ZyBottomActions(translate(QStringLiteral("确 定")), [self] {
            if (self)
                self->onSaveBtn();
        });
        bar->setObjectName(QStringLiteral("LoanBillConfirm"));
        column->addWidget(bar);
    }
    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = isDialog;
    scaffold.title = PageKit::text(
        title(), PageKit::TextLook {.size = 17, .weight = QFont::DemiBold, .name = QStringLiteral("LoanPageTitle")});
    scaffold.actions = actions;
    scaffold.onBack = [self] {
        if (self)
            zyPopRoute(self);
    };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(content, scaffold));
}

LoanBillPage::~LoanBillPage() = default;

// Returns a copy: changing it has no effect until it is written back with `set` or `replace`.
BillBean LoanBillPage::bill() const
{
    return form_->formBill.get();
}

QString LoanBillPage::title() const
{
    const bool borrowed = LoanFigures::isBorrowed(loan_);
    if (kind_ == Kind::pay)
        return translate(borrowed ? QStringLiteral("还款") : QStringLiteral("收款"));
    return translate(borrowed ? QStringLiteral("追加借入") : QStringLiteral("追加借出"));
}

// True when the bill's currency differs from the one the account pays in: USD against CNY needs a
// rate, EUR against EUR does not.
bool LoanBillPage::shouldShowExchangerate() const
{
    const BillBean current = bill();
    return current.currencyCodeOrBaseCode() != current.payCodeOrBaseCode();
}

// A payment may go to any book. An addition is tied to the book of its account, so the choice is
// open only while there is no known account or the account belongs to no book.
bool LoanBillPage::bookEnabled() const
{
    if (kind_ == Kind::pay)
        return true;
    const CashBean cash = CashManager::instance().cashOf(bill().cid.value_or(0));
    return !cash.cid || !cash.bid;
}

// Reads, changes and replaces the interest bill, so its amount, kind and category survive while
// the shared fields are overwritten.
void LoanBillPage::syncInterest()
{
    BillBean interest = interestBill_.get();
    LoanPayPage::syncInterestCurrency(interest, bill());
    interestBill_.replace(interest);
}

void LoanBillPage::initLoanCurrency()
{
    // The loan's currency is the last resort: a given bill keeps its own, and an account's
    // currency was already applied by the constructor.
    if (given_ || (cash_ && cash_->currency))
        return;
    // The loan's statistics answer at once, before the user can choose.
    const LoanStatistics statistics = CashManager::instance().queryLoanStatistics(loan_);
    if (!statistics.currency)
        return;
    BillBean current = bill();
    current.currencyCode = statistics.currency;
    form_->formBill.replace(current);
    // Called directly because the constructor gets here before the bill has its listener.
    syncInterest();
}

void LoanBillPage::refreshRows()
{
    for (LoanRowSlot *slot : std::as_const(slots_))
        slot->refresh();
}

void LoanBillPage::setBook(qint64 bid)
{
    BillBean current = bill();
    current.bid = bid;
    form_->formBill.set(current);
}

void LoanBillPage::setCash(const CashBean &cash)
{
    BillBean current = bill();
    current.cid = cash.cid;
    BillOperations::setPayCodeWithDefaultCurrencyCode(current, cash.currency);
    current.currencyCode = cash.currency;
    // With multiple asset books on, an addition moves to the book its account belongs to. A
    // payment keeps the book the user chose.
    if (kind_ == Kind::add && CashManager::instance().isMultiAssets() && cash.bid)
        current.bid = cash.bid;
    // Set before the bill is replaced, so that rows rebuilt by that change already show the new
    // account.
    cash_ = cash;
    form_->formBill.replace(current);
}

void LoanBillPage::setBillTime(const QDateTime &time)
{
    BillBean current = bill();
    current.billTime = time;
    form_->formBill.set(current);
}

QCoro::Task<> LoanBillPage::onBookTap()
{
    // Checked again at the tap, as the answer may have changed since the row was built.
    if (!bookEnabled())
        co_return;
    QPointer<LoanBillPage> self(this);
    const std::optional<qint64> chosen = co_await LoanParts::chooseBook(this, bill().bid);
    // A chooser closed without a choice gives no value and leaves the bill as it was.
    if (self && chosen)
        self->setBook(*chosen);
}

QCoro::Task<> LoanBillPage::onCashTap()
{
    QPointer<LoanBillPage> self(this);
    // A payment passes its book to the account chooser. An addition passes 0, since there the
    // account comes first and may settle the book.
    const qint64 bid = kind_ == Kind::pay ? bill().bid.value_or(0) : 0;
    const std::optional<CashBean> chosen = co_await LoanParts::chooseCash(this, true, bid);
    if (self && chosen && chosen->cid)
        self->setCash(*chosen);
}

QCoro::Task<> LoanBillPage::onDateTap()
{
    QPointer<LoanBillPage> self(this);
    const std::optional<QDateTime> chosen = co_await LoanParts::chooseDate(this, bill().billTime);
    if (self && chosen)
        self->setBillTime(*chosen);
}

// Returns true only if the bill was written. A refusal, a failed upload or a failed save leaves
// the page open with its entries.
QCoro::Task<bool> LoanBillPage::onSaveBtn()
{
    if (saving_)
        co_return false;
    QPointer<LoanBillPage> self(this);
    // A snapshot: edits made while the upload or the save is running do not reach the bill being
    // written.
    BillBean current = bill();
    const double interest = loanBillEntered(interestBill_.get());
    const std::optional<QString> refused = kind_ == Kind::pay ? LoanSave::paymentRefusal(current, interest)
                                                              : LoanSave::additionRefusal(current);
    if (refused) {
        showToast(translate(*refused));
        co_return false;
    }
    // Set only after the checks, so a refused bill can be corrected and sent again at once. Later
    // exits that keep the page open have to clear it, or saving would stay blocked.
    saving_ = true;
    const QString remark = form_->remarkTextController.text();
    // An empty remark is stored as absent, not as an empty string.
    if (remark.isEmpty())
        current.remark.reset();
    else
        current.remark = remark;
    if (!current.billTime)
        current.billTime = Clock::now();
    const bool uploaded
        = co_await LoanParts::uploadPhotos(images_, current.photos, current.photoUrls(), startPhotos_, current.bid);
    // If the page was closed during the upload, nothing is saved and no member may be touched.
    if (!self)
        co_return false;
    if (!uploaded) {
        saving_ = false;
        co_return false;
    }
    std::optional<QString> failure;
    // Copied before the save is awaited, like the fields of the input, so the code after it need
    // not read the page for them.
    const std::optional<QString> accountCurrency = cash_ ? cash_->currency : std::nullopt;
    bool settled = false;
    LoadingGuard loading;
    try {
        if (kind_ == Kind::pay) {
            LoanSave::PaymentInput input;
            input.loan = loan_;
            input.bill = current;
            // Empty for a new payment; otherwise the bill as it was on opening, next to the
            // changed one in `input.bill`.
            input.edited = given_;
            input.interest = interest;
            input.accountCurrency = accountCurrency;
            const LoanSave::PaymentResult result = co_await LoanSave::savePayment(input);
            settled = result.settled;
        } else {
            co_await LoanSave::saveAddition(current, accountCurrency);
        }
    } catch (const std::exception &error) {
        // Only the text is kept here. It is dealt with after the loading indicator is hidden and
        // the page is known to exist.
        failure = LoanParts::failureText(error, QStringLiteral("loan bill save"));
    }
    loading.hide();
    // The page closed while the save ran: the outcome is still reported, but `saving_`, `images_`
    // and the route are out of reach.
    if (!self)
        co_return !failure;
    if (!LoanParts::settleSave(saving_, failure, images_))
        co_return false;
    // Stays false for additions; only a payment can report the loan as settled.
    if (settled)
        showToast(translate(QStringLiteral("借款已结清")));
    // This value is what `openBillPage` turns into true for its caller.
    zyPopRoute(this, {}, QVariant(true));
    co_return true;
}

void LoanBillPage::keyPressEvent(QKeyEvent *event)
{
    // Same as the back button: the page closes without a result, so the opener reports false and
    // entries are dropped.
    if (event->key() == Qt::Key_Escape) {
        zyPopRoute(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<bool> LoanAddPage::pushOrShow(QWidget *context, LoanBean loan, std::optional<BillBean> bill)
{
    co_return co_await openBillPage(context, LoanBillPage::Kind::add, std::move(loan), std::move(bill));
}

// Entry for a stored bill, which is opened for editing once its loan is found. If not,
// `loanOfBill` has already told the user and nothing opens. The page's result is not passed on.
QCoro::Task<> LoanAddPage::show(QWidget *context, BillBean bill, std::optional<int>)
{
    if (const std::optional<LoanBean> loan = loanOfBill(bill))
        co_await pushOrShow(context, *loan, bill);
}

QCoro::Task<bool> LoanPayPage::pushOrShow(QWidget *context, LoanBean loan, std::optional<BillBean> bill)
{
    co_return co_await openBillPage(context, LoanBillPage::Kind::pay, std::move(loan), std::move(bill));
}

QCoro::Task<> LoanPayPage::show(QWidget *context, BillBean bill, std::optional<int>)
{
    if (const std::optional<LoanBean> loan = loanOfBill(bill))
        co_await pushOrShow(context, *loan, bill);
}

// Copies what the interest shares with the repayment and leaves its amount, kind and category
// alone.
void LoanPayPage::syncInterestCurrency(BillBean &interest, const BillBean &repayment)
{
    interest.bid = repayment.bid;
    // A repayment may carry its account in `toCid` instead: with no `cid` and `toCid` 7, the
    // interest goes to account 7. With neither, the interest has no account.
    interest.cid = repayment.cid ? repayment.cid : repayment.toCid;
    interest.currencyCode = repayment.currencyCode;
    interest.payCode = repayment.payCode;
    interest.exchangerate = repayment.exchangerate;
}
