#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/managers/budget_manager.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

// The budget pages' object: one book, one period kind and one period at a
// time, moved by the period arrows, the kind segments and the book button.
// Rows are read and written through a budget manager of its current values,
// so every page of one controller sees the same period.
class BudgetController : public QObject
{
    Q_OBJECT
public:
    // With `toPeriodStart` the date becomes the period key of `date` (now
    // when none) for the kind and the book's start day.
    BudgetController(bool toPeriodStart, qint64 bid, qint64 type, const std::optional<QDateTime> &date = std::nullopt,
                     QObject *parent = nullptr);

    Observable<qint64> bid;
    Observable<qint64> type;
    Observable<QDateTime> date;

    BillBookBean book() const;
    // The manager of the current book, kind and period.
    BudgetManager rows() const;
    // The period's title: "2024", "3月", "3.10 ~ 4.9"; "" for the total kind.
    QString dateDescription() const;
    // The period key, or none for the total kind.
    std::optional<QDateTime> periodOrNone() const;
    bool isCurrentPeriod() const;

    void onNextDate(bool forward);
    // Also remembered as the kind the budgets page opens on next time.
    void onBudgetTypeChanged(qint64 type);
    void onBookChanged(qint64 bid);

    // The kind the budgets page opened on last, month when none was stored
    // or the stored value is no kind.
    static qint64 storedType();
};
