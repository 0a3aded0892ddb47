#pragma once

#include "common/observable.h"
#include "core/db/beans/saving_bank_bean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class QWidget;
template<class T> class WatchedQuery;

// The state behind one saving plan's page: the plan as stored, the record
// lists derived from it, the view type the user last chose, and the actions
// of its cells and menu. Money moves only through the sheets it opens.
class SavingBankDetailController : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kViewTypeKey = "saving_bank_detail_view_type";
    static constexpr int kGrid = 1;
    static constexpr int kList = 2;

    explicit SavingBankDetailController(SavingBankBean plan, QObject *parent = nullptr);
    ~SavingBankDetailController() override;

    Observable<SavingBankBean> bean;
    Observable<int> tabIndex;
    Observable<int> viewType;

    QList<SavingRecord> todoRecords() const;
    QList<SavingRecord> savedRecords() const;
    QList<SavingRecord> savedRecordsForGrid() const;
    QList<SavingRecord> withdrawRecords() const;
    QList<SavingRecord> withdrawRecordsForGrid() const;
    // The list kind of a tab: 0 pending, 1 deposits, 2 withdrawals.
    int listKindOf(int tab) const;
    // What the tab shows in the current view.
    QList<SavingRecord> recordsOf(int tab) const;

    // Opens the sheet that belongs to `record`; completes when it closed.
    QCoro::Task<> onCardTap(QWidget *context, SavingRecord record);
    QCoro::Task<> onEditTap(QWidget *context);
    void onArchiveTap(bool archive);
    QCoro::Task<> onDeleteTap(QWidget *context);

    // Takes a plan a sheet or the editor stored; the next delivery of the
    // row replaces it with the stored copy anyway.
    void republish(const std::optional<SavingBankBean> &stored);

private:
    void onDelivery(const std::optional<SavingBankBean> &row);

    std::unique_ptr<WatchedQuery<std::optional<SavingBankBean>>> row_;
    mutable std::optional<QList<SavingRecord>> todoCache_;
};
