/*
 * Builds the calendar page: a month grid with income and expense per day, a month summary, and
 * below it the target days and bills of the selected day. Two dates drive it. focusedDay_ picks
 * the shown month and keys the month queries, while selectedDay_ keys the day query and the target
 * day entries. Query results arrive in builder callbacks, which store them in fields such as
 * dayAmounts_ and monthTotals_ and then refresh the part that reads them. rebuild() redraws the
 * whole page after a change of month, book, profile, theme or database, so it needs the widgets
 * and queries of the constructor to exist. Cells are not widgets: the grid calls back into
 * paintCell, which reads the stored fields.
 */
#include "features/home/overview/calendar/app_calendar_page.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/color_ext.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/db/countable_amount.h"
#include "core/managers/bill_controller.h"
#include "core/managers/target_day_manager.h"
#include "features/home/cards/bill_list_card_view.h"
#include "features/home/cards/card_hooks.h"
#include "features/home/overview/calendar/calendar_page_grid.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/empty_view.h"
#include "widgets/image_source_view.h"
#include "widgets/keyed_async_builder.h"
#include "widgets/left_out_note.h"
#include "widgets/masked_amount.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pull_down_button.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/text_metrics_cache.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_selection_widget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The target day's picture at the end of its entry.
constexpr int kTargetDayPictureSize = 36;


// Shared by the weekday row and the grid box, so the seven titles stand above their columns.
// Changing the inset of just one of them would shift the titles off the days.
constexpr int kPaneInset = 20;
// The hover shade and the heat tint fill the same slot of a cell and differ in their corner
// radius, 10 against 8.
constexpr double kCellRadius = 10;
constexpr double kTintRadius = 8;
constexpr int kCalendarMenuWidth = 300;
// The card's corner radius: content inside it stays off the corners.
constexpr int kCardCornerRoom = int(ZyCard::kDefaultRadius);

// Read from the profile at each call, not kept in a field, so a colour changed in the settings
// shows at the next paint. The same holds for the expense colour below.
QColor calendarIncomeColor()
{
    return DataCenter::instance().profile().get().app_setting.incomeColor;
}

QColor calendarPayoutColor()
{
    return DataCenter::instance().profile().get().app_setting.payoutColor;
}

// Changes only the text role of the label's palette and leaves its other roles alone. The colour
// is a fixed value that does not follow the theme, which is why rebuild() runs on a theme change
// and sets it again.
void setLabelColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The amount with at most two decimals; `sign` puts "+" or "-" in front.
QString calendarAmountText(double amount, const QString &sign = QString())
{
    // Tested before the sign is added, so a zero amount gives an empty text and not "+0".
    // cellTexts and drawFittedText both treat empty as nothing to show.
    if (NumExtension::isZero(amount))
        return {};
    return sign + NumExtension::toStringAsFixedWithoutZero(amount);
}

// Draws text on one line, shrinking from `size` down to 8 to fit.
void drawFittedText(QPainter &painter, const QRectF &box, const QString &text, const QFont &base, double size,
                    const QColor &color)
{
    if (text.isEmpty())
        return;
    QFont font = base;
    double pixels = size;
    font.setPixelSize(int(pixels));
    // Steps down one pixel at a time until the text fits: from 12 it tries 11, 10, 9 and 8. At 8
    // the loop ends whatever the width, so a very long amount is still drawn, though it may be
    // wider than its box.
    while (pixels > 8 && textAdvance(font, text) > box.width()) {
        pixels -= 1;
        font.setPixelSize(int(pixels));
    }
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
}

} // namespace

// Creates the widgets and the query holders first, then connects the listeners, then calls
// rebuild(). That order matters, because the listeners and rebuild() use the grid, the labels, the
// bill rows and the queries without checking them for null.
AppCalendarPage::AppCalendarPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("appCalendarPage"));
    // One its opener registered stays the opener's.
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    // True when no controller is registered or when the registered one is a shared one. In both
    // cases the page takes its controller through share() and must give it back with unshare() in
    // the destructor. Otherwise it borrows the registered controller and leaves it alone.
    ownsController_ = !registry.find<AppCalendarController>() || registry.isShared<AppCalendarController>();
    controller_ = ownsController_ ? &registry.share<AppCalendarController>() : registry.find<AppCalendarController>();

    const QDateTime now = Clock::now();
    focusedDay_ = now.date();
    // Keeps the time of day as well as the date, as selectDay does when today is chosen. Code that
    // needs just the day goes through selectedDay_.date().
    selectedDay_ = now;
    // The choice between the two summary texts outlives the page: toggleAmountSwitch writes it
    // under the same key.
    amountSwitch_ = KeyValueStore::instance().readBool(QString::fromLatin1(kAmountSwitchKey));
    selectBid_ = DataCenter::instance().currentBookId().get();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    // The day's list changes the column's height: only what that uncovers
    // is painted again, not the calendar above it.
    content->setAttribute(Qt::WA_StaticContents);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    scroll_ = PageKit::plainScroll(content);
    scroll_->setObjectName(QStringLiteral("calendarScroll"));
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll_);

    // The calendar card.
    auto *calendarBody = new QWidget;
    auto *calendarColumn = new QVBoxLayout(calendarBody);
    calendarColumn->setContentsMargins(0, 0, 0, 0);
    calendarColumn->setSpacing(0);

    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 4, 8, 4);
    headerRow->setSpacing(16);
    ZyIconButtonOptions arrowOptions;
    arrowOptions.iconSize = 20;
    arrowOptions.radius = 16;
    auto *previous = new ZyIconButton(AppIcon::keyboardArrowLeft, [this] { operateMonth(-1); }, arrowOptions);
    previous->setObjectName(QStringLiteral("calendarPreviousMonth"));
    previous->setToolTip(translate(QStringLiteral("上个月")));
    auto *next = new ZyIconButton(AppIcon::keyboardArrowRight, [this] { operateMonth(1); }, arrowOptions);
    next->setObjectName(QStringLiteral("calendarNextMonth"));
    next->setToolTip(translate(QStringLiteral("下个月")));
    auto *titles = new QWidget;
    auto *titleColumn = new QVBoxLayout(titles);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(2);
    title_ = PageKit::text(QString(), PageKit::TextLook {.size = 12, .weight = QFont::Normal}, titles);
    title_->setObjectName(QStringLiteral("calendarMonthTitle"));
    title_->setAlignment(Qt::AlignCenter);
    span_ = PageKit::text(QString(), PageKit::TextLook {.size = 10, .weight = QFont::Normal}, titles);
    span_->setObjectName(QStringLiteral("calendarMonthSpan"));
    span_->setAlignment(Qt::AlignCenter);
    titleColumn->addWidget(title_);
    titleColumn->addWidget(span_);
    headerRow->addStretch(1);
    headerRow->addWidget(previous);
    headerRow->addWidget(titles);
    headerRow->addWidget(next);
    headerRow->addStretch(1);
    calendarColumn->addWidget(header);

    auto *weekdays = new QWidget;
    weekdays->setFixedHeight(50);
    auto *weekdayRow = new QHBoxLayout(weekdays);
    weekdayRow->setContentsMargins(kPaneInset, 0, kPaneInset, 0);
    weekdayRow->setSpacing(0);
    // Seven labels without text. rebuild() fills them, since both the first day of the week and
    // the text colour can change while the page is open.
    for (int i = 0; i < 7; ++i) {
        QLabel *label = PageKit::text(QString(), PageKit::TextLook {.size = 12, .weight = QFont::DemiBold}, weekdays);
        label->setAlignment(Qt::AlignCenter);
        weekdayRow->addWidget(label, 1);
        weekdayLabels_.append(label);
    }
    calendarColumn->addWidget(weekdays);
    // Gives the line a function that yields its colour, not a colour, so the line can be coloured
    // anew when the theme changes without help from rebuild().
    auto separator = [](QWidget *parent) {
        auto *line = new QWidget(parent);
        line->setFixedHeight(1);
        line->setAutoFillBackground(true);
        ThemeFollow::setColor(line, QPalette::Window,
                              [](const QWidget *) { return ZyContextExtensions::pageBackgroundColor(); });
        return line;
    };
    calendarColumn->addWidget(separator(calendarBody));
    calendarColumn->addSpacing(4);

    auto *gridBox = new QWidget;
    auto *gridRow = new QHBoxLayout(gridBox);
    gridRow->setContentsMargins(kPaneInset, 0, kPaneInset, 0);
    grid_ = new CalendarPageGrid(gridBox);
    // The grid decides where a cell lies and whether its day is outside the shown month; this page
    // decides what is drawn in it. The callback holds `this`, which is sound because the grid is a
    // descendant of the page and goes away with it.
    grid_->setCellPainter(
        [this](QPainter &painter, const QRectF &cell, const QDate &day, bool outside) {
            paintCell(painter, cell, day, outside);
        });
    gridRow->addWidget(grid_);
    calendarColumn->addWidget(gridBox);
    // The grid reports both kinds of user action here. A chosen day goes to selectDay, a turned
    // page to onPageChanged, and both end by updating focusedDay_ and handing it back to the grid.
    connect(grid_, &CalendarPageGrid::daySelected, this, &AppCalendarPage::selectDay);
    connect(grid_, &CalendarPageGrid::pageChanged, this, &AppCalendarPage::onPageChanged);
    calendarColumn->addWidget(separator(calendarBody));

    auto *bar = new QWidget;
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 2, 8, 0);
    PullDownButton::Options menuOptions;
    menuOptions.itemsOrder = PullDownMenuItemsOrder::downwards;
    menuOptions.routeTheme.width = kCalendarMenuWidth;
    menuOptions.routeTheme.borderRadius = 8;
    settingsButton_ = new PullDownButton(
        [this](PullDownMenu *) { return buildSettingMenu(); },
        [](QWidget *, std::function<void()> showMenu) -> QWidget * {
            ZyIconButtonOptions options;
            options.padding = {};
            auto *button = new ZyIconButton(AppIcon::moreVert, std::move(showMenu), options);
            button->setObjectName(QStringLiteral("calendarSettingsButton"));
            button->setToolTip(translate(QStringLiteral("日历设置")));
            return button;
        },
        menuOptions, bar);
    barRow->addWidget(settingsButton_);
    barRow->addStretch(1);
    summary_ = PageKit::text(QString(), PageKit::TextLook {.size = 12, .weight = QFont::DemiBold});
    summary_->setObjectName(QStringLiteral("calendarSummary"));
    auto *summaryBody = new QWidget;
    auto *summaryRow = new QHBoxLayout(summaryBody);
    summaryRow->setContentsMargins(8, 4, 8, 4);
    summaryRow->setSpacing(8);
    summaryRow->addWidget(summary_);
    auto *swap = new QLabel(summaryBody);
    swap->setObjectName(QStringLiteral("calendarSummarySwap"));
    // A picture in the secondary text colour: drawn again in a new theme.
    ThemeFollow::apply(swap, [swap] {
        swap->setPixmap(
            AppIcons::pixmap(AppIcon::swapHoriz, 16, ZyContextExtensions::color54(swap), swap->devicePixelRatioF()));
    });
    summaryRow->addWidget(swap);
    // The whole summary, amount text and swap picture alike, is one tap target that switches
    // between the two summary texts.
    auto *summaryTap = new ZyGestureDetector(summaryBody, [this] { toggleAmountSwitch(); });
    summaryTap->setObjectName(QStringLiteral("calendarSummaryTap"));
    barRow->addWidget(summaryTap);
    calendarColumn->addWidget(bar);

    // The body keeps clear of the card's corners, so the card paints it
    // without clipping it through an offscreen picture: a selection then
    // repaints its two cells, not the whole card.
    ZyCardOptions calendarCard;
    calendarCard.padding = QMargins(0, kCardCornerRoom, 0, kCardCornerRoom);
    auto *card = new ZyCard(calendarBody, calendarCard);
    card->setObjectName(QStringLiteral("calendarCard"));
    column->addWidget(card);
    leftOutNote_ = new LeftOutNote;
    leftOutNote_->setObjectName(QStringLiteral("calendarLeftOutNote"));
    column->addWidget(leftOutNote_);

    // The target days of the selected day.
    targetCard_ = new QWidget;
    // The layout stays on the inner widget, where rebuildTargetDays adds its entries, even after
    // targetCard_ is pointed at the outer holder further down.
    targetLayout_ = new QVBoxLayout(targetCard_);
    targetLayout_->setContentsMargins(0, 0, 0, 0);
    targetLayout_->setSpacing(0);
    auto *targetHolder = new QWidget;
    auto *targetHolderColumn = new QVBoxLayout(targetHolder);
    targetHolderColumn->setContentsMargins(0, 8, 0, 0);
    ZyCardOptions targetOptions;
    targetHolderColumn->addWidget(new ZyCard(targetCard_, targetOptions));
    targetHolder->setObjectName(QStringLiteral("calendarTargetDays"));
    column->addWidget(targetHolder);
    // From here on targetCard_ is the holder around the card. Hiding it on a day without target
    // days therefore removes the card together with its 8 pixel top margin, leaving no gap in the
    // column.
    targetCard_ = targetHolder;
    column->addSpacing(8);

    // The bills of the selected day, or the empty card.
    NormalBillCardOptions rowOptions = NormalBillCardOptions::fromProfile();
    // The list and the empty card both sit in the column for good. rebuildDayList shows exactly
    // one of them, so neither has to be created again when another day is chosen.
    billRows_ = new BillRowsView(rowOptions);
    billRows_->setObjectName(QStringLiteral("calendarDayBills"));
    billRows_->setKeyboardNavigation(true);
    billCard_ = billRows_;
    column->addWidget(billRows_);
    EmptyViewOptions emptyOptions;
    emptyOptions.title = translate(QStringLiteral("这天没有账单哦，赶紧记一笔吧~"));
    auto *empty = new EmptyView(emptyOptions);
    empty->setMinimumHeight(160);
    emptyCard_ = new ZyCard(empty);
    emptyCard_->setObjectName(QStringLiteral("calendarEmptyDay"));
    column->addWidget(emptyCard_);
    column->addStretch(1);

    // The three live queries: hidden views whose builders take the data.
    monthQuery_ = new KeyedStreamBuilder<QList<SQLIncomeBean>>(
        {}, [] { return std::unique_ptr<WatchedQuery<QList<SQLIncomeBean>>>(); },
        [this](QWidget *, const AsyncSnapshot<QList<SQLIncomeBean>> &snapshot) -> QWidget * {
            // While a new query waits, the last rows stay.
            if (snapshot.connectionState != ConnectionState::waiting || snapshot.hasData())
                onMonthRows(snapshot.data.value_or(QList<SQLIncomeBean>()));
            return nullptr;
        },
        std::nullopt, this);
    // The totals come from an ungrouped query, so the first row stands for the whole month. A
    // month without rows counts as income 0 and expense 0.
    totalsQuery_ = new KeyedStreamBuilder<QList<SQLIncomeBean>>(
        {}, [] { return std::unique_ptr<WatchedQuery<QList<SQLIncomeBean>>>(); },
        [this](QWidget *, const AsyncSnapshot<QList<SQLIncomeBean>> &snapshot) -> QWidget * {
            // While a new query has nothing to deliver yet, the previous totals stay in place,
            // which avoids a flash of zeros between two months. The day and left-out queries below
            // do the same.
            if (snapshot.connectionState == ConnectionState::waiting && !snapshot.hasData())
                return nullptr;
            const QList<SQLIncomeBean> rows = snapshot.data.value_or(QList<SQLIncomeBean>());
            monthTotals_ = rows.isEmpty() ? std::pair<double, double> {0, 0}
                                          : std::pair<double, double> {rows.first().income, rows.first().payout};
            rebuildSummary();
            return nullptr;
        },
        std::nullopt, this);
    dayQuery_ = new KeyedStreamBuilder<QList<BillBean>>(
        {}, [] { return std::unique_ptr<WatchedQuery<QList<BillBean>>>(); },
        [this](QWidget *, const AsyncSnapshot<QList<BillBean>> &snapshot) -> QWidget * {
            if (snapshot.connectionState == ConnectionState::waiting && !snapshot.hasData())
                return nullptr;
            // Stored as delivered; rebuildDayList then filters and sorts the list and writes the
            // result back to this field.
            dayBills_ = snapshot.data.value_or(QList<BillBean>());
            rebuildDayList();
            return nullptr;
        },
        std::nullopt, this);
    leftOutQuery_ = new KeyedStreamBuilder<QList<qint64>>(
        {}, [] { return std::unique_ptr<WatchedQuery<QList<qint64>>>(); },
        [this](QWidget *, const AsyncSnapshot<QList<qint64>> &snapshot) -> QWidget * {
            if (snapshot.connectionState == ConnectionState::waiting && !snapshot.hasData())
                return nullptr;
            const QList<qint64> rids = snapshot.data.value_or(QList<qint64>());
            CountableAmount::logLeftOut(rids, QStringLiteral("the calendar's month"));
            // An empty result is passed on too, as a count of 0, so the note does not keep the
            // number of the month shown before.
            leftOutNote_->setCount(int(rids.size()));
            return nullptr;
        },
        std::nullopt, this);
    // These are children of the page but belong to no layout. Unless hidden explicitly they would
    // appear with the page and lie on top of its content.
    for (QWidget *query : {static_cast<QWidget *>(monthQuery_), static_cast<QWidget *>(totalsQuery_),
                           static_cast<QWidget *>(dayQuery_), static_cast<QWidget *>(leftOutQuery_)})
        query->hide();

    initListener();
    // Until this call the queries hold an empty key and a factory that yields no query. rebuild()
    // gives them their real keys and factories, which starts the loading.
    rebuild();
    // Not waited for: the flags appear when the window of target days is known.
    QCoro::Task<> loading = TargetDayManager::instance().loadDayOfTargets(focusedDay_.startOfDay());
    Q_UNUSED(loading);
}

// Cancels the two bus subscriptions whose handlers use this page, and returns the controller only
// if the constructor took it through share(). A controller the opener registered is left in the
// registry.
AppCalendarPage::~AppCalendarPage()
{
    AppEventBus &bus = AppEventBus::instance();
    bus.cancel(bookSubscription_);
    bus.cancel(reopenSubscription_);
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    if (ownsController_)
        registry.unshare(controller_);
}

// Ties the page to its outside sources. Most of them lead to a full rebuild(); a new language just
// drops the lunar texts and repaints, and new target days just refresh the entries and the flags.
// Call it once, after the widgets exist, as a second call would connect everything twice.
void AppCalendarPage::initListener()
{
    // The texts take their colours when they are set: a new appearance sets
    // them again.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { rebuild(); });
    // The lunar texts are in the language's words.
    connect(&TranslationService::instance(), &TranslationService::localeChanged, this, [this] {
        lunarTexts_.clear();
        grid_->update();
    });
    AppEventBus &bus = AppEventBus::instance();
    bookSubscription_ = bus.listen<BillBookBean>(this, [this](const BillBookBean &book) {
        // A book without an id becomes 0, the value for which the page does not filter by book in
        // rebuildDayList and turns on bookEnable for the rows.
        selectBid_ = book.bid.value_or(0);
        rebuild();
    });
    DataCenter &center = DataCenter::instance();
    center.currentBookId().listen(this, [this](qint64 bid) {
        // A change of book can reach the page both as a bus event and through this value. If the
        // event has already set selectBid_, this skips a second full rebuild for the same book.
        if (bid == selectBid_)
            return;
        selectBid_ = bid;
        rebuild();
    });
    center.profile().listen(this, [this](const ProfileBean &) { rebuild(); });
    reopenSubscription_ = bus.listen<EventDBReopened>(this, [this](const EventDBReopened &) {
        // The epoch is part of each query key. Raising it makes the keys differ even when book,
        // month and day are unchanged, so queries bound to the database before it was reopened are
        // replaced. It has to be raised before rebuild() builds the keys.
        ++dbStreamEpoch_;
        selectBid_ = DataCenter::instance().currentBookId().get();
        rebuild();
    });
    connect(&TargetDayManager::instance().dayTargetIds(), &ObservableBase::changed, this, [this] {
        // Target days load in the background and may arrive after the page was drawn. The entries
        // under the calendar and the flags in the cells both depend on them; bills and totals do
        // not, so no query is touched.
        rebuildTargetDays();
        grid_->update();
    });
}

QDate AppCalendarPage::today() const
{
    return Clock::now().date();
}

// The row height follows the width of the window, not of this page. The page's own width stands in
// while the window has no width yet.
double AppCalendarPage::windowWidth() const
{
    const QWidget *top = window();
    return top && top->width() > 0 ? top->width() : width();
}

// Brings the whole page in line with the settings, the book and focusedDay_. It can be repeated
// freely: it sets values on existing widgets and creates new ones only for the target day entries,
// after clearing the old ones. A change that stays within the shown month takes the shorter path
// in selectDay instead.
void AppCalendarPage::rebuild()
{
    // Cleared first, because the lunar setting or the theme of texts may have changed and the
    // repaint at the end reads this cache through lunarText.
    lunarTexts_.clear();
    const BillSetting &setting = DataCenter::instance().profile().get().bill_setting;
    grid_->setFormat(setting.calendarFormat);
    grid_->setFirstDayOfWeek(controller_->startingDayOfWeek());
    grid_->setRowHeight(controller_->rowHeight(windowWidth()));
    grid_->setFocusedDay(focusedDay_);
    // Must hold at least as many entries as there are labels, that is seven, since row.at(i) does
    // not allow an index past the end.
    const QList<int> row = controller_->weekdayRow();
    for (int i = 0; i < weekdayLabels_.size(); ++i) {
        weekdayLabels_.at(i)->setText(AppCalendarController::weekdayShortTitle(row.at(i)));
        setLabelColor(weekdayLabels_.at(i), ZyContextExtensions::color54(this));
    }
    // Read anew from the profile on each rebuild, so a changed display setting reaches the rows.
    // The fields set below are the page's own and override what the profile gave.
    NormalBillCardOptions rowOptions = NormalBillCardOptions::fromProfile();
    rowOptions.future = true;
    rowOptions.bookEnable = selectBid_ == 0;
    rowOptions.group = GroupUnit::day;
    rowOptions.level = 0;
    BillQueryFilter filter;
    filter.bids = {DataCenter::instance().currentBookId().get()};
    rowOptions.filter = filter;
    billRows_->billModel()->setRowOptions(rowOptions);
    rebuildHeader();
    refreshQueries();
    // Uses the totals held at this moment. When the totals query delivers new ones, its builder
    // calls rebuildSummary again, so the text settles without another rebuild().
    rebuildSummary();
    rebuildTargetDays();
    grid_->update();
}

void AppCalendarPage::refreshQueries()
{
    // The key names all that the month queries vary by: epoch, book, year and month. Something new
    // that changes their result has to be added here too. The day of focusedDay_ is left out on
    // purpose, as moving within a month changes nothing in them.
    const QVariantList monthKey {dbStreamEpoch_, selectBid_, focusedDay_.year(), focusedDay_.month()};
    const QList<qint64> bids {selectBid_};
    const QDateTime begin = CalendarDays::monthBegin(focusedDay_);
    const QDateTime end = CalendarDays::nextMonthBegin(focusedDay_);
    // The factories capture copies of the book and the limits and do not read focusedDay_, so a
    // query stays true to the key it was given even if the page has moved on by the time the
    // factory runs.
    monthQuery_->rebuild(monthKey, [this, bids, begin, end] {
        ++monthQueryRuns_;
        IncomeQuery query;
        query.where.noStatistics = false;
        query.where.bids = bids;
        query.where.begin = begin;
        query.where.end = end;
        // One row per day, which onMonthRows turns into the amounts of the cells. The totals query
        // below has the same limits but no grouping.
        query.group = GroupUnit::day;
        return BillController::instance().queryIncomeStream(query);
    });
    // Shared by the totals and the left-out query, so the note counts bills over exactly the range
    // and books that the summary covers. Each call returns a fresh query object.
    const auto totalsOfMonth = [bids, begin, end] {
        IncomeQuery query;
        query.where.noStatistics = false;
        query.where.bids = bids;
        query.where.begin = begin;
        query.where.end = end;
        query.groupEnable = false;
        return query;
    };
    totalsQuery_->rebuild(monthKey, [this, totalsOfMonth] {
        ++totalsQueryRuns_;
        return BillController::instance().queryIncomeStream(totalsOfMonth());
    });
    leftOutQuery_->rebuild(monthKey,
                           [totalsOfMonth] { return BillController::instance().queryLeftOutStream(totalsOfMonth()); });
    refreshDayQuery();
}

// Kept apart from the month queries so that selectDay can renew the bill list alone. It depends on
// selectedDay_, not focusedDay_: after turning the page the list still shows the day chosen
// before.
void AppCalendarPage::refreshDayQuery()
{
    const QList<qint64> bids {selectBid_};
    const QDate day = selectedDay_.date();
    const QVariantList dayKey {dbStreamEpoch_, selectBid_, day.year(), day.month(), day.day()};
    dayQuery_->rebuild(dayKey, [this, bids, day] {
        ++dayQueryRuns_;
        BillsStreamQuery query;
        query.where.bids = bids;
        query.where.begin = day.startOfDay();
        // The start of the next calendar day, not 24 hours later, so the range is right on days
        // when the clocks change. For 31 December it ends at the start of 1 January.
        query.where.end = day.addDays(1).startOfDay();
        query.excludeRefund = false;
        query.loadAll = true;
        return BillController::instance().queryBillsAsStream(query);
    });
}

// Within the current year the title is "this year" and the month, or the month's name alone where
// the short form is just digits. For another year the year is part of the text.
QString AppCalendarPage::monthTitle() const
{
    const QString language = DataCenter::instance().languageCode();
    if (focusedDay_.year() == today().year()) {
        const QString month = formatDateSkeleton(focusedDay_, QStringLiteral("M"), language);
        // Where the month alone is a bare number ("This Year 12" in English),
        // its name says it instead.
        static const QRegularExpression bareNumber(QStringLiteral("^\\d+$"));
        if (bareNumber.match(month).hasMatch())
            return formatDateSkeleton(focusedDay_, QStringLiteral("MMMM"), language);
        return translate(QStringLiteral("今年")) + QLatin1Char(' ') + month;
    }
    return formatDateSkeleton(focusedDay_, QStringLiteral("yMMM"), language);
}

QString AppCalendarPage::monthSpan() const
{
    const QString language = DataCenter::instance().languageCode();
    const QDate first(focusedDay_.year(), focusedDay_.month(), 1);
    // Takes the last day from the month itself, so the span ends on 29 February in 2024 and on 28
    // February in 2023.
    const QDate last(focusedDay_.year(), focusedDay_.month(), first.daysInMonth());
    return formatDateSkeleton(first, QStringLiteral("MMMd"), language) + QStringLiteral(" - ")
        + formatDateSkeleton(last, QStringLiteral("MMMd"), language);
}

void AppCalendarPage::rebuildHeader()
{
    title_->setText(monthTitle());
    setLabelColor(title_, ZyContextExtensions::color87(this));
    span_->setText(monthSpan());
    setLabelColor(span_, ZyContextExtensions::color54(this));
}

// Gives one of two texts. With the switch on it shows expense and income; with it off, the balance
// and the average expense per day. For income 500, expense 300 and a day count of 10 the second
// form shows 200 and 30.
QString AppCalendarPage::summaryText() const
{
    const auto [income, payout] = monthTotals_;
    if (amountSwitch_)
        return translate(QStringLiteral("支出")) + QLatin1Char(' ')
            + amountTextAt(this, NumExtension::numCurrencyWithCode(payout)) + QStringLiteral("  ")
            + translate(QStringLiteral("收入")) + QLatin1Char(' ')
            + amountTextAt(this, NumExtension::numCurrencyWithCode(income));
    QString text = translate(QStringLiteral("月结余 "))
        + amountTextAt(this, NumExtension::numCurrencyWithCode(income - payout));
    // A count of 0 leaves the average out of the text, which also keeps the division below from
    // dividing by zero.
    const int days = CalendarDays::averageDayCount(focusedDay_, today());
    if (days > 0)
        text += QStringLiteral("  ") + translate(QStringLiteral("日均支出 "))
            + amountTextAt(this, NumExtension::numCurrencyWithCode(payout / days));
    return text;
}

void AppCalendarPage::rebuildSummary()
{
    const std::optional<PcSetting> &pc = DataCenter::instance().profile().get().ext_setting.pcSetting;
    const double scale = pc ? pc->fontScale : 1.0;
    // Scales 11 pixels by the user's font scale, rounds, and never goes below 8. A scale of 1.2
    // gives 13.2 and so 13; a scale of 0.5 gives 6 and is raised to 8. Without desktop settings
    // the scale is 1.
    PageKit::style(summary_,
                   PageKit::TextLook {.size = double(std::max(8, int(std::round(11 * scale)))), .weight = -1});
    summary_->setText(summaryText());
    setLabelColor(summary_, ZyContextExtensions::color87(this));
}

void AppCalendarPage::toggleAmountSwitch()
{
    amountSwitch_ = !amountSwitch_;
    KeyValueStore::instance().write(QString::fromLatin1(kAmountSwitchKey), amountSwitch_);
    rebuildSummary();
}

// Throws away the old entries and builds one for each target day of selectedDay_. With none, the
// holder is hidden. The lines come before every entry but the first, so three entries get two
// lines.
void AppCalendarPage::rebuildTargetDays()
{
    PageKit::clearLayout(targetLayout_);
    const QList<TargetDayBean> days = TargetDayManager::instance().targetsOfDay(selectedDay_);
    targetCard_->setVisible(!days.isEmpty());
    for (qsizetype i = 0; i < days.size(); ++i) {
        const TargetDayBean &day = days.at(i);
        if (i > 0) {
            auto *line = new QWidget;
            line->setFixedHeight(1);
            line->setAutoFillBackground(true);
            ThemeFollow::setColor(line, QPalette::Window,
                                  [](const QWidget *) { return ZyContextExtensions::pageBackgroundColor(); });
            auto *lineBox = new QWidget;
            auto *lineRow = new QHBoxLayout(lineBox);
            lineRow->setContentsMargins(15, 0, 15, 0);
            lineRow->addWidget(line);
            targetLayout_->addWidget(lineBox);
        }
        auto *entry = new QWidget;
        auto *entryColumn = new QVBoxLayout;
        entryColumn->setContentsMargins(0, 0, 0, 0);
        entryColumn->setSpacing(4);
        auto *firstLine = new QHBoxLayout;
        firstLine->setSpacing(4);
        QLabel *badge = PageKit::text(QStringLiteral("No.%1").arg(TargetDays::countOf(day, selectedDay_)),
                                      PageKit::TextLook {.size = 10, .weight = QFont::Bold}, entry);
        badge->setFont(QFont(AppTheme::instance().numberStyleFamily(), -1, QFont::Bold));
        PageKit::style(badge, PageKit::TextLook {.size = 10, .weight = -1});
        ThemeFollow::useNumberFont(badge);
        badge->setFixedHeight(16);
        badge->setContentsMargins(4, 0, 4, 0);
        ThemeFollow::setStyleSheet(badge, [=](const QWidget *place) {
            return QStringLiteral("background:%1;color:white;border-radius:4px;")
                .arg(ZyContextExtensions::foregroundColor(place).name());
        });
        firstLine->addWidget(badge);
        firstLine->addWidget(PageKit::text(day.name, PageKit::TextLook {.size = 14, .weight = QFont::DemiBold}, entry));
        firstLine->addStretch(1);
        entryColumn->addLayout(firstLine);
        QLabel *desc
            = PageKit::text(TargetDays::dateDesc(day), PageKit::TextLook {.size = 12, .weight = QFont::Normal}, entry);
        setLabelColor(desc, ZyContextExtensions::color54(this));
        entryColumn->addWidget(desc);
        const TargetDayBackground background = TargetDays::bgProvider(day);
        auto *picture = new ImageSourceView(background.source, kTargetDayPictureSize, entry);
        picture->setObjectName(QStringLiteral("calendarTargetDayPicture"));
        // The substitute picture is optional and is read only when it is set; otherwise the view
        // is told that there is none.
        picture->setLook(ImageFit::cover, 4,
                         background.notFoundAsset ? std::optional(ImageSource {ImageSource::Kind::asset,
                                                                                *background.notFoundAsset})
                                                  : std::nullopt);
        auto *entryRow = new QHBoxLayout;
        entryRow->setContentsMargins(0, 0, 0, 0);
        entryRow->setSpacing(8);
        entryRow->addLayout(entryColumn, 1);
        entryRow->addWidget(picture, 0, Qt::AlignVCenter);
        auto *entryBox = new QHBoxLayout(entry);
        entryBox->setContentsMargins(8, 8, 8, 8);
        entryBox->addLayout(entryRow);
        // Captures the target day by value. The list it comes from is local to this method and is
        // gone by the time the entry is tapped.
        auto *tap = new ZyGestureDetector(entry, [this, day] {
            if (const auto &open = cardHooks().openTargetDay)
                open(this, day);
            else
                reportMissingCardPage("openTargetDay");
        });
        targetLayout_->addWidget(tap);
    }
}

void AppCalendarPage::rebuildDayList()
{
    QList<BillBean> bills = dayBills_;
    // Only a positive id filters; with 0 the bills of every book in the result stay in the list.
    if (selectBid_ > 0)
        bills.removeIf([this](const BillBean &bill) { return bill.bid != selectBid_; });
    // Newest first. Bills of the same time are ordered by the higher rid first, with a missing rid
    // counted as 0, and the stable sort leaves any remaining ties as they came. This gives the
    // list a fixed order when the query delivers again.
    std::stable_sort(bills.begin(), bills.end(), [](const BillBean &a, const BillBean &b) {
        const QDateTime left = a.billTime.value_or(QDateTime());
        const QDateTime right = b.billTime.value_or(QDateTime());
        if (left != right)
            return left > right;
        return a.rid.value_or(0) > b.rid.value_or(0);
    });
    dayBills_ = bills;
    billRows_->setBills(bills);
    billRows_->setVisible(!bills.isEmpty());
    emptyCard_->setVisible(bills.isEmpty());
}

// Turns the rows of the month into two things: a lookup by date for the cells, and the range over
// all days that cellTint measures a single day against. Both are replaced as a whole, so no day of
// the previous month is left behind.
void AppCalendarPage::onMonthRows(const QList<SQLIncomeBean> &rows)
{
    incomeList_ = rows;
    dayAmounts_.clear();
    QList<double> incomes;
    QList<double> payouts;
    for (const SQLIncomeBean &row : rows) {
        incomes.append(row.income);
        payouts.append(row.payout);
        const QDate day = QDate::fromString(row.date, QStringLiteral("yyyy-MM-dd"));
        // A row whose date does not parse gets no cell, though its amounts still count in the
        // range. If two rows had the same date, the later one would replace the earlier.
        if (day.isValid())
            dayAmounts_.insert(day, {row.income, row.payout});
    }
    incomeData_ = IncomeRange::fromDays(incomes, payouts);
    rebuildHeader();
    grid_->update();
}

std::pair<double, double> AppCalendarPage::dayAmounts(const QDate &day) const
{
    // A day without a row counts as 0 and 0. That includes the days outside the shown month, since
    // the query covers only the month itself.
    return dayAmounts_.value(day, {0, 0});
}

QString AppCalendarPage::lunarText(const QDate &day) const
{
    if (!DataCenter::instance().profile().get().bill_setting.lunar)
        return {};
    // The Chinese calendar's astronomy is the dearest part of a cell; a day
    // keeps its text until the settings or the language change.
    const auto found = lunarTexts_.constFind(day);
    if (found != lunarTexts_.cend())
        return *found;
    const QString text = lunarDescription(day.startOfDay());
    // Empty texts are stored too, so a day without a description is not worked out again at each
    // repaint. With the lunar setting off, the method returns before it reaches the cache.
    lunarTexts_.insert(day, text);
    return text;
}

QStringList AppCalendarPage::cellTexts(const QDate &day) const
{
    const BillSetting &setting = DataCenter::instance().profile().get().bill_setting;
    const auto [income, payout] = dayAmounts(day);
    const QString lunar = lunarText(day);
    // Has the same name as the helper at the top and calls it through "::", since the plain name
    // would mean this lambda. An empty text is returned as it is, so a zero amount stays empty and
    // does not pass through amountTextAt.
    const auto calendarAmountText = [this](double amount, const QString &sign = QString()) {
        const QString text = ::calendarAmountText(amount, sign);
        return text.isEmpty() ? text : amountTextAt(this, text);
    };
    // Mode 1 shows income, 2 expense, 3 the balance, and any other value both amounts. The lunar
    // text takes the place of an amount that is zero.
    switch (setting.showHotmap) {
    case 1:
        return {NumExtension::isZero(income) ? lunar : calendarAmountText(income)};
    case 2:
        return {NumExtension::isZero(payout) ? lunar : calendarAmountText(payout)};
    case 3: {
        const double balance = income - payout;
        if (NumExtension::isZero(balance))
            return {lunar};
        // A positive balance gets its "+" here, while a negative one brings its own minus: income
        // 100 and expense 130 give -30, and adding a sign would double it.
        return {balance >= 0 ? calendarAmountText(balance, QStringLiteral("+")) : calendarAmountText(balance)};
    }
    default:
        if (NumExtension::isZero(income) && NumExtension::isZero(payout))
            return {lunar};
        // Two entries even if one is empty. With income 0 and expense 25 the first is empty and
        // the second is "-25", so the expense keeps to the second line and to its own colour in
        // paintCell.
        return {calendarAmountText(income, QStringLiteral("+")), calendarAmountText(payout, QStringLiteral("-"))};
    }
}

// Returns the opacity of the heat tint; 0 means that paintCell draws none. Modes 1 and 2 measure
// the day's income or expense. The others measure the balance and weaken the result to 0.6 of it,
// so 0.5 becomes 0.3.
double AppCalendarPage::cellTint(const QDate &day) const
{
    const BillSetting &setting = DataCenter::instance().profile().get().bill_setting;
    if (setting.hotmap == 0)
        return 0;
    const auto [income, payout] = dayAmounts(day);
    switch (setting.showHotmap) {
    case 1:
        return getAlphaWithAmount(1, incomeData_, income);
    case 2:
        return getAlphaWithAmount(2, incomeData_, payout);
    default:
        return 0.6 * getAlphaWithAmount(0, incomeData_, income - payout);
    }
}

// Draws one cell from back to front: hover shade, heat tint, circle of the selected day, day
// number, flag, and last the amounts or the lunar text. The order matters, as each step may cover
// the ones before. It runs for each visible day, so costly work belongs in a cache such as
// lunarTexts_.
void AppCalendarPage::paintCell(QPainter &painter, const QRectF &cell, const QDate &day, bool outside) const
{
    const BillSetting &setting = DataCenter::instance().profile().get().bill_setting;
    const bool dark = ZyContextExtensions::isDarkAt(this);
    const int mode = setting.showHotmap;
    const bool heat = setting.hotmap == 1;
    const QColor incomeColor = calendarIncomeColor();
    const QColor payoutColor = calendarPayoutColor();
    const QColor neutral = ZyContextExtensions::color99(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Three pixels are left free on each side, so the filled shapes of neighbouring cells stay six
    // pixels apart.
    const QRectF slot = cell.adjusted(3, 3, -3, -3);
    if (grid_->hoveredDay() == day) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dark ? QColor(255, 255, 255, 32) : QColor(0, 0, 0, 11));
        painter.drawRoundedRect(slot, kCellRadius, kCellRadius);
    }

    const auto [income, payout] = dayAmounts(day);
    QColor cellColor;
    if (outside) {
        cellColor = mode == 1 ? incomeColor : mode == 2 ? payoutColor : ZyContextExtensions::foregroundColor(this);
    } else if (mode == 1) {
        cellColor = incomeColor;
    } else if (mode == 2) {
        cellColor = payoutColor;
    } else {
        // In the modes that weigh both amounts, the sign of the balance picks the colour. A
        // balance of exactly 0 counts as income.
        cellColor = income - payout >= 0 ? incomeColor : payoutColor;
    }
    if (!outside && setting.hotmap != 0) {
        const double tint = cellTint(day);
        if (tint > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ColorExt::withSafeOpacity(cellColor, tint));
            painter.drawRoundedRect(slot, kTintRadius, kTintRadius);
        }
    }

    // The day number, in a circle on the selected day.
    const bool selected = day == selectedDay_.date();
    // In mode 0 the number sits 4 pixels lower; in the other modes those 4 pixels go between the
    // number and the text. The lunar text thus starts 28 pixels below the top of the slot in
    // either case: 4 + 24, or 24 + 4.
    const QRectF label(slot.left(), slot.top() + (mode == 0 ? 4 : 0), slot.width(), 24);
    QFont dayFont = font();
    dayFont.setPixelSize(14);
    dayFont.setWeight(QFont::DemiBold);
    const QColor faint = dark ? QColor(255, 255, 255, 61) : QColor(0, 0, 0, 66);
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(outside ? ColorExt::withSafeOpacity(cellColor, 0.2) : cellColor);
        const double diameter = 24;
        // The circle is as high as the label box, 24 pixels, and centred on it, so the day number
        // drawn next lies in its middle.
        painter.drawEllipse(QRectF(label.center().x() - diameter / 2, label.top(), diameter, diameter));
    }
    painter.setFont(dayFont);
    painter.setPen(selected ? QColor(Qt::white) : outside ? faint : ZyContextExtensions::color87(this));
    const QString dayText = day == today() ? translate(QStringLiteral("今")) : QString::number(day.day());
    painter.drawText(label, Qt::AlignCenter, dayText);

    // The flag of a day with target days.
    if (TargetDayManager::instance().hasTargetDay(day.startOfDay())) {
        // Saved and restored around the flag, so the half opacity of an outside day does not carry
        // over to the lunar text drawn afterwards.
        painter.save();
        painter.setOpacity(outside ? 0.5 : 1.0);
        AppIcons::paint(painter, QRectF(slot.left() + 2, slot.top() + 2, 10, 10), AppIcon::flag,
                        AppTheme::instance().tintColor(), 10);
        painter.restore();
    }

    const QFont numberFont = AppTheme::instance().numberStyle();
    const QFont textFont = font();
    const QColor lunarColor = ZyContextExtensions::color54(this);
    const QString lunar = lunarText(day);
    // Days outside the month end here with just their lunar text. Their amounts are not loaded, so
    // going on would treat them as days without any bills.
    if (outside) {
        const double top = mode == 0 ? label.bottom() : label.bottom() + 4;
        const QRectF rest(slot.left() + 2, top, slot.width() - 4, mode == 0 ? slot.bottom() - top : 12);
        drawFittedText(painter, rest, lunar, textFont, 10, mode == 0 ? faint : lunarColor);
        return;
    }
    const QStringList texts = cellTexts(day);
    // cellTexts may return a single text that is either an amount or the lunar text. Comparing the
    // words is not enough to tell them apart, so the amounts of the mode must be zero as well.
    // Only then do the text font and the lunar colour apply instead of the number font.
    const bool showsLunar = texts.size() == 1 && texts.first() == lunar && !lunar.isEmpty()
        && (mode == 1   ? NumExtension::isZero(income)
                : mode == 2 ? NumExtension::isZero(payout)
                : mode == 3 ? NumExtension::isZero(income - payout)
                            : NumExtension::isZero(income) && NumExtension::isZero(payout));
    if (showsLunar) {
        const double top = mode == 0 ? label.bottom() : label.bottom() + 4;
        const QRectF rest(slot.left() + 2, top, slot.width() - 4, mode == 0 ? slot.bottom() - top : 12);
        drawFittedText(painter, rest, lunar, textFont, 10, lunarColor);
        return;
    }
    if (mode == 0) {
        const double top = label.bottom();
        const double lineHeight = 13;
        const double start = top + std::max(0.0, (slot.bottom() - top - 2 * lineHeight) / 2);
        // With the heat map on, amounts take the neutral colour, because the tint behind them is
        // made from the income or expense colour already. value() gives an empty text for an index
        // that is not there, and drawFittedText skips it.
        drawFittedText(painter, QRectF(slot.left() + 2, start, slot.width() - 4, lineHeight), texts.value(0),
                       numberFont, 12, heat ? neutral : incomeColor);
        drawFittedText(painter, QRectF(slot.left() + 2, start + lineHeight, slot.width() - 4, lineHeight),
                       texts.value(1), numberFont, 12, heat ? neutral : payoutColor);
        return;
    }
    drawFittedText(painter, QRectF(slot.left() + 2, label.bottom() + 4, slot.width() - 4, 13), texts.value(0),
                   numberFont, 12, heat ? neutral : cellColor);
}

// The arrow buttons come here with -1 or 1. The grid is moved first, then the same steps run as
// for a page turned in the grid itself.
void AppCalendarPage::operateMonth(int delta)
{
    focusedDay_ = CalendarDays::addMonthsClamped(focusedDay_, delta);
    grid_->setFocusedDay(focusedDay_);
    onPageChanged(focusedDay_);
}

void AppCalendarPage::onPageChanged(const QDate &focused)
{
    focusedDay_ = focused;
    // The task object is dropped on purpose, which does not stop the loading. When the target days
    // arrive, the listener on dayTargetIds refreshes the entries and the flags.
    QCoro::Task<> loading = TargetDayManager::instance().loadDayOfTargets(focused.startOfDay());
    Q_UNUSED(loading);
    // selectedDay_ is left as it was, so turning pages changes the month's figures while the bills
    // below stay those of the chosen day.
    rebuild();
}

// Handles a chosen day along one of two paths: a full rebuild() if the shown month changes, or a
// small update if it does not. The earlier selection is noted first, since its cell has to be
// repainted to lose its circle.
void AppCalendarPage::selectDay(const QDate &day, const QDate &focused)
{
    const QDate before = selectedDay_.date();
    selectedDay_ = day == today() ? Clock::now() : day.startOfDay();
    // Shares the choice with the rest of the application. Today carries the present time, any
    // other day its start.
    DataCenter::instance().selectedDay = selectedDay_;
    // The focus has to lie in the month of the chosen day. If the grid reports a focus of 31 May
    // for a tap on 2 June, the focus becomes 2 June, and the page moves on to June.
    const QDate target = focused.year() != day.year() || focused.month() != day.month() ? day : focused;
    // Must be worked out before focusedDay_ is overwritten on the next line; afterwards the
    // comparison would be true every time.
    const bool sameMonth = target.year() == focusedDay_.year() && target.month() == focusedDay_.month();
    focusedDay_ = target;
    if (!sameMonth) {
        rebuild();
        return;
    }
    // A day of the shown month: the header, the weekday row, the summary and
    // the month's queries stay; only the day's query, its target days and
    // the two cells that show the selection change.
    grid_->setFocusedDay(focusedDay_);
    refreshDayQuery();
    rebuildTargetDays();
    grid_->updateDay(before);
    grid_->updateDay(day);
}

void AppCalendarPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the row height depends on the size, so a resize leaves the queries and the texts alone.
    grid_->setRowHeight(controller_->rowHeight(windowWidth()));
}

// Returns the titles as the labels show them now, in the order of the columns, and not as the
// settings would give them.
QStringList AppCalendarPage::weekdayTitles() const
{
    QStringList titles;
    for (const QLabel *label : weekdayLabels_)
        titles.append(label->text());
    return titles;
}

// Builds the entries of the settings menu with the values stored at this moment. The callbacks
// only pass the new choice to the controller and do not redraw the page; that happens through the
// profile listener, which calls rebuild().
QList<QWidget *> AppCalendarPage::buildSettingMenu()
{
    // A copy, not a reference, so all entries are built from the same state of the settings.
    const BillSetting setting = DataCenter::instance().profile().get().bill_setting;
    PullDownMenuItemTheme theme;
    DialogTextStyle text;
    text.size = 15;
    theme.textStyle = text;
    QList<QWidget *> entries;
    const QColor track = ZyContextExtensions::foregroundColor(this);

    auto *week = new ZySelectionWidget<Qt::DayOfWeek>(
        Qt::DayOfWeek(controller_->startingDayOfWeek()),
        [this](std::optional<Qt::DayOfWeek> day) {
            controller_->onStartingDayOfWeekTap(day ? std::optional<int>(int(*day)) : std::nullopt);
            // The selector holds no value of its own: it shows what is stored now.
            if (weekSelector_)
                weekSelector_->comboBox()->setValue(controller_->startingDayOfWeek());
        },
        ZySelectionBase::Type::week);
    weekSelector_ = week;
    PullDownMenuCustomItem::Options weekEntry;
    weekEntry.title = translate(QStringLiteral("星期始于"));
    weekEntry.itemTheme = theme;
    weekEntry.trailing = week;
    // A tap anywhere on the row opens the selector at its end. The pointer is checked first, as
    // the page keeps it beyond this method.
    weekEntry.onTap = [this] {
        if (weekSelector_)
            weekSelector_->openPopup();
    };
    entries.append(new PullDownMenuCustomItem(weekEntry));

    PullDownMenuCustomItem::Options lunarEntry;
    lunarEntry.title = translate(QStringLiteral("农历"));
    lunarEntry.itemTheme = theme;
    // The row itself does not react to taps; the switch at its end handles them. The heat map row
    // is set up in the same way.
    lunarEntry.tappable = false;
    lunarEntry.trailing = new ZyCupertinoSwitch(
        track, [this](bool on) { controller_->setLunar(on); }, std::nullopt, setting.lunar);
    lunarEntry.trailing->setObjectName(QStringLiteral("calendarLunarSwitch"));
    entries.append(new PullDownMenuCustomItem(lunarEntry));

    auto *view = new ZySelectionWidget<CalendarFormat>(
        setting.calendarFormat, [this](std::optional<CalendarFormat> format) { controller_->onCalendarFormatTap(format); },
        ZySelectionBase::Type::calendarView);
    viewSelector_ = view;
    PullDownMenuCustomItem::Options viewEntry;
    viewEntry.title = translate(QStringLiteral("日历视图"));
    viewEntry.itemTheme = theme;
    viewEntry.trailing = view;
    viewEntry.onTap = [this] {
        if (viewSelector_)
            viewSelector_->openPopup();
    };
    entries.append(new PullDownMenuCustomItem(viewEntry));

    PullDownMenuCustomItem::Options heatEntry;
    heatEntry.title = translate(QStringLiteral("热力图"));
    heatEntry.itemTheme = theme;
    heatEntry.tappable = false;
    heatEntry.trailing = new ZyCupertinoSwitch(
        track, [this](bool on) { controller_->setHeatMap(on); }, std::nullopt, setting.hotmap == 1);
    heatEntry.trailing->setObjectName(QStringLiteral("calendarHeatSwitch"));
    entries.append(new PullDownMenuCustomItem(heatEntry));

    auto *data = new ZySelectionWidget<int>(
        controller_->hotMapValueName(), [this](std::optional<int> mode) { controller_->onHotMapTap(mode); },
        ZySelectionBase::Type::hotMap);
    dataSelector_ = data;
    PullDownMenuCustomItem::Options dataEntry;
    dataEntry.title = translate(QStringLiteral("日历数据"));
    dataEntry.itemTheme = theme;
    dataEntry.trailing = data;
    dataEntry.onTap = [this] {
        if (dataSelector_)
            dataSelector_->openPopup();
    };
    entries.append(new PullDownMenuCustomItem(dataEntry));
    return entries;
}
