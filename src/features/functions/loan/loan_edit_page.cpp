/*
 * Builds the form for adding or editing one loan and saves the result. The page edits its own copy
 * of the loan, while amount, currencies, rate, photos and remark are held by the embedded bill
 * form. A tap on a row awaits a chooser and hands the answer to a setter, which changes the copy
 * and refreshes the row slots so that they show it. Saving checks the input, uploads the pictures,
 * stores the loan and then pops the page with the saved loan as its result. The page may be
 * deleted during a wait, so the member coroutines test a QPointer before they touch it again.
 */
#include "features/functions/loan/loan_edit_page.h"
#include "widgets/form_rows.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/record_presence_watch.h"
#include "widgets/theme_follow.h"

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
#include "core/db/beans/side_ledger_computations.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/loan/loan_card.h"
#include "features/functions/loan/loan_figures.h"
#include "features/functions/loan/loan_save.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/cash_icon.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/my_list_tile.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_pop_route.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

} // namespace

// A loan without a lid counts as new, which picks the title and skips the search for an opening
// bill. The form has to exist before the body runs, as initCurrency and the widgets below are
// built on it.
LoanEditPage::LoanEditPage(LoanBean loan, bool isDialog, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , loan_(loan.copy())
    , isNew_(!loan.lid)
    , isDialog_(isDialog)
    , onClose_(std::move(onClose))
    , form_(new BillTemplateMixin(BillFormHost::loanEdit, this))
{
    setObjectName(QStringLiteral("LoanEditPage"));
    // A new loan has no lid yet, so 0 is passed as its key.
    RecordPresenceWatch::attach(
        this, {QStringLiteral("loan"), QStringLiteral("lid"), loan_.lid.value_or(0), {}, {QStringLiteral("del")}});
    // A loan that starts without pictures leaves startPhotos_ unset, so uploadPhotos later gets
    // nullopt for it and not an empty list.
    const QStringList photos = Loans::photoUrls(loan_);
    if (!photos.isEmpty())
        startPhotos_ = photos;
    // The reminder's id is kept beside the loan copy because the save takes it as an input of its
    // own. It stays unset for a loan without a reminder.
    if (loan_.notify)
        eventId_ = loan_.notify->notifyId;
    // From here on the text controller holds the remark; loan_.remark keeps its old value until
    // the save reads the controller back.
    form_->remarkTextController.setText(loan_.remark.value_or(QString()));
    initCurrency();

    // The switch, the two save buttons and the back action capture this guarded pointer, so they
    // do nothing once the page is deleted.
    QPointer<LoanEditPage> self(this);
    const auto tap = [this](QCoro::Task<> (LoanEditPage::*action)()) { return FormRows::starter(this, action); };
    // Read once, because no setter on this page changes loanType. It only chooses between the
    // wordings for borrowed and lent money.
    const bool borrowed = LoanFigures::isBorrowed(loan_);
    const QWidget *place = this;

    // The builder reads loan_ when it runs and captures no contact, so a refresh after
    // setContactId shows the new one. The other slots work the same way; a value captured here
    // would stay as it was when the page opened.
    auto *contactRow = new LoanRowSlot([this, tap, borrowed]() -> QWidget * {
        QWidget *value = nullptr;
        // groupOf gives nullopt when the loan's contact isn't found, and the row then shows the
        // prompt to choose one.
        const std::optional<CommonGroupBean> contact
            = CommonGroupManager::instance().groupOf(Loans::cmgid(loan_));
        if (contact) {
            value = new QWidget;
            auto *row = new QHBoxLayout(value);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            row->addStretch(1);
            row->addWidget(LoanParts::avatar(*contact, 24));
            row->addWidget(PageKit::text(contact->name,
                                         PageKit::TextLook {.size = 15,
                                                            .color = ZyContextExtensions::color87,
                                                            .alignment = Qt::AlignRight | Qt::AlignVCenter}));
        } else {
            value = PageKit::text(translate(QStringLiteral("点击选择")),
                                  PageKit::TextLook {.size = 15,
                                                     .color = ZyContextExtensions::color38,
                                                     .alignment = Qt::AlignRight | Qt::AlignVCenter});
        }
        return LoanParts::formRow(QStringLiteral("LoanEditContact"),
                                  translate(borrowed ? QStringLiteral("出借人") : QStringLiteral("借款人")), true, value,
                                  tap(&LoanEditPage::onContactTap));
    });
    auto *loanDateRow = new LoanRowSlot([this, tap]() -> QWidget * {
        // A missing date is shown as the current time but isn't written to loan_, so drawing the
        // row doesn't change the loan.
        const QDateTime date = loan_.date.value_or(Clock::now());
        return LoanParts::formRow(QStringLiteral("LoanEditDate"), translate(QStringLiteral("借款日期")), true,
                                  PageKit::text(formatDate(date, LoanParts::showsTime()),
                                                PageKit::TextLook {.size = 15,
                                                                   .color = ZyContextExtensions::color87,
                                                                   .alignment = Qt::AlignRight | Qt::AlignVCenter}),
                                  tap(&LoanEditPage::onLoanDateTap));
    });
    auto *backDateRow = new LoanRowSlot([this, tap]() -> QWidget * {
        QLabel *value = loan_.backDate
            ? PageKit::text(formatDate(*loan_.backDate),
                            PageKit::TextLook {.size = 15,
                                               .color = ZyContextExtensions::color87,
                                               .alignment = Qt::AlignRight | Qt::AlignVCenter})
            : PageKit::text(translate(QStringLiteral("(选填)")),
                            PageKit::TextLook {.size = 15,
                                               .color = ZyContextExtensions::color38,
                                               .alignment = Qt::AlignRight | Qt::AlignVCenter});
        value->setObjectName(QStringLiteral("LoanEditBackDateValue"));
        return LoanParts::formRow(QStringLiteral("LoanEditBackDate"), translate(QStringLiteral("还款日期")), false,
                                  value, tap(&LoanEditPage::onBackDateTap));
    });
    auto *bookRow = new LoanRowSlot([this, tap]() -> QWidget * {
        // The book is looked up only when the loan has one; otherwise the name stays empty and the
        // optional isn't dereferenced.
        const QString name = loan_.bid ? BookManager::instance().bookOf(*loan_.bid).name : QString();
        return LoanParts::formRow(QStringLiteral("LoanEditBook"), translate(QStringLiteral("记录账本")), true,
                                  PageKit::text(name,
                                                PageKit::TextLook {.size = 15,
                                                                   .color = ZyContextExtensions::color87,
                                                                   .alignment = Qt::AlignRight | Qt::AlignVCenter}),
                                  tap(&LoanEditPage::onBookTap));
    });
    auto *cashRow = new LoanRowSlot([this, tap, borrowed, place]() -> QWidget * {
        // A loan without an account looks up 0. The cid of the returned bean, not that of the
        // loan, decides whether an account is shown or the optional placeholder.
        const CashBean cash = CashManager::instance().cashOf(loan_.cid.value_or(0));
        QWidget *value = cash.cid ? LoanParts::cashValue(cash, place)
                                  : PageKit::text(translate(QStringLiteral("(选填)")),
                                                  PageKit::TextLook {.size = 15,
                                                                     .color = ZyContextExtensions::color38,
                                                                     .alignment = Qt::AlignRight | Qt::AlignVCenter});
        return LoanParts::formRow(QStringLiteral("LoanEditCash"),
                                  translate(borrowed ? QStringLiteral("借入账户") : QStringLiteral("借出账户")), false,
                                  value, tap(&LoanEditPage::onCashTap));
    });
    auto *reckonRow = new LoanRowSlot([this, self, borrowed]() -> QWidget * {
        const QString word = translate(LoanFigures::directionWord(loan_.loanType));
        auto *toggle = new ZyCupertinoSwitch(
            ZyContextExtensions::tintColor(this),
            [self](bool on) {
                // Writes the field directly and doesn't call setReckon: that would refresh the
                // rows and build a new switch while this one is still running its callback.
                if (self)
                    self->loan_.reckon = on;
            },
            std::nullopt, loan_.reckon);
        toggle->setObjectName(QStringLiteral("LoanEditReckonSwitch"));
        toggle->setAccessibleName(translateArgs(QStringLiteral("计入总%s"), {word}));
        MyListTileOptions row;
        row.title = translateArgs(QStringLiteral("计入总%s"), {word});
        row.subtitle = translateArgs(QStringLiteral("开启后，此借款金额将计入资产页面的总%s"), {word});
        row.trailing = toggle;
        row.color = QColor(Qt::transparent);
        row.margin = QMargins();
        auto *tile = new MyListTile(row);
        tile->setObjectName(QStringLiteral("LoanEditReckon"));
        // Focus given to the tile goes on to the switch, so the keyboard acts on the control
        // itself.
        tile->setFocusProxy(toggle);
        Q_UNUSED(borrowed);
        return tile;
    });
    // refreshRows walks this list, so a new slot has to be added here or it won't follow the
    // setters. The form's own widgets for amount, rate, photos and remark aren't part of it.
    slots_ = {contactRow, loanDateRow, backDateRow, bookRow, cashRow, reckonRow};

    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 4, 8, 0);
    rows->setSpacing(0);
    // The red star needs markup, so the label is rich text and the translated words are escaped;
    // otherwise a "<" or "&" in a translation would be read as HTML.
    auto *hint = new QLabel(QStringLiteral("<span style=\"color:#F44336\">*</span> ")
                            + translate(QStringLiteral("为必填项,其他为选填项")).toHtmlEscaped());
    hint->setTextFormat(Qt::RichText);
    QFont hintFont = hint->font();
    hintFont.setPixelSize(12);
    hint->setFont(hintFont);
    ThemeFollow::setColor(hint, QPalette::WindowText, ZyContextExtensions::color54);
    hint->setContentsMargins(6, 4, 6, 0);
    rows->addWidget(hint);
    rows->addWidget(BillTemplateMixin::collection({contactRow, form_->amountWidget(this), form_->exchangerateWidget(this),
                                                   loanDateRow, backDateRow}));
    rows->addWidget(BillTemplateMixin::collection(
        {bookRow, cashRow, form_->photoWidget(this), reckonRow, form_->remarkWidget(this)}));
    rows->addSpacing(24);
    // This button and the one in the title bar both start onSaveBtn. Its saving_ flag keeps a
    // second press from starting another save while one is running.
    auto *confirm = new ZyConfirmButton(translate(QStringLiteral("确 定")), [self] {
        if (self)
            self->onSaveBtn();
    });
    confirm->setObjectName(QStringLiteral("LoanEditConfirm"));
    rows->addWidget(confirm);
    rows->addSpacing(30);
    rows->addStretch(1);

    auto *saveLabel = new QLabel(translate(QStringLiteral("保存")));
    auto *save = new ZyAppbarTextButton(saveLabel, [self] {
        if (self)
            self->onSaveBtn();
    });
    save->setObjectName(QStringLiteral("LoanEditSave"));
    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = isDialog_;
    scaffold.title = PageKit::text(
        title(), PageKit::TextLook {.size = 17, .weight = QFont::DemiBold, .name = QStringLiteral("LoanPageTitle")});
    scaffold.actions = {save};
    scaffold.onBack = [self] {
        if (self)
            zyPopRoute(self);
    };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(new FittedScrollArea(body), scaffold));
}

LoanEditPage::~LoanEditPage() = default;

QCoro::Task<std::optional<LoanBean>> LoanEditPage::pushOrShow(QWidget *context, LoanBean loan)
{
    const std::optional<QVariant> result
        = co_await LoanParts::open(context, [loan](int, bool isDialog, std::function<void()> close) -> QWidget * {
              return new LoanEditPage(loan, isDialog, std::move(close));
          });
    // Back and Escape pop the page without a value, so a caller gets nullopt for them and a
    // LoanBean only after a save.
    if (result && result->canConvert<LoanBean>())
        co_return result->value<LoanBean>();
    co_return std::nullopt;
}

QCoro::Task<std::optional<LoanBean>> LoanEditPage::show(QWidget *context, LoanBean loan)
{
    co_return co_await pushOrShow(context, std::move(loan));
}

QString LoanEditPage::title() const
{
    const bool borrowed = LoanFigures::isBorrowed(loan_);
    if (isNew_)
        return translate(borrowed ? QStringLiteral("添加借入") : QStringLiteral("添加借出"));
    return translate(borrowed ? QStringLiteral("编辑借入") : QStringLiteral("编辑借出"));
}

// Fills a local bill first and hands it to the form with one replace at the end, so the form never
// holds a half-filled one. The account's currency is the starting point; for a stored loan the
// opening bill's currencies and rate then take its place.
void LoanEditPage::initCurrency()
{
    BillBean working;
    working.income = BillKind::loan;
    working.amount = loan_.amount;
    working.tid = LoanFigures::principalTid(loan_.loanType);
    // The working bill gets book 1 when the loan names none; loan_.bid itself stays unset.
    working.bid = loan_.bid.value_or(1);
    working.photos = loan_.photos;
    const CashBean cash = CashManager::instance().cashOf(loan_.cid.value_or(0));
    BillOperations::setPayCodeWithDefaultCurrencyCode(working, cash.cid ? cash.currency : std::nullopt);
    if (!isNew_ && loan_.lid) {
        // The bill engine answers at once, before the user can touch the
        // currencies, so the opening bill's never overwrite a choice.
        BillQuery query;
        query.where.lids = {*loan_.lid};
        query.where.tids = {LoanFigures::principalTid(loan_.loanType)};
        std::optional<BillBean> first;
        try {
            for (const BillBean &bill : BillController::instance().queryBills(query)) {
                // The bill with the lowest rid is taken as the opening one, and bills without a
                // rid are skipped. Rids 12, 7 and 9 leave 7, whatever order the query returns them
                // in.
                if (bill.rid && (!first || *bill.rid < *first->rid))
                    first = bill;
            }
        } catch (const std::exception &error) {
            // A failed query is only logged. The page still opens, with the currency that came
            // from the account.
            logError(QStringLiteral("loan edit opening bill"), error);
        }
        if (first) {
            if (first->payCode)
                working.payCode = first->payCode;
            // A bill without a currency code takes the pay code. The two are then equal and
            // shouldShowExchangerate answers false.
            working.currencyCode = first->currencyCode ? first->currencyCode : working.payCode;
            working.exchangerate = first->exchangerate;
            // The bill only tells whether there was an amount in its own currency; the figure
            // itself is taken from the loan.
            if (first->currencyAmount)
                working.currencyAmount = loan_.amount;
        }
    }
    form_->formBill.replace(working);
}

bool LoanEditPage::shouldShowExchangerate() const
{
    const BillBean &bill = form_->formBill.get();
    return bill.currencyCodeOrBaseCode() != bill.payCodeOrBaseCode();
}

void LoanEditPage::setPayCode(const std::optional<QString> &code)
{
    BillBean bill = form_->formBill.get();
    BillOperations::setPayCodeWithDefaultCurrencyCode(bill, code);
    // When both codes end up equal, a rate left from an earlier account is dropped, as it would
    // otherwise stay on a bill that needs no conversion.
    if (bill.currencyCodeOrBaseCode() == bill.payCodeOrBaseCode())
        bill.exchangerate.reset();
    form_->formBill.replace(bill);
}

// Refreshes every slot whatever has changed, because one choice can alter several rows: setBook
// may clear the account and setCash may change the book.
void LoanEditPage::refreshRows()
{
    for (LoanRowSlot *slot : std::as_const(slots_))
        slot->refresh();
}

void LoanEditPage::setContactId(qint64 cmgid)
{
    // The contact's id is kept as decimal text in the name field, so contact 42 becomes "42".
    // LoanFigures::counterpartyText parses it back to find the contact.
    loan_.name = QString::number(cmgid);
    refreshRows();
}

void LoanEditPage::setLoanDate(const QDateTime &date)
{
    loan_.date = date;
    refreshRows();
}

void LoanEditPage::setBackDate(const QDateTime &date)
{
    loan_.backDate = roundDate(date);
    refreshRows();
}

void LoanEditPage::setBook(qint64 bid)
{
    // Choosing the same book again stops here, before the account check and before the form's bill
    // is replaced.
    if (loan_.bid == bid)
        return;
    loan_.bid = bid;
    // With multiple assets on, an account that the new book doesn't list is dropped. If the loan
    // uses account 5 and the new book lists 3 and 8, cid is cleared; if it lists 5, the account
    // stays.
    if (CashManager::instance().isMultiAssets() && loan_.cid
        && !BookManager::instance().bookOf(bid).cids().contains(*loan_.cid))
        loan_.cid.reset();
    BillBean bill = form_->formBill.get();
    bill.bid = bid;
    form_->formBill.replace(bill);
    refreshRows();
}

void LoanEditPage::setCash(const CashBean &cash)
{
    // A bean without a cid means that no account is wanted. Only the loan's account is cleared;
    // its book and the form's currencies stay as they are.
    if (!cash.cid) {
        loan_.cid.reset();
        refreshRows();
        return;
    }
    loan_.cid = cash.cid;
    setPayCode(cash.currency);
    // The counterpart of the check in setBook: here the account was chosen last, so the loan
    // follows it into its book.
    if (CashManager::instance().isMultiAssets() && cash.bid)
        loan_.bid = cash.bid;
    refreshRows();
}

void LoanEditPage::setReckon(bool reckon)
{
    loan_.reckon = reckon;
    refreshRows();
}

QCoro::Task<> LoanEditPage::onContactTap()
{
    // The contact chooser is a function supplied from outside. While none is set, a tap on the row
    // does nothing.
    const auto &choose = BillFormServices::instance().chooseContact;
    if (!choose)
        co_return;
    QPointer<LoanEditPage> self(this);
    // An id of 0 means that no contact is set, so the chooser gets nullopt and not a contact
    // numbered 0.
    const qint64 current = Loans::cmgid(loan_);
    const std::optional<CommonGroupBean> chosen
        = co_await choose(this, current ? std::optional<qint64>(current) : std::nullopt);
    // The page may be gone after the wait. A cancelled choice, or a contact whose id isn't above
    // 0, leaves the loan unchanged.
    if (self && chosen && chosen->cmgid.value_or(0) > 0)
        self->setContactId(*chosen->cmgid);
}

QCoro::Task<> LoanEditPage::onLoanDateTap()
{
    QPointer<LoanEditPage> self(this);
    // Passes the stored date, so the chooser gets nullopt for a loan without one even though its
    // row shows the current time.
    const std::optional<QDateTime> chosen = co_await LoanParts::chooseDate(this, loan_.date);
    if (self && chosen)
        self->setLoanDate(*chosen);
}

QCoro::Task<> LoanEditPage::onBackDateTap()
{
    QPointer<LoanEditPage> self(this);
    const std::optional<QDateTime> chosen = co_await LoanParts::chooseDate(this, loan_.backDate);
    if (self && chosen)
        self->setBackDate(*chosen);
}

QCoro::Task<> LoanEditPage::onBookTap()
{
    QPointer<LoanEditPage> self(this);
    const std::optional<qint64> chosen = co_await LoanParts::chooseBook(this, loan_.bid);
    if (self && chosen)
        self->setBook(*chosen);
}

QCoro::Task<> LoanEditPage::onCashTap()
{
    QPointer<LoanEditPage> self(this);
    const std::optional<CashBean> chosen = co_await LoanParts::chooseCash(this, false, loan_.bid.value_or(0));
    // nullopt means the choice was cancelled and keeps the account, while a bean without a cid is
    // a real answer that makes setCash clear it.
    if (self && chosen)
        self->setCash(*chosen);
}

// Answers true only when the loan was stored. The pictures go up before the loan is written, so a
// failed upload leaves the stored loan untouched.
QCoro::Task<bool> LoanEditPage::onSaveBtn()
{
    if (saving_ || !ensureRecordPresent(this))
        co_return false;
    QPointer<LoanEditPage> self(this);
    // The save works on copies, so rows changed while the pictures are uploading don't enter it.
    // The remark is the exception, as it is read after the upload.
    LoanBean loan = loan_;
    const BillBean working = form_->formBill.get();
    // refusal works on the local copy and may clear its repayment date, which is why that copy is
    // compared with loan_ below. The check comes before saving_ is set, so this exit has no flag
    // to reset.
    if (const std::optional<QString> refused = LoanSave::refusal(loan, working)) {
        showToast(translate(*refused));
        // A refused repayment date is cleared in the form.
        if (!loan.backDate && loan_.backDate) {
            loan_.backDate.reset();
            refreshRows();
        }
        co_return false;
    }
    // Set before the first wait, so that a second press returns at once. A later exit that keeps
    // the page open has to release it, or the page could never save again.
    saving_ = true;
    const bool uploaded
        = co_await LoanParts::uploadPhotos(images_, loan.photos, working.photoUrls(), startPhotos_, loan.bid);
    // Nothing has been stored at this point, so a page deleted during the upload reports false.
    if (!self)
        co_return false;
    // The loan may have gone while its pictures were sent.
    if (!uploaded || !ensureRecordPresent(this)) {
        saving_ = false;
        co_return false;
    }
    const QString remark = form_->remarkTextController.text();
    // An empty text is stored as no remark and not as an empty string.
    if (remark.isEmpty())
        loan.remark.reset();
    else
        loan.remark = remark;
    LoadingGuard loading;
    LoanSave::LoanInput input;
    input.loan = loan;
    input.isNew = isNew_;
    input.working = working;
    input.eventId = eventId_;
    LoanBean saved;
    std::optional<QString> failure;
    try {
        saved = co_await LoanSave::saveLoan(input);
    } catch (const std::exception &error) {
        // The failure is only kept as text here, because the page has to be checked before
        // anything is done with it.
        failure = LoanParts::failureText(error, QStringLiteral("loan save"));
    }
    // The guard is a local of the coroutine, so it can still be used when the page no longer
    // exists.
    loading.hide();
    // The save has run to its end even though the page is gone, so its outcome is still reported;
    // there is no page left to pop.
    if (!self)
        co_return !failure;
    // When settleSave answers false the page stays open with the user's input.
    if (!LoanParts::settleSave(saving_, failure, images_))
        co_return false;
    // The page takes over the stored loan and its reminder id before it pops, so loan() agrees
    // with the result it hands back.
    loan_ = saved;
    eventId_ = saved.notify ? saved.notify->notifyId : std::nullopt;
    zyPopRoute(this, {}, QVariant::fromValue(saved));
    co_return true;
}

void LoanEditPage::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves without a result, just as the back action does. The early return keeps the
    // base class from handling the key as well.
    if (event->key() == Qt::Key_Escape) {
        zyPopRoute(this);
        return;
    }
    QWidget::keyPressEvent(event);
}
