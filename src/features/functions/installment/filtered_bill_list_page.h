#pragma once

#include "core/beans/bill_query_filter.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class BillListView;
class BillRepository;
class LoadMore;

// The bills of one filter, newest first and grouped by month, in pages of
// 20 that load as the list scrolls, following bill changes while open.
class FilteredBillListPage : public QWidget
{
    Q_OBJECT
public:
    explicit FilteredBillListPage(BillQueryFilter filter, QWidget *parent = nullptr);
    ~FilteredBillListPage() override;

    // A dialog with `title`, 400 wide; completes when it closes.
    static QCoro::Task<> show(QWidget *context, BillQueryFilter filter, QString title);
    using QWidget::show;

    BillRepository &repository() const { return *repository_; }
    BillListView *listView() const { return list_; }
    LoadMore *loadMore() const { return loadMore_; }

private:
    void refreshRows();

    std::unique_ptr<BillRepository> repository_;
    BillListView *list_ = nullptr;
    LoadMore *loadMore_ = nullptr;
};
