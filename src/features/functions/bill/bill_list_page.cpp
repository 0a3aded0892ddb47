/*
 * Shows a scrollable list of bills with running totals, a sort menu, an optional filter tab, a
 * keyword pill and a multi-select mode. A state object owns the repository and the filter in
 * force, while the widget builds the header, rows and bottom bar and redraws them from the state's
 * observables. A filter change goes in one order: write it into the repository, restart the totals
 * query, announce filterReplaced, then reload the rows. The totals come either from a BookTotals
 * feed or from SQL streams. Coroutines and menu callbacks hold the page through QPointer, because
 * it may be gone when they resume.
 */
#include "features/functions/bill/bill_list_page.h"

#include "app/app_navigator.h"
#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/countable_amount.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "core/managers/book_manager.h"
#include "core/managers/book_totals.h"
#include "core/managers/sound_manager.h"
#include "core/managers/tag_manager.h"
#include "features/functions/bill/bill_list_bottom.h"
#include "features/functions/bill/bill_list_menu_entry.h"
#include "features/home/home_shell_controller.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/bill_card/bill_page_list.h"
#include "widgets/bill_card/check_bill_card.h"
#include "widgets/bill_card/normal_bill_card.h"
#include "widgets/book_cover.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/fliter_tab/fliter_tab.h"
#include "widgets/focus_ring.h"
#include "widgets/left_out_note.h"
#include "widgets/list_sheet_header.h"
#include "widgets/loadmore_widget.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/response_layouts/responsive_layout_scope.h"
#include "widgets/responsive_navigator.h"
#include "widgets/title_bar_colors.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"
#include "widgets/zy_tap_surface.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <type_traits>

namespace {

constexpr double kSortMenuWidth = 200;
constexpr double kTagMenuWidth = 220;
constexpr double kMenuRadius = 8;
constexpr int kRowMarginInDialog = 8;

// The filter as the repository takes it: a list of bill types always
// brings their sub-types along.
BillQueryFilter withSubTypesWhenTyped(BillQueryFilter filter)
{
    // An empty type list leaves includeSubType as the caller set it; a filter on type 5, say,
    // comes back with it switched on.
    if (!filter.tids.isEmpty())
        filter.includeSubType = true;
    return filter;
}

QString idsPart(const QList<qint64> &ids)
{
    return JsonKinds::idListText(ids);
}

// An unset value becomes "null" so that it differs from a set zero or false: no minimum amount
// gives "null", a minimum of 0 gives "0".
template<class T> QString scalarPart(const std::optional<T> &value)
{
    if (!value)
        return QStringLiteral("null");
    if constexpr (std::is_same_v<T, bool>)
        return *value ? QStringLiteral("true") : QStringLiteral("false");
    else
        return QString::number(*value);
}

QString boolPart(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString rangePart(const BillDateRange &range)
{
    // The separator keeps the two ends apart: a range that starts at 1000 ms and has no end gives
    // "1000|", and a fully open range gives "null|".
    const QString start = range.start ? QString::number(range.start->toMSecsSinceEpoch()) : QStringLiteral("null");
    const QString end = range.end ? QString::number(range.end->toMSecsSinceEpoch()) : QString();
    return start + QLatin1Char('|') + end;
}

// The root navigator's single step back: the dialog on top of the main
// window, else the page on top of its stack. False when there is neither.
bool popRootNavigatorOnce()
{
    if (QWidget *root = zyRootContext()) {
        // A dialog counts as the single step: once it is told to close, the page stack below it is
        // left alone.
        if (ZyDialogHost *host = ZyDialogHost::of(root, false); host && host->top()) {
            host->top()->close(std::nullopt);
            return true;
        }
    }
    // The bottom page of the stack stays, so popping needs at least two routes.
    if (AppNavigator *navigator = AppNavigator::global(); navigator && navigator->routeStack().size() > 1)
        return navigator->pop();
    return false;
}

} // namespace

// ---- state ----

BillListPageState::BillListPageState(BillQueryFilter filter, BillListPageOptions options, QObject *parent)
    : QObject(parent)
    , options_(std::move(options))
    , initialFilter_(filter)
{
    // initialFilter_ has already copied the filter as handed in, before the move below and before
    // sub-types are switched on. With showAll off, refunds and shouxufei bills are left out; with
    // it on, both are listed. The two sub-bill rules don't depend on the options.
    BillRepositoryOptions leaveOut;
    leaveOut.excludeRefund = !options_.showAll;
    leaveOut.excludeShouxufei = !options_.showAll;
    leaveOut.excludeSubCombine = true;
    leaveOut.excludeSubSplit = false;
    repository_ = std::make_unique<BillRepository>(withSubTypesWhenTyped(std::move(filter)), leaveOut);
    // Subscribed before any page can load, so that no event between the
    // first page and the subscription is missed.
    repository_->init();

    // The stored value is set before the listener is attached, so restoring it does not write it
    // straight back to the store. Later changes, such as the switch in the sort menu, are saved by
    // this listener.
    KeyValueStore &store = KeyValueStore::instance();
    defaultBook.set(store.readBool(QString::fromLatin1(kDefaultBookKey)));
    defaultBook.listen(
        this, [](bool value) { KeyValueStore::instance().write(QString::fromLatin1(kDefaultBookKey), value); });
}

BillListPageState::~BillListPageState()
{
    // The counterpart of init() in the constructor.
    repository_->dispose();
}

const BillQueryFilter &BillListPageState::filter() const
{
    return repository_->filter();
}

OrderType BillListPageState::order() const
{
    return repository_->orderType();
}

// Fingerprint of what the totals depend on, compared by ensureBillIncomeSummaryStream() to decide
// whether the running query still fits. The sort order is not part of it, since reordering rows
// leaves their sums alone. A filter field that affects the totals has to appear here, or changing
// that field alone would keep the old query running.
QString BillListPageState::billIncomeSummaryStreamDedupeKey() const
{
    const BillQueryFilter &f = filter();
    const QStringList parts {
        boolPart(options_.settle),
        boolPart(f.chartIncomeList),
        idsPart(f.bids),
        idsPart(f.cids),
        idsPart(f.tids),
        idsPart(f.tagIds),
        idsPart(f.memberIds),
        idsPart(f.payerMids),
        idsPart(f.contactIds),
        idsPart(f.merchantIds),
        idsPart(f.excludeRids),
        idsPart(f.incomes),
        scalarPart(f.income),
        scalarPart(f.rbid),
        scalarPart(f.insId),
        scalarPart(f.excludeBudget),
        scalarPart(f.noStatistics),
        QStringLiteral("null"),
        scalarPart(f.localOnly),
        f.keyword.value_or(QString()),
        scalarPart(f.minAmount),
        scalarPart(f.maxAmount),
        boolPart(f.includeSubType),
        rangePart(f.range),
        rangePart(f.createTimeRange),
    };
    return parts.join(QLatin1Char('|'));
}

IncomeQuery BillListPageState::listIncomeQuery() const
{
    // The totals count what the list lists: the list's own query, with its
    // keyword and its fee-bill rule; refunds and reimbursements never count.
    const BillQuery list = repository_->billQuery(std::nullopt, std::nullopt);
    // Grouping is off because the listener takes the first row as the grand total. Refunds are
    // excluded here even when showAll lists them, so the count can be lower than the number of
    // rows.
    IncomeQuery query;
    query.where = list.where;
    query.listConditions = true;
    query.groupEnable = false;
    query.keyword = list.keyword;
    query.excludeRefund = true;
    query.excludeShouxufei = list.excludeShouxufei;
    // In settle mode the payer restriction is dropped from the totals; rowOptions() drops it from
    // the rows' filter in the same way.
    if (options_.settle)
        query.where.payerMids.clear();
    return query;
}

IncomeQuery BillListPageState::headerIncomeQuery(const BillTotalsPeriod &period) const
{
    // A header's period within the list's own range.
    IncomeQuery query = listIncomeQuery();
    // Narrows the copied query in place to the overlap of both ranges. For a list from 10 March to
    // 20 April, the header for March asks for 10 to 31 March and the one for April for 1 to 20
    // April. Where the list has no bound on a side, the period's own bound is used.
    BillWhereFilter &where = query.where;
    where.begin = where.begin ? std::max(*where.begin, period.begin) : period.begin;
    where.end = where.end ? std::min(*where.end, period.end) : period.end;
    query.group = period.unit;
    return query;
}

// Starts the totals for the filter in force, or keeps the running ones. It reads the filter from
// the repository, so call it after the filter has been changed, not before.
void BillListPageState::ensureBillIncomeSummaryStream()
{
    const QString key = billIncomeSummaryStreamDedupeKey();
    // A live stream is required as well as an equal key, so a call after a failed start tries
    // again instead of settling for blank totals.
    if (summaryStream_ && summaryKey_ == key)
        return;
    summaryKey_ = key;
    const IncomeQuery query = listIncomeQuery();
    summaryStream_.reset();
    leftOutStream_.reset();
    totalsFeed_.reset();
    // Blank values stand until the new query reports, so the previous filter's sums don't linger
    // beside the new rows.
    summary.set(SQLIncomeBean {});
    leftOut.set({});
    // When BookTotals can answer the query, its feed delivers both the sums and the left-out
    // bills, and neither SQL stream is opened.
    if (BookTotals::answers(query)) {
        followSummedTotals(query);
        return;
    }
    try {
        summaryStream_ = BillController::instance().queryIncomeStream(query);
    } catch (const std::exception &error) {
        // The totals stay blank after a failure here, and the left-out query is not attempted; the
        // rows load independently of both.
        logError(QStringLiteral("bill list totals"), error);
        return;
    }
    // An empty result counts as blank totals, which in turn makes the page hide its bottom bar.
    summaryStream_->listen(this, [this](const QList<SQLIncomeBean> &rows) {
        summary.set(rows.isEmpty() ? SQLIncomeBean {} : rows.first());
    });
    try {
        leftOutStream_ = BillController::instance().queryLeftOutStream(query);
    } catch (const std::exception &error) {
        // The totals stream already runs at this point and goes on; just the note about left-out
        // bills stays empty.
        logError(QStringLiteral("bill list left-out bills"), error);
        return;
    }
    leftOutStream_->listen(this, [this](const QList<qint64> &rids) {
        CountableAmount::logLeftOut(rids, QStringLiteral("the bill list's totals"));
        leftOut.set(rids);
    });
}

// The in-memory counterpart of the two SQL streams: one feed fills summary and leftOut. Both keep
// the blank values set by the caller until the feed first reports a change.
void BillListPageState::followSummedTotals(const IncomeQuery &query)
{
    try {
        totalsFeed_ = std::make_unique<BookTotalsFeed>(BookTotals::ofStatement(query));
    } catch (const std::exception &error) {
        logError(QStringLiteral("bill list totals"), error);
        return;
    }
    // The raw pointer is valid whenever the slot runs, because totalsFeed_ owns the feed and a Qt
    // connection ends with its sender.
    const BookTotalsFeed *feed = totalsFeed_.get();
    connect(feed, &BookTotalsFeed::changed, this, [this, feed] {
        const BookTotals &totals = feed->keeper();
        const BookTotal all = totals.sum();
        SQLIncomeBean row;
        row.income = all.income;
        row.payout = all.payout;
        row.count = all.count;
        summary.set(row);
        // Compared first so that a feed change which alters only the sums doesn't log the same
        // left-out bills again.
        if (totals.leftOut() != leftOut.get()) {
            CountableAmount::logLeftOut(totals.leftOut(), QStringLiteral("the bill list's totals"));
            leftOut.set(totals.leftOut());
        }
    });
}

WatchedQueryBase *BillListPageState::summaryStream() const
{
    return summaryStream_.get();
}

// Errors are logged and go no further, so a caller awaiting this continues normally and cannot
// tell a failed reload from a good one.
QCoro::Task<> BillListPageState::reload()
{
    try {
        co_await repository_->reload();
    } catch (const std::exception &error) {
        logError(QStringLiteral("bill list reload"), error);
    }
}

QCoro::Task<> BillListPageState::removeKeyword()
{
    // The keyword is cleared first because everything after it reads the repository's filter: the
    // totals key, the header that swaps the pill for the title, and the reload.
    repository_->filter().keyword.reset();
    ensureBillIncomeSummaryStream();
    Q_EMIT filterReplaced();
    co_await reload();
}

QCoro::Task<> BillListPageState::applyFilter(const BillQueryFilter &reported)
{
    BillQueryFilter &inForce = repository_->filter();
    // Writes through the reference, so the repository itself now holds the new filter.
    // initialFilter_ is untouched and still tells what the page was opened with.
    inForce = withSubTypesWhenTyped(reported);
    inForce.excludeBudget = reported.excludeBudget;
    inForce.noStatistics = reported.noStatistics;
    ensureBillIncomeSummaryStream();
    Q_EMIT filterReplaced();
    co_await reload();
}

QCoro::Task<> BillListPageState::setOrder(OrderType order)
{
    // QCoro tasks start at once, so the sound plays alongside and the reload doesn't wait for it.
    QCoro::Task<> sound = SoundManager::instance().play();
    Q_UNUSED(sound);
    repository_->setOrderType(order);
    // Sent before the reload so the row options already match the new order when rows arrive:
    // month grouping goes off when leaving a date order. The totals are not restarted, as they
    // don't depend on order.
    Q_EMIT orderChanged();
    co_await reload();
}

void BillListPageState::onBottomMode(int mode)
{
    // Mode 0 is the bar at rest, and any mode above it is a form of selecting. Going back to rest
    // drops the ticks, so the next selection starts empty.
    if (mode > 0) {
        selectionMode.set(true);
        return;
    }
    selectionMode.set(false);
    selection.set({});
}

void BillListPageState::afterBatchDelete()
{
    // Without this the ids of deleted bills would stay ticked and be counted in the next batch.
    // Selection mode itself stays on.
    selection.set({});
}

void BillListPageState::setChecked(qint64 rid, bool checked)
{
    // Edits a copy and sets it as a whole, since it is the set() call that tells the listeners.
    // Ticking a bill twice changes nothing.
    QSet<qint64> now = selection.get();
    if (checked)
        now.insert(rid);
    else
        now.remove(rid);
    selection.set(now);
}

// Builds "group · tag" for a page opened on exactly one tag: a tag "Lunch" whose father is the
// group "Food" gives "Food · Lunch". It goes by the initial filter, so choices made later in the
// filter tab don't rename the page. The plain options title is returned when there is no toolbar,
// when several tags or none were given, or when the tag or its group can't be found.
QString BillListPageState::resolveTagBillListTitle() const
{
    if (!options_.tagToolbar || initialFilter_.tagIds.size() != 1)
        return options_.title;
    const qint64 id = initialFilter_.tagIds.first();
    const QList<TagBean> &tags = TagManager::instance().tags();
    const TagBean *tag = nullptr;
    for (const TagBean &candidate : tags) {
        // Shared tags are passed over, so an id that belongs to a shared tag alone ends in the
        // plain title.
        if (candidate.tagId == id && !candidate.isShare()) {
            tag = &candidate;
            break;
        }
    }
    if (!tag)
        return options_.title;
    // A missing father and a father of 0 both mean the default group, which has no entry of its
    // own among the tags and so gets a translated name.
    const qint64 father = tag->father.value_or(0);
    QString group;
    if (father == 0) {
        group = translate(QStringLiteral("默认分组"));
    } else {
        for (const TagBean &candidate : tags) {
            // A group is itself a top-level tag; a father that has a father of its own is not
            // accepted.
            if (candidate.tagId == father && !candidate.isShare() && candidate.father.value_or(0) == 0) {
                group = candidate.name;
                break;
            }
        }
    }
    if (group.isEmpty())
        return options_.title;
    return group + QStringLiteral(" · ") + tag->name;
}

QString BillListPageState::appBarTitleText() const
{
    const QString title = options_.tagToolbar ? resolveTagBillListTitle() : options_.title;
    return title.isEmpty() ? translate(QStringLiteral("账单列表")) : title;
}

// Month headers need neighbouring rows to share a month. Sorted by amount or by time of change,
// the same month would turn up again and again, so those orders go ungrouped.
bool BillListPageState::groupsByBillTime() const
{
    return order() == OrderType::DateDesc || order() == OrderType::DateAsc;
}

bool BillListPageState::showsBookLabel() const
{
    // The label helps when rows can come from different books, so it takes both more than one
    // existing book and a filter that spans several.
    return BookManager::instance().allBooks().size() > 1 && filter().multiBook();
}

NormalBillCardOptions BillListPageState::rowOptions(std::optional<bool> inDialog) const
{
    NormalBillCardOptions options = NormalBillCardOptions::fromProfile();
    options.bookEnable = showsBookLabel();
    // An unknown place counts as a dialog: nullopt and true give a side margin of 8, false gives
    // 0.
    const int margin = inDialog.value_or(true) ? kRowMarginInDialog : 0;
    options.margin = QMargins(margin, 0, margin, 0);
    options.group = GroupUnit::month;
    options.groupEnable = groupsByBillTime();
    options.dividerEnable = true;
    // Works on a copy, so clearing the payers for the cards leaves the repository's filter, and
    // with it the list query, as it was.
    BillQueryFilter rows = filter();
    if (options_.settle)
        rows.payerMids.clear();
    options.filter = rows;
    return options;
}

// ---- page ----

BillListPage::BillListPage(BillQueryFilter filter, BillListPageOptions options, QWidget *parent)
    : QWidget(parent)
    , state_(new BillListPageState(std::move(filter), std::move(options), this))
{
    setObjectName(QStringLiteral("billListPage"));
    // The page must be able to take focus itself, or Escape and the selection keys would not reach
    // keyPressEvent() when neither the rows nor a button has it.
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(buildBody(), 1);

    // The filter tab is handed the new filter too, because the change may come from elsewhere,
    // such as the keyword pill. The pointer is null when the page was opened without the tab.
    connect(state_, &BillListPageState::filterReplaced, this, [this] {
        refreshHeader();
        refreshRowOptions();
        if (filterTab_)
            filterTab_->setFilter(state_->filter());
    });
    state_->summary.listen(this, [this](const SQLIncomeBean &) { refreshBottom(); });
    state_->leftOut.listen(this, [this](const QList<qint64> &) { refreshBottom(); });
    state_->selectionMode.listen(this, [this](bool) { refreshRowOptions(); });
    connect(state_, &BillListPageState::orderChanged, this, [this] { refreshRowOptions(); });
    // A tick changes no row's content or position, so a repaint is enough and the model is not
    // rebuilt.
    state_->selection.listen(this, [this](const QSet<qint64> &) { list_->viewport()->update(); });
    BillRepository &repository = state_->repository();
    repository.bills().listen(this, [this](const QList<BillBean> &) { refreshRows(); });
    repository.noMore().listen(this, [this](bool noMore) { loadMore_->setFinished(noMore); });
    // The title may contain a tag and its group by name, so renaming or moving either has to reach
    // the header.
    connect(&TagManager::instance().observableTags(), &ObservableBase::changed, this, [this] { refreshHeader(); });
    ResponsiveNavigator::followPlace(this, [this] { refreshRowOptions(); });

    // Comes after the listeners so the first totals find refreshBottom() attached. The refreshes
    // below then put the widgets into their starting state without waiting for a change.
    state_->ensureBillIncomeSummaryStream();
    refreshHeader();
    refreshRowOptions();
    refreshBottom();
}

BillListPage::~BillListPage()
{
    // An open menu acts on this page and its state, so it must not outlast them.
    if (menu_)
        menu_->close();
}

QWidget *BillListPage::buildHeader()
{
    header_ = new ListSheetHeader([this] { scrollToTop(); },
                                  [](const QWidget *place) { return standardThemeAt(place).appBarBackground; }, this);
    header_->setObjectName(QStringLiteral("billListHeader"));
    header_->setFixedHeight(kHeaderHeight);
    auto *row = new QHBoxLayout(header_);
    row->setContentsMargins(4, 0, 8, 0);
    row->setSpacing(2);
    auto *back = new ZyBackButton([this] { leave(); }, std::nullopt, header_);
    back->setObjectName(QStringLiteral("billListBack"));
    row->addWidget(back);

    titleArea_ = new QStackedWidget(header_);
    titleArea_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    title_ = new QLabel(titleArea_);
    title_->setObjectName(QStringLiteral("billListTitle"));
    PageKit::style(
        title_, PageKit::TextLook {.size = double(standardThemeAt(this).appBarTitleSize), .weight = QFont::DemiBold});
    title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title_->setContentsMargins(8, 0, 0, 0);
    auto *pillHolder = new QWidget(titleArea_);
    auto *pillRow = new QHBoxLayout(pillHolder);
    pillRow->setContentsMargins(8, 0, 8, 0);
    auto *pill = new KeywordPill(
        [this] {
            QPointer<BillListPage> self(this);
            // Deferred: the pill goes away with the keyword.
            QTimer::singleShot(0, this, [self] {
                if (!self)
                    return;
                QCoro::Task<> clearing = self->state_->removeKeyword();
                Q_UNUSED(clearing);
                // The pill disappears with the keyword, so focus goes back to the page and its
                // keys keep working.
                self->setFocus(Qt::OtherFocusReason);
            });
        },
        16, pillHolder);
    pill->setObjectName(QStringLiteral("billListKeywordPill"));
    pill_ = pill;
    pillRow->addWidget(pill);
    pillRow->addStretch(1);
    // The order fixes the indexes: 0 is the title and 1 the pill. refreshHeader() and
    // keywordPill() rely on them.
    titleArea_->addWidget(title_);
    titleArea_->addWidget(pillHolder);
    row->addWidget(titleArea_, 1);

    const BillListPageOptions &options = state_->options();
    if (options.searchEnable) {
        searchButton_ = new ZyAppbarIconButton(
            AppIcon::search, [this] { onSearch(); }, {}, header_);
        searchButton_->setObjectName(QStringLiteral("billListSearch"));
        searchButton_->setAccessibleName(translate(QStringLiteral("搜索")));
        row->addWidget(searchButton_);
    }
    // Without a toolbar tagButton_ stays null, which openTagMenu() checks for.
    if (options.tagToolbar) {
        tagButton_ = new ZyAppbarIconButton(
            AppIcon::moreHoriz, [this] { openTagMenu(); }, {}, header_);
        tagButton_->setObjectName(QStringLiteral("billListTagMenu"));
        tagButton_->setAccessibleName(translate(QStringLiteral("更多")));
        row->addWidget(tagButton_);
    }
    sortButton_ = new ZyAppbarIconButton(
        AppIcon::sort, [this] { openSortMenu(); }, {}, header_);
    sortButton_->setObjectName(QStringLiteral("billListSortMenu"));
    sortButton_->setAccessibleName(translate(QStringLiteral("排序")));
    row->addWidget(sortButton_);
    return header_;
}

QWidget *BillListPage::buildBody()
{
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("billListBody"));
    // body_ has no layout of its own. Its resize and show events are caught in eventFilter(),
    // which calls placeBody(); without the filter the column and the tab would keep stale
    // geometry.
    body_->installEventFilter(this);
    column_ = new QWidget(body_);
    auto *layout = new QVBoxLayout(column_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The headers' totals count what the rows list, as the bar's do.
    QPointer<BillListPageState> state(state_);
    auto *headerTotals = new LiveBillTotals(
        [state](const NormalBillCard &, const BillTotalsPeriod &period) {
            return state ? state->headerIncomeQuery(period) : IncomeQuery {};
        },
        this);
    list_ = new BillListView(column_, headerTotals);
    setUpPageBillList(list_, QStringLiteral("billListRows"));
    // Lets the page see key presses before the rows do.
    list_->installEventFilter(this);
    LoadMore::Options more;
    // Neither the page nor its state asks for a first load on opening, so the empty list has to
    // set it off.
    more.loadWhenEmpty = true;
    more.finished = state_->repository().noMore().get();
    loadMore_ = repositoryLoadMore(list_, &state_->repository(), more, column_);
    layout->addWidget(loadMore_, 1);

    // The bar works on the same selection set as the row ticks, passed by pointer, so both see one
    // set. It reports its mode back through onBottomMode(), which turns the cards into tickable
    // ones.
    bottom_ = new BillListBottom(
        state_->summary.get(), [this](int mode) { state_->onBottomMode(mode); }, &state_->selection,
        [this] { state_->afterBatchDelete(); }, &state_->repository(), column_);
    leftOutNote_ = new LeftOutNote(column_);
    leftOutNote_->setObjectName(QStringLiteral("billListLeftOutNote"));
    layout->addWidget(leftOutNote_);
    layout->addWidget(bottom_);

    if (state_->options().showFilterTab) {
        // The tab gets the filter in force as well as the one the page was opened with. Its
        // changes go through applyFilter(), which answers with filterReplaced and so updates the
        // tab in turn.
        filterTab_ = new FliterTab(
            state_->filter(), state_->initialFilter(),
            [this](const BillQueryFilter &filter) {
                QCoro::Task<> applying = state_->applyFilter(filter);
                Q_UNUSED(applying);
            },
            standardThemeAt(this).appBarBackground, body_);
        filterTab_->raise();
    }
    return body_;
}

void BillListPage::placeBody()
{
    const int top = filterTab_ ? FliterTab::kTabHeight : kTopWithoutTab;
    // The height is held at zero or more, because the body can be shorter than the strip kept free
    // at the top while the window is being laid out.
    column_->setGeometry(0, top, body_->width(), std::max(0, body_->height() - top));
    if (filterTab_) {
        filterTab_->setGeometry(0, 0, body_->width(), FliterTab::kTabHeight);
        filterTab_->raise();
    }
}

bool BillListPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == body_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeBody();
    // The rows would take Ctrl+A for their own selection.
    if (watched == list_ && event->type() == QEvent::KeyPress && handleSelectionKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

// Reached two ways: from eventFilter() when the rows have the focus, and from keyPressEvent()
// otherwise. Returning false lets the key take its usual course, which is what happens while the
// bar is hidden or at rest.
bool BillListPage::handleSelectionKey(QKeyEvent *event)
{
    BillListBottom *bar = bottom();
    if (!bar || bar->mode() == 0)
        return false;
    if (event->matches(QKeySequence::SelectAll)) {
        event->accept();
        QCoro::Task<> selecting = bar->onSelectAll();
        Q_UNUSED(selecting);
        return true;
    }
    // Select-all works in each selecting mode, but Delete works in mode 1 alone and without
    // modifiers, so Shift+Delete does nothing here.
    if (bar->mode() == 1 && event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        event->accept();
        QCoro::Task<> deleting = bar->onDelete();
        Q_UNUSED(deleting);
        return true;
    }
    return false;
}

BillListBottom *BillListPage::bottom() const
{
    // isHidden() asks about the bar's own state, set in refreshBottom(), and not whether its
    // parents are on screen yet, as isVisible() would.
    return bottom_ && !bottom_->isHidden() ? bottom_ : nullptr;
}

ZyTapSurface *BillListPage::keywordPill() const
{
    return titleArea_->currentIndex() == 1 ? pill_ : nullptr;
}

void BillListPage::refreshHeader()
{
    const std::optional<QString> &keyword = state_->filter().keyword;
    // A keyword takes the title's place; one that is set but empty counts as none.
    if (keyword && !keyword->isEmpty()) {
        static_cast<KeywordPill *>(pill_)->setKeyword(*keyword);
        titleArea_->setCurrentIndex(1);
        return;
    }
    const QColor ink = TitleBarColors::titleColor(this);
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, ink);
    title_->setPalette(palette);
    title_->setText(state_->appBarTitleText());
    titleArea_->setCurrentIndex(0);
}

// Rebuilds everything a card depends on besides its bill. The options are copied into the card
// factory below, so a change to the filter, order, selection mode or place has to come through
// here to show.
void BillListPage::refreshRowOptions()
{
    BillListModel *model = list_->billModel();
    const NormalBillCardOptions options = state_->rowOptions(ResponsiveNavigator::maybeRouteIsDialog(this));
    model->setRowOptions(options);
    if (!state_->selectionMode.get()) {
        // An empty factory puts the model back to its ordinary cards.
        model->setCardFactory({});
    } else {
        QPointer<BillListPageState> state(state_);
        // The tick state is looked up when a card is made rather than captured, so each new card
        // shows the current selection. The state is held through QPointer because the factory
        // lives in the model, not in the state.
        model->setCardFactory([state, options](const BillBean &bill, const std::optional<BillBean> &previous,
                                               const std::optional<BillBean> &next) -> std::unique_ptr<NormalBillCard> {
            CheckBillCardOptions check = CheckBillCardOptions::fromRowOptions(options, previous, next);
            const qint64 rid = bill.rid.value_or(0);
            check.isChecked = state && state->selection.get().contains(rid);
            check.onChanged = [state, rid](bool checked) {
                if (state)
                    state->setChecked(rid, checked);
            };
            // While selecting, a tap must not open the bill's details.
            check.tapToDetail = false;
            // The filter in force as it is.
            check.filter = state ? std::optional(state->filter()) : options.filter;
            return std::make_unique<CheckBillCard>(bill, std::move(check));
        });
    }
    // Comes last so the rows are rebuilt with the options and factory just set.
    refreshRows();
}

void BillListPage::refreshRows()
{
    // The model starts over with every change of the list: the place the
    // user scrolled to stays where it was.
    QScrollBar *bar = list_->verticalScrollBar();
    // Both positions are read before setBills(), which loses them.
    const int at = bar->value();
    const int keyboardRow = list_->keyboardRow();
    // The row is remembered by bill id, since its index may shift: if bill 42 sits in row 3 and a
    // new bill arrives above it, the highlight belongs in row 4.
    std::optional<qint64> keyboardRid;
    if (keyboardRow >= 0 && keyboardRow < list_->billModel()->bills().size())
        keyboardRid = list_->billModel()->bills().at(keyboardRow).rid;
    const QList<BillBean> &bills = state_->repository().billList();
    list_->billModel()->setBills(bills);
    // Cleared first, so no row stays highlighted when the bill is no longer in the list.
    list_->setKeyboardRow(-1);
    if (keyboardRid) {
        for (qsizetype row = 0; row < bills.size(); ++row) {
            if (bills.at(row).rid == keyboardRid) {
                // Follows its bill when an edit moved it.
                list_->setKeyboardRow(int(row));
                break;
            }
        }
    }
    // The old offset is restored just when no keyboard row was found again. The layout is forced
    // first because a scroll bar clamps its value to its current range, and before the layout that
    // range doesn't cover the new rows.
    if (at > 0 && list_->keyboardRow() < 0) {
        list_->doItemsLayout();
        bar->setValue(at);
    }
    loadMore_->setFinished(state_->repository().noMore().get());
}

void BillListPage::refreshBottom()
{
    const SQLIncomeBean &summary = state_->summary.get();
    // Summary and left-out changes both lead here and may arrive in either order, so both values
    // are read afresh from the state.
    bottom_->setSummary(summary);
    leftOutNote_->setCount(int(state_->leftOut.get().size()));
    // Without bills there is no bar, and so no selection mode either; it
    // comes back at rest.
    if (summary.count == 0)
        bottom_->setMode(0);
    bottom_->setVisible(summary.count != 0);
}

void BillListPage::scrollToTop()
{
    // Made on first use and then kept, so repeated taps on the header share one object.
    if (!scroll_)
        scroll_ = std::make_unique<ListScrollToTop>(list_);
    scroll_->run();
}

void BillListPage::openSortMenu()
{
    // A second press on the button closes the open menu instead of opening another.
    if (menu_) {
        menu_->close();
        return;
    }
    PullDownMenuOptions options;
    options.routeTheme.width = kSortMenuWidth;
    options.routeTheme.borderRadius = kMenuRadius;
    QPointer<BillListPage> self(this);
    menu_ = PullDownMenu::open(
        sortButton_,
        [self](PullDownMenu *menu) -> QList<QWidget *> {
            if (!self)
                return {};
            BillListPageState *state = self->state_;
            QList<QWidget *> entries;
            // Tied both ways to defaultBook: flipping the switch sets the value, which the state's
            // listener stores, and a change from elsewhere moves the switch. The second tie is
            // bound to the switch and ends with it.
            auto *toggle = new ZyCupertinoSwitch(
                ZyContextExtensions::tintColor(self), [state](bool value) { state->defaultBook.set(value); },
                std::nullopt, state->defaultBook.get());
            toggle->setObjectName(QStringLiteral("billListDefaultBookSwitch"));
            state->defaultBook.listen(toggle, [toggle](bool value) { toggle->setValue(value); });
            PullDownMenuCustomItem::Options book;
            book.title = translate(QStringLiteral("默认账本"));
            book.subtitle = translate(QStringLiteral("是否默认选中当前账本"));
            book.trailing = toggle;
            // The row itself doesn't react to taps; the switch does the work.
            book.tappable = false;
            // The subtitle keeps to one line beside the switch where it can.
            PullDownMenuItemTheme compact;
            DialogTextStyle small;
            small.size = 11;
            compact.subtitleTextStyle = small;
            book.itemTheme = compact;
            entries.append(new PullDownMenuCustomItem(book));
            entries.append(new BillListMenuGap);
            for (const OrderType order : {OrderType::DateDesc, OrderType::DateAsc, OrderType::ModifyDesc,
                                          OrderType::AmountDesc, OrderType::AmountAsc}) {
                BillListMenuEntry::Options entry;
                entry.title = desc(order);
                // Read once while the menu is built, which is enough because choosing an order
                // closes the menu.
                entry.selected = state->order() == order;
                entry.onTap = [self, menu, order] {
                    menu->close();
                    if (!self)
                        return;
                    QCoro::Task<> sorting = self->state_->setOrder(order);
                    Q_UNUSED(sorting);
                };
                auto *item = new BillListMenuEntry(entry);
                item->setObjectName(QStringLiteral("billListOrder%1").arg(int(order)));
                entries.append(item);
            }
            return entries;
        },
        options);
}

void BillListPage::openTagMenu()
{
    const std::optional<BillListTagToolbarConfig> &config = state_->options().tagToolbar;
    // The builder below dereferences tagToolbar without asking again, so it relies on this check.
    if (!config || !tagButton_)
        return;
    if (menu_) {
        menu_->close();
        return;
    }
    PullDownMenuOptions options;
    options.routeTheme.width = kTagMenuWidth;
    options.routeTheme.borderRadius = kMenuRadius;
    QPointer<BillListPage> self(this);
    menu_ = PullDownMenu::open(
        tagButton_,
        [self](PullDownMenu *menu) -> QList<QWidget *> {
            if (!self)
                return {};
            QList<QWidget *> entries;
            auto *title = new BillListMenuTitle;
            const auto titleText = [self] {
                if (!self)
                    return QString();
                // The resolver already falls back to the options title, so the toolbar's own title
                // is used when that one is empty too.
                const QString resolved = self->state_->resolveTagBillListTitle();
                return resolved.isEmpty() ? self->state_->options().tagToolbar->title : resolved;
            };
            title->setText(titleText());
            // The tag may be renamed or moved while the menu is open.
            QObject::connect(&TagManager::instance().observableTags(), &ObservableBase::changed, title,
                             [title, titleText] { title->setText(titleText()); });
            entries.append(title);
            // The code is what the action receives, not the position: the third row passes 4 and
            // the last one passes 3. Reordering the rows is harmless, but changing a code changes
            // what the action is told.
            const struct
            {
                const char *text;
                AppIcon icon;
                int code;
                bool destructive;
            } items[] = {
                {"修改", AppIcon::edit, 1, false},
                {"停用", AppIcon::removeCircleOutline, 2, false},
                {"移至其他分组", AppIcon::swapHoriz, 4, false},
                {"删除", AppIcon::deleteOutline, 3, true},
            };
            for (const auto &item : items) {
                BillListMenuEntry::Options entry;
                entry.title = translate(QString::fromUtf8(item.text));
                entry.icon = item.icon;
                entry.destructive = item.destructive;
                const int code = item.code;
                entry.onTap = [self, menu, code] {
                    menu->close();
                    if (!self)
                        return;
                    QCoro::Task<> acting = self->afterTagBillListToolbarAction(code);
                    Q_UNUSED(acting);
                };
                auto *made = new BillListMenuEntry(entry);
                made->setObjectName(QStringLiteral("billListTagAction%1").arg(code));
                entries.append(made);
            }
            return entries;
        },
        options);
}

QCoro::Task<> BillListPage::afterTagBillListToolbarAction(int code)
{
    // The action may take long or close the page, so the page is checked again before it is
    // touched.
    QPointer<BillListPage> self(this);
    // Copied into the coroutine, so the function stays alive even if the page and its options go
    // while it runs.
    const std::function<QCoro::Task<>(int)> action = state_->options().tagToolbar->action;
    if (action) {
        try {
            co_await action(code);
        } catch (const std::exception &error) {
            logError(QStringLiteral("tag action"), error);
        }
    }
    if (!self)
        co_return;
    // Reloads after a failed action as well, since it may have changed something before it threw.
    co_await self->state_->reload();
}

void BillListPage::onSearch()
{
    // The results open in the home shell, so without one the page stays open and just shows a
    // message.
    if (!HomeShellController::find()) {
        showToast(translate(QStringLiteral("请先进入首页")));
        return;
    }
    BillQueryFilter query = state_->filter();
    const QList<qint64> &initialTags = state_->initialFilter().tagIds;
    // Tags go back to those the page was opened with. Opened on tag 5 and widened to 5 and 8 in
    // the tab, the search still starts from tag 5; a page opened without tags passes on the
    // current ones. The rest of the filter goes along as it stands.
    query.tagIds = initialTags.isEmpty() ? state_->filter().tagIds : initialTags;
    HomeShellController::StatisticsRequest request;
    request.showFilterTab = true;
    request.searchEnable = state_->options().searchEnable;
    request.showAll = state_->options().showAll;
    request.excludeSubCombine = state_->repository().options().excludeSubCombine;
    request.excludeSubSplit = state_->repository().options().excludeSubSplit;
    HomeShellController::openStatisticsWithBillQuery(query, request);
    // Without a tag toolbar or the explicit option, the page stays where it is beneath the
    // statistics.
    if (state_->options().tagToolbar || state_->options().dismissHostWhenOpeningStatistics)
        dismissHostAfterJumpToHomeStatistics();
}

void BillListPage::dismissHostAfterJumpToHomeStatistics()
{
    QPointer<BillListPage> self(this);
    // Deferred so the page isn't closed from inside its own button's click. The timer has no
    // context object, so the root step below runs even if the page has gone by then.
    QTimer::singleShot(0, [self] {
        if (self) {
            // The page is taken off its own navigator first, where that can pop, and the dialog or
            // route that hosts it follows with the root step.
            if (ResponsiveLayoutScopeState *scope = ResponsiveNavigator::maybeOf(self); scope && scope->canPop())
                scope->pop();
        }
        popRootNavigatorOnce();
    });
}

// Creates no page: it takes one step back in the root navigator and shows the filter in the home
// statistics instead. The step back comes first, so it also happens when there is no home shell
// and just the message appears.
void BillListPage::show(QWidget *context, const BillQueryFilter &filter, bool showFilterTab, bool searchEnable,
                        bool showAll)
{
    Q_UNUSED(context);
    popRootNavigatorOnce();
    if (!HomeShellController::find()) {
        showToast(translate(QStringLiteral("请先进入首页")));
        return;
    }
    HomeShellController::StatisticsRequest request;
    request.showFilterTab = showFilterTab;
    request.searchEnable = searchEnable;
    request.showAll = showAll;
    // The same two sub-bill rules that the page state sets for its own repository, so both places
    // list the same kinds of bills.
    request.excludeSubCombine = true;
    request.excludeSubSplit = false;
    HomeShellController::openStatisticsWithBillQuery(filter, request);
}

void BillListPage::leave()
{
    // Closed before the route is popped, since the menu hangs on a button of this page.
    if (menu_)
        menu_->close();
    zyPopRoute(this);
}

void BillListPage::keyPressEvent(QKeyEvent *event)
{
    // From the header or the page itself, the arrows go on into the rows.
    if (handleSelectionKey(event) || forwardArrowIntoRows(event, list_))
        return;
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Escape:
            event->accept();
            leave();
            return;
        default:
            break;
        }
    }
    // Unhandled keys go to the base class, which ignores them and so lets the parent widget have
    // them.
    QWidget::keyPressEvent(event);
}

void BillListPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is asked for at each paint, so after a theme change a repaint is enough.
    painter.fillRect(rect(), standardThemeAt(this).pageBackground);
}
