/*
 * Edits the category budgets of one period in memory and writes them back as a batch. Loading
 * fills the tid → amount map and keeps a copy as the baseline; each edit replaces the observable
 * map, so its listeners hear of it, and the baseline is what tells whether anything is unsaved.
 * Saving compares the map with the period's rows in the database, not with the baseline, to decide
 * what to insert, update or delete. The shared period controller is held weakly: once it is gone,
 * loading finds no rows and saving returns false.
 */
#include "features/functions/budget/budget_batch_edit_controller.h"

#include "common/clock.h"
#include "common/confirm_dialog.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/daos/budget_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "features/functions/budget/budget_controller.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

BudgetBatchEditController::BudgetBatchEditController(BudgetBean templateBudget, BudgetController *controller,
                                                     QObject *parent)
    : QObject(parent)
    , template_(std::move(templateBudget))
    , controller_(controller)
{
    loadExistingBudgets();
}

QList<BillTypeBean> BudgetBatchEditController::allPayoutTypes() const
{
    return BookManager::instance().bookOf(template_.bid).payoutTypesOrAll();
}

// Types without a tid are left out, so callers may dereference it. The sort is stable: categories
// with the same `count`, or with none, which sorts as 0, keep their list order.
QList<BillTypeBean> BudgetBatchEditController::topLevelTypes() const
{
    QList<BillTypeBean> tops;
    for (const BillTypeBean &type : allPayoutTypes()) {
        if (type.fatherTid.value_or(0) == 0 && type.tid)
            tops.append(type);
    }
    std::stable_sort(tops.begin(), tops.end(), [](const BillTypeBean &a, const BillTypeBean &b) {
        return a.count.value_or(0) < b.count.value_or(0);
    });
    return tops;
}

// Only a father above 0 makes a sub-category here, and only one with a tid, which
// updateParentIfNeeded dereferences. A father that is not in the list still gets an entry.
QHash<qint64, QList<BillTypeBean>> BudgetBatchEditController::groupedTypes() const
{
    QHash<qint64, QList<BillTypeBean>> grouped;
    for (const BillTypeBean &type : allPayoutTypes()) {
        const qint64 father = type.fatherTid.value_or(0);
        if (father > 0 && type.tid)
            grouped[father].append(type);
    }
    return grouped;
}

// May throw from the database, so both callers run it inside their try block.
QList<BudgetBean> BudgetBatchEditController::periodRows() const
{
    if (!controller_)
        return {};
    return controller_->rows().getBookTypeBudgets(controller_->periodOrNone());
}

// Replaces the input and the baseline together, so nothing counts as unsaved afterwards and
// earlier edits are lost. If the rows cannot be read, both end up empty.
void BudgetBatchEditController::loadExistingBudgets()
{
    QMap<qint64, double> loaded;
    try {
        for (const BudgetBean &row : periodRows()) {
            if (row.tid)
                loaded.insert(*row.tid, row.amount);
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("load budgets for batch editing"), error);
    }
    baseline_ = loaded;
    amounts.replace(loaded);
}

// Works on the caller's copy before it is published, so listeners see child and parent change at
// once. With a parent at 100 and children at 60 and 30, raising the 30 to 50 gives a sum of 110
// and lifts the parent to 110; lowering it to 20 afterwards gives 80 and leaves the parent at 110.
void BudgetBatchEditController::updateParentIfNeeded(QMap<qint64, double> &values, qint64 tid) const
{
    const qint64 father = BillTypeManager::instance().typeOfTid(tid).fatherTid.value_or(0);
    if (father < 1 || !values.contains(father))
        return;
    const QList<BillTypeBean> children = groupedTypes().value(father);
    if (children.isEmpty())
        return;
    double sum = 0;
    for (const BillTypeBean &child : children)
        sum += values.value(*child.tid, 0);
    if (sum > values.value(father))
        values.insert(father, sum);
}

void BudgetBatchEditController::setAmount(qint64 tid, std::optional<double> amount)
{
    QMap<qint64, double> values = amounts.get();
    // Zero, negative, NaN and infinite values all fall through to the removal, so a stored entry
    // is always a positive finite amount.
    if (amount && *amount > 0 && std::isfinite(*amount))
        values.insert(tid, *amount);
    else
        values.remove(tid);
    updateParentIfNeeded(values, tid);
    amounts.set(values);
}

// A category without an entry gets amount 0. The period comes from the controller while it lives,
// since it may have moved on from the template's date.
BudgetBean BudgetBatchEditController::getBudgetBeanForType(qint64 tid) const
{
    BudgetBean budget {.type = template_.type, .bid = template_.bid, .tid = tid, .amount = amounts.get().value(tid, 0)};
    budget.date = controller_ ? controller_->periodOrNone() : template_.date;
    return budget;
}

bool BudgetBatchEditController::hasUnsavedChanges() const
{
    const QMap<qint64, double> &now = amounts.get();
    if (now.size() != baseline_.size())
        return true;
    for (auto entry = now.cbegin(); entry != now.cend(); ++entry) {
        // The tolerance keeps rounding noise from counting as a change. A key the baseline lacks
        // is compared with 0, so a new amount of 50 differs by 50.
        if (std::abs(entry.value() - baseline_.value(entry.key(), 0)) > 0.0001)
            return true;
    }
    for (auto entry = baseline_.cbegin(); entry != baseline_.cend(); ++entry) {
        if (!now.contains(entry.key()))
            return true;
    }
    return false;
}

// The baseline stays, so cleared categories count as unsaved and their rows are deleted only by
// onSave.
void BudgetBatchEditController::clearAll()
{
    amounts.set({});
}

// Drops unsaved input through the reload, so the caller has to ask the user beforehand.
void BudgetBatchEditController::onNextDate(bool forward)
{
    if (!controller_)
        return;
    controller_->onNextDate(forward);
    loadExistingBudgets();
}

QString BudgetBatchEditController::dateDescription() const
{
    return controller_ ? controller_->dateDescription() : QString();
}

double BudgetBatchEditController::calculateBudgetTotalFromBudgets(const QList<BudgetBean> &budgets)
{
    return categoryBudgetTotal(budgets);
}

// "12.", ".5" and a lone "." pass, so a number can be typed key by key; "1.2.3", "-5" and "1e3" do
// not.
bool BudgetBatchEditController::acceptsAmountText(const QString &text)
{
    static const QRegularExpression rule(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
    return text.isEmpty() || rule.match(text).hasMatch();
}

QCoro::Task<bool> BudgetBatchEditController::onSave()
{
    if (!controller_)
        co_return false;
    QPointer<BudgetBatchEditController> self(this);
    // Period, manager and amounts are taken once, so the book budget written after the question
    // belongs to the same period as the rows, even if the controller has moved meanwhile.
    const std::optional<QDateTime> date = controller_->periodOrNone();
    const BudgetManager manager = controller_->rows();
    const QMap<qint64, double> entered = amounts.get();
    std::optional<BudgetBean> book;
    try {
        const QList<BudgetBean> rows = periodRows();
        const double before = calculateBudgetTotalFromBudgets(rows);
        const QDateTime now = Clock::now();
        QHash<qint64, BudgetBean> byTid;
        for (const BudgetBean &row : rows)
            byTid.insert(*row.tid, row);
        QList<BudgetBean> inserts;
        QList<BudgetBean> updates;
        QList<BudgetBean> deletes;
        // With rows {1: 100, 2: 50} and input {1: 120, 3: 30}, category 1 is updated, 3 is
        // inserted and 2 is deleted below. A row that exists is updated even when its amount is
        // the same.
        for (auto entry = entered.cbegin(); entry != entered.cend(); ++entry) {
            if (const auto found = byTid.constFind(entry.key()); found != byTid.cend()) {
                BudgetBean row = *found;
                row.amount = entry.value();
                row.updateTime = now;
                updates.append(row);
            } else {
                BudgetBean row {.type = template_.type, .bid = template_.bid, .tid = entry.key(), .amount = entry.value()};
                row.date = date;
                row.createTime = now;
                row.updateTime = now;
                inserts.append(row);
            }
        }
        for (const BudgetBean &row : rows) {
            if (!entered.contains(*row.tid))
                deletes.append(row);
        }
        // Read ahead of the transaction, so a failure here leaves the rows untouched.
        book = manager.getBookBudget(date);
        BudgetDao &dao = dbInstance().dao<BudgetDao>();
        dbInstance().database().transaction([&] {
            if (!inserts.isEmpty())
                dao.insertsFn(inserts);
            if (!updates.isEmpty())
                dao.updatesFn(updates);
            for (const BudgetBean &row : deletes)
                dao.deleteFn(row);
        });
        // Reached only when the transaction did not throw; after a failed write the old baseline
        // stands and the input still counts as unsaved.
        baseline_ = entered;
        QList<BudgetBean> asRows;
        for (auto entry = entered.cbegin(); entry != entered.cend(); ++entry)
            asRows.append(BudgetBean {.tid = entry.key(), .amount = entry.value()});
        const double after = calculateBudgetTotalFromBudgets(asRows);
        if (!book || !NumExtension::isZero(before - after)) {
            const std::optional<bool> follow = co_await showConfirmDialog(
                translate(QStringLiteral("温馨提示")), translate(QStringLiteral("是否同步更新总预算为分类预算的总和")),
                translate(QStringLiteral("是")), translate(QStringLiteral("否")));
            // Closing the question without an answer counts as no: the category rows stay saved
            // and the book budget keeps its amount.
            if (follow.value_or(false)) {
                BudgetBean whole = book.value_or(BudgetBean {.type = template_.type, .bid = template_.bid});
                whole.date = date;
                whole.amount = after;
                co_await manager.createOrUpdateBudget(whole, true);
            }
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("save budgets"), error);
        showToast(translate(QStringLiteral("保存失败")));
        co_return false;
    }
    showToast(translate(QStringLiteral("保存成功")));
    co_return true;
}
