#include "features/home/statistics/statistics_page.h"

#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/account_grid_view.h"
#include "features/home/statistics/statistics_controller.h"

#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/controllers/page_controller_registry.h"
#include "features/home/home_shell_controller.h"
#include "widgets/bill_list_filter/bill_filter_shell.h"
#include "widgets/bill_list_filter/bill_filter_ui_controller.h"

#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QVBoxLayout>

namespace {

using ShellCallback = BillFilterShellCallbacks::Callback;
using ControllerStep = QCoro::Task<> (StatisticsController::*)(BillFilterUiController &);

ShellCallback controllerStep(StatisticsController *controller, ControllerStep step)
{
    QPointer<StatisticsController> guard(controller);
    return [guard, step](BillFilterUiController &filter) -> QCoro::Task<> {
        if (guard)
            co_await (guard.data()->*step)(filter);
    };
}

} // namespace

StatisticsPage::StatisticsPage(QWidget *parent)
    : QWidget(parent)
    , controller_(new StatisticsController(this))
    , grid_(new AccountGridView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    BillFilterShellOptions options;
    options.content = grid_;
    options.filterKeys = BillFilterShell::statisticsFilterKeys();
    options.allPayerLabel = translate(QStringLiteral("全部收付人"));
    options.searchFocusRequest = &controller_->searchFocusRequest;
    options.showFilterButtons = controller_->statisticsShowFilterToolbar.get();
    options.showFilterBar = controller_->statisticsShowFilterToolbar.get();
    options.showSearchBar = controller_->statisticsSearchEnabled.get();
    BillFilterShellCallbacks &c = options.callbacks;
    const ShellCallback confirmed = controllerStep(controller_, &StatisticsController::shellFilterConfirmed);
    for (ShellCallback *slot :
         {&c.onBillTypeConfirmed, &c.onCashConfirmed,         &c.onTagConfirmed,      &c.onMemberConfirmed,
          &c.onPayerConfirmed,    &c.onContactConfirmed,      &c.onMerchantConfirmed, &c.onExcludeBudgetConfirmed,
          &c.onBnplConfirmed,     &c.onClearBillTypeBar,      &c.onClearBillBookBar,  &c.onClearCashBar,
          &c.onClearTagBar,       &c.onClearMemberBar,        &c.onClearPayerBar,     &c.onClearContactBar,
          &c.onClearMerchantBar,  &c.onClearExcludeBudgetBar, &c.onClearBnplBar,      &c.onClearTimeRangeBar})
        *slot = confirmed;
    c.onBillBookConfirmed = controllerStep(controller_, &StatisticsController::shellBillBookConfirmed);
    c.onTimeRangeConfirmed = controllerStep(controller_, &StatisticsController::shellTimeRangeConfirmed);
    c.onSearchDebounced = controllerStep(controller_, &StatisticsController::shellSearchDebounced);
    c.onSearchSubmitted = c.onSearchDebounced;
    c.onResetAll = controllerStep(controller_, &StatisticsController::shellResetAll);
    QPointer<StatisticsController> controller(controller_);
    options.onFilterStateCreated = [controller](BillFilterUiController &filter) {
        if (controller)
            controller->applyStatisticsSearchToBillFilterUi(filter);
    };
    shell_ = new BillFilterShell(options, this);
    layout->addWidget(shell_);
    controller_->statisticsShowFilterToolbar.listen(this, [this](bool shown) {
        shell_->setShowFilterButtons(shown);
        shell_->setShowFilterBar(shown);
    });
    controller_->statisticsSearchEnabled.listen(this, [this](bool shown) { shell_->setShowSearchBar(shown); });
    if (HomeShellController *home = HomeShellController::find())
        home->pendingStatisticsIntent.listen(this, [this](const auto &) { consumePendingIntent(); });
    grid_->setSource(controller_->accountDataSource());
    connect(controller_->accountDataSource(), &QAbstractItemModel::modelReset, this, &StatisticsPage::applyGridColumns);
    connect(grid_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { controller_->onTapBillRow(index.row() + 1, index.column()); });
    applyGridColumns();
    // The table starts with every bill of the empty filter.
    if (BillFilterUiController *filter = shell_->filterState())
        controller_->importFiltersFromBillFilterUi(*filter);
    [](QPointer<StatisticsController> c) -> QCoro::Task<> {
        try {
            if (c)
                co_await c->refreshAfterFilterChange();
        } catch (const std::exception &error) {
            logError(QStringLiteral("statistics table not loaded"), error);
        }
    }(controller);
}

void StatisticsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    consumePendingIntent();
}

void StatisticsPage::consumePendingIntent()
{
    HomeShellController *home = HomeShellController::find();
    BillFilterUiController *filter = shell_->filterState();
    if (!home || !filter || intentRunning_ || !home->pendingStatisticsIntent.get())
        return;
    // Cleared first, so each request is applied once.
    const StatisticsNavIntent intent = *home->pendingStatisticsIntent.get();
    home->pendingStatisticsIntent.set(std::nullopt);
    intentRunning_ = true;
    [](QPointer<StatisticsPage> page, QPointer<BillFilterUiController> state,
       StatisticsNavIntent request) -> QCoro::Task<> {
        if (page && state)
            co_await page->controller_->applyStatisticsNavIntent(request, *state);
        if (page) {
            // A request that came while this one ran is taken now.
            page->intentRunning_ = false;
            page->consumePendingIntent();
        }
    }(QPointer<StatisticsPage>(this), QPointer<BillFilterUiController>(filter), intent);
}

void StatisticsPage::applyTitleBarSearch(const QString &text)
{
    controller_->searchKey.set(text);
    controller_->searchBarText = text;
    BillFilterUiController *filter = shell_->filterState();
    if (!filter) {
        controller_->updateAccountDataSource();
        return;
    }
    controller_->applyStatisticsSearchToBillFilterUi(*filter);
    [](QPointer<StatisticsController> c, QPointer<BillFilterUiController> state) -> QCoro::Task<> {
        if (c && state)
            co_await c->shellSearchDebounced(*state);
    }(QPointer<StatisticsController>(controller_), QPointer<BillFilterUiController>(filter));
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
