#pragma once

#include "common/observable.h"
#include "core/beans/sql_income_bean.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class BillRepository;

// The bar under the bill list: the totals of everything the list's filter
// matches in one line (the number of bills, the income and the expense).
// It already takes what the batch modes will work with (the page's
// selection, its repository and the mode and after-delete callbacks); the
// batch buttons are not built yet.
class BillListBottom : public QWidget
{
    Q_OBJECT
public:
    BillListBottom(SQLIncomeBean summary, std::function<void(int mode)> onMode, Observable<QSet<qint64>> *selection,
                   std::function<void()> afterDelete, BillRepository *repository, QWidget *parent = nullptr);

    static constexpr int kHeight = 44;
    static constexpr int kMargin = 8;
    static constexpr double kRadius = 8;

    const SQLIncomeBean &summary() const { return summary_; }
    void setSummary(const SQLIncomeBean &summary);
    // The mode the bar is in: 0 totals, 1 batch edit, 2 share.
    int mode() const { return mode_; }
    // The figures as shown: "共 N 笔", the income and the expense.
    QString countText() const;
    QString incomeText() const;
    QString payoutText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SQLIncomeBean summary_;
    std::function<void(int)> onMode_;
    Observable<QSet<qint64>> *selection_;
    std::function<void()> afterDelete_;
    QPointer<BillRepository> repository_;
    int mode_ = 0;
};
