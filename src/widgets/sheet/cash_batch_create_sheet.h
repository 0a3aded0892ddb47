#pragma once

#include "core/db/beans/cash_bean.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

class QVBoxLayout;

// The accounts that an import names but the user does not have yet: each
// can be looked over in the account editor, and all are added at once.
class CashBatchCreateSheet : public QWidget
{
    Q_OBJECT
public:
    explicit CashBatchCreateSheet(QList<CashBean> cashes, QWidget *parent = nullptr);

    static constexpr int kMaxWidth = 400;
    static constexpr double kMaxHeightShare = 0.85;

    const QList<CashBean> &cashes() const { return cashes_; }
    QList<QWidget *> rows() const { return rows_; }
    // Opens the account editor on the account at `index` and puts the
    // edited account in its place.
    QCoro::Task<> editCash(qsizetype index);
    // Adds every listed account in one transaction, tells "添加成功" and
    // closes; a failure adds none and the sheet stays.
    void addAll();

    // Adds the accounts (those with an id are updated) in one transaction;
    // raises on a database failure, which leaves none added.
    static QList<CashBean> saveAll(QList<CashBean> cashes);

    // Completes when the sheet closes, added or dismissed.
    static QCoro::Task<> show(QWidget *context, QList<CashBean> cashes);

private:
    void rebuildRows();

    QList<CashBean> cashes_;
    QList<QWidget *> rows_;
    QVBoxLayout *rowColumn_ = nullptr;
    QWidget *rowHolder_ = nullptr;
};
