#include "features/home/statistics/statistics_page.h"

#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/account_grid_view.h"
#include "features/home/statistics/statistics_controller.h"

#include <QHash>
#include <QHeaderView>
#include <QVBoxLayout>

StatisticsPage::StatisticsPage(QWidget *parent)
    : QWidget(parent)
    , controller_(new StatisticsController(this))
    , grid_(new AccountGridView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    grid_->setSource(controller_->accountDataSource());
    connect(controller_->accountDataSource(), &QAbstractItemModel::modelReset, this, &StatisticsPage::applyGridColumns);
    connect(grid_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { controller_->onTapBillRow(index.row() + 1, index.column()); });
    applyGridColumns();
}

StatisticsGridColumn StatisticsPage::buildGridColumnForId(const QString &columnId)
{
    struct Options
    {
        int width;
        int minimum;
        int maximum;
    };
    static const QHash<QString, Options> options = {
        {QStringLiteral("time"), {130, 56, 480}},
        {QStringLiteral("billBook"), {140, 56, 480}},
        {QStringLiteral("type"), {130, 56, 480}},
        {QStringLiteral("name"), {170, 56, 480}},
        {QStringLiteral("amount"), {130, 56, 480}},
        {QStringLiteral("account"), {150, 56, 480}},
        {QStringLiteral("tag"), {220, 56, 320}},
        {QStringLiteral("other"), {200, 64, 320}},
        {QStringLiteral("member"), {160, 64, 480}},
        {QStringLiteral("payer"), {150, 64, 480}},
        {QStringLiteral("contact"), {160, 56, 480}},
        {QStringLiteral("project"), {160, 64, 480}},
        {QStringLiteral("merchant"), {160, 64, 480}},
        {QStringLiteral("remark"), {220, 56, 720}},
        {QStringLiteral("toAccount"), {160, 64, 480}},
        {QStringLiteral("installment"), {110, 56, 480}},
        {QStringLiteral("currency"), {90, 56, 480}},
        {QStringLiteral("discount"), {120, 56, 480}},
        {AccountDataSource::batchSelectColumn, {44, 44, 44}},
    };
    StatisticsGridColumn column;
    column.id = columnId;
    const QString title = AccountDataSource::headerFor(columnId);
    column.title = title.isEmpty() && columnId != AccountDataSource::batchSelectColumn ? columnId : title;
    const Options found = options.value(columnId, Options {130, 56, 480});
    column.width = found.width;
    column.minimumWidth = found.minimum;
    column.maximumWidth = found.maximum;
    column.allowSorting = AccountDataSource::isSortableColumn(columnId);
    return column;
}

void StatisticsPage::applyGridColumns()
{
    const QStringList columns = controller_->accountDataSource()->effectiveColumnIds();
    for (int i = 0; i < columns.size(); ++i)
        grid_->setColumnWidth(i, buildGridColumnForId(columns.at(i)).width);
}
