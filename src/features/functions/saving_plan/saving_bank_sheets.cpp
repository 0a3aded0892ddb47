/*
 * Puts up the dialogs in which one record of a saving plan is entered, changed or undone: a form
 * for check-ins and withdrawals, and a detail view with cancel and edit. Both views work on their
 * own plan and record, follow the linked bill live through showBill, write through
 * SavingRecordBookings and close the dialog with the stored plan in a QVariant. The static show
 * functions wait for that value and hand back an optional plan. Edit in the detail view closes it
 * with an integer instead, and showCancel then opens the form for the same record. Form handlers
 * that wait for a picker or an upload test a QPointer before they touch the sheet again.
 */
#include "features/functions/saving_plan/saving_bank_sheets.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/record_presence_watch.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/saving_plan_records.h"
#include "core/managers/saving_record_booking.h"
#include "features/functions/ledger_frame/detail_frame.h"
#include "features/home/cards/bill_list_card_view.h"
#include "widgets/app_icons.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/cash_icon.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/expandable_controller.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/sheet/bill_image_choose_sheet.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/sheet/cash_choose_sheet.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString amountText(double money)
{
    return NumExtension::numCurrencyWithCode(money);
}

// The figure keeps the number font across later changes of it.
void setAmountFont(QLabel *label, int pixelSize)
{
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    label->setFont(font);
    ThemeFollow::useNumberFont(label);
}

ZyCard *formCard(QWidget *content)
{
    ZyCard::Options options;
    options.margin = QMargins(12, 4, 12, 4);
    return new ZyCard(content, options);
}

// Hands the new layout back through the reference and the widget that carries it as the result.
// The widget has no parent yet, so the caller must place it in a card or layout.
QWidget *rowsOf(QVBoxLayout *&rows)
{
    auto *holder = new QWidget;
    rows = new QVBoxLayout(holder);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    return holder;
}

// Splits the comma-joined picture text. An absent or empty text gives an empty list, and empty
// parts are dropped, so "a.jpg,,b.jpg" gives two entries.
QStringList photoListOf(const std::optional<QString> &photos)
{
    if (!photos || photos->isEmpty())
        return {};
    return photos->split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The prefix "http" matches https as well. choosePhotos uses this to tell references from files
// picked on this device.
bool isOutsideReference(const QString &reference)
{
    return reference.startsWith(QLatin1String("http")) || reference.startsWith(QLatin1String("webdav:"));
}

// The narrow form is capped at 400 wide and 85% of the window's height, so a window 800 high
// allows 680. Without a context only the width is capped, since there is no window to measure.
ZyDialogOptions sheetOptions(QWidget *context, bool narrow)
{
    ZyDialogOptions options;
    options.showHeader = false;
    if (narrow) {
        SizeLimits limits;
        limits.maxWidth = 400;
        const QWidget *window = context ? context->window() : nullptr;
        if (window)
            limits.maxHeight = window->height() * 0.85;
        options.constraints = limits;
    }
    return options;
}

// Turns a dialog's result into a plan. A dialog closed without a value, or with a value of another
// kind such as the edit request, gives nullopt, so callers see a plan only after a successful
// write.
std::optional<SavingBankBean> storedPlanOf(const std::optional<QVariant> &result)
{
    if (!result || !result->canConvert<SavingBankBean>())
        return std::nullopt;
    return result->value<SavingBankBean>();
}

// The record's linked bill, live while the sheet shows; none without one.
std::unique_ptr<WatchedQuery<std::optional<BillBean>>>
followBill(const SavingRecord &record, QObject *context, std::function<void(const std::optional<BillBean> &)> onBill)
{
    // A record without a bill id needs no query. The caller gets null and its showBill isn't
    // called from here.
    if (!record.rid)
        return nullptr;
    try {
        auto stream = BillController::instance().billOfAsStream(*record.rid);
        stream->listen(context, std::move(onBill));
        return stream;
    } catch (const std::exception &error) {
        // A query that can't be opened is logged and treated like a record without a bill, so the
        // sheet still opens.
        logError(QStringLiteral("saving record bill"), error);
        return nullptr;
    }
}

QString dotted(const QDateTime &date)
{
    return date.toString(QStringLiteral("yyyy.MM.dd"));
}

} // namespace

// ---- SavingRecordSheet ----

SavingRecordSheet::SavingRecordSheet(SavingBankBean plan, SavingRecord record, bool withdraw, QWidget *parent)
    : QWidget(parent)
    , plan_(std::move(plan))
    , original_(record)
    , record_(record.copy())
    , withdraw_(withdraw)
    , bid_(DataCenter::instance().currentLocalBook())
{
    setObjectName(withdraw_ ? QStringLiteral("SavingBankWithdrawSheet") : QStringLiteral("SavingBankSavingSheet"));
    // Ties the sheet to the plan's row by savingId. onSave asks ensureRecordPresent before it
    // starts and once more after the upload.
    RecordPresenceWatch::attach(this,
                                {QStringLiteral("saving_bank"),
                                 QStringLiteral("savingId"),
                                 plan_.savingId.value_or(0),
                                 {},
                                 {QStringLiteral("del")}});
    // The form edits record_ and leaves original_ as it was passed in, because isNew, the
    // withdrawal limit and the replaced record all rely on the untouched values. The kind follows
    // the sheet that was opened, whatever the passed record said.
    record_.withdraw = withdraw_;
    // Defaults are filled in only for a new entry; an edited record must come up with its stored
    // values.
    if (isNew()) {
        if (withdraw_)
            SavingPlanRecords::applyWithdrawDefaults(record_, plan_);
        else
            SavingPlanRecords::applyCheckInDefaults(record_, plan_);
    }
    // A stored withdrawal keeps its date as it is, even a missing one.
    if (!record_.date && !withdraw_)
        record_.date = Clock::now();

    // The callbacks below can run after the sheet is gone, so they hold this guarded pointer and
    // not a bare this.
    QPointer<SavingRecordSheet> self(this);
    // Makes a plain callback out of a member coroutine. Dropping the task doesn't stop it: a QCoro
    // task starts at once and runs on to its end by itself, which is why the actions guard
    // themselves with a QPointer.
    const auto run = [self](QCoro::Task<> (SavingRecordSheet::*action)()) {
        return [self, action] {
            if (self) {
                QCoro::Task<> task = (self->*action)();
                Q_UNUSED(task);
            }
        };
    };
    auto *column = bareColumn(this);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(8);

    // A check-in for a slot of a fixed plan (type 1, index 0 or higher) has its amount set by the
    // plan. It is shown as a heading here, and the editable row below is hidden by the exact
    // opposite condition.
    const bool planned = !withdraw_ && plan_.type == 1 && record_.index >= 0;
    if (planned) {
        auto *header = new QWidget;
        auto *headerRows = new QVBoxLayout(header);
        headerRows->setContentsMargins(16, 8, 16, 8);
        headerRows->addWidget(
            PageKit::text(translate(original_.isTodo ? QStringLiteral("待存入") : QStringLiteral("存入金额")),
                          PageKit::TextLook {.size = 12, .color = ZyContextExtensions::color54}),
            0, Qt::AlignHCenter);
        // This label is filled once and refresh leaves it alone. That is enough because the row
        // leading to editAmount is hidden whenever the heading exists.
        auto *money = new QLabel(amountText(record_.money));
        money->setObjectName(QStringLiteral("savingSheetHeaderAmount"));
        setAmountFont(money, 24);
        headerRows->addWidget(money, 0, Qt::AlignHCenter);
        column->addWidget(header);
    }

    QVBoxLayout *first = nullptr;
    QWidget *firstCard = rowsOf(first);
    // Created even when its row stays hidden, since refresh writes to it in every case.
    amount_ = new QLabel;
    setAmountFont(amount_, 18);
    amount_->setObjectName(QStringLiteral("savingSheetAmount"));
    MyListTile::Options amountTile;
    amountTile.title = translate(withdraw_ ? QStringLiteral("取出金额") : QStringLiteral("存入金额"));
    amountTile.trailing = amount_;
    amountTile.showArrow = true;
    amountTile.onTap = run(&SavingRecordSheet::editAmount);
    amountRow_ = new MyListTile(amountTile);
    amountRow_->setObjectName(QStringLiteral("savingSheetAmountRow"));
    amountRow_->setVisible(withdraw_ || plan_.type != 1 || record_.index < 0);
    first->addWidget(amountRow_);

    // Builds one account row and stores its label and icon in the members passed by reference.
    // Capturing locals by reference is fine as the lambda runs only inside this constructor; the
    // tap handler lives longer and therefore copies self and from.
    const auto accountRow = [&](bool from, QLabel *&text, QWidget *&icon) {
        auto *trailing = new QWidget;
        auto *line = new QHBoxLayout(trailing);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        // An empty placeholder of the icon's size. refresh swaps it for a real icon and needs a
        // widget in this layout to replace.
        icon = new QWidget;
        icon->setFixedSize(20, 20);
        line->addWidget(icon);
        text = new QLabel;
        line->addWidget(text);
        MyListTile::Options tile;
        if (withdraw_) {
            tile.title = translate(from ? QStringLiteral("转出账户") : QStringLiteral("转入账户"));
        } else {
            tile.title = translate(from ? QStringLiteral("扣款账户") : QStringLiteral("存款账户"));
            if (from)
                tile.subtitle = translate(QStringLiteral("选择不同的扣款/存款账户，系统会自动生成一笔转账账单。"));
        }
        tile.trailing = trailing;
        tile.showArrow = true;
        tile.onTap = [self, from] {
            if (self) {
                QCoro::Task<> task = self->chooseAccount(from);
                Q_UNUSED(task);
            }
        };
        auto *row = new MyListTile(tile);
        row->setObjectName(from ? QStringLiteral("savingSheetFromRow") : QStringLiteral("savingSheetToRow"));
        first->addWidget(row);
    };
    accountRow(true, fromText_, fromIcon_);
    accountRow(false, toText_, toIcon_);
    bookText_ = new QLabel;
    MyListTile::Options bookTile;
    bookTile.title = translate(QStringLiteral("记录账本"));
    bookTile.trailing = bookText_;
    bookTile.showArrow = true;
    bookTile.onTap = run(&SavingRecordSheet::chooseBook);
    bookRow_ = new MyListTile(bookTile);
    bookRow_->setObjectName(QStringLiteral("savingSheetBookRow"));
    first->addWidget(bookRow_);
    column->addWidget(formCard(firstCard));

    QVBoxLayout *second = nullptr;
    QWidget *secondCard = rowsOf(second);
    dateText_ = new QLabel;
    MyListTile::Options dateTile;
    dateTile.title = translate(withdraw_ ? QStringLiteral("取出时间") : QStringLiteral("存入时间"));
    dateTile.trailing = dateText_;
    dateTile.showArrow = true;
    dateTile.onTap = run(&SavingRecordSheet::chooseDate);
    auto *dateRow = new MyListTile(dateTile);
    dateRow->setObjectName(QStringLiteral("savingSheetDateRow"));
    second->addWidget(dateRow);
    auto *photoBox = new QWidget;
    // Only the holder is set up here; refresh empties and refills it whenever the pictures change.
    photoHolder_ = new QVBoxLayout(photoBox);
    photoHolder_->setContentsMargins(0, 0, 0, 0);
    MyListTile::Options photoTile;
    photoTile.title = translate(QStringLiteral("图片"));
    photoTile.trailing = photoBox;
    photoTile.showArrow = true;
    photoTile.onTap = run(&SavingRecordSheet::choosePhotos);
    photoRow_ = new MyListTile(photoTile);
    photoRow_->setObjectName(QStringLiteral("savingSheetPhotoRow"));
    second->addWidget(photoRow_);
    // The typed remark stays in this field until onSave reads it. refresh doesn't write to it, so
    // an update of the linked bill can't wipe out text being entered.
    remark_ = new QLineEdit(record_.remark.value_or(QString()));
    remark_->setObjectName(QStringLiteral("savingSheetRemark"));
    remark_->setPlaceholderText(translate(QStringLiteral("点击输入...")));
    remark_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    remark_->setClearButtonEnabled(true);
    remark_->setFixedWidth(200);
    remark_->setFrame(false);
    MyListTile::Options remarkTile;
    remarkTile.title = translate(QStringLiteral("备注"));
    remarkTile.trailing = remark_;
    remarkTile.playSound = false;
    // A tap anywhere on the row puts the cursor in the field, which is only 200 wide.
    remarkTile.onTap = [self] {
        if (self)
            self->remark_->setFocus();
    };
    second->addWidget(new MyListTile(remarkTile));
    column->addWidget(formCard(secondCard));

    auto *buttons = new QWidget;
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(12, 8, 12, 0);
    buttonRow->setSpacing(12);
    ZyCupertinoButton::Options cancelLook;
    cancelLook.color = ZyContextExtensions::buttonBackground(this);
    auto *cancelText = new QLabel(translate(QStringLiteral("取消")));
    ThemeFollow::setColor(cancelText, QPalette::WindowText, ZyContextExtensions::color87);
    auto *cancel = new ZyCupertinoButton(
        cancelText,
        [self] {
            if (self)
                closeZyDialog(self);
        },
        cancelLook);
    cancel->setObjectName(QStringLiteral("savingSheetCancel"));
    buttonRow->addWidget(cancel, 1);
    ZyCupertinoButton::Options primaryLook;
    primaryLook.color = ZyContextExtensions::tintColor(this);
    const QString primaryText = withdraw_ ? (isNew() ? QStringLiteral("取出") : QStringLiteral("保存"))
                                          : (isNew() ? QStringLiteral("存入") : QStringLiteral("保存"));
    auto *primaryLabel = new QLabel(translate(primaryText));
    ThemeFollow::setColor(primaryLabel, QPalette::WindowText, ZyContextExtensions::blackOrWhiteOnTintColor);
    primary_ = new ZyCupertinoButton(primaryLabel, run(&SavingRecordSheet::onSave), primaryLook);
    primary_->setObjectName(QStringLiteral("savingSheetPrimary"));
    buttonRow->addWidget(primary_, 1);
    column->addWidget(buttons);

    // Started after all rows exist, because showBill runs refresh, which writes to the labels,
    // icons and rows built above.
    billStream_ = followBill(record_, this, [self](const std::optional<BillBean> &bill) {
        if (self)
            self->showBill(bill);
    });
    // Fills the rows for the first time. A record without a bill gets no callback, so without this
    // call its sheet would stay blank.
    refresh();
}

// Defined here, where watched_query.h is included, so the full type of the query is known when
// billStream_ is destroyed.
SavingRecordSheet::~SavingRecordSheet() = default;

// Index -1 marks a record not yet in the plan. An open slot of a check-in is new too, although it
// has an index: index 3 with isTodo set is new, index 3 without it is an edit. Withdrawals ignore
// isTodo. The answer decides the defaults, the button text, the index and whether a record is
// replaced.
bool SavingRecordSheet::isNew() const
{
    return original_.index == -1 || (!withdraw_ && original_.isTodo);
}

// Looks the ids up instead of only testing that they are set, so an id with no matching account
// counts as no account. onSave applies the same rule when it drops such ids.
bool SavingRecordSheet::hasAccount() const
{
    const CashManager &cashes = CashManager::instance();
    return cashes.cashOfOrNull(record_.fromCid).has_value() || cashes.cashOfOrNull(record_.toCid).has_value();
}

// Book and pictures come from the bill; without a bill they fall back to the current local book
// and no pictures. record_ isn't touched, so an amount, account or date entered in the form
// survives an update of the bill.
void SavingRecordSheet::showBill(const std::optional<BillBean> &bill)
{
    linkedBill_ = bill;
    bid_ = bill && bill->bid ? *bill->bid : DataCenter::instance().currentLocalBook();
    photos_ = bill ? bill->photos : std::nullopt;
    refresh();
}

// The one place that carries the form's state to its widgets. Handlers change the state first and
// then call this; it may run any number of times.
void SavingRecordSheet::refresh()
{
    amount_->setText(amountText(record_.money));
    const CashManager &cashes = CashManager::instance();
    // Shows one account as text and icon. The icon is taken by reference because the widget is
    // replaced, and the member has to point to the new one for the next refresh.
    const auto showAccount = [&](const std::optional<qint64> &cid, QLabel *text, QWidget *&icon) {
        const std::optional<CashBean> cash = cashes.cashOfOrNull(cid);
        text->setText(cash ? CashDates::nameDesc(*cash) : translate(QStringLiteral("(选填)")));
        CashIconOptions look;
        look.cash = cash;
        look.size = 20;
        auto *fresh = new CashIcon(look);
        fresh->setFixedSize(20, 20);
        fresh->setVisible(cash.has_value());
        // replaceWidget returns the layout item of the old widget, and the caller owns it, hence
        // the delete. The old widget itself remains a child of the row and is removed separately
        // with deleteLater.
        delete icon->parentWidget()->layout()->replaceWidget(icon, fresh);
        icon->deleteLater();
        icon = fresh;
    };
    showAccount(record_.fromCid, fromText_, fromIcon_);
    showAccount(record_.toCid, toText_, toIcon_);
    const bool account = hasAccount();
    // Book and pictures are offered only while at least one account is found. onSave follows the
    // same line and uploads pictures only with an account.
    bookRow_->setVisible(account);
    photoRow_->setVisible(account);
    bookText_->setText(BookManager::instance().bookOf(bid_).name);
    const std::optional<QDateTime> date
        = withdraw_ ? record_.date : (record_.savedDate ? record_.savedDate : record_.date);
    // A check-in shows the day it was really saved before its planned day: planned for 1 March and
    // saved on 4 March, it reads 4 March. A withdrawal shows its own date. If there is none, today
    // is displayed but not written to record_.
    dateText_->setText(date.value_or(Clock::now()).toString(QStringLiteral("yyyy-MM-dd")));
    PageKit::clearLayout(photoHolder_);
    const QStringList photos = photoListOf(photos_);
    if (photos.isEmpty())
        photoHolder_->addWidget(new QLabel(translate(QStringLiteral("无"))));
    else
        photoHolder_->addWidget(
            new BillPhotoPreview(photos, 30, withdraw_ ? QStringLiteral("saving_withdraw") : QStringLiteral("saving_bank")));
}

void SavingRecordSheet::mousePressEvent(QMouseEvent *event)
{
    // A press on the bare sheet ends the input of the remark. A plain QWidget takes no focus on a
    // click, so the field would keep it otherwise.
    remark_->clearFocus();
    QWidget::mousePressEvent(event);
}

QCoro::Task<> SavingRecordSheet::editAmount()
{
    QPointer<SavingRecordSheet> self(this);
    remark_->clearFocus();
    NumberDialogRequest request;
    request.title = translate(withdraw_ ? QStringLiteral("取出金额") : QStringLiteral("修改存入金额"));
    request.placeholder = translate(QStringLiteral("点击输入金额"));
    // Only a withdrawal passes its present amount to the dialog.
    if (withdraw_)
        request.def = record_.money;
    const std::optional<double> money = co_await showNumberDialog(request);
    // The sheet may have been closed while the dialog was open, and a dismissed dialog returns no
    // number. Both leave the amount as it is.
    if (!self || !money)
        co_return;
    // Rounded before it is stored, so the row shows the same value that onSave checks. Zero is
    // accepted here and refused only on saving.
    self->record_.money = NumExtension::roundHalfAway(*money);
    self->refresh();
}

// Serves both account rows: from selects fromCid, otherwise toCid. Picking the same account twice
// is allowed at this point and refused in onSave, so the two can be swapped one after the other.
QCoro::Task<> SavingRecordSheet::chooseAccount(bool from)
{
    QPointer<SavingRecordSheet> self(this);
    CashChooseSheet::Inputs inputs;
    inputs.localOnly = true;
    const std::optional<CashBean> cash = co_await CashChooseSheet::show(this, inputs);
    if (!self)
        co_return;
    // Closing the chooser clears the account.
    (from ? self->record_.fromCid : self->record_.toCid) = cash ? cash->cid : std::nullopt;
    self->refresh();
}

QCoro::Task<> SavingRecordSheet::chooseBook()
{
    QPointer<SavingRecordSheet> self(this);
    const std::optional<BillBookBean> book
        = co_await BookChooseSheet::show(this, ChooseType::local, BookManager::instance().bookOf(bid_));
    if (!self)
        co_return;
    // The result always sets a book: closing the chooser, or a book without an id, gives book 1.
    self->bid_ = book && book->bid ? *book->bid : 1;
    self->refresh();
}

QCoro::Task<> SavingRecordSheet::chooseDate()
{
    QPointer<SavingRecordSheet> self(this);
    // The picker opens on the day saved, else on the record's date, else on today.
    const std::optional<QDateTime> start
        = record_.savedDate ? record_.savedDate : (record_.date ? record_.date : std::optional<QDateTime>(Clock::now()));
    const std::optional<QDateTime> picked = co_await DatePickerSheet::show(this, start, true, false);
    if (!self || !picked)
        co_return;
    if (self->withdraw_) {
        self->record_.date = picked;
    } else {
        // savedDate is the day the money went in, date the day of the record. For a slot planned
        // for 1 March and a pick of 4 March, a fixed plan ends with savedDate 4 March and date 1
        // March, while a free plan has 4 March in both.
        self->record_.savedDate = picked;
        // A fixed plan keeps the slot's planned day.
        if (self->plan_.type != 1)
            self->record_.date = picked;
    }
    self->refresh();
}

QCoro::Task<> SavingRecordSheet::choosePhotos()
{
    QPointer<SavingRecordSheet> self(this);
    const QStringList before = photoListOf(photos_);
    const std::optional<QStringList> chosen = co_await BillImageChooseSheet::show(this, before);
    if (!self || !chosen)
        co_return;
    // Only files that were newly picked on this device are reported to images_. With a.jpg there
    // before and a.jpg, b.jpg and a webdav reference chosen, just b.jpg is noted.
    for (const QString &photo : *chosen)
        if (!before.contains(photo) && !isOutsideReference(photo))
            self->images_.notePickedFile(photo);
    // Back to the comma-joined form that photoListOf reads. Removing every picture leaves an empty
    // text, which counts as none; a dismissed chooser has returned above and keeps the old list.
    self->photos_ = chosen->join(QLatin1Char(','));
    self->refresh();
}

// Runs in a fixed order: checks that change nothing in storage, then the upload, then the write,
// then closing the dialog. A refused check therefore leaves no uploaded picture and no half-stored
// record behind.
QCoro::Task<> SavingRecordSheet::onSave()
{
    // The upload gives control back to the event loop, so a second tap could arrive while the
    // first save is still running; busy_ turns it away.
    if (busy_ || !ensureRecordPresent(this))
        co_return;
    QPointer<SavingRecordSheet> self(this);
    if (record_.money <= 0) {
        showToast(translate(QStringLiteral("金额错误")));
        co_return;
    }
    // Only withdrawals have an upper limit. An edit passes its stored record along, a new
    // withdrawal passes none, so the check can tell the two apart.
    if (withdraw_
        && !SavingPlanRecords::withinWithdrawLimit(plan_, record_.money,
                                                   isNew() ? std::nullopt : std::optional<SavingRecord>(original_))) {
        showToast(translate(QStringLiteral("取出金额不能超过净存入金额")));
        co_return;
    }
    const CashManager &cashes = CashManager::instance();
    // Ids that no longer lead to an account are cleared before the comparison below and before the
    // booking copies the record, so they are not written again.
    if (!cashes.cashOfOrNull(record_.fromCid))
        record_.fromCid.reset();
    if (!cashes.cashOfOrNull(record_.toCid))
        record_.toCid.reset();
    // One account is enough, and none is allowed as well. Equal ids are refused only when set:
    // from 5 and to 5 fails, from 5 and to empty passes, both empty passes.
    const bool account = record_.fromCid || record_.toCid;
    if (account && record_.fromCid == record_.toCid) {
        showToast(translate(QStringLiteral("扣款和存款账户不能是同一个")));
        co_return;
    }
    record_.remark = remark_->text();
    SavingRecordBooking booking;
    // The booking gets its own copy, and the index below is set on that copy. record_ stays as the
    // form shows it, so another try after a failure works the index out anew.
    booking.record = record_;
    booking.bid = bid_;
    if (isNew()) {
        if (withdraw_)
            booking.record.index = SavingPlans::nextIndex(plan_);
        else
            booking.record.index = SavingPlanRecords::checkInIndex(plan_, record_);
    } else {
        // An edit keeps the index it has and names the untouched stored record as the one to
        // replace.
        booking.replaces = original_;
    }
    // Set before the first wait. Each way out that leaves the sheet open has to reset both the
    // flag and the button, or the form could not be saved again.
    busy_ = true;
    primary_->setEnabled(false);
    try {
        if (account) {
            // The linked bill's present pictures go along with the chosen list; nullopt says that
            // there is no bill yet.
            const std::optional<QStringList> earlier
                = linkedBill_ ? std::optional<QStringList>(linkedBill_->photoUrls()) : std::nullopt;
            booking.photos = co_await images_.uploadImages(photoListOf(photos_), earlier, bid_);
            // During the upload the sheet may have been destroyed or the plan removed. self must
            // be tested first, because ensureRecordPresent(this) may only run on a living sheet.
            if (!self || !ensureRecordPresent(this)) {
                // The sheet is still there but its plan is not: unlock the form and write nothing.
                // If the sheet itself is gone, no member may be touched.
                if (self) {
                    busy_ = false;
                    primary_->setEnabled(true);
                }
                co_return;
            }
        }
        const SavingBankBean stored = SavingRecordBookings::save(plan_, booking);
        // Reached only if save didn't throw, so images_ hears of a success only once the record is
        // really stored.
        images_.onRecordSaved();
        closeZyDialog(this, QVariant::fromValue(stored));
        co_return;
    } catch (const std::exception &error) {
        // A failed upload can surface after the sheet has been closed; then there is no form left
        // to unlock and no message to show.
        if (!self)
            co_return;
        // A withdrawal shows the message of an AppException, which can give the actual reason, and
        // a general text for other errors. A check-in shows the general text in both cases.
        const auto *appError = dynamic_cast<const AppException *>(&error);
        if (withdraw_) {
            logError(QStringLiteral("取钱失败"), error);
            showToast(translate(appError ? appError->message() : QStringLiteral("取钱失败")));
        } else {
            logError(QStringLiteral("保存存钱记录失败"), error);
            showToast(translate(QStringLiteral("操作失败")));
        }
    }
    // Only failures get here, since success returns from inside the try block. The entries are
    // kept and saving can be tried again.
    busy_ = false;
    primary_->setEnabled(true);
}

QCoro::Task<std::optional<SavingBankBean>> SavingBankSavingSheet::show(QWidget *context, SavingRecord record,
                                                                      SavingBankBean plan)
{
    // The last argument makes this the check-in form. Cancelling the dialog ends in nullopt
    // through storedPlanOf.
    auto *sheet = new SavingRecordSheet(std::move(plan), std::move(record), false);
    co_return storedPlanOf(co_await showZyDialog(context, sheet, sheetOptions(context, false)));
}

QCoro::Task<std::optional<SavingBankBean>> SavingBankWithdrawSheet::show(QWidget *context, SavingBankBean plan,
                                                                        SavingRecord record)
{
    // The same form in withdrawal mode, shown with the narrow size limits.
    auto *sheet = new SavingRecordSheet(std::move(plan), std::move(record), true);
    co_return storedPlanOf(co_await showZyDialog(context, sheet, sheetOptions(context, true)));
}

// ---- SavingCancelSheet ----

SavingCancelSheet::SavingCancelSheet(SavingBankBean plan, SavingRecord record, QWidget *parent)
    : QWidget(parent)
    , plan_(std::move(plan))
    , record_(std::move(record))
{
    // The view has no mode flag of its own: record_.withdraw decides names, texts, colour and the
    // fold key throughout.
    setObjectName(record_.withdraw ? QStringLiteral("SavingBankWithdrawCancelSheet")
                                   : QStringLiteral("SavingBankCancelSheet"));
    RecordPresenceWatch::attach(this,
                                {QStringLiteral("saving_bank"),
                                 QStringLiteral("savingId"),
                                 plan_.savingId.value_or(0),
                                 {},
                                 {QStringLiteral("del")}});
    QPointer<SavingCancelSheet> self(this);
    // Check-ins and withdrawals use separate keys, so folding the bill panel for one kind doesn't
    // fold it for the other.
    billController_
        = DetailFrame::storedFold(this, record_.withdraw ? kWithdrawExpandedKey : kCheckInExpandedKey, true);
    // A fold change passes in the bill already held, which redraws the arrow and the rows without
    // a new query.
    connect(billController_, &ExpandableController::expandedChanged, this, [self] {
        if (self)
            self->showBill(self->linkedBill_);
    });

    auto *column = bareColumn(this);
    column->setContentsMargins(8, 8, 8, 20);
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    auto *close = new ZyIconButton(AppIcon::close, [self] {
        if (self)
            closeZyDialog(self);
    });
    close->setObjectName(QStringLiteral("savingCancelClose"));
    close->setAccessibleName(translate(QStringLiteral("关闭")));
    top->addWidget(close);
    top->addStretch(1);
    // Doesn't open the form itself. It closes with kEditRequested, and showCancel opens the form
    // once this dialog has ended.
    auto *edit = new ZyIconButton(AppIcon::edit, [self] {
        if (self)
            closeZyDialog(self, QVariant(kEditRequested));
    });
    edit->setObjectName(QStringLiteral("savingCancelEdit"));
    edit->setAccessibleName(translate(QStringLiteral("编辑")));
    top->addWidget(edit);
    column->addLayout(top);
    column->addSpacing(50);

    auto *block = new QWidget;
    auto *blockRows = new QVBoxLayout(block);
    blockRows->setContentsMargins(0, 0, 0, 0);
    blockRows->setSpacing(4);
    blockRows->addWidget(
        PageKit::text(translate(record_.withdraw ? QStringLiteral("取出金额") : QStringLiteral("存入金额")),
                      PageKit::TextLook {.size = 12, .color = ZyContextExtensions::color54}),
        0, Qt::AlignHCenter);
    auto *money = new QLabel(amountText(record_.money));
    money->setObjectName(QStringLiteral("savingCancelAmount"));
    setAmountFont(money, 24);
    blockRows->addWidget(money, 0, Qt::AlignHCenter);
    // A withdrawal carries no savedDate; its own date is the one to show.
    const std::optional<QDateTime> date
        = record_.withdraw ? record_.date : (plan_.type == 1 ? record_.date : std::nullopt);
    // A withdrawal shows its own date, a check-in of a fixed plan the date of its slot, and a
    // check-in of a free plan no date line at all.
    if (date) {
        auto *dateLabel
            = PageKit::text(dotted(*date), PageKit::TextLook {.size = 12, .color = ZyContextExtensions::color54});
        dateLabel->setObjectName(QStringLiteral("savingCancelDate"));
        blockRows->addWidget(dateLabel, 0, Qt::AlignHCenter);
    }
    remark_ = PageKit::text(record_.remark.value_or(QString()),
                            PageKit::TextLook {.size = 12, .color = ZyContextExtensions::color54});
    remark_->setObjectName(QStringLiteral("savingCancelRemark"));
    remark_->setWordWrap(true);
    remark_->setAlignment(Qt::AlignHCenter);
    blockRows->addWidget(remark_);
    // The amount block opens the bill's detail only for a withdrawal with a linked bill; otherwise
    // it is added as it is and doesn't react to taps.
    if (record_.withdraw && record_.rid) {
        const qint64 rid = *record_.rid;
        auto *tap = new ZyGestureDetector(block, [self, rid] {
            if (self) {
                QCoro::Task<> detail = BillDetailSheet::show(self, rid, true, false);
                Q_UNUSED(detail);
            }
        });
        tap->setObjectName(QStringLiteral("savingCancelBlock"));
        column->addWidget(tap);
    } else {
        column->addWidget(block);
    }

    auto *panelContent = new QWidget;
    auto *panelRows = new QVBoxLayout(panelContent);
    panelRows->setContentsMargins(0, 0, 0, 0);
    panelRows->setSpacing(0);
    auto *headerText = new QLabel(translate(QStringLiteral("关联账单")));
    QFont headerFont = headerText->font();
    headerFont.setPixelSize(15);
    headerFont.setWeight(QFont::DemiBold);
    headerText->setFont(headerFont);
    auto *arrowLabel = new QLabel;
    arrow_ = arrowLabel;
    MyListTile::Options header;
    header.titleWidget = headerText;
    header.trailing = arrowLabel;
    header.playSound = false;
    header.onTap = [self] {
        if (self)
            self->billController_->toggle();
    };
    auto *headerRow = new MyListTile(header);
    headerRow->setObjectName(QStringLiteral("savingCancelBillHeader"));
    panelRows->addWidget(headerRow);
    auto *bodyBox = new QWidget;
    panelBody_ = new QVBoxLayout(bodyBox);
    panelBody_->setContentsMargins(0, 0, 0, 0);
    panelRows->addWidget(bodyBox);
    ZyCard::Options cardLook;
    cardLook.margin = QMargins(4, 20, 4, 0);
    panel_ = new ZyCard(panelContent, cardLook);
    panel_->setObjectName(QStringLiteral("savingCancelBillPanel"));
    // Hidden until showBill receives a bill, so a record without one shows no empty panel.
    panel_->setVisible(false);
    column->addWidget(panel_);
    column->addSpacing(30);

    ZyCupertinoButton::Options look;
    look.color = record_.withdraw ? AppTheme::googleRed() : ZyContextExtensions::tintColor(this);
    look.borderRadius = CornerRadii::circular(25);
    auto *buttonText = new QLabel(translate(record_.withdraw ? QStringLiteral("取消取钱") : QStringLiteral("取消打卡")));
    QFont buttonFont = buttonText->font();
    buttonFont.setPixelSize(16);
    buttonFont.setWeight(QFont::DemiBold);
    buttonText->setFont(buttonFont);
    QPalette white = buttonText->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    buttonText->setPalette(white);
    auto *cancel = new ZyCupertinoButton(
        buttonText,
        [self] {
            if (self) {
                QCoro::Task<> task = self->onCancel();
                Q_UNUSED(task);
            }
        },
        look);
    cancel->setObjectName(QStringLiteral("savingCancelButton"));
    cancel->setFixedHeight(50);
    cancel->setMaximumWidth(280);
    column->addWidget(cancel, 0, Qt::AlignHCenter);
    column->addStretch(1);

    billStream_ = followBill(record_, this, [self](const std::optional<BillBean> &bill) {
        if (self)
            self->showBill(bill);
    });
    // Sets the state without a bill: the panel is hidden and the remark is visible unless it is
    // empty. A bill delivered later goes through the same method and fills the panel.
    showBill(std::nullopt);
}

SavingCancelSheet::~SavingCancelSheet() = default;

QString SavingCancelSheet::expandedKey() const
{
    return QString::fromLatin1(record_.withdraw ? kWithdrawExpandedKey : kCheckInExpandedKey);
}

// Avoids showing the same text twice. The remark "bonus" is hidden if the bill's remark is "bonus"
// too, and shown if the bill says something else, has no remark or doesn't exist. An empty remark
// is never shown.
bool SavingCancelSheet::showsRemark() const
{
    const QString remark = record_.remark.value_or(QString());
    if (remark.isEmpty())
        return false;
    return !linkedBill_ || linkedBill_->remark.value_or(QString()) != remark;
}

// Called for a new state of the bill and for a fold change alike, so the remark, the panel, the
// arrow and the rows are always set together.
void SavingCancelSheet::showBill(const std::optional<BillBean> &bill)
{
    linkedBill_ = bill;
    remark_->setVisible(showsRemark());
    panel_->setVisible(bill.has_value());
    const bool open = billController_->isExpanded();
    // The cast holds because the constructor stores a QLabel in arrow_.
    static_cast<QLabel *>(arrow_)->setPixmap(AppIcons::pixmap(open ? AppIcon::keyboardArrowDown : AppIcon::chevronRight,
                                                              16, ZyContextExtensions::color54(this),
                                                              devicePixelRatioF()));
    // The body is emptied on each call and refilled only while unfolded; without this, repeated
    // updates would stack up rows.
    PageKit::clearLayout(panelBody_);
    if (bill && open) {
        // A bill without a book id is shown with the row options of book 1.
        NormalBillCardOptions options = BillListCardView::rowOptions(bill->bid.value_or(1));
        options.dateEnable = true;
        options.groupEnable = false;
        auto *rows = new BillRowsView(options);
        rows->setObjectName(QStringLiteral("savingCancelBillRow"));
        rows->setBills({*bill});
        panelBody_->addWidget(rows);
    }
}

// Nothing is awaited here, so the sheet can't vanish between the steps and no QPointer is needed.
// Adding a co_await would change that.
QCoro::Task<> SavingCancelSheet::onCancel()
{
    if (busy_ || !ensureRecordPresent(this))
        co_return;
    busy_ = true;
    try {
        // The bill's pictures are released by the bill engine after the
        // commit, so a rolled-back cancel keeps them.
        const SavingBankBean stored = SavingRecordBookings::cancel(plan_, record_);
        // Hands the changed plan to whoever opened the dialog. busy_ stays set on this path
        // because the sheet is closing.
        closeZyDialog(this, QVariant::fromValue(stored));
        co_return;
    } catch (const std::exception &error) {
        logError(record_.withdraw ? QStringLiteral("取消取钱记录失败") : QStringLiteral("取消存钱记录失败"), error);
        showToast(translate(QStringLiteral("操作失败")));
    }
    // Reached only after a failure, with the sheet still open, so that cancelling can be tried
    // again.
    busy_ = false;
}

namespace {

// Shared by both cancel entry points. It shows the detail view and, if edit was tapped there,
// follows it with the matching form.
QCoro::Task<std::optional<SavingBankBean>> showCancel(QWidget *context, SavingRecord record, SavingBankBean plan)
{
    // The opening widget may be destroyed while the dialog is up. The form then gets null instead
    // of a dangling pointer, which sheetOptions copes with.
    QPointer<QWidget> place(context);
    const bool withdraw = record.withdraw;
    // Plan and record are copied into the sheet here, not moved, since both are needed again if
    // the user goes on to edit.
    auto *sheet = new SavingCancelSheet(plan, record);
    const std::optional<QVariant> result = co_await showZyDialog(context, sheet, sheetOptions(context, withdraw));
    // The type is checked before the value: a stored plan is also a valid result, and toInt gives
    // 0 for values it can't convert. Mind that the two form functions take plan and record in
    // opposite order.
    if (result && result->typeId() == QMetaType::Int && result->toInt() == SavingCancelSheet::kEditRequested) {
        // The form's outcome reaches the page through the plan's row.
        if (withdraw)
            co_await SavingBankWithdrawSheet::show(place, std::move(plan), std::move(record));
        else
            co_await SavingBankSavingSheet::show(place, std::move(record), std::move(plan));
        co_return std::nullopt;
    }
    co_return storedPlanOf(result);
}

} // namespace

// The record's withdraw flag, not the choice between this function and the next, decides which
// kind of view appears.
QCoro::Task<std::optional<SavingBankBean>> SavingBankCancelSheet::show(QWidget *context, SavingRecord record,
                                                                      SavingBankBean plan)
{
    co_return co_await showCancel(context, std::move(record), std::move(plan));
}

QCoro::Task<std::optional<SavingBankBean>> SavingBankWithdrawCancelSheet::show(QWidget *context, SavingRecord record,
                                                                              SavingBankBean plan)
{
    co_return co_await showCancel(context, std::move(record), std::move(plan));
}
