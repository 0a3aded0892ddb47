/*
 * Edits one periodic bill on a private record and hands it back once stored. The name, rule and
 * date rows work straight on that record through setters that rebuild the rows after each accepted
 * change, while the shared bill rows work on a separate copy held by the form mixin. The two
 * halves meet only at the save, where the prepare step copies the form's bill into the record and
 * may refuse it. An accepted record is written first, then the bills already due are generated,
 * and last the enclosing dialog closes with the stored record as its result.
 */
#include "features/functions/recycle_bill/recycle_bill_edit_page.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/theme_follow.h"

#include "app/app_navigator.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/app_database.h"
#include "core/db/beans/recycle_bill_ops.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "features/functions/recycle_bill/recycle_bill_figures.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/form_rows.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/sheet/recycle_date_sheet.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The prepare step writes this id over the category of every transfer, so a category picked before
// switching to transfer does not survive the save.
constexpr qint64 kRecycleTransferTid = 497;

QDateTime recycleEditTodayMidnight()
{
    return QDateTime(Clock::now().date(), QTime(0, 0));
}

} // namespace

namespace RecycleBillSave {

// Refusals return early, before the remark and state are touched. Each attempt starts from the
// form's bill again, so fields cleared or filled by an earlier attempt cannot leak into the next
// one. The returned text is untranslated; onSaveBtn translates it for the toast.
std::optional<QString> prepare(RecycleBillBean &record, const BillBean &formBill, const QString &remark)
{
    record.bill = formBill.copy();
    BillBean &bill = record.bill;
    // The book id must be filled before the book is looked up below, because the shared-book rules
    // depend on which book the bill belongs to.
    if (!bill.bid)
        bill.bid = 1;
    const bool shared = bill.book().isShare();
    if (bill.income == BillKind::transfer) {
        bill.tid = kRecycleTransferTid;
        if (!bill.cid || !bill.toCid)
            return QStringLiteral("请选择转入转出账户");
        // Within a shared book both accounts must carry the same sBid. An account that cannot be
        // found counts as having an empty one, and when neither is found the comparison is skipped
        // and the transfer passes.
        if (shared) {
            const std::optional<CashBean> out = CashManager::instance().cashOfOrNull(bill.cid);
            const std::optional<CashBean> in = CashManager::instance().cashOfOrNull(bill.toCid);
            if (out || in) {
                const auto sBidOf = [](const std::optional<CashBean> &cash) {
                    return cash ? cash->sBid.value_or(QString()) : QString();
                };
                if (sBidOf(out) != sBidOf(in))
                    return QStringLiteral("共享账本不支持跨账本转账");
            }
        }
        // A transfer keeps no contact or merchant, even if the form still holds values chosen
        // while the bill was an expense or income.
        bill.contact.reset();
        bill.merchantId.reset();
    } else {
        if (!bill.tid)
            return QStringLiteral("请选择账单分类");
        // The target account belongs to transfers only, so one left over from an earlier transfer
        // choice is dropped here. A missing source account is accepted, unlike in the transfer
        // branch.
        bill.toCid.reset();
        if (shared) {
            bill.contact.reset();
            bill.merchantId.reset();
        }
    }
    // An empty amount is stored as zero instead of being refused.
    if (!bill.amount)
        bill.amount = 0.0;
    // Reached only once all checks have passed. Every save puts the state back to 0, also for an
    // existing record that had another state.
    record.state = 0;
    bill.remark = remark;
    // The budget exclusion is kept for expenses alone; income and transfers lose the flag.
    if (bill.income != BillKind::expense)
        bill.excludeBudget.reset();
    return std::nullopt;
}

// A current id of 0 stands for no single book, so it is tested first and the book lookup is
// skipped for it.
qint64 bookForNewRecord()
{
    const qint64 current = DataCenter::instance().currentBookId().get();
    if (current == 0 || BookManager::instance().bookOf(current).isShare())
        return 1;
    return current;
}

} // namespace RecycleBillSave

// A bean without an rbid still counts as new, yet its contents are used, so a caller can open the
// page prefilled. The defaults in the else branch apply only when no bean is given at all: a daily
// expense in the book chosen by bookForNewRecord.
RecycleBillEditPage::RecycleBillEditPage(std::optional<RecycleBillBean> bean, bool lockSchedule, bool dialogHeader,
                                         QWidget *parent)
    : QWidget(parent)
    , isNew_(!bean || !bean->rbid)
    , lockSchedule_(lockSchedule)
    , dialogHeader_(dialogHeader)
    , form_(new BillTemplateMixin(BillFormHost::recycleEdit, this))
{
    setObjectName(QStringLiteral("recycleBillEditPage"));
    if (bean) {
        record_ = *bean;
    } else {
        const BillBookBean book = BookManager::instance().bookOf(RecycleBillSave::bookForNewRecord());
        record_.bill.income = BillKind::expense;
        record_.bill.bid = book.bid ? book.bid : std::optional<qint64>(1);
        record_.bill.sBid = book.sBid;
        record_.date.unit = RecycleUnit::day;
        record_.date.values = {1};
        record_.state = 0;
        record_.sort = 0;
        record_.type = 0;
    }
    // Also covers a given bean that lacks a start date, so the start row and the start picker have
    // a value from the beginning.
    if (!record_.startDate)
        record_.startDate = recycleEditTodayMidnight();
    // The form gets a copy, so edits in the shared rows stay out of the record until the save
    // merges them. The remark lives in its own text controller and is passed to the prepare step
    // separately.
    form_->formBill.replace(record_.bill.copy());
    form_->remarkTextController.setText(record_.bill.remark.value_or(QString()));

    auto *column = bareColumn(this);
    // Built only when no enclosing dialog carries the title and save. showForResult asks for the
    // dialog header and adds the same save as a dialog action instead.
    if (!dialogHeader_) {
        CustomCupertinoPageBar::Options bar;
        bar.title = title();
        bar.leading = new ZyBackButton([this] {
            // Outside a dialog there is nothing to close, and the page hides itself.
            if (!closeZyDialog(this))
                hide();
        });
        ZyIconButtonOptions look;
        look.iconSize = 22;
        look.key = QStringLiteral("recycleSaveAction");
        auto *save = new ZyIconButton(
            AppIcon::check, [this] { onSaveBtn(); }, look);
        save->setAccessibleName(translate(QStringLiteral("保存")));
        bar.trailing = save;
        column->addWidget(new CustomCupertinoPageBar(bar));
    }
    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 0, 8, 0);
    rows->setSpacing(0);
    // The page's own rows sit in a container of their own, so they can be rebuilt after each
    // change without disturbing the shared form rows below, which are created once.
    ownRows_ = new QWidget;
    ownColumn_ = new QVBoxLayout(ownRows_);
    ownColumn_->setContentsMargins(0, 0, 0, 0);
    ownColumn_->setSpacing(0);
    rows->addWidget(ownRows_);
    rows->addWidget(BillTemplateMixin::collection(
        {form_->bookWidget(this), form_->incomeWidget(this), form_->typeWidget(this), form_->amountWidget(this),
         form_->exchangerateWidget(this), form_->cashWidget(this), form_->toCashWidget(this)}));
    rows->addWidget(BillTemplateMixin::collection(
        {form_->memberWidget(this), form_->payerWidget(this), form_->contactWidget(this),
         form_->merchantWidget(this), form_->tagWidget(this), form_->moreWidget(), form_->remarkWidget(this)}));
    rows->addSpacing(30);
    auto *save = new ZyConfirmButton(translate(QStringLiteral("保 存")), [this] { onSaveBtn(); });
    save->setObjectName(QStringLiteral("recycleSave"));
    rows->addWidget(save);
    rows->addSpacing(50);
    rows->addStretch(1);
    column->addWidget(new FittedScrollArea(body), 1);
    refreshOwnRows();
}

RecycleBillEditPage::~RecycleBillEditPage() = default;

QString RecycleBillEditPage::title() const
{
    return translate(isNew_ ? QStringLiteral("添加周期记账") : QStringLiteral("编辑周期记账"));
}

QCoro::Task<> RecycleBillEditPage::show(QWidget *context, std::optional<RecycleBillBean> bean)
{
    co_await showForResult(context, std::move(bean));
}

// The page never returns its record directly: onSaveBtn closes the dialog with the saved record
// wrapped in a QVariant, and this unwraps it. A dialog dismissed without a save, or closed with
// some other value, gives none.
QCoro::Task<std::optional<RecycleBillBean>> RecycleBillEditPage::showForResult(QWidget *context,
                                                                             std::optional<RecycleBillBean> bean)
{
    // The global navigator is preferred as the dialog's parent; the caller's widget serves only
    // when there is none.
    QWidget *over = AppNavigator::global() ? AppNavigator::global() : context;
    auto *page = new RecycleBillEditPage(std::move(bean), false, true);
    ZyDialogOptions options;
    options.title = page->title();
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    // The save action belongs to the dialog, not to the page, so it holds a guarded pointer and
    // does nothing once the page is gone.
    QPointer<RecycleBillEditPage> guard(page);
    options.actions.append(formDialogAction(AppIcon::check, QStringLiteral("recycleSaveAction"),
                                            translate(QStringLiteral("保存")), [guard] {
                                                if (guard)
                                                    guard->onSaveBtn();
                                            }));
    const std::optional<QVariant> result = co_await showZyDialog(over, page, options);
    if (!result || !result->canConvert<RecycleBillBean>())
        co_return std::nullopt;
    co_return result->value<RecycleBillBean>();
}

QString RecycleBillEditPage::startDateText() const
{
    if (!record_.startDate)
        return {};
    return formatDate(*record_.startDate, RecycleBillFigures::startDateShowsHours(*record_.startDate));
}

QString RecycleBillEditPage::endDateText() const
{
    return record_.endDate ? formatDate(*record_.endDate) : translate(QStringLiteral("不填表示永不结束"));
}

// Rebuilds all four rows from the record instead of updating single labels. Whoever changes the
// name, rule or dates must call it, or the rows keep showing old values. The start row also shows
// the next run, which is worked out from the whole record.
void RecycleBillEditPage::refreshOwnRows()
{
    PageKit::clearLayout(ownColumn_);
    const ThemeColor text87 = ZyContextExtensions::color87;
    const ThemeColor text54 = ZyContextExtensions::color54;
    const auto row = [](const QString &title, QWidget *trailing, std::function<void()> onTap, const QString &name,
                        const QString &subtitle = QString()) {
        // Must be read before the callback is moved into the tile, since a moved-from function can
        // no longer be relied on to tell whether there was one.
        const bool enabled = bool(onTap);
        MyListTile *tile = FormRows::row(title, trailing, std::move(onTap), name, subtitle);
        tile->setEnabled(enabled);
        return tile;
    };
    const QString name = record_.name.value_or(QString());
    auto *nameRow = row(
        translate(QStringLiteral("周期名称")),
        PageKit::text(name.isEmpty() ? translate(QStringLiteral("(选填)")) : name,
                      FormRows::valueLook(name.isEmpty() ? text54 : text87, QStringLiteral("recycleNameValue"))),
        [this] { onNameTap(); }, QStringLiteral("recycleNameRow"));
    // Left empty when the schedule is locked, which makes the row helper disable both tiles. The
    // name and end date stay editable in that case.
    std::function<void()> onRule;
    std::function<void()> onStart;
    if (!lockSchedule_) {
        onRule = [this] { onRuleTap(); };
        onStart = [this] { onStartDateTap(); };
    }
    auto *ruleRow = row(translate(QStringLiteral("循环周期")),
                        PageKit::text(RecycleBillOps::title(record_.date),
                                      FormRows::valueLook(text87, QStringLiteral("recycleRuleValue"))),
                        onRule, QStringLiteral("recycleRuleRow"));
    auto *startRow
        = row(translate(QStringLiteral("开始日期")),
              PageKit::text(startDateText(), FormRows::valueLook(text87, QStringLiteral("recycleStartValue"))), onStart,
              QStringLiteral("recycleStartRow"), RecycleBillOps::nextDateDesc(record_));
    auto *endRow = row(
        translate(QStringLiteral("结束日期")),
        PageKit::text(endDateText(),
                      FormRows::valueLook(record_.endDate ? text87 : text54, QStringLiteral("recycleEndValue"))),
        [this] { onEndDateTap(); }, QStringLiteral("recycleEndRow"));
    ownColumn_->addWidget(BillTemplateMixin::collection({nameRow, ruleRow, startRow, endRow}));
}

// An empty name is stored as no name, so the row falls back to its optional hint.
void RecycleBillEditPage::setName(const QString &name)
{
    if (name.isEmpty())
        record_.name.reset();
    else
        record_.name = name;
    refreshOwnRows();
}

void RecycleBillEditPage::setRule(const RecycleDate &rule)
{
    record_.date = rule;
    refreshOwnRows();
}

// Start and end may be the same moment; only a start strictly after the end is refused. A refusal
// leaves the record and the rows as they were.
bool RecycleBillEditPage::setStartDate(const QDateTime &start)
{
    if (record_.endDate && start > *record_.endDate) {
        showToast(translate(QStringLiteral("开始日期不能晚于结束日期")));
        return false;
    }
    record_.startDate = start;
    refreshOwnRows();
    return true;
}

// Mirrors the check in setStartDate, so whichever date is changed last, the pair stays in order.
// Without an end there is nothing to compare, and the record runs on with no limit.
bool RecycleBillEditPage::setEndDate(const std::optional<QDateTime> &end)
{
    if (end && record_.startDate && *end < *record_.startDate) {
        showToast(translate(QStringLiteral("结束日期不能早于开始日期")));
        return false;
    }
    record_.endDate = end;
    refreshOwnRows();
    return true;
}

// The page may be destroyed while the dialog is open, so the guarded pointer is tested before any
// member is used after the await; the other tap handlers do the same. Cancelling keeps the old
// name, while confirming an empty text clears it.
QCoro::Task<> RecycleBillEditPage::onNameTap()
{
    QPointer<RecycleBillEditPage> self(this);
    const std::optional<QString> entered
        = co_await showTextFieldDialog(translate(QStringLiteral("周期名称")), translate(QStringLiteral("（选填）")));
    if (self && entered)
        setName(*entered);
}

QCoro::Task<> RecycleBillEditPage::onRuleTap()
{
    // The locked rows have no tap callback, but these handlers are public, so the lock is checked
    // here as well.
    if (lockSchedule_)
        co_return;
    QPointer<RecycleBillEditPage> self(this);
    const std::optional<RecycleDate> chosen = co_await RecycleDateSheet::show(this, record_.date);
    if (self && chosen)
        setRule(*chosen);
}

QCoro::Task<> RecycleBillEditPage::onStartDateTap()
{
    if (lockSchedule_)
        co_return;
    QPointer<RecycleBillEditPage> self(this);
    // The user's bill time setting decides whether the picker offers a time of day besides the
    // date.
    const bool withTime = DataCenter::instance().profile().get().bill_setting.billTime;
    const std::optional<QDateTime> chosen = co_await DatePickerSheet::show(this, record_.startDate, false, withTime);
    if (self && chosen)
        setStartDate(*chosen);
}

QCoro::Task<> RecycleBillEditPage::onEndDateTap()
{
    QPointer<RecycleBillEditPage> self(this);
    const bool withTime = DataCenter::instance().profile().get().bill_setting.billTime;
    const std::optional<QDateTime> chosen = co_await DatePickerSheet::show(this, record_.endDate, false, withTime);
    if (!self)
        co_return;
    // Dismissing the picker is how the end date is removed.
    setEndDate(chosen);
}

QCoro::Task<bool> RecycleBillEditPage::onSaveBtn()
{
    // Generating bills suspends this coroutine and lets the event loop run, so a second tap could
    // arrive in the middle of a save. The flag turns it away before it can write again.
    if (saving_)
        co_return false;
    // Runs before the flag is set, so a refused attempt leaves the page ready for another try.
    if (const std::optional<QString> refusal
        = RecycleBillSave::prepare(record_, form_->formBill.get(), form_->remarkTextController.text())) {
        showToast(translate(*refusal));
        co_return false;
    }
    saving_ = true;
    LoadingGuard loading;
    QPointer<RecycleBillEditPage> self(this);
    RecycleBillBean saved;
    // A failed write ends the save: the overlay goes before the toast appears, and the flag is
    // released so the user can retry with the form intact. Only an AppException has a message
    // meant for display; other errors get the general text.
    try {
        saved = RecycleController::instance().updateRecycleBill(record_);
    } catch (const std::exception &error) {
        logError(QStringLiteral("recycle bill save"), error);
        loading.hide();
        const auto *known = dynamic_cast<const AppException *>(&error);
        showToast(known ? translate(known->message()) : translate(QStringLiteral("保存失败")));
        saving_ = false;
        co_return false;
    }
    bool generated = false;
    // From here on the record is stored, so an error is logged and the save still counts as
    // successful.
    try {
        generated = co_await RecycleController::instance().excuteRecycle(saved);
    } catch (const std::exception &error) {
        // The record is stored; the engine books what is left on its next run.
        logError(QStringLiteral("recycle bill generate"), error);
    }
    // Listeners are told only when bills were really generated. The event bus and the table's
    // change stream are separate channels, and a failure to announce on the second must not undo
    // the success.
    if (generated) {
        AppEventBus::instance().post(EventBill {BillChange::broad, {}});
        try {
            dbInstance().changeListener().announce(QStringLiteral("bill_record"));
        } catch (const std::exception &error) {
            logError(QStringLiteral("recycle bill generate"), error);
        }
    }
    loading.hide();
    // If the page went away during the await, no member may be touched any more. The result is
    // still true because the write had succeeded.
    if (!self)
        co_return true;
    // The page's record takes over the stored id, so it refers to the saved row from now on.
    record_.rbid = saved.rbid;
    saving_ = false;
    closeZyDialog(this, QVariant::fromValue(saved));
    co_return true;
}
