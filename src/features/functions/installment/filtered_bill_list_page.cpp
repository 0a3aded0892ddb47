/*
 * Lists the bills of one filter in a scrolling view that loads more on demand. The page owns a
 * BillRepository; LoadMore is tied to it, and each change of its bills or of its end marker runs
 * refreshRows(), which copies both into the widgets. show() puts the page in a dialog.
 */
#include "features/functions/installment/filtered_bill_list_page.h"

#include "app/app_navigator.h"
#include "common/translation_service.h"
#include "core/managers/bill_repository.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/bill_card/bill_page_list.h"
#include "widgets/bill_card/normal_bill_card.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/loadmore_widget.h"

#include <QVBoxLayout>

FilteredBillListPage::FilteredBillListPage(BillQueryFilter filter, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("filteredBillListPage"));
    // Every kind of bill of the filter belongs on the list: fees, refunds
    // and the parts of combined and split bills too.
    repository_ = std::make_unique<BillRepository>(filter, BillRepositoryOptions {false, false, false, false});

    NormalBillCardOptions rows = NormalBillCardOptions::fromProfile();
    rows.dividerEnable = true;
    rows.margin = QMargins(8, 0, 8, 0);
    // The book is shown on the rows only where the filter spans several books.
    rows.bookEnable = filter.multiBook();
    const OrderType order = repository_->orderType();
    rows.group = GroupUnit::month;
    // Month groups need bills in date order. Sorted by amount, a March bill could stand between
    // two from May, and May would need two headings.
    rows.groupEnable
        = order != OrderType::AmountDesc && order != OrderType::AmountAsc && order != OrderType::ModifyDesc;
    rows.filter = filter;

    auto *column = bareColumn(this);
    list_ = new BillListView(this);
    setUpPageBillList(list_, QStringLiteral("filteredBillRows"));
    list_->billModel()->setRowOptions(rows);

    LoadMore::Options more;
    more.loadWhenEmpty = true;
    loadMore_ = repositoryLoadMore(list_, repository_.get(), more, this);
    column->addWidget(loadMore_, 1);

    // Both listeners are attached before init(), so nothing it publishes is missed; the
    // refreshRows() after it sets the starting state even if nothing was published.
    repository_->bills().listen(this, [this](const QList<BillBean> &) { refreshRows(); });
    repository_->noMore().listen(this, [this](bool) { refreshRows(); });
    repository_->init();
    refreshRows();
}

FilteredBillListPage::~FilteredBillListPage()
{
    repository_->dispose();
}

void FilteredBillListPage::refreshRows()
{
    list_->billModel()->setBills(repository_->billList());
    loadMore_->setFinished(repository_->noMore().get());
}

QCoro::Task<> FilteredBillListPage::show(QWidget *context, BillQueryFilter filter, QString title)
{
    // The global navigator is preferred to `context`; with neither, no page is created and the
    // call completes at once.
    QWidget *over = AppNavigator::global() ? AppNavigator::global() : context;
    if (!over)
        co_return;
    ZyDialogOptions options;
    options.title = std::move(title);
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(over, new FilteredBillListPage(std::move(filter)), options);
}
