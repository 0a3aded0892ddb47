/*
 * Shows the bills table with its summary line, filter shell, month panel, column settings and
 * batch bar, all driven by one shared StatisticsController. User actions call the controller; its
 * observable values and the reset signal of its model come back through listeners that refresh the
 * matching part. Column widths are worked out here from defaults and stored values and laid on the
 * grid again after a model reset. Requests left on the home shell are taken one at a time by
 * consumePendingStatisticsNavigation(). Work that must wait for the current change to finish runs
 * from zero-delay timers, with the page held by a QPointer.
 */
#include "features/home/statistics/statistics_page.h"
#include "widgets/theme_follow.h"

#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/account_grid_view.h"
#include "features/home/statistics/statistics_controller.h"
#include "features/home/statistics/statistics_grid_header.h"
#include "features/home/statistics/statistics_month_aside.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/timer_source.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/page_controller_registry.h"
#include "features/home/home_shell_controller.h"
#include "widgets/app_icons.h"
#include "widgets/bill_list_filter/bill_filter_shell.h"
#include "widgets/bill_list_filter/bill_filter_ui_controller.h"
#include "widgets/checkbox/zy_checkbox_v2.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/left_out_note.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_arrow_popup_trigger.h"
#include "widgets/zy_checkbox.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using ShellCallback = BillFilterShellCallbacks::Callback;
using ControllerStep = QCoro::Task<> (StatisticsController::*)(BillFilterUiController &);

const QColor kStatisticsPageRed(0xFFFF5051);
const QColor kStatisticsPageGreen(0xFF229D89);

// Wraps a controller member function as a shell callback. The pointer is guarded, so once the
// controller is gone the callback finishes without doing anything.
ShellCallback statisticsControllerStep(StatisticsController *controller, ControllerStep step)
{
    QPointer<StatisticsController> guard(controller);
    return [guard, step](BillFilterUiController &filter) -> QCoro::Task<> {
        if (guard)
            co_await (guard.data()->*step)(filter);
    };
}

// The alpha goes in as a fraction with two decimals: black at 38 percent gives "rgba(0,0,0,0.38)".
QString statisticsCssColor(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 2));
}

// The label, two blanks and the value on one line; both are texts this
// page makes (dates and amounts), escaped all the same.
QString statisticsHeaderNote(const QString &label, const QString &value, int labelSize, bool labelBold, int valueSize,
                             bool valueBold, const QColor &labelColor, const QColor &valueColor)
{
    // Each arg() call fills the lowest numbered places still open, so the calls must follow the
    // order of %1 to %8; the calls with two texts fill two places at once. A part that is not bold
    // gets an empty string and keeps only its size and colour.
    return QStringLiteral("<span style=\"font-size:%1px;%2color:%3\">%4</span>&nbsp;&nbsp;"
                          "<span style=\"font-size:%5px;%6color:%7\">%8</span>")
        .arg(labelSize)
        .arg(labelBold ? QStringLiteral("font-weight:bold;") : QString())
        .arg(statisticsCssColor(labelColor), label.toHtmlEscaped())
        .arg(valueSize)
        .arg(valueBold ? QStringLiteral("font-weight:bold;") : QString())
        .arg(statisticsCssColor(valueColor), value.toHtmlEscaped());
}

QWidget *statisticsHeaderDivider(QWidget *parent)
{
    auto *rule = new QWidget(parent);
    rule->setFixedSize(1, 16);
    // A plain child widget does not paint its Window colour unless this is on, and the rule would
    // stay invisible.
    rule->setAutoFillBackground(true);
    ThemeFollow::setColor(rule, QPalette::Window, ZyContextExtensions::color24);
    return rule;
}

// Starts a task that the caller does not await, so a std::exception from it is logged here under
// the given name. The lambda captures nothing; task and name are its parameters, so they live in
// the coroutine's frame until the task ends, even after this function has returned.
void runStatisticsStep(QCoro::Task<> task, const QString &what)
{
    [](QCoro::Task<> running, QString name) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (const std::exception &error) {
            logError(name, error);
        }
    }(std::move(task), what);
}

} // namespace

StatisticsController &StatisticsPage::registerController()
{
    return PageControllerRegistry::instance().share<StatisticsController>();
}

// The order of the steps matters: grid_ exists first because it is the parent of header_ and goes
// into the stack in buildContentMain(), and the listeners come after the builders because they use
// shell_, aside_, gridStack_ and actionBar_. Initial values are read directly or passed in
// options; the listeners bring later changes.
StatisticsPage::StatisticsPage(QWidget *parent)
    : QWidget(parent)
    , controller_(&registerController())
    , grid_(new AccountGridView(this))
    , dark_(AppTheme::instance().isAppAppearanceDark())
{
    QPointer<StatisticsController> controller(controller_);
    // The ids are read through a function each time, so the header sees the columns in force at
    // that moment. Without a controller the list is empty and dropColumn() refuses every move, as
    // any index is past its end.
    header_ = new StatisticsGridHeader(
        [controller] { return controller ? controller->accountDataSource()->effectiveColumnIds() : QStringList(); },
        [](const QString &id) {
            const StatisticsGridColumn column = defaultGridColumnForId(id);
            return StatisticsGridHeader::Bounds {column.minimumWidth, column.maximumWidth};
        },
        grid_);
    grid_->setHorizontalHeader(header_);
    header_->setFixedHeight(AccountGridView::kHeaderHeight);
    header_->onColumnResized = [controller](const QString &id, int width) {
        if (controller)
            controller->updateStatisticsGridColumnWidth(id, width);
    };
    // The header has already undone the move in the view. The controller takes the new order, and
    // the widths are set again because the grid keeps them by position, not by column id.
    header_->onColumnsReordered = [this](const QStringList &order) {
        controller_->applyStatisticsGridColumnReorder(order);
        applyGridColumns();
    };
    header_->isAllSelected = [controller] { return controller && controller->allDisplayedSelected(); };
    connect(header_, &QHeaderView::sectionClicked, this, [this](int section) {
        if (controller_->accountDataSource()->effectiveColumnIds().value(section)
            == AccountDataSource::batchSelectColumn)
            controller_->statisticsToggleSelectAllDisplayed();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());

    BillFilterShellOptions options;
    options.content = buildContentMain();
    options.trailingActions = buildTrailingActions();
    options.filterKeys = BillFilterShell::statisticsFilterKeys();
    options.allPayerLabel = translate(QStringLiteral("全部收付人"));
    options.searchFocusRequest = &controller_->searchFocusRequest;
    options.showFilterButtons = controller_->statisticsShowFilterToolbar.get();
    options.showFilterBar = controller_->statisticsShowFilterToolbar.get();
    options.showSearchBar = controller_->statisticsSearchEnabled.get();
    BillFilterShellCallbacks &c = options.callbacks;
    const ShellCallback confirmed = statisticsControllerStep(controller_, &StatisticsController::shellFilterConfirmed);
    // These filters need no step of their own, so confirming one and clearing its bar run the same
    // shellFilterConfirmed. The bill book and the time range are set apart below, though clearing
    // the bill book bar stays with this group.
    for (ShellCallback *slot :
         {&c.onBillTypeConfirmed, &c.onCashConfirmed, &c.onTagConfirmed, &c.onMemberConfirmed, &c.onPayerConfirmed,
          &c.onContactConfirmed, &c.onMerchantConfirmed, &c.onExcludeBudgetConfirmed, &c.onBnplConfirmed,
          &c.onClearBillTypeBar, &c.onClearBillBookBar, &c.onClearCashBar, &c.onClearTagBar, &c.onClearMemberBar,
          &c.onClearPayerBar, &c.onClearContactBar, &c.onClearMerchantBar, &c.onClearBnplBar,
          &c.onClearExcludeBudgetBar})
        *slot = confirmed;
    c.onClearTimeRangeBar = statisticsControllerStep(controller_, &StatisticsController::shellClearTimeRangeBar);
    c.onBillBookConfirmed = statisticsControllerStep(controller_, &StatisticsController::shellBillBookConfirmed);
    c.onTimeRangeConfirmed = statisticsControllerStep(controller_, &StatisticsController::shellTimeRangeConfirmed);
    c.onSearchDebounced = statisticsControllerStep(controller_, &StatisticsController::shellSearchDebounced);
    c.onSearchSubmitted = c.onSearchDebounced;
    c.onResetAll = statisticsControllerStep(controller_, &StatisticsController::shellResetAll);
    // Must be in the options before the shell is built; it lets the controller put its search into
    // a filter state as soon as the shell has made one.
    options.onFilterStateCreated = [controller](BillFilterUiController &filter) {
        if (controller)
            controller->applyStatisticsSearchToBillFilterUi(filter);
    };
    shell_ = new BillFilterShell(options, this);
    layout->addWidget(shell_, 1);

    // The toolbar flag governs two parts of the shell, the filter buttons and the filter bar; the
    // options above gave both their first value.
    controller_->statisticsShowFilterToolbar.listen(this, [this](bool shown) {
        shell_->setShowFilterButtons(shown);
        shell_->setShowFilterBar(shown);
    });
    controller_->statisticsSearchEnabled.listen(this, [this](bool shown) { shell_->setShowSearchBar(shown); });
    controller_->statisticsBatchEditMode.listen(this, [this](bool on) { onBatchModeChanged(on); });
    // The header's tick box is painted from isAllSelected(), so it has to be repainted when the
    // selection changes; nothing in the header itself listens for that.
    controller_->batchSelection.listen(this, [this](const auto &) {
        updateActionBar();
        header_->viewport()->update();
    });
    controller_->billSummary.listen(this, [this](const auto &) { updateHeader(); });
    // Page 0 of the stack is the loading text and page 1 the grid, in the order buildContentMain()
    // adds them.
    controller_->loading.listen(this, [this](bool busy) { gridStack_->setCurrentIndex(busy ? 0 : 1); });
    gridStack_->setCurrentIndex(controller_->loading.get() ? 0 : 1);
    controller_->statisticsViewAllBillsAcrossMonths.listen(this, [this](bool all) { aside_->setVisible(!all); });
    aside_->setVisible(!controller_->statisticsViewAllBillsAcrossMonths.get());
    connect(controller_, &StatisticsController::queryFailed, this,
            [] { showToast(translate(QStringLiteral("账单加载失败，请稍后重试"))); });
    connect(controller_, &StatisticsController::billDetailRequested, this, [this](const BillBean &bill) {
        if (bill.rid)
            runStatisticsStep(BillDetailSheet::show(this, *bill.rid, true, true), QStringLiteral("bill detail"));
    });
    if (HomeShellController *home = HomeShellController::find()) {
        QPointer<StatisticsPage> self(this);
        home->pendingStatisticsIntent.listen(this, [self](const auto &intent) {
            if (!intent || !self)
                return;
            // After the frame in which the request was left.
            TimerSource::current().start(std::chrono::milliseconds(0), self, [self] {
                if (self)
                    self->consumePendingStatisticsNavigation();
            });
        });
    }

    grid_->setSource(controller_->accountDataSource());
    // A reset can bring other columns and another row count, so the widths, which go by position,
    // and the count in the action bar are renewed.
    connect(controller_->accountDataSource(), &QAbstractItemModel::modelReset, this, [this] {
        applyGridColumns();
        updateActionBar();
    });
    // The controller counts rows from 1, so model row 0 is passed as 1.
    connect(grid_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { controller_->onTapBillRow(index.row() + 1, index.column()); });
    connect(grid_, &AccountGridView::rowActivated, this, [this](int row) { controller_->onTapBillRow(row + 1, 1); });
    connect(grid_, &AccountGridView::rowToggled, this, [this](int row) {
        if (controller_->statisticsBatchEditMode.get())
            controller_->onTapBillRow(row + 1, 1);
    });
    applyGridColumns();
    updateHeader();
    updateActionBar();
    setFocusPolicy(Qt::StrongFocus);
    setTabOrder(shell_, aside_->scrollArea());
    setTabOrder(aside_->scrollArea(), grid_);

    // Once the page stands: bill events, then a request already waiting.
    QPointer<StatisticsPage> self(this);
    TimerSource::current().start(std::chrono::milliseconds(0), this, [self] {
        if (!self)
            return;
        self->controller_->onPageReady();
        self->consumePendingStatisticsNavigation();
    });
}

StatisticsPage::~StatisticsPage()
{
    // Closing the page closes its controller, which saves the layout.
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    // Only the pointer is compared; controller_ is not dereferenced, as it may have gone already.
    // While it is still registered, the grid is detached from its model first, because unshare()
    // may end the controller and the model with it.
    if (registry.find<StatisticsController>() == controller_)
        grid_->setSource(nullptr);
    registry.unshare(controller_);
}

QWidget *StatisticsPage::gridArea() const
{
    return gridStack_->currentWidget();
}

QWidget *StatisticsPage::buildHeader()
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("statisticsHeader"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);
    // updateHeader() fills these by index: 0 is the title with the date range, 1 the expense, 2
    // the income and 3 the balance. Changing the order here means changing it there.
    for (int i = 0; i < 4; ++i) {
        auto *note = new QLabel(row);
        // Only this page's own numbers and dates, escaped, reach the markup.
        note->setTextFormat(Qt::RichText);
        headerNotes_.append(note);
    }
    layout->addWidget(headerNotes_.at(0), 1);
    layout->addWidget(headerNotes_.at(1));
    layout->addWidget(statisticsHeaderDivider(row));
    layout->addWidget(headerNotes_.at(2));
    layout->addWidget(statisticsHeaderDivider(row));
    layout->addWidget(headerNotes_.at(3));
    unitNote_ = new QLabel(translateArgs(QStringLiteral("（单位：%s）"), {controller_->currency()}), row);
    unitNote_->setTextFormat(Qt::PlainText);
    ThemeFollow::setStyleSheet(unitNote_, [=](const QWidget *place) {
        return QStringLiteral("QLabel { font-size: 11px; color: %1; }")
            .arg(ZyContextExtensions::color38(place).name(QColor::HexArgb));
    });
    layout->addWidget(unitNote_);
    return row;
}

void StatisticsPage::updateHeader()
{
    const BillSummary &summary = controller_->billSummary.get();
    if (leftOutNote_)
        leftOutNote_->setCount(summary.leftOut);
    // Colours are written into the markup as fixed values, so this must run again after a theme
    // change, which changeEvent() sees to.
    const QColor faint = ZyContextExtensions::color38(this);
    const QColor medium = ZyContextExtensions::color70(this);
    headerNotes_[0]->setText(statisticsHeaderNote(translate(QStringLiteral("账目清单")),
                                                  summary.start() + QStringLiteral(" ~ ") + summary.end(), 16, true, 12,
                                                  true, faint, medium));
    headerNotes_[1]->setText(statisticsHeaderNote(translate(QStringLiteral("总支出")), summary.payText(), 12, false, 15,
                                                  false, faint, kStatisticsPageRed));
    headerNotes_[2]->setText(statisticsHeaderNote(translate(QStringLiteral("总收入")),
                                                  QStringLiteral("+") + summary.incomeText(), 12, false, 15, false,
                                                  faint, kStatisticsPageGreen));
    // pay carries its own minus sign, so the balance is a sum: 500 and -300 leave 200 in the
    // normal text colour. A balance of 0 counts as not positive and is red like a negative one.
    const bool positive = summary.income + summary.pay > 0;
    headerNotes_[3]->setText(statisticsHeaderNote(translate(QStringLiteral("结余")), summary.remain(), 12, false, 15,
                                                  false, faint,
                                                  positive ? ZyContextExtensions::color87(this) : kStatisticsPageRed));
}

QWidget *StatisticsPage::buildContentMain()
{
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    aside_ = new StatisticsMonthAside(controller_, body);
    row->addWidget(aside_);

    auto *table = new QWidget(body);
    auto *column = new QVBoxLayout(table);
    column->setContentsMargins(4, 0, 8, 8);
    column->setSpacing(0);
    gridStack_ = new QStackedWidget(table);
    auto *loadingText = new QLabel(translate(QStringLiteral("正在加载中")), gridStack_);
    loadingText->setTextFormat(Qt::PlainText);
    loadingText->setAlignment(Qt::AlignCenter);
    ThemeFollow::setStyleSheet(loadingText, [=](const QWidget *place) {
        return QStringLiteral("QLabel { color: %1; }").arg(ZyContextExtensions::color38(place).name(QColor::HexArgb));
    });
    gridStack_->addWidget(loadingText);
    gridStack_->addWidget(grid_);
    column->addWidget(gridStack_, 1);
    leftOutNote_ = new LeftOutNote(table);
    column->addWidget(leftOutNote_);
    column->addWidget(buildActionBar());
    row->addWidget(table, 1);
    return body;
}

QWidget *StatisticsPage::buildTrailingActions()
{
    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    ZyIconButtonOptions iconOptions;
    iconOptions.color = [](const QWidget *) {
        QColor iconColor = ZyContextExtensions::commonIconColor();
        iconColor.setAlphaF(0.65f);
        return iconColor;
    };
    iconOptions.iconSize = 18;
    QPointer<StatisticsPage> self(this);
    // The popup's content comes from a function that runs when the popup needs it. If the page has
    // gone by then an empty widget is returned, so the trigger gets a widget in either case.
    settingsTrigger_ = new ZyArrowPopupTrigger(
        [iconOptions](QWidget *, std::function<void()> toggle) -> QWidget * {
            auto *button = new ZyIconButton(AppIcon::tune, std::move(toggle), iconOptions);
            button->setObjectName(QStringLiteral("statisticsTableSettings"));
            return button;
        },
        [self](QWidget *, std::function<void()> dismiss) -> QWidget * {
            return self ? self->buildTableSettingsPopup(std::move(dismiss)) : new QWidget;
        },
        ZyArrowPopupTriggerOptions {QMargins(8, 8, 8, 8)}, actions);
    row->addWidget(settingsTrigger_);
    batchButton_ = new ZyIconButton(
        AppIcon::edit, [this] { controller_->setStatisticsBatchEditMode(true); }, iconOptions, actions);
    batchButton_->setObjectName(QStringLiteral("statisticsBatchEdit"));
    row->addWidget(batchButton_);
    return actions;
}

QWidget *StatisticsPage::buildTableSettingsPopup(std::function<void()> dismiss)
{
    auto *content = new QWidget;
    content->setMinimumWidth(150);
    content->setMaximumWidth(220);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<StatisticsController> controller(controller_);
    auto *toggle = new ZyCupertinoSwitch(ZyContextExtensions::tintColor(this), {}, std::nullopt,
                                         !controller_->statisticsViewAllBillsAcrossMonths.get(), content);
    // The switch is on while grouped by month; only a change from what it
    // shows flips the mode.
    toggle->setOnChanged([controller](bool on) {
        // The flag is the inverse of the switch. Grouped by month the flag is false and the switch
        // on; switching it off gives on == false, equal to the flag, so the mode flips. The
        // listener below then sets the switch to off, and should that report a change, false no
        // longer equals the true flag and nothing happens.
        if (controller && on == controller->statisticsViewAllBillsAcrossMonths.get())
            controller->shellToggleViewAllBillsAcrossMonths();
    });
    controller_->statisticsViewAllBillsAcrossMonths.listen(toggle, [toggle](bool all) { toggle->setValue(!all); });
    MyListTileOptions group;
    group.title = translate(QStringLiteral("按月分组"));
    group.trailing = toggle;
    group.onTap = [controller] {
        if (controller)
            controller->shellToggleViewAllBillsAcrossMonths();
    };
    auto *groupRow = new MyListTile(group, content);
    groupRow->setObjectName(QStringLiteral("statisticsMonthGroupRow"));
    column->addWidget(groupRow);
    auto *divider = new QWidget(content);
    divider->setFixedHeight(1);
    divider->setContentsMargins(12, 0, 12, 0);
    ThemeFollow::setStyleSheet(divider, [=](const QWidget *place) {
        return QStringLiteral("background: %1; margin: 0 12px;")
            .arg(ZyContextExtensions::color12(place).name(QColor::HexArgb));
    });
    column->addWidget(divider);
    MyListTileOptions columns;
    columns.title = translate(QStringLiteral("列选择/隐藏"));
    QPointer<StatisticsPage> self(this);
    columns.onTap = [self, dismiss] {
        dismiss();
        if (self)
            runStatisticsStep(self->showColumnVisibilityDialog(), QStringLiteral("column dialog"));
    };
    auto *columnsRow = new MyListTile(columns, content);
    columnsRow->setObjectName(QStringLiteral("statisticsColumnsRow"));
    column->addWidget(columnsRow);
    return content;
}

QCoro::Task<> StatisticsPage::showColumnVisibilityDialog()
{
    ZyDialogOptions options;
    QWidget *body = buildColumnVisibilityBody(options);
    co_await showZyDialog(this, body, options);
}

QWidget *StatisticsPage::buildColumnVisibilityBody(ZyDialogOptions &options)
{
    QPointer<StatisticsPage> self(this);
    // The ticked ids live in one shared set that the chips, the select-all button and the confirm
    // button hold together. It is a working copy: cancelling drops it, and the controller hears of
    // the choice only on confirm.
    auto working = std::make_shared<QSet<QString>>();
    for (const QString &id : controller_->gridColumnOrder())
        working->insert(id);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("statisticsColumnDialog"));
    body->setMinimumWidth(280);
    auto *column = new QVBoxLayout(body);
    auto *chips = new QWidget;
    auto *wrap = new WrapLayout(chips, 8, 8);
    QList<ZyCheckboxV2 *> boxes;
    // Boxes are drawn from the set and never read back, so the set alone decides what is chosen.
    const auto redraw = [working](const QList<ZyCheckboxV2 *> &all) {
        for (ZyCheckboxV2 *box : all)
            box->setValue(working->contains(box->property("columnId").toString()));
    };
    for (const QString &id : AccountDataSource::defaultColumnIds()) {
        auto *box = new ZyCheckboxV2(translate(AccountDataSource::headerFor(id)), working->contains(id));
        box->setProperty("columnId", id);
        boxes.append(box);
    }
    // A second loop, because each chip copies the list of boxes when its callback is made; in the
    // first loop the early chips would get a list that is still incomplete.
    for (ZyCheckboxV2 *box : std::as_const(boxes)) {
        auto *chip = new ZyTextButton(box, [working, box, boxes, redraw] {
            const QString id = box->property("columnId").toString();
            // The last ticked column stays.
            if (!working->contains(id))
                working->insert(id);
            else if (working->size() > 1)
                working->remove(id);
            // With time and amount ticked, a tap on time leaves amount alone; a further tap on
            // amount changes nothing, as the set would become empty.
            redraw(boxes);
        });
        chip->setObjectName(QStringLiteral("statisticsColumnChip_") + box->property("columnId").toString());
        wrap->addWidget(chip);
    }
    QScrollArea *scroll = PageKit::plainScroll(chips);
    scroll->setMaximumHeight(420);
    column->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancelLabel = new QLabel(translate(QStringLiteral("取消")));
    auto *cancel = new ZyCupertinoButton(cancelLabel, [body] { closeZyDialog(body); });
    cancel->setFixedHeight(34);
    cancel->setObjectName(QStringLiteral("statisticsColumnCancel"));
    auto *confirmLabel = new QLabel(translate(QStringLiteral("确定")));
    ZyCupertinoButtonOptions filled;
    filled.color = ZyContextExtensions::tintColor(this);
    auto *confirm = new ZyCupertinoButton(
        confirmLabel,
        [self, working, body] {
            if (self) {
                // A QSet has no order, so the chosen ids are collected by walking the default
                // list. The result stands in default order, whatever order the columns had before.
                QStringList chosen;
                for (const QString &id : AccountDataSource::defaultColumnIds()) {
                    if (working->contains(id))
                        chosen.append(id);
                }
                self->controller_->applyStatisticsGridColumnReorder(chosen);
                self->applyGridColumns();
            }
            closeZyDialog(body);
        },
        filled);
    confirm->setFixedHeight(34);
    confirm->setObjectName(QStringLiteral("statisticsColumnConfirm"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    column->addLayout(buttons);

    auto *allLabel = new QLabel(translate(QStringLiteral("全选")));
    allLabel->setStyleSheet(QStringLiteral("font-size: 13px;"));
    auto *selectAll = new ZyTextButton(allLabel, [working, boxes, redraw] {
        for (const QString &id : AccountDataSource::defaultColumnIds())
            working->insert(id);
        redraw(boxes);
    });
    selectAll->setFixedHeight(28);
    selectAll->setObjectName(QStringLiteral("statisticsColumnSelectAll"));
    options.title = translate(QStringLiteral("列设置"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    options.actions = {selectAll};
    return body;
}

QWidget *StatisticsPage::buildActionBar()
{
    actionBar_ = new QWidget;
    actionBar_->setObjectName(QStringLiteral("statisticsActionBar"));
    actionBar_->setFixedHeight(48);
    actionBar_->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget. A bare rule would reach the labels and buttons inside
    // the bar and give each the background and the top border.
    ThemeFollow::setStyleSheet(actionBar_, [=](const QWidget *place) {
        return QStringLiteral("#statisticsActionBar { background: %1; border-top: 1px solid %2; }")
            .arg(ZyContextExtensions::secondaryBackgroundColor(place).name(QColor::HexArgb),
                 ZyContextExtensions::color12(place).name(QColor::HexArgb));
    });
    auto *row = new QHBoxLayout(actionBar_);
    row->setContentsMargins(8, 0, 12, 0);
    row->setSpacing(8);
    ZyIconButtonOptions closeOptions;
    closeOptions.iconSize = 20;
    auto *close = new ZyIconButton(
        AppIcon::close, [this] { controller_->setStatisticsBatchEditMode(false); }, closeOptions, actionBar_);
    close->setObjectName(QStringLiteral("statisticsBatchClose"));
    row->addWidget(close);
    auto *selectAllBox = new QWidget;
    auto *selectRow = new QHBoxLayout(selectAllBox);
    selectRow->setContentsMargins(0, 0, 0, 0);
    selectRow->setSpacing(6);
    actionBarCheck_ = new ZyCheckbox(false);
    actionBarCheck_->setBoxSize(18);
    // The box only shows a state; clicks go to the button around it, which toggles through the
    // controller.
    actionBarCheck_->setAttribute(Qt::WA_TransparentForMouseEvents);
    actionBarSelectLabel_ = new QLabel;
    actionBarSelectLabel_->setTextFormat(Qt::PlainText);
    selectRow->addWidget(actionBarCheck_);
    selectRow->addWidget(actionBarSelectLabel_);
    selectRow->addStretch(1);
    auto *selectAll = new ZyTextButton(selectAllBox, [this] { controller_->statisticsToggleSelectAllDisplayed(); });
    selectAll->setObjectName(QStringLiteral("statisticsBatchSelectAll"));
    row->addWidget(selectAll, 1);
    actionBarCount_ = new QLabel;
    actionBarCount_->setTextFormat(Qt::PlainText);
    actionBarCount_->setObjectName(QStringLiteral("statisticsBatchCount"));
    row->addWidget(actionBarCount_);
    row->addSpacing(12);
    // Builds one action with its glyph above its text. The name becomes the button's object name,
    // and the two colours are handed to the box rather than written into the labels' style sheet.
    const auto iconAboveText
        = [this](AppIcon icon, double size, const QString &text, const QString &name, std::function<void()> onPressed) {
              auto *box = new QWidget;
              auto *stack = new QVBoxLayout(box);
              stack->setContentsMargins(4, 2, 4, 2);
              stack->setSpacing(0);
              auto *glyph = new QLabel(AppIcons::glyph(icon));
              glyph->setFont(AppIcons::font(size));
              glyph->setAlignment(Qt::AlignCenter);
              auto *label = new QLabel(text);
              label->setTextFormat(Qt::PlainText);
              label->setAlignment(Qt::AlignCenter);
              label->setStyleSheet(QStringLiteral("font-size: 10px;"));
              stack->addWidget(glyph);
              stack->addWidget(label);
              ZyTapSurface::setTextColors(box, ZyContextExtensions::color87(this), ZyContextExtensions::color38(this));
              auto *button = new ZyTextButton(box, std::move(onPressed));
              button->setObjectName(name);
              return button;
          };
    QPointer<StatisticsPage> self(this);
    row->addWidget(iconAboveText(
        AppIcon::deleteOutline, 20, translate(QStringLiteral("删除")), QStringLiteral("statisticsBatchDelete"), [self] {
            if (self)
                runStatisticsStep(self->controller_->runStatisticsBatchDelete(self), QStringLiteral("batch delete"));
        }));
    row->addWidget(iconAboveText(
        AppIcon::edit, 18, translate(QStringLiteral("修改")), QStringLiteral("statisticsBatchModify"), [self] {
            if (self)
                runStatisticsStep(self->controller_->runStatisticsBatchModify(self), QStringLiteral("batch edit"));
        }));
    // The shared controller may already be in batch mode when the page is built, so the bar starts
    // from its flag.
    actionBar_->setVisible(controller_->statisticsBatchEditMode.get());
    return actionBar_;
}

void StatisticsPage::updateActionBar()
{
    // isVisibleTo() asks whether the bar would show if the page did, so the bar is kept current
    // while the page itself is hidden. Outside batch mode the work is skipped, and
    // onBatchModeChanged() catches up after the bar has been shown.
    if (!actionBar_ || !actionBar_->isVisibleTo(this))
        return;
    const bool all = controller_->allDisplayedSelected();
    actionBarCheck_->setValue(all);
    actionBarSelectLabel_->setText(all ? translate(QStringLiteral("取消全选")) : translate(QStringLiteral("全选")));
    // The function holds the value of all at this moment, so the sheet has to be set again on each
    // update and not only on a theme change.
    ThemeFollow::setStyleSheet(actionBarSelectLabel_, [=](const QWidget *place) {
        return QStringLiteral("QLabel { font-size: 14px; color: %1; }")
            .arg((all ? ZyContextExtensions::tintColor(place) : ZyContextExtensions::color87(place))
                     .name(QColor::HexArgb));
    });
    actionBarCount_->setText(translateArgs(QStringLiteral("已选 %s / %s 笔"),
                                           {QString::number(controller_->selectedCountForStatisticsBatch()),
                                            QString::number(controller_->accountDataSource()->rowCount())}));
    ThemeFollow::setStyleSheet(actionBarCount_, [=](const QWidget *place) {
        return QStringLiteral("QLabel { font-size: 11px; color: %1; }")
            .arg(ZyContextExtensions::color38(place).name(QColor::HexArgb));
    });
}

void StatisticsPage::onBatchModeChanged(bool on)
{
    actionBar_->setVisible(on);
    batchButton_->setVisible(!on);
    QPointer<StatisticsPage> self(this);
    // The rows take the new batch flag once this change has settled.
    TimerSource::current().start(std::chrono::milliseconds(0), this, [self] {
        if (!self)
            return;
        // The model is refreshed first, as the bar takes its row count from it.
        self->controller_->updateAccountDataSource();
        self->updateActionBar();
    });
}

// The single source of the column limits: the header clamps drags with the minimum and maximum
// given here, and buildGridColumnForId() clamps stored widths with the same pair, so a change here
// reaches both.
StatisticsGridColumn StatisticsPage::defaultGridColumnForId(const QString &columnId)
{
    struct Options
    {
        int width;
        int minimum;
        int maximum;
    };
    // Each row gives width, minimum and maximum. The selection column has 44 for all three, which
    // makes its width fixed.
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
    // An unknown id such as "abc" gets its id as the title, if headerFor() has none for it, and a
    // width of 130 with bounds of 56 to 480 below. The selection column may keep an empty title.
    column.title = title.isEmpty() && columnId != AccountDataSource::batchSelectColumn ? columnId : title;
    const Options found = options.value(columnId, Options {130, 56, 480});
    column.width = found.width;
    column.minimumWidth = found.minimum;
    column.maximumWidth = found.maximum;
    column.allowSorting = AccountDataSource::isSortableColumn(columnId);
    return column;
}

// A width the user stored wins over the default, rounded and clamped: 400.4 stored for "tag" is
// shown as 320. The stored value itself is left as it is, and without one the default width stays.
StatisticsGridColumn StatisticsPage::buildGridColumnForId(const QString &columnId) const
{
    StatisticsGridColumn column = defaultGridColumnForId(columnId);
    // A stored width may lie past the column's own bounds ("tag" up to
    // 480 where the column allows 320): the column shows what it allows.
    if (const auto stored = controller_->gridColumnWidths().constFind(columnId);
        stored != controller_->gridColumnWidths().cend())
        column.width = std::clamp(int(std::lround(*stored)), column.minimumWidth, column.maximumWidth);
    return column;
}

QList<StatisticsGridColumn> StatisticsPage::createGridColumns() const
{
    QList<StatisticsGridColumn> columns;
    // The order is that of the model's columns, so position i in the result belongs to section i.
    for (const QString &id : controller_->accountDataSource()->effectiveColumnIds())
        columns.append(buildGridColumnForId(id));
    return columns;
}

void StatisticsPage::applyGridColumns()
{
    const QList<StatisticsGridColumn> columns = createGridColumns();
    // Setting a width makes the header emit sectionResized, and onSectionResized() would report it
    // to the controller as if the user had dragged it. With the signals blocked, widths set by the
    // page are not written back as stored ones.
    const QSignalBlocker blocker(header_);
    for (int i = 0; i < columns.size(); ++i)
        grid_->setColumnWidth(i, columns.at(i).width);
}

void StatisticsPage::applyTitleBarSearch(const QString &text)
{
    controller_->applyTitleBarSearch(text, shell_->filterState());
}

void StatisticsPage::consumePendingStatisticsNavigation(int attempt)
{
    HomeShellController *home = HomeShellController::find();
    // While an earlier request runs, a new one stays on the home shell; the running one calls this
    // method again when it ends.
    if (!home || intentRunning_)
        return;
    // Each round without a filter state comes back through a zero-delay timer with attempt raised
    // by one. Round 12 still tries; round 13 drops the request, so the retries cannot go on for
    // ever.
    if (attempt > 12) {
        home->pendingStatisticsIntent.set(std::nullopt);
        return;
    }
    if (!home->pendingStatisticsIntent.get())
        return;
    // A request is dropped, not kept, when another page has come to the front, so it does not take
    // effect on a later visit.
    if (home->currentPage.get() != Shell::AppPage::statistics) {
        home->pendingStatisticsIntent.set(std::nullopt);
        return;
    }
    BillFilterUiController *filter = shell_->filterState();
    if (!filter) {
        QPointer<StatisticsPage> self(this);
        TimerSource::current().start(std::chrono::milliseconds(0), this, [self, attempt] {
            if (self)
                self->consumePendingStatisticsNavigation(attempt + 1);
        });
        return;
    }
    // Cleared first, so each request is applied once.
    const StatisticsNavIntent intent = *home->pendingStatisticsIntent.get();
    // The request was copied above because this empties the value it came from. Listeners may run
    // during the call and then find nothing left to consume.
    home->pendingStatisticsIntent.set(std::nullopt);
    intentRunning_ = true;
    // Page and filter state may both go while the request is applied, so they are passed as
    // guarded pointers, together with a copy of the request, as parameters that live in the
    // coroutine's frame.
    [](QPointer<StatisticsPage> page, QPointer<BillFilterUiController> state,
       StatisticsNavIntent request) -> QCoro::Task<> {
        try {
            if (page && state)
                co_await page->controller_->applyStatisticsNavIntent(request, *state);
        } catch (const std::exception &error) {
            logError(QStringLiteral("statistics request not applied"), error);
        }
        // Also reached after a logged failure; otherwise intentRunning_ would stay true and every
        // later request would be ignored.
        if (page) {
            // A request that came while this one ran is taken now.
            page->intentRunning_ = false;
            page->consumePendingStatisticsNavigation();
        }
    }(QPointer<StatisticsPage>(this), QPointer<BillFilterUiController>(filter), intent);
}

void StatisticsPage::keyPressEvent(QKeyEvent *event)
{
    // A dialog or a pop-up above the page owns the Escape, even when the
    // keyboard was left on the page's own views.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier
        && controller_->statisticsBatchEditMode.get() && !isCoveredByDialogOrPopup()) {
        controller_->setStatisticsBatchEditMode(false);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Three layers can lie above the page: a Qt popup, a dialog in the dialog host and an arrow popup.
// Arrow popups are looked for from the window, since they need not be children of the page, and
// one that exists but is hidden does not count.
bool StatisticsPage::isCoveredByDialogOrPopup() const
{
    if (QApplication::activePopupWidget())
        return true;
    if (const ZyDialogHost *host = ZyDialogHost::of(this, false); host && host->top())
        return true;
    const QList<ZyArrowPopupOverlay *> popups = window()->findChildren<ZyArrowPopupOverlay *>();
    return std::any_of(popups.cbegin(), popups.cend(), [](const QWidget *popup) { return popup->isVisible(); });
}

void StatisticsPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange && event->type() != QEvent::StyleChange)
        return;
    const bool dark = AppTheme::instance().isAppAppearanceDark();
    if (dark == dark_)
        return;
    // Stored before the refresh, so an event set off by the refresh ends at the check above. Such
    // events also come without a switch between light and dark, and those are ignored.
    dark_ = dark;
    applyGridColumns();
    // Makes the view ask the model for its cells again, whose colours may depend on the theme.
    Q_EMIT controller_->accountDataSource()->layoutChanged();
    updateHeader();
    updateActionBar();
    update();
}
