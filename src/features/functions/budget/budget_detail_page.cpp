/*
 * Shows one budget as a panel above the bills its filter selects, and lets an editable page change
 * or delete it. The constructor builds the widgets, reads and follows the stored row unless the
 * page is read-only, then opens a bill repository on the resulting budget. Two flows feed the
 * widgets after that: the watched row goes through showRow into the panel, and the repository's
 * notifications go through showBills into the list and footer. The footer drives paging: whenever
 * it comes near the viewport, checkFooter starts loadMore, whose end leads back to showBills. Each
 * coroutine holds a QPointer to the page if it touches members after waiting.
 */
#include "features/functions/budget/budget_detail_page.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/bill_members.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_repository.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/functions/budget/budget_controller.h"
#include "features/home/cards/bill_list_card_view.h"
#include "widgets/app_icons.h"
#include "widgets/bill_card/normal_bill_card.h"
#include "widgets/bill_type_icon.h"
#include "widgets/book_cover.h"
#include "widgets/budget_widget.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr qint64 kPageSize = 20;

// Writes "null" for an unset value, so that an unset id or date stays distinct from a stored 0 in
// the page key.
QString msOrNull(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

} // namespace

// The order matters: the panel and the list exist before followRow and the repository can report
// to them, and readSaved may replace budget_ before the repository's filter is made from it.
BudgetDetailPage::BudgetDetailPage(BudgetBean budget, std::optional<qint64> memberId, bool readOnly, QWidget *parent)
    : QWidget(parent)
    , budget_(std::move(budget))
    , memberId_(memberId)
    , readOnly_(readOnly)
{
    setObjectName(QStringLiteral("BudgetDetailPage"));
    auto *column = bareColumn(this);
    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 8, 8, 80);
    rows->setSpacing(8);

    // A read-only page shows the budget exactly as it was handed in. An editable one starts from
    // the placeholder, and showRow brings in the stored row.
    BudgetOptions panel;
    panel.budget = readOnly_ ? budget_ : placeholder();
    panel.memberId = memberId_;
    panel_ = new Budget(panel);
    panel_->setObjectName(QStringLiteral("budgetDetailPanel"));
    rows->addWidget(new ZyCard(panel_));

    NormalBillCardOptions options = BillListCardView::rowOptions(budget_.bid);
    // Total and yearly budgets can span many months, so their bills are grouped by month; the
    // shorter kinds are grouped by day.
    options.group = budget_.type == 0 || budget_.type == 1 ? GroupUnit::month : GroupUnit::day;
    options.filter = filterOf(budget_, memberId_);
    rows_ = new BillRowsView(options);
    rows_->setObjectName(QStringLiteral("budgetDetailBills"));
    rows->addWidget(new ZyCard(rows_));
    EmptyView::Options empty;
    empty.height = 300;
    empty_ = new ZyCard(new EmptyView(empty));
    empty_->setVisible(false);
    rows->addWidget(empty_);
    footer_ = new QLabel;
    footer_->setAlignment(Qt::AlignCenter);
    footer_->setObjectName(QStringLiteral("budgetDetailFooter"));
    rows->addWidget(footer_);
    rows->addStretch(1);

    scroll_ = PageKit::scrollingBody(body);
    // With the bar always there, the viewport keeps its width while pages of bills are added, so
    // the rows are not laid out again because a scroll bar appeared.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(scroll_, 1);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { checkFooter(); });

    QPointer<BudgetDetailPage> self(this);
    addButton_ = new ZyFloatingActionButton(
        AppIcon::add,
        [self] {
            if (self)
                self->addBill();
        },
        {}, this);
    addButton_->setObjectName(QStringLiteral("budgetDetailAdd"));
    addButton_->setAccessibleName(translate(QStringLiteral("记一笔")));

    // Read-only pages skip both steps, so they neither replace the given budget nor react to later
    // changes of its row.
    if (!readOnly_) {
        readSaved();
        followRow();
    }
    BillRepositoryOptions repositoryOptions;
    repositoryOptions.excludeShouxufei = true;
    // Built only now because readSaved may have changed budget_, and the filter takes its book,
    // category and period from it.
    repository_ = std::make_unique<BillRepository>(filterOf(budget_, memberId_), repositoryOptions);
    // Both listeners are attached before init, so whatever it publishes reaches showBills.
    repository_->bills().listen(this, [self](const QList<BillBean> &) {
        if (self)
            self->showBills();
    });
    repository_->noMore().listen(this, [self](bool) {
        if (self)
            self->showBills();
    });
    repository_->init();
    showBills();
    // The first page of bills is asked for once control is back in the event loop, after the
    // constructor and its caller are done. The timer's context is the page, so it does not fire if
    // the page is gone by then.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->loadMore();
    });
}

// Defined here because the header only forward-declares the types its unique_ptr members delete;
// their destruction needs the full definitions.
BudgetDetailPage::~BudgetDetailPage()
{
    if (repository_)
        repository_->dispose();
}

// Joins id, book, kind, category and date. Budget 5 of book 1, kind 2, category 12 with no date
// gives "budget_detail_5_1_2_12_null". An unsaved budget has "null" for its id, so the remaining
// parts have to tell it from others.
QString BudgetDetailPage::pageKey(const BudgetBean &budget)
{
    return QStringLiteral("budget_detail_") + msOrNull(budget.budgetId) + u'_' + QString::number(budget.bid) + u'_'
        + QString::number(budget.type) + u'_' + msOrNull(budget.tid) + u'_'
        + msOrNull(budget.date ? std::optional<qint64>(budget.date->toMSecsSinceEpoch()) : std::nullopt);
}

BillDateRange BudgetDetailPage::range(const BudgetBean &budget)
{
    // Kinds 1 to 3 are the ones with a period; kind 0 or a missing date gives an empty range,
    // which leaves the bills unbounded in time.
    if (budget.type < 1 || budget.type > 3 || !budget.date)
        return {};
    // The book's start day shifts the period: with start day 10, the monthly period beginning
    // March 10 takes in bills up to, but not including, April 10.
    const int startDay = BookManager::instance().bookOf(budget.bid).startDay();
    const BudgetPeriod period = BudgetStatistics::dateRange(budget.type, *budget.date, startDay);
    return {period.start, period.end};
}

BillQueryFilter BudgetDetailPage::filterOf(const BudgetBean &budget, std::optional<qint64> memberId)
{
    BillQueryFilter filter;
    filter.bids = {budget.bid};
    // Members and categories restrict the result only when given; a budget without a category
    // covers the whole book.
    if (memberId)
        filter.memberIds = {*memberId};
    filter.income = 2;
    if (budget.tid)
        filter.tids = {*budget.tid};
    filter.includeSubType = true;
    filter.range = range(budget);
    filter.excludeBudget = false;
    filter.noStatistics = false;
    filter.chartIncomeList = false;
    return filter;
}

// Stands in for a row that is not stored: same kind, book, category and amount, but no budgetId,
// which marks it as unsaved. Its date is the period's start where there is one, otherwise the
// budget's own date.
BudgetBean BudgetDetailPage::placeholder() const
{
    BudgetBean placeholder {.type = budget_.type, .bid = budget_.bid, .tid = budget_.tid, .amount = budget_.amount};
    const BillDateRange period = range(budget_);
    placeholder.date = period.start ? period.start : budget_.date;
    return placeholder;
}

void BudgetDetailPage::readSaved()
{
    try {
        // Only a budget without an id has its date moved to the period key; a saved one already
        // carries the date it was stored under, and the lookup uses that unchanged.
        const BudgetController controller(!budget_.budgetId, budget_.bid, budget_.type, budget_.date);
        const BudgetManager rows = controller.rows();
        const std::optional<BudgetBean> saved
            = budget_.tid ? rows.getCurrentBookTypeBudget(*budget_.tid) : rows.getCurrentBookBudget();
        // When nothing is found, the budget handed to the page stays in use.
        if (saved)
            budget_ = *saved;
    } catch (const std::exception &error) {
        logError(QStringLiteral("read budget"), error);
    }
}

void BudgetDetailPage::followRow()
{
    try {
        const BudgetController controller(!budget_.budgetId, budget_.bid, budget_.type, budget_.date);
        const BudgetManager rows = controller.rows();
        // The watch is kept in a member because the controller and the manager it came from are
        // locals that end with this function.
        row_ = budget_.tid ? rows.bookTypeBudget(*budget_.tid) : rows.bookBudget();
        QPointer<BudgetDetailPage> self(this);
        row_->listen(this, [self](const std::optional<BudgetBean> &row) {
            if (self)
                self->showRow(row);
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("follow budget"), error);
    }
}

// With no row, budget_ keeps its last value while the panel falls back to the placeholder.
void BudgetDetailPage::showRow(const std::optional<BudgetBean> &row)
{
    if (row)
        budget_ = *row;
    const BudgetBean shown = row.value_or(placeholder());
    const BudgetBean &current = panel_->options().budget;
    // The panel is set again only when the id, amount or date differs, so a notification that
    // changes none of these leaves it alone.
    if (current.budgetId != shown.budgetId || current.amount != shown.amount || current.date != shown.date)
        panel_->setBudget(shown);
}

void BudgetDetailPage::showBills()
{
    const QList<BillBean> &bills = repository_->billList();
    const bool noMore = repository_->noMore().get();
    rows_->setBills(bills);
    // Visibility is set on the widget wrapping the rows, so an empty list does not leave its
    // surround on the page.
    rows_->parentWidget()->setVisible(!bills.isEmpty());
    // No bills yet is not the same as no bills at all: the empty view waits until the repository
    // reports that nothing more will come.
    empty_->setVisible(bills.isEmpty() && noMore);
    footer_->setText(noMore ? QString() : translate(QStringLiteral("加载中...")));
    footer_->setVisible(!noMore);
    QPointer<BudgetDetailPage> self(this);
    // The footer's new position is known only after the layout has taken in the rows, so the check
    // waits for the event loop. This also lets a tall window fill up: each short page leaves the
    // footer in view and asks for the next.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->checkFooter();
    });
}

void BudgetDetailPage::checkFooter()
{
    if (loading_ || !repository_ || repository_->noMore().get() || !footer_->isVisible())
        return;
    const QPoint top = footer_->mapTo(scroll_->viewport(), QPoint(0, 0));
    // Loading starts 200 pixels early. In a viewport 600 high, a footer top at 780 loads the next
    // page, while one at 900 waits for more scrolling.
    if (top.y() <= scroll_->viewport()->height() + 200)
        loadMore();
}

QCoro::Task<> BudgetDetailPage::loadMore()
{
    // Scrolling, resizing and the timers can all lead here, so the flag lets one request run at a
    // time.
    if (loading_ || !repository_)
        co_return;
    QPointer<BudgetDetailPage> self(this);
    loading_ = true;
    try {
        co_await repository_->loadmore();
    } catch (const std::exception &error) {
        logError(QStringLiteral("budget bills"), error);
    }
    // The page may have been destroyed during the wait, so no member is touched before this check.
    if (!self)
        co_return;
    loading_ = false;
    showBills();
}

QCoro::Task<> BudgetDetailPage::onBudgetEdit()
{
    QPointer<BudgetDetailPage> self(this);
    NumberDialogRequest request;
    request.title = budgetTitle(budget_.type);
    request.placeholder = translate(QStringLiteral("请输入预算金额"));
    const std::optional<double> amount = co_await showNumberDialog(request);
    // A dismissed dialog and a negative number both end here without a change; zero is accepted.
    if (!self || !amount || *amount < 0)
        co_return;
    // The edit is made on a copy, so a failed save leaves budget_ and the panel as they were. On
    // success the returned row is adopted, and the next edit or delete starts from what was
    // stored.
    BudgetBean changed = self->budget_;
    changed.amount = *amount;
    try {
        const BudgetManager rows(false, changed.bid, changed.type, changed.date);
        const BudgetBean saved = co_await rows.createOrUpdateBudget(changed);
        if (!self)
            co_return;
        self->budget_ = saved;
        self->panel_->setBudget(saved);
        showToast(translate(QStringLiteral("设置成功")));
    } catch (const std::exception &error) {
        logError(QStringLiteral("set budget"), error);
        showToast(translate(QStringLiteral("保存失败")));
    }
}

QCoro::Task<> BudgetDetailPage::onBudgetDelete()
{
    if (!budget_.budgetId)
        co_return;
    QPointer<BudgetDetailPage> self(this);
    const std::optional<bool> sure
        = co_await showAlertDialog(translate(QStringLiteral("删除")), translate(QStringLiteral("是否删除该预算？")));
    // Closing the question without an answer counts as no.
    if (!self || !sure.value_or(false))
        co_return;
    try {
        // The budget is read again through self after the wait, because the watched row may have
        // replaced it while the question was open.
        const BudgetManager rows(false, self->budget_.bid, self->budget_.type, self->budget_.date);
        rows.deleteBudget(self->budget_);
        showToast(translate(QStringLiteral("删除成功")));
        closeZyDialog(self);
    } catch (const std::exception &error) {
        logError(QStringLiteral("delete budget"), error);
        showToast(translate(QStringLiteral("删除失败")));
    }
}

QCoro::Task<> BudgetDetailPage::addBill()
{
    // The new bill starts with the budget's book and category, and with the member when the page
    // is limited to one.
    BillBean bill;
    bill.bid = budget_.bid;
    bill.tid = budget_.tid;
    bill.income = BillKind::expense;
    if (memberId_)
        bill.members = BillMembers::fromMember(*memberId_, 0);
    BillEditPageArgs args;
    args.bill = bill;
    co_await BillEditPage::show(this, std::move(args));
}

void BudgetDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button floats outside the column layout, so it is placed by hand, 24 pixels from the
    // right and bottom edges. A 56 by 56 button on a 400 by 600 page lands at (320, 520). Raising
    // it keeps it above the scroll area, and a taller viewport may now need more bills.
    const QSize size = addButton_->sizeHint();
    addButton_->setGeometry(width() - size.width() - 24, height() - size.height() - 24, size.width(), size.height());
    addButton_->raise();
    checkFooter();
}

void BudgetDetailPage::show(QWidget *context, BudgetBean budget, bool readOnly, std::optional<qint64> memberId)
{
    auto *page = new BudgetDetailPage(budget, memberId, readOnly);
    ZyDialogOptions options;
    auto *title = new QWidget;
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The title names what the budget covers: the category if it has one, otherwise the book.
    if (budget.tid) {
        const BillTypeBean type = BillTypeManager::instance().typeOfTid(*budget.tid);
        BillTypeIcon::Options icon;
        icon.type = type;
        icon.size = 28;
        row->addWidget(new BillTypeIcon(icon));
        row->addWidget(new QLabel(type.fullname()));
    } else {
        const BillBookBean book = BookManager::instance().bookOf(budget.bid);
        BookCover::Options cover;
        cover.book = book;
        cover.height = 28;
        cover.radius = 4;
        row->addWidget(new BookCover(cover));
        row->addWidget(new QLabel(book.name));
    }
    options.titleWidget = title;
    if (!readOnly) {
        // The title buttons are not children of the page, so their handlers check that it still
        // exists before starting a coroutine on it.
        QPointer<BudgetDetailPage> guard(page);
        if (budget.budgetId) {
            auto *remove = new ZyIconButton(AppIcon::deleteOutline, [guard] {
                if (guard)
                    guard->onBudgetDelete();
            });
            remove->setObjectName(QStringLiteral("budgetDetailDelete"));
            remove->setAccessibleName(translate(QStringLiteral("删除")));
            options.actions.append(remove);
        }
        auto *edit = new ZyIconButton(AppIcon::edit, [guard] {
            if (guard)
                guard->onBudgetEdit();
        });
        edit->setObjectName(QStringLiteral("budgetDetailEdit"));
        edit->setAccessibleName(translate(QStringLiteral("编辑")));
        options.actions.append(edit);
    }
    showZyDialog(context, page, options);
}
