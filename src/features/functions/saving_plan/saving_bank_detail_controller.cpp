/*
 * Keeps one saving plan in step with its database row and runs the actions of its page. The
 * constructor shows the plan it was given and then watches the row; onDelivery() passes on only
 * deliveries that differ from what is shown. Sheets, the editor and archiving hand their stored
 * plan straight to `bean`, so the page need not wait for the row. The record lists are derived
 * from `bean` on request, and only the pending ones are cached.
 */
#include "features/functions/saving_plan/saving_bank_detail_controller.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/record_equality.h"
#include "core/db/watched_query.h"
#include "core/managers/saving_bank_manager.h"
#include "core/managers/saving_plan_records.h"
#include "features/functions/saving_plan/saving_bank_edit_page.h"
#include "features/functions/saving_plan/saving_bank_sheets.h"
#include "platform/key_value_store.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/zy_pop_route.h"

#include <nlohmann/json.hpp>

#include <QPointer>

namespace {

int storedViewType()
{
    const KeyValueStore &store = KeyValueStore::instance();
    const QString key = QString::fromLatin1(SavingBankDetailController::kViewTypeKey);
    if (!store.isOpen() || !store.hasData(key))
        return SavingBankDetailController::kGrid;
    const KeyValueStore::Json value = store.read(key);
    // Anything but the integer 2 falls back to the grid: a missing key, a text, 2.0 or 7. The type
    // is tested first because get<int>() throws on a text.
    return value.is_number_integer() && value.get<int>() == SavingBankDetailController::kList
        ? SavingBankDetailController::kList
        : SavingBankDetailController::kGrid;
}

// Whether a delivered row is the plan as shown, field by stored field: the
// records compare one by one, where serialising both plans (365 records and
// more) cost more than the redraw it spared.
bool sameSavingPlan(const SavingBankBean &a, const SavingBankBean &b)
{
    // A field left out here would count as unchanged and its delivery would be dropped, so a new
    // stored field of the plan has to be added.
    return a.savingId == b.savingId && a.name == b.name && a.image == b.image && a.startDate == b.startDate
        && a.type == b.type && a.time == b.time && a.times == b.times && a.intervalMoney == b.intervalMoney
        && a.startMoney == b.startMoney && a.increase == b.increase && a.del == b.del && a.sort == b.sort
        && a.records == b.records;
}

// Works on its own copy, so `bean` starts out with numbered records before any listener exists.
SavingBankBean normalized(SavingBankBean plan)
{
    plan.normalizeRecords();
    return plan;
}

} // namespace

SavingBankDetailController::SavingBankDetailController(SavingBankBean plan, QObject *parent)
    : QObject(parent)
    , bean(normalized(std::move(plan)))
    , tabIndex(0)
    , viewType(storedViewType())
{
    // Registered first, so that every later listener of the plan reads
    // fresh pending slots.
    bean.listen(this, [this](const SavingBankBean &) { todoCache_.reset(); });
    // Attached after the stored type was read, so only later changes are written back.
    viewType.listen(this, [](int type) {
        KeyValueStore &store = KeyValueStore::instance();
        if (store.isOpen())
            store.write(QString::fromLatin1(kViewTypeKey), type);
    });
    try {
        row_ = SavingBankManager::instance().savingBankOfAsStream(bean.get().savingId.value_or(0));
        QPointer<SavingBankDetailController> self(this);
        row_->listen(this, [self](const std::optional<SavingBankBean> &row) {
            if (self)
                self->onDelivery(row);
        });
    } catch (const std::exception &error) {
        // On failure the page still opens with the plan it was given; later changes then reach it
        // only through the actions below.
        logError(QStringLiteral("saving plan detail"), error);
    }
}

// Defined here because the header only forward-declares WatchedQuery, and the unique_ptr needs the
// complete type to delete it.
SavingBankDetailController::~SavingBankDetailController() = default;

void SavingBankDetailController::onDelivery(const std::optional<SavingBankBean> &row)
{
    // No row, as after a deletion, keeps the last plan on show.
    if (!row)
        return;
    SavingBankBean plan = *row;
    // A delivery that still needed numbering is saved, not shown: the save
    // brings the numbered row next.
    if (plan.normalizeRecords()) {
        // This ends after one round only because normalizeRecords() returns false for a plan
        // already numbered; otherwise each save would bring a delivery that is saved again.
        try {
            SavingBankManager::instance().update(plan);
        } catch (const std::exception &error) {
            logError(QStringLiteral("saving plan numbering"), error);
            // A failed save brings no new delivery, so the numbered plan is shown from memory.
            bean.replace(plan);
        }
        return;
    }
    // The row as shown already (the first delivery, or the echo of a save
    // that was republished) redraws nothing.
    if (sameSavingPlan(plan, bean.get()))
        return;
    bean.replace(plan);
}

QList<SavingRecord> SavingBankDetailController::todoRecords() const
{
    // A plan of 73,001 slots is laid out once per change, not per redraw.
    if (!todoCache_)
        todoCache_ = SavingPlanRecords::todoRecords(bean.get());
    // The cache is emptied by the constructor's first listener on `bean`, so the plan must change
    // through `bean` for this list to stay current.
    return *todoCache_;
}

QList<SavingRecord> SavingBankDetailController::savedRecords() const
{
    return SavingPlanRecords::savedRecords(bean.get());
}

QList<SavingRecord> SavingBankDetailController::savedRecordsForGrid() const
{
    return SavingPlanRecords::withAddCell(savedRecords(), false);
}

QList<SavingRecord> SavingBankDetailController::withdrawRecords() const
{
    return SavingPlanRecords::withdrawRecords(bean.get());
}

QList<SavingRecord> SavingBankDetailController::withdrawRecordsForGrid() const
{
    return SavingPlanRecords::withAddCell(withdrawRecords(), true);
}

int SavingBankDetailController::listKindOf(int tab) const
{
    // Only plans of type 1 have a pending tab. There tab 1 is kind 1, deposits; in other plans tab
    // 0 is already kind 1 and tab 1 is kind 2.
    return bean.get().type == 1 ? tab : tab + 1;
}

QList<SavingRecord> SavingBankDetailController::recordsOf(int tab) const
{
    // The view matters for deposits and withdrawals, whose grid carries an extra add cell; pending
    // slots are the same list in both views.
    const bool grid = viewType.get() == kGrid;
    switch (listKindOf(tab)) {
    case 0:
        return todoRecords();
    case 1:
        return grid ? savedRecordsForGrid() : savedRecords();
    default:
        return grid ? withdrawRecordsForGrid() : withdrawRecords();
    }
}

void SavingBankDetailController::republish(const std::optional<SavingBankBean> &stored)
{
    if (stored)
        bean.replace(*stored);
    else
        bean.refresh();
}

QCoro::Task<> SavingBankDetailController::onCardTap(QWidget *context, SavingRecord record)
{
    QPointer<SavingBankDetailController> self(this);
    const SavingBankBean plan = bean.get();
    std::optional<SavingBankBean> stored;
    if (!record.withdraw) {
        // A recorded deposit, say index 5 and not pending, opens the cancel sheet. A pending slot,
        // or the add cell with index -1, opens the saving sheet. Withdrawals follow the same split
        // below, by a negative index.
        if (record.index != -1 && !record.isTodo)
            stored = co_await SavingBankCancelSheet::show(context, record, plan);
        else
            stored = co_await SavingBankSavingSheet::show(context, record, plan);
    } else if (record.index < 0) {
        stored = co_await SavingBankWithdrawSheet::show(context, plan, SavingPlanRecords::addCell(true));
    } else {
        stored = co_await SavingBankWithdrawCancelSheet::show(context, record, plan);
    }
    // The controller may be destroyed while the sheet is open, so it is reached through the
    // guarded pointer.
    if (self)
        self->republish(stored);
}

QCoro::Task<> SavingBankDetailController::onEditTap(QWidget *context)
{
    QPointer<SavingBankDetailController> self(this);
    const std::optional<SavingBankBean> edited = co_await SavingBankEditPage::open(context, bean.get());
    // An editor closed without a result leaves the plan untouched.
    if (self && edited)
        self->bean.replace(*edited);
}

void SavingBankDetailController::onArchiveTap(bool archive)
{
    SavingBankBean plan = bean.get();
    // Archived is stored as 1 and active as no value. The mark is set on a copy, so a failed
    // update leaves the shown plan as it was, with no toast.
    plan.del = archive ? std::optional<qint64>(1) : std::nullopt;
    try {
        plan = SavingBankManager::instance().update(plan);
    } catch (const std::exception &error) {
        logError(QStringLiteral("saving plan archive"), error);
        return;
    }
    showToast(translate(archive ? QStringLiteral("已归档") : QStringLiteral("取消归档")));
    bean.replace(plan);
}

QCoro::Task<> SavingBankDetailController::onDeleteTap(QWidget *context)
{
    QPointer<QWidget> page(context);
    const std::optional<bool> confirmed
        = co_await showAlertDialog(translate(QStringLiteral("删除")), translate(QStringLiteral("确定要删除该存钱计划吗？")));
    // A dialog dismissed without an answer counts as no.
    if (!confirmed.value_or(false))
        co_return;
    try {
        SavingBankManager::instance().remove(bean.get());
    } catch (const std::exception &error) {
        logError(QStringLiteral("saving plan delete"), error);
        co_return;
    }
    // The page closes only after the removal succeeded, and only if it still exists: it may have
    // gone while the dialog was open.
    if (page)
        zyPopRoute(page);
}
