/*
 * Shows a list of bills as a home card that grows to its full height and loads further pages as
 * the surrounding page scrolls. The repository holds the bills; its changes lead to refresh(),
 * which fills the rows, settles the empty view and then sets the footer's status. An idle footer
 * that comes near the visible area starts a load, whose result leads back to refresh() and another
 * idle footer, until the repository reports that there is no more. In configuration mode two
 * sample bills are shown and no repository is followed.
 */
#include "features/home/cards/bill_list_card_view.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/timer_source.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/bill_list_card.h"
#include "core/beans/home/param/time_param.h"
#include "core/managers/bill_repository.h"
#include "core/managers/book_manager.h"
#include "features/home/cards/card_frame.h"
#include "features/home/home_shell_controller.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/divider_line.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/text_styles.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRadius = 8;
constexpr int kPeriodGap = 5;
constexpr int kPeriodDrop = 4;
// How far above and below the viewport the footer may be and still start the next load.
constexpr double kReach = 250;

} // namespace

// At the end of the list the card shows no closing text. This empty widget and the height of 0 in
// footerHeight() belong together.
QWidget *CardLoadMoreDelegate::buildChild(LoadMoreStatus status, QWidget *parent) const
{
    if (status == LoadMoreStatus::nomore)
        return new QWidget(parent);
    return DefaultLoadMoreDelegate::buildChild(status, parent);
}

double CardLoadMoreDelegate::footerHeight(LoadMoreStatus status) const
{
    return status == LoadMoreStatus::nomore ? 0 : DefaultLoadMoreDelegate::footerHeight(status);
}

BillRowsView::BillRowsView(NormalBillCardOptions options, QWidget *parent)
    : BillListView(parent)
{
    setObjectName(QStringLiteral("billRowsView"));
    // The rows take their full height from sizeHint() and heightForWidth(), and the scroll area
    // around the card does the scrolling, so the list needs no bar of its own.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    billModel()->setRowOptions(std::move(options));
}

void BillRowsView::setBills(QList<BillBean> bills)
{
    billModel()->setBills(std::move(bills));
    // The height depends on the rows, so without this the layout would keep the height of the
    // previous list.
    updateGeometry();
}

const QList<BillBean> &BillRowsView::bills() const
{
    return billModel()->bills();
}

int BillRowsView::heightForWidth(int width) const
{
    const BillListModel *model = billModel();
    double total = 0;
    // Each row is rounded up on its own, so the total cannot fall short of the rows' fractional
    // heights. Rows of 40.2 and 40.2 give 82, not 81.
    for (int row = 0; row < model->rowCount(); ++row)
        total += std::ceil(model->rowHeight(row, width, viewport()));
    return int(total);
}

QSize BillRowsView::sizeHint() const
{
    // Before the first layout there may be no width yet; 300 gives the row measurement something
    // to work with.
    const int width = this->width() > 0 ? this->width() : 300;
    return QSize(width, heightForWidth(width));
}

void BillRowsView::resizeEvent(QResizeEvent *event)
{
    BillListView::resizeEvent(event);
    // Rows wrap differently at another width, so the list's height follows.
    if (width() != heightAt_) {
        heightAt_ = width();
        updateGeometry();
    }
}

// Starts from the user's profile settings and then fixes what the card needs, so the assignments
// must follow fromProfile().
NormalBillCardOptions BillListCardView::rowOptions(qint64 bid)
{
    NormalBillCardOptions options = NormalBillCardOptions::fromProfile();
    options.group = GroupUnit::day;
    options.level = 0;
    // Only the all-books view names each row's book.
    options.bookEnable = bid == 0;
    BillQueryFilter filter;
    filter.bids = {bid};
    filter.includeSubType = true;
    filter.chartIncomeList = false;
    options.filter = filter;
    return options;
}

QString BillListCardView::titleText(const BillListCard &card)
{
    // The placeholder is filled after translating, so a translation is free to put the period's
    // name elsewhere in the title.
    return translate(QStringLiteral("%s账单")).replace(QStringLiteral("%s"), card.timeParam()->displayName());
}

QString BillListCardView::periodText(const BillListCard &card)
{
    if (card.timeParam()->value() != TimeEnum::month)
        return QString();
    // With a start day of 1 the period is the calendar month, which the title already names.
    if (BookManager::instance().bookOf(card.bid()).startDay() < 2)
        return QString();
    const BillDateRange range = card.dateRange();
    if (!range.start || !range.end)
        return QString();
    const auto dayText = [](const QDate &date) {
        return QString::number(date.month()) + QLatin1Char('.') + QString::number(date.day());
    };
    // The range ends at the first instant after it: shown by its last day.
    return dayText(range.start->date()) + QStringLiteral(" ~ ") + dayText(range.end->addMSecs(-1).date());
}

BillListCardView::BillListCardView(BillListCard &card, const CardBuildArgs &args, QWidget *parent)
    : QWidget(parent)
    , repository_(card.repository())
    , title_(titleText(card))
    , period_(periodText(card))
    , showAllButton_(card.timeParam()->value() != TimeEnum::all)
    , config_(args.config)
{
    setObjectName(QStringLiteral("billListCardView"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    rows_ = new BillRowsView(rowOptions(card.bid()), this);
    // The title row takes its colours when it is built: a new appearance
    // builds it again.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &BillListCardView::replaceTitle);
    // The sample path returns before follow(), so it adds no repository listeners and no footer.
    if (config_) {
        buildSample();
        return;
    }
    follow();
}

BillListCardView::~BillListCardView() = default;

// withButton is false for the sample, which drops the period text as well as the button.
QWidget *BillListCardView::buildTitle(bool withButton)
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("billListTitleRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 4, 8);
    layout->setSpacing(0);
    const bool dark = ZyContextExtensions::isDarkAt(this);
    const QColor ink = dark ? QColor(Qt::white) : QColor(Qt::black);
    // The card's title style may name its own family and letter spacing.
    auto *title = PageKit::text(title_, PageKit::TextLook {.color = ink}, row);
    title->setFont(fontOfStyle(baseTitleStyle(), title->font()));
    title->setObjectName(QStringLiteral("billListTitle"));
    layout->addWidget(title);
    if (withButton && !period_.isEmpty()) {
        auto *period = PageKit::text(period_, PageKit::TextLook {.size = 12, .color = ink}, row);
        period->setObjectName(QStringLiteral("billListPeriod"));
        period->setContentsMargins(kPeriodGap, kPeriodDrop, 0, 0);
        layout->addWidget(period);
    }
    layout->addStretch(1);
    if (withButton && showAllButton_) {
        auto *content = new QWidget;
        auto *contentLayout = new QHBoxLayout(content);
        contentLayout->setContentsMargins(0, 0, 0, 0);
        contentLayout->setSpacing(0);
        contentLayout->addWidget(PageKit::text(translate(QStringLiteral("全部账单")),
                                               PageKit::TextLook {.size = 12, .color = ZyContextExtensions::color54},
                                               content));
        contentLayout->addWidget(new ZyIconView(AppIcon::chevronRight, 15, ZyContextExtensions::color54));
        ZyTextButtonOptions options;
        options.width = 80;
        options.height = 30;
        auto *button = new ZyTextButton(
            content, [] { HomeShellController::goToTab(Shell::AppPage::statistics); }, options, row);
        button->setObjectName(QStringLiteral("billListAllButton"));
        layout->addWidget(button);
    }
    return row;
}

void BillListCardView::replaceTitle()
{
    if (!titleRow_)
        return;
    // Built with the same flag as the first row, so that the sample does not gain a button when
    // the appearance changes.
    QWidget *fresh = buildTitle(!config_);
    // The layout hands back the item that held the old row; it is ours to delete.
    delete column_->replaceWidget(titleRow_, fresh);
    // Nothing in the row sends the appearance change: it can go at once.
    delete titleRow_;
    titleRow_ = fresh;
}

void BillListCardView::buildSample()
{
    titleRow_ = buildTitle(false);
    column_->addWidget(titleRow_);
    // Both bills share one time, so they fall into the same day group.
    const QDateTime now = Clock::now();
    BillBean expense;
    expense.income = BillKind::expense;
    expense.amount = 99.99;
    expense.tid = 3;
    expense.billTime = now;
    expense.remark = QStringLiteral("示例1...");
    BillBean income;
    income.income = BillKind::income;
    income.amount = 8888.88;
    income.tid = 204;
    income.billTime = now;
    income.remark = QStringLiteral("示例2...");
    rows_->setBills({expense, income});
    // The sample rows let clicks pass through to whatever lies beneath them.
    rows_->setAttribute(Qt::WA_TransparentForMouseEvents);
    column_->addWidget(rows_);
    auto *more = new QLabel(QStringLiteral("..."), this);
    more->setAlignment(Qt::AlignCenter);
    column_->addWidget(more);
}

void BillListCardView::follow()
{
    titleRow_ = buildTitle(true);
    column_->addWidget(titleRow_);
    column_->addWidget(new DividerLine(Qt::Horizontal, this));
    column_->addWidget(rows_);
    if (!repository_)
        return;
    // Either signal may arrive first. refresh() reads both values afresh each time, so the order
    // does not matter.
    repository_->bills().listen(this, [this](const QList<BillBean> &) { refresh(); });
    repository_->noMore().listen(this, [this](bool) { refresh(); });
    // The repository may already hold bills from before, which would otherwise wait for its next
    // change.
    refresh();
}

void BillListCardView::refresh()
{
    if (!repository_)
        return;
    const bool empty = repository_->billList().isEmpty();
    const bool noMore = repository_->noMore().get();
    rows_->setBills(repository_->billList());
    // An empty list alone is not enough: before the first load it means that nothing has been
    // fetched yet, and the idle footer still has to start that load.
    if (noMore && empty) {
        if (!emptyView_) {
            EmptyViewOptions options;
            options.title = translate(QStringLiteral("什么都没有，试着记一笔吧~"));
            emptyView_ = new EmptyView(options, this);
            column_->addWidget(emptyView_);
        }
    } else if (emptyView_) {
        column_->removeWidget(emptyView_);
        emptyView_->deleteLater();
        emptyView_ = nullptr;
    }
    // Must come after the empty view is settled, because setStatus() looks at it. loading_ keeps
    // the footer on loading when the repository reports new bills in the middle of a load.
    setStatus(noMore ? LoadMoreStatus::nomore : (loading_ ? LoadMoreStatus::loading : LoadMoreStatus::idle));
}

void BillListCardView::setStatus(LoadMoreStatus status)
{
    // The empty view already says that there is nothing, so no closing footer goes beneath it.
    const bool shown = !(emptyView_ && status == LoadMoreStatus::nomore);
    // An unchanged status keeps the present footer, so repeated refreshes do not rebuild it.
    if (footer_ && status == status_)
        return;
    status_ = status;
    if (footer_) {
        column_->removeWidget(footer_);
        footer_->deleteLater();
        footer_ = nullptr;
    }
    if (!shown)
        return;
    footer_ = new QWidget(this);
    footer_->setObjectName(QStringLiteral("billListFooter"));
    footer_->setFixedHeight(int(delegate_.footerHeight(status)));
    auto *layout = new QHBoxLayout(footer_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(delegate_.buildChild(status, footer_), 0, Qt::AlignCenter);
    column_->addWidget(footer_);
    // After a page has loaded the footer may still be within reach. This check then fetches the
    // next page without any scrolling.
    if (status == LoadMoreStatus::idle)
        scheduleFooterCheck();
}

void BillListCardView::scheduleFooterCheck()
{
    // A new footer gets its place when the layout runs, so the check is put off instead of made at
    // once. The key holds the card's address, which keeps the timers of several cards apart.
    TimerSource::current().debounce(QStringLiteral("billListFooter:%1").arg(quintptr(this)),
                                    std::chrono::milliseconds(LoadMore::kDebounceMs), this, [this] { checkFooter(); });
}

void BillListCardView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Done on showing, since the card may not yet sit inside its scroll area while it is being
    // constructed.
    attachScrollArea();
    // checkFooter() ignores a hidden card, so a check that fell due before showing has to be
    // scheduled again.
    if (status_ == LoadMoreStatus::idle)
        scheduleFooterCheck();
}

void BillListCardView::attachScrollArea()
{
    if (scrollArea_)
        return;
    // Takes the nearest scroll area among the ancestors; once one is found it is kept.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(up)) {
            scrollArea_ = area;
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { checkFooter(); });
            // The range changes when the content grows or shrinks, which can move the footer
            // within reach without a scroll.
            connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { checkFooter(); });
            return;
        }
    }
}

void BillListCardView::checkFooter()
{
    // Only an idle footer loads. After a failure the status stays at fail, so scrolling does not
    // repeat the request until a refresh sets it to idle again.
    if (!footer_ || status_ != LoadMoreStatus::idle || loading_ || !repository_ || !isVisible())
        return;
    QRect visible = rect();
    if (scrollArea_) {
        QWidget *viewport = scrollArea_->viewport();
        const QPoint origin = mapTo(scrollArea_->widget(), QPoint(0, 0));
        const QPoint viewOrigin = scrollArea_->widget()->mapTo(viewport, QPoint(0, 0));
        // The viewport in the card's own coordinates. A card at 600 in a page scrolled by 200 has
        // its viewport start at -400; with a viewport 800 high and the reach added, about -650 to
        // 650 counts as visible.
        visible = QRect(-origin - viewOrigin, viewport->size()).adjusted(0, -int(kReach), 0, int(kReach));
    }
    if (!visible.intersects(footer_->geometry()))
        return;
    // Set before the request starts, because loadmore() may notify the listeners and refresh()
    // chooses the status by this flag.
    loading_ = true;
    setStatus(LoadMoreStatus::loading);
    // The task is not awaited; the coroutine goes on by itself after the handle is dropped.
    QCoro::Task<> request = load(this, repository_);
    Q_UNUSED(request);
}

// Both objects may be destroyed while the request is pending. The guarded pointers are parameters
// taken by value, so they live in the coroutine's frame and can be tested after the wait.
QCoro::Task<> BillListCardView::load(QPointer<BillListCardView> self, QPointer<BillRepository> repository)
{
    bool loaded = false;
    try {
        if (repository)
            loaded = co_await repository->loadmore();
    } catch (const std::exception &error) {
        logError(QStringLiteral("Loading the card's bills failed"), error);
    }
    // Nothing of the card may be touched before this test, since the wait above may have outlived
    // it.
    if (!self)
        co_return;
    // Cleared before refresh(), which would otherwise put the footer back to loading and stop
    // further pages.
    self->loading_ = false;
    // A false result, an exception and a vanished repository all end as a failed footer.
    if (!loaded) {
        self->setStatus(LoadMoreStatus::fail);
        co_return;
    }
    self->refresh();
}

void BillListCardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    // The card paints its own rounded ground. The appearance is read at each paint, so unlike the
    // title row it needs no rebuilding.
    painter.fillPath(shape, ZyContextExtensions::isDarkAt(this) ? QColor(Qt::black) : QColor(Qt::white));
}
