/*
 * Shows the bills behind one drill-down source above a list that loads in pages, with totals and a
 * trend or pie chart built from watched queries. The page keeps its own filter, and the repository
 * holds a derived copy that the income switch and the pie legend narrow further. A change goes
 * into the page's state first, then into the repository's filter, and only then is the list
 * reloaded. Query answers are stored in members and the statistics card is rebuilt from them,
 * while repository changes refresh the rows. Deeper pages open through the static open(), which an
 * installed observer can intercept.
 */
#include "features/home/analysis/analyse_bill_list_page.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/bill_members.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "features/functions/bill/bill_list_menu_entry.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/functions/charts/bill_bar_line_chart.h"
#include "features/functions/charts/zy_pie_chart.h"
#include "features/home/analysis/analyse_filter_bar.h"
#include "features/home/analysis/analyse_filter_drawer.h"
#include "widgets/app_icons.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/bill_type_icon.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/empty_view.h"
#include "widgets/loadmore_widget.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pull_down_button.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/responsive_navigator.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_scroll_configuration.h"
#include "widgets/zy_sliding_control.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Returns a reference to one function-local static, so setOpenObserver() can replace the very
// function that open() tests and calls. It starts empty, which means pages open normally.
std::function<void(const AnalyseBillListArgs &)> &analyseBillListObserver()
{
    static std::function<void(const AnalyseBillListArgs &)> observer;
    return observer;
}

// The args are taken by value because the coroutine outlives the caller's statement: a reference
// could dangle after the first suspension. The factory lambda keeps a further copy for when the
// page is built.
QCoro::Task<> openAnalyseBillList(QWidget *context, AnalyseBillListArgs args)
{
    co_await ResponsiveLayoutPush::pushOrShow(
        context, [args](int, bool, std::function<void()>) -> QWidget * { return new AnalyseBillListPage(args); });
}

// A colour set for the kind itself wins. Without one, income falls back to the up colour and
// payout to the down colour.
QColor amountColor(bool income)
{
    DataCenter &center = DataCenter::instance();
    return income ? center.incomeColor().value_or(center.upColor())
                  : center.payoutColor().value_or(center.downColor());
}

// A divider in the faint line colour; a width of 0 stretches.
QFrame *dividerLine(const QWidget *, int width, int height)
{
    auto *divider = new QFrame;
    if (width > 0)
        divider->setFixedWidth(width);
    divider->setFixedHeight(height);
    // A plain child widget does not paint its Window colour by itself; without this the divider
    // would take up space but stay invisible.
    divider->setAutoFillBackground(true);
    ThemeFollow::setColor(divider, QPalette::Window, ZyContextExtensions::color12);
    return divider;
}

// The share is a fraction of one, so 0.25 is scaled to 25 before the percent sign is added.
QString percentageDesc(double share)
{
    return NumExtension::toStringAsFixedWithoutZero(share * 100) + QStringLiteral("%");
}

// The legend of the drill-down pie: one entry per slice, dimmed while it is
// not selected; a tap on an entry turns it on or off, the last one stays.
class TypePieLegend : public QWidget
{
public:
    // The legend works on a snapshot of the selection and never changes it. A tap reports a new
    // set through onSelect, and the owner is expected to build a new legend from it.
    TypePieLegend(const QList<PieChartItem> &items, QSet<qint64> selected,
                  std::function<void(const QSet<qint64> &)> onSelect)
        : items_(items)
        , selected_(std::move(selected))
        , onSelect_(std::move(onSelect))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        const std::optional<PcSetting> &pc = DataCenter::instance().profile().get().ext_setting.pcSetting;
        // Without a stored setting the text keeps its base size. Scaled sizes are cut to whole
        // numbers further down: a scale of 1.25 turns size 10 into 12, not 12.5.
        const double scale = pc ? pc->fontScale : 1.0;
        for (const PieChartItem &item : items_) {
            auto *entry = new QWidget;
            auto *lines = new QVBoxLayout(entry);
            lines->setContentsMargins(0, 2, 0, 2);
            lines->setSpacing(2);
            auto *first = new QHBoxLayout;
            first->setSpacing(4);
            BillTypeIconOptions icon;
            icon.type = BillTypeManager::instance().typeOfTid(item.id);
            icon.size = 14;
            icon.decoration = 0;
            auto *iconView = new BillTypeIcon(icon);
            iconView->setFixedSize(14, 14);
            first->addWidget(iconView);
            first->addWidget(PageKit::text(item.name + QStringLiteral(" "),
                                           PageKit::TextLook {.size = 10, .weight = QFont::DemiBold}),
                             1);
            lines->addLayout(first);
            auto *second = new QHBoxLayout;
            second->setSpacing(4);
            auto *dot = new QLabel;
            // The size is fixed even when no dot is painted, so the amounts stay aligned. With a
            // margin of 2 on each side a box of 10 remains, and the radius of 5 is half of that,
            // which makes it a circle.
            dot->setFixedSize(14, 14);
            if (selected_.contains(item.id))
                dot->setStyleSheet(QStringLiteral("QLabel { margin: 2px; border-radius: 5px; background: %1; }")
                                       .arg(item.color.name(QColor::HexArgb)));
            second->addWidget(dot);
            second->addWidget(PageKit::text(NumExtension::numCurrencyWithCode(item.value),
                                            PageKit::look(PageKit::TextRole::Body, int(10 * scale), QFont::DemiBold)));
            second->addSpacing(2);
            second->addWidget(PageKit::text(percentageDesc(item.percentage),
                                            PageKit::TextLook {.size = double(int(10 * scale)),
                                                               .weight = QFont::DemiBold,
                                                               .color = ZyContextExtensions::color54}),
                              1);
            lines->addLayout(second);
            if (!selected_.contains(item.id)) {
                // The effect fades the whole entry, icon and text together. setGraphicsEffect()
                // hands it to the entry, which deletes it.
                auto *dim = new QGraphicsOpacityEffect(entry);
                dim->setOpacity(0.3);
                entry->setGraphicsEffect(dim);
            }
            // The id is copied for the handler, which runs long after this loop and needs nothing
            // else of the item.
            const qint64 id = item.id;
            auto *tap = new ZyGestureDetector(entry, [this, id] { toggle(id); });
            tap->setObjectName(QStringLiteral("pieLegendEntry"));
            tap->setFocusPolicy(Qt::StrongFocus);
            tap->setCursor(Qt::PointingHandCursor);
            column->addWidget(tap);
        }
        column->addStretch(1);
    }

private:
    // Builds the next selection on a copy and reports it. With slices 1, 2 and 3 and {1, 2}
    // selected, a tap on 1 reports {2}, a further tap on 2 is then ignored, and a tap on 3 instead
    // would report an empty set because all three are on. The comparison by size relies on the
    // slice ids being distinct.
    void toggle(qint64 id)
    {
        QSet<qint64> selected = selected_;
        if (selected.contains(id)) {
            if (selected.size() == 1)
                return;
            selected.remove(id);
        } else {
            selected.insert(id);
        }
        // Every slice selected again means no narrowing at all.
        onSelect_(selected.size() == items_.size() ? QSet<qint64>() : selected);
    }

    QList<PieChartItem> items_;
    QSet<qint64> selected_;
    std::function<void(const QSet<qint64> &)> onSelect_;
};

} // namespace

// start() has to come before buildFrame(), since the frame ends by reading the repository that
// start() creates. The stored line mode is read before both because the first chart built already
// uses it.
AnalyseBillListPage::AnalyseBillListPage(AnalyseBillListArgs args, QWidget *parent)
    : QWidget(parent)
    , args_(std::move(args))
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("AnalyseBillListPage"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    lineMode_ = int(LineChartModes::read(LineChartMode::curve));
    start();
    buildFrame();
}

// Drops the two streams whose listeners write into this page, then disposes the repository
// explicitly, as start() does when it replaces one.
AnalyseBillListPage::~AnalyseBillListPage()
{
    trendQuery_.reset();
    pieQuery_.reset();
    if (repository_)
        repository_->dispose();
}

// This is the repository's live filter, not a copy. It needs an existing repository, and the
// reference must not be kept across start(), which replaces that object.
const BillQueryFilter &AnalyseBillListPage::listFilter() const
{
    return repository_->filter();
}

// Derives the whole working state from args_: the page's filter, the kind on show, a new
// repository and the trend stream. It runs once from the constructor and again from setArgs(), so
// each run also puts the order back to newest first.
void AnalyseBillListPage::start()
{
    filter_ = args_.filter.copyWith({});
    // 0 stands for both kinds, 1 for income and 2 for payout, the same values the switch in
    // buildIncomeSwitch() uses.
    income_ = initialIncome(args_.sourceType, args_.id, filter_);
    BillRepositoryOptions options;
    options.excludeRefund = excludeRefund(args_.sourceType, filter_);
    options.excludeShouxufei = excludeShouxufei(args_.sourceType, filter_);
    if (repository_)
        repository_->dispose();
    repository_ = std::make_unique<BillRepository>(filter_.copyWith({}), options);
    // Needs both income_ and the new repository, so it cannot move further up. The filter and the
    // order are in place before init() is called.
    resetListFilter();
    repository_->setOrderType(OrderType::DateDesc);
    repository_->init();
    // The signals come from the repository's own members, so a replaced repository needs new
    // connections. Rows and the end-of-list flag can change separately, and either one leads to a
    // full refresh.
    connect(&repository_->bills(), &ObservableBase::changed, this, [this] { refreshRows(); });
    connect(&repository_->noMore(), &ObservableBase::changed, this, [this] { refreshRows(); });
    restartTrend();
}

// Rebuilds the list's filter from the page's filter, which also drops types chosen in the pie
// legend. It only writes the filter; the caller must follow with reloadList() for the rows to
// change.
void AnalyseBillListPage::resetListFilter()
{
    BillQueryFilter list = filter_.copyWith({});
    // The list shows the kind the switch shows; the page's own types stay.
    list.income = income_ == 0 ? std::nullopt : std::optional<qint64>(income_);
    list.chartIncomeList = false;
    repository_->filter() = list;
}

// Compares the new args with the old before anything is moved. When source, id, unit and filter
// match, the running queries and the rows are kept.
void AnalyseBillListPage::setArgs(AnalyseBillListArgs args)
{
    const bool same = args.sourceType == args_.sourceType && args.id == args_.id && args.unit == args_.unit
        && filtersEqualForAnalyseReload(args.filter, args_.filter);
    // The key is taken over even when nothing else differs, because it plays no part in the
    // comparison.
    args_.key = args.key;
    if (same)
        return;
    args_ = std::move(args);
    start();
    pieSelected_.clear();
    reloadList();
    rebuildStatics();
}

// Replaces the stream that feeds both the totals and the trend chart. It is built from filter_ and
// not from the list's filter, so neither the income switch nor a slice selection narrows it, and
// those two changes need no restart here.
void AnalyseBillListPage::restartTrend()
{
    trendQuery_.reset();
    const GroupUnit group = trendGroup(args_.unit);
    BillWhereFilter where = AnalyseBase::whereOf(filter_);
    where.includeSubType = filter_.includeSubType;
    if (args_.sourceType == SourceType::Member) {
        // The member is named by memberId alone, so the list of members in the where part is
        // cleared. Its rows come from a separate query and are stored in the same trendRows_ as
        // those of the other sources.
        MemberIncomeQuery query;
        where.memberIds.clear();
        query.where = where;
        query.memberId = args_.id;
        query.group = group;
        auto stream = BillController::instance().queryMemberIncomeStream(query);
        stream->listen(this, [this](const QList<SQLIncomeBean> &rows) {
            trendRows_ = rows;
            rebuildStatics();
        });
        trendQuery_ = std::move(stream);
        return;
    }
    IncomeQuery query;
    where.noStatistics = false;
    query.where = where;
    query.excludeRefund = true;
    query.group = group;
    auto stream = BillController::instance().queryIncomeStream(query);
    stream->listen(this, [this](const QList<SQLIncomeBean> &rows) {
        trendRows_ = rows;
        rebuildStatics();
    });
    trendQuery_ = std::move(stream);
}

// Collects what the pie query depends on into one comparable list: the source, its id, the kind
// and the list's filter. A new input to restartPie() has to be added here too, or a change to it
// would not start a new query.
QVariantList AnalyseBillListPage::pieKeys() const
{
    const BillQueryFilter &list = listFilter();
    QVariantList keys {int(args_.sourceType), args_.id, income_};
    keys.append(AnalyseBase::filterKeys(list));
    keys.append(list.includeSubType);
    return keys;
}

// Starts the pie stream, or keeps the running one when its keys are unchanged. That check makes it
// cheap to call from each rebuildStatics(), and it stops the listener's own rebuild from starting
// the query over and over.
void AnalyseBillListPage::restartPie()
{
    const QVariantList keys = pieKeys();
    if (pieQuery_ && keys == pieKeys_)
        return;
    pieKeys_ = keys;
    pieQuery_.reset();
    const BillQueryFilter &list = listFilter();
    BillAnalyseQuery query;
    query.where = AnalyseBase::whereOf(list);
    query.where.includeSubType = list.includeSubType;
    query.where.noStatistics = false;
    query.income = income_;
    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> stream;
    BillController &bills = BillController::instance();
    // Each source puts its id into a different part of the query. Members and payers have a field
    // of their own, so their list in the where part is cleared first; tags and merchants are set
    // in the where part itself.
    switch (args_.sourceType) {
    case SourceType::BillType:
        query.fatherTid = args_.id;
        // The type decides the kind here, overriding income_ set above. A type that carries no
        // kind is queried as payout, which is 2.
        query.income = BillTypeManager::instance().typeOfTid(args_.id).income.value_or(2);
        stream = bills.querySubTypeAnalyseStream(query);
        break;
    case SourceType::Member:
        query.where.memberIds.clear();
        query.memberId = args_.id;
        stream = bills.queryOneMemberGroupByTypeAsStream(query);
        break;
    case SourceType::Tag:
        query.where.tagIds = {args_.id};
        stream = bills.queryTypeAnalyseStream(query);
        break;
    case SourceType::Payer:
        query.where.payerMids.clear();
        query.payer = args_.id;
        stream = bills.queryTypeAnalyseStream(query);
        break;
    case SourceType::Merchant:
        query.where.merchantId = args_.id;
        stream = bills.queryTypeAnalyseStream(query);
        break;
    case SourceType::All:
        // Only the page for all bills asks for slices by sub-type.
        query.bySubType = true;
        stream = bills.queryTypeAnalyseStream(query);
        break;
    }
    stream->listen(this, [this](const QList<SQLAnalyseBean> &rows) {
        pieItems_ = PieChartItem::fromSQLAnalyse(rows, true);
        // New slices: every one of them is selected again.
        pieSelected_.clear();
        for (const PieChartItem &item : std::as_const(pieItems_))
            pieSelected_.insert(item.id);
        rebuildStatics();
    });
    // The listener ends in rebuildStatics(), which may come back to restartPie(). The check at its
    // top needs pieQuery_ to be set by then, so this relies on the first rows arriving after this
    // assignment.
    pieQuery_ = std::move(stream);
}

// Starts a reload without waiting for it; the new rows arrive through the repository's change
// signals connected in start().
void AnalyseBillListPage::reloadList()
{
    QPointer<AnalyseBillListPage> self(this);
    // The page is passed as a parameter, not captured. Parameters are copied into the coroutine's
    // frame, whereas captures belong to the temporary lambda and would be gone after the first
    // suspension.
    QCoro::Task<> reloading = [](QPointer<AnalyseBillListPage> page) -> QCoro::Task<> {
        if (!page)
            co_return;
        co_await page->repository_->reload();
    }(self);
    Q_UNUSED(reloading);
}

// Builds the parts that live as long as the page. In dialog mode the title bar and its buttons are
// left out, and the filter and the order are reached through the two FromDialog methods instead.
// The two refresh calls come last because they need the holders and the list created here.
void AnalyseBillListPage::buildFrame()
{
    if (!args_.dialogMode) {
        auto *bar = new QWidget;
        bar->setObjectName(QStringLiteral("analyseBillListTitleBar"));
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(12, 6, 8, 6);
        row->addWidget(buildTitle());
        row->addStretch(1);
        row->addWidget(buildAddButton());
        row->addWidget(buildFilterAction());
        row->addWidget(buildOrderButton());
        layout_->addWidget(bar);
    }
    // Under the title bar, or at the top in dialog mode: the chips of an
    // active filter.
    filterBarHolder_ = new QVBoxLayout;
    filterBarHolder_->setContentsMargins(0, 0, 0, 0);
    layout_->addLayout(filterBarHolder_);
    rebuildFilterBar();
    auto *staticsHost = new QWidget;
    staticsHolder_ = new QVBoxLayout(staticsHost);
    staticsHolder_->setContentsMargins(0, 0, 0, 0);

    list_ = new BillListView;
    list_->setObjectName(QStringLiteral("analyseBillListRows"));
    list_->setKeyboardNavigation(true);
    // A transparent base lets whatever lies behind the list show through between the rows.
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    list_->setPalette(palette);
    LoadMore::Options more;
    more.loadWhenEmpty = true;
    QPointer<AnalyseBillListPage> self(this);
    loadMore_ = new LoadMore(
        new ZyScrollConfiguration(list_),
        [self]() -> QCoro::Task<bool> {
            // The loader can be called after the page is gone, so the pointer is checked before
            // the repository is reached. Returning false then ends the attempt.
            if (!self)
                co_return false;
            co_return co_await self->repository_->loadmore();
        },
        more);
    EmptyViewOptions emptyOptions;
    auto *empty = new EmptyView(emptyOptions);
    empty->setFixedHeight(300);
    empty_ = AnalyseBase::buildBox(empty, QMargins(8, 0, 8, 8));
    empty_->hide();

    auto *listColumn = new QWidget;
    auto *listLayout = new QVBoxLayout(listColumn);
    // An unknown route counts as a dialog and gets the inset of 8; only a route known not to be
    // one lets the list reach the edges.
    const int inset = ResponsiveNavigator::maybeRouteIsDialog(this).value_or(true) ? 8 : 0;
    listLayout->setContentsMargins(inset, 0, inset, 0);
    listLayout->setSpacing(0);
    listLayout->addWidget(buildIncomeSwitch());
    listLayout->addWidget(empty_);
    listLayout->addWidget(loadMore_, 1);

    // Two panes of equal width, the statistics scrolling on their own, are used only in a dialog
    // that is not held to one column. Otherwise the statistics sit above the list, which takes the
    // height that is left.
    if (args_.dialogMode && !args_.singleColumn) {
        auto *panes = new QHBoxLayout;
        panes->setSpacing(8);
        // The statistics keep their height at the top of the pane.
        auto *leftColumn = new QWidget;
        auto *leftLayout = new QVBoxLayout(leftColumn);
        leftLayout->setContentsMargins(0, 0, 0, 0);
        leftLayout->addWidget(staticsHost);
        leftLayout->addStretch(1);
        panes->addWidget(PageKit::plainScroll(leftColumn), 1);
        panes->addWidget(listColumn, 1);
        layout_->addLayout(panes, 1);
    } else {
        layout_->addWidget(staticsHost);
        layout_->addWidget(listColumn, 1);
    }
    rebuildStatics();
    refreshRows();
}

// The icon depends on the source, and the page for all bills has none. Only a tag brings a colour
// of its own, used for both its icon and its text; in the other cases an invalid QColor is passed.
QWidget *AnalyseBillListPage::buildTitle()
{
    auto *title = new QWidget;
    title->setObjectName(QStringLiteral("analyseBillListTitle"));
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (args_.sourceType == SourceType::BillType) {
        BillTypeIconOptions icon;
        icon.type = BillTypeManager::instance().typeOfTid(args_.id);
        icon.size = 24;
        row->addWidget(new BillTypeIcon(icon));
    } else if (args_.sourceType == SourceType::Tag) {
        const std::optional<TagBean> tag = TagManager::instance().tagOf(args_.id);
        row->addWidget(new ZyIconView(AppIcon::label, 18, tag ? tag->color : std::nullopt));
    } else if (args_.sourceType == SourceType::Member || args_.sourceType == SourceType::Payer) {
        row->addWidget(new ZyIconView(AppIcon::person, 24));
    } else if (args_.sourceType == SourceType::Merchant) {
        row->addWidget(new ZyIconView(AppIcon::shoppingCart, 24));
    }
    std::optional<QColor> color;
    if (args_.sourceType == SourceType::Tag) {
        const std::optional<TagBean> tag = TagManager::instance().tagOf(args_.id);
        color = tag ? tag->color : std::nullopt;
    }
    auto *text = PageKit::text(
        titleText(), PageKit::TextLook {.size = 16, .weight = QFont::DemiBold, .color = color.value_or(QColor())});
    text->setObjectName(QStringLiteral("analyseBillListTitleText"));
    row->addWidget(text);
    return title;
}

// Looks the name up by id when called. Members, payers, merchants and tags that can no longer be
// found get a placeholder, and the source for all bills falls through to the general title.
QString AnalyseBillListPage::titleText() const
{
    switch (args_.sourceType) {
    case SourceType::BillType:
        return BillTypeManager::instance().typeOfTid(args_.id).fullname();
    case SourceType::Member:
    case SourceType::Payer: {
        const std::optional<MemberBean> member = MemberManager::instance().memberOf(args_.id);
        return member ? member->name : QStringLiteral("??");
    }
    case SourceType::Merchant: {
        const std::optional<CommonGroupBean> merchant = CommonGroupManager::instance().groupOf(args_.id);
        return merchant ? merchant->name : translate(QStringLiteral("未知商家"));
    }
    case SourceType::Tag: {
        const std::optional<TagBean> tag = TagManager::instance().tagOf(args_.id);
        return tag ? tag->name : QStringLiteral("？");
    }
    case SourceType::All:
        break;
    }
    return translate(QStringLiteral("账单"));
}

QWidget *AnalyseBillListPage::buildOrderButton()
{
    PullDownButton::Options menu;
    menu.itemsOrder = PullDownMenuItemsOrder::automatic;
    menu.routeTheme.width = 200;
    menu.routeTheme.borderRadius = 8;
    QPointer<AnalyseBillListPage> self(this);
    // The entries come from a callback that receives the opened menu, so the mark on the current
    // order is worked out when that callback runs, not when the button is built.
    return new PullDownButton(
        [self](PullDownMenu *opened) { return self ? self->buildOrderPullDownMenuItems(opened) : QList<QWidget *>(); },
        [](QWidget *, std::function<void()> showMenu) -> QWidget * {
            ZyIconButtonOptions options;
            options.iconSize = 26;
            auto *button = new ZyIconButton(AppIcon::sort, std::move(showMenu), options);
            button->setObjectName(QStringLiteral("analyseBillListOrder"));
            button->setToolTip(translate(QStringLiteral("排序方式")));
            return button;
        },
        menu);
}

QList<QWidget *> AnalyseBillListPage::buildOrderPullDownMenuItems(PullDownMenu *menu)
{
    QList<QWidget *> entries;
    // The menu and the page can disappear independently of each other, so the tap handler checks
    // each on its own. The menu is closed before the new order starts a reload.
    QPointer<PullDownMenu> guard(menu);
    QPointer<AnalyseBillListPage> self(this);
    for (const OrderType order : {OrderType::DateDesc, OrderType::DateAsc, OrderType::ModifyDesc,
                                  OrderType::AmountDesc, OrderType::AmountAsc}) {
        BillListMenuEntry::Options entry;
        entry.title = desc(order);
        entry.selected = repository_->orderType() == order;
        entry.onTap = [self, guard, order] {
            if (guard)
                guard->close();
            if (self)
                self->setOrder(order);
        };
        auto *item = new BillListMenuEntry(entry);
        item->setObjectName(QStringLiteral("analyseBillListOrder%1").arg(int(order)));
        entries.append(item);
    }
    return entries;
}

QWidget *AnalyseBillListPage::buildFilterAction()
{
    ZyIconButtonOptions options;
    options.iconSize = 26;
    auto *button = new ZyIconButton(AppIcon::filterList, [this] { openFilterDrawer(); }, options);
    button->setObjectName(QStringLiteral("analyseBillListFilter"));
    button->setToolTip(translate(QStringLiteral("筛选")));
    return button;
}

// Replaces the chip row instead of updating it, and leaves the holder empty when no filter is
// active.
void AnalyseBillListPage::rebuildFilterBar()
{
    if (!filterBarHolder_)
        return;
    delete filterBar_;
    // The early return below may leave no successor, so the pointer is cleared; otherwise the next
    // call would delete the same widget again.
    filterBar_ = nullptr;
    if (!hasActiveAnalyseFilter(filter_))
        return;
    filterBar_ = new AnalyseFilterBar(filter_, [this] { openFilterDrawer(); });
    filterBarHolder_->addWidget(filterBar_);
}

// Keeps a single drawer open at a time. The drawer edits a copy of the filter, so nothing changes
// on the page until its callback hands the result to applyFilter().
void AnalyseBillListPage::openFilterDrawer()
{
    if (filterDrawer())
        return;
    QPointer<AnalyseBillListPage> self(this);
    auto *drawer = new AnalyseFilterDrawer(filter_.copyWith({}), [self](const BillQueryFilter &edited) {
        if (self)
            self->applyFilter(edited);
    });
    drawer_ = new AnalyseFilterDrawerHost(this, drawer);
}

void AnalyseBillListPage::openFilterDrawerFromDialog()
{
    if (isVisible())
        openFilterDrawer();
}

// A drawer that is already closing counts as none, which lets openFilterDrawer() open a new one
// without waiting for the old one to go.
AnalyseFilterDrawerHost *AnalyseBillListPage::filterDrawer() const
{
    return drawer_ && !drawer_->isClosing() ? drawer_.data() : nullptr;
}

// Takes an edited filter as the page's new filter, tidies it, and refreshes the list, the trend,
// the card and the chips in that order. The list's filter must be reset before the reload, as the
// repository works from that copy.
void AnalyseBillListPage::applyFilter(const BillQueryFilter &edited)
{
    filter_ = edited.copyWith({});
    BillDateRange &range = filter_.range;
    // Whole days, the end exclusive: from the start's midnight to the
    // midnight after the last day the range touches.
    if (range.start)
        range.start = roundDate(*range.start);
    if (range.end)
        range.end = roundDate(range.end->addMSecs(-1).date().addDays(1));
    // Chosen types match exactly, without their sub-types.
    filter_.includeSubType = filter_.tids.isEmpty();
    // The list keeps the switch's kind and goes back to the page's types.
    resetListFilter();
    // The reset above dropped any narrowing by slices, so the known slices are marked as selected
    // again to match the list. If the pie's keys changed too, its listener replaces this set when
    // the new rows arrive.
    pieSelected_.clear();
    for (const PieChartItem &item : std::as_const(pieItems_))
        pieSelected_.insert(item.id);
    reloadList();
    restartTrend();
    rebuildStatics();
    rebuildFilterBar();
}

QWidget *AnalyseBillListPage::buildAddButton()
{
    ZyIconButtonOptions options;
    options.iconSize = 26;
    options.color = ZyContextExtensions::tintColor;
    auto *button = new ZyIconButton(
        AppIcon::addCircle,
        [this] {
            BillEditPageArgs edit;
            // The preset is made at the moment of the tap, so it follows args_ after a setArgs().
            // The editor's result is not awaited, and the page takes nothing from it directly.
            edit.bill = presetBill();
            edit.copy = true;
            QCoro::Task<std::optional<BillBean>> editing = BillEditPage::show(window(), std::move(edit));
            Q_UNUSED(editing);
        },
        options);
    button->setObjectName(QStringLiteral("analyseBillListAdd"));
    button->setToolTip(translate(QStringLiteral("记一笔")));
    return button;
}

// Offers the same five orders as the title bar's menu, for dialogs that have no title bar. The
// enum travels as an int inside the item and is turned back after the choice.
QCoro::Task<> AnalyseBillListPage::openOrderMenuFromDialog()
{
    QVariantList items;
    for (const OrderType order : {OrderType::DateDesc, OrderType::DateAsc, OrderType::ModifyDesc,
                                  OrderType::AmountDesc, OrderType::AmountAsc}) {
        QVariantMap item;
        item.insert(QStringLiteral("title"), desc(order));
        item.insert(QStringLiteral("value"), int(order));
        if (order == repository_->orderType())
            item.insert(QStringLiteral("color"), ZyContextExtensions::tintColor(this));
        items.append(item);
    }
    QPointer<AnalyseBillListPage> self(this);
    const std::optional<QVariant> chosen
        = co_await showActionSheetDialog(this, translate(QStringLiteral("排序方式")), items);
    // The page may have been destroyed while the sheet was open, so it is checked before use. A
    // sheet closed without a choice leaves the order as it was.
    if (self && chosen && chosen->canConvert<int>())
        self->setOrder(OrderType(chosen->toInt()));
}

// Reloads from the repository instead of sorting the rows at hand, since only part of the bills
// may be loaded. Whether rows are grouped by date is decided afterwards in refreshRows().
void AnalyseBillListPage::setOrder(OrderType order)
{
    repository_->setOrderType(order);
    reloadList();
}

// The control offers both kinds, payout and income as 0, 2 and 1. A page for one bill type needs
// no such choice, so it gets an empty strip 8 high in place of the switch.
QWidget *AnalyseBillListPage::buildIncomeSwitch()
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    if (args_.sourceType == SourceType::BillType) {
        holder->setFixedHeight(8);
        return holder;
    }
    holder->setFixedHeight(50);
    ZySlidingControlOptions options;
    options.fixedWidth = 60;
    options.height = 30;
    auto *control = ZySlidingControl::create<int>(
        income_, [this](const int &value) { setIncome(value); },
        {{0, translate(QStringLiteral("全部"))},
         {2, translate(QStringLiteral("支出"))},
         {1, translate(QStringLiteral("收入"))}},
        options);
    control->setObjectName(QStringLiteral("analyseBillListIncome"));
    row->addStretch(1);
    row->addWidget(control);
    row->addStretch(1);
    return holder;
}

// The trend stream is left running because its rows carry income and payout side by side. Only the
// list and the card depend on the switch.
void AnalyseBillListPage::setIncome(int income)
{
    if (income == income_)
        return;
    income_ = income;
    // The pie divides a single kind, so choosing both kinds also leaves the pie view; going back
    // to one kind then shows the trend.
    if (showPie_ && income == 0)
        showPie_ = false;
    resetListFilter();
    pieSelected_.clear();
    reloadList();
    rebuildStatics();
}

// The flag is set before the rebuild because rebuildStatics() uses it to decide whether the pie
// query has to run. The query is thus started when the pie is first wanted.
void AnalyseBillListPage::setShowPie(bool show)
{
    if (show == showPie_)
        return;
    showPie_ = show;
    rebuildStatics();
}

// Moves the range one step back or forward. When nextDateRange() gives no range there is nothing
// to step to, and the page stays as it is; otherwise both the list and the trend follow the new
// range.
void AnalyseBillListPage::onNextDate(bool next)
{
    const std::optional<BillDateRange> range = nextDateRange(args_.unit, filter_.range, next, DateTimeUtils::now());
    if (!range)
        return;
    filter_.range = *range;
    resetListFilter();
    reloadList();
    restartTrend();
    rebuildStatics();
}

// Applies a legend selection to the list only. An empty set means no narrowing: the slices are all
// marked again and the list returns to the page's own types. With slices 3, 7 and 9 and 7 turned
// off, the list is limited to types 3 and 9.
void AnalyseBillListPage::onPieSelect(const QSet<qint64> &selected)
{
    pieSelected_ = selected;
    if (selected.isEmpty()) {
        for (const PieChartItem &item : std::as_const(pieItems_))
            pieSelected_.insert(item.id);
        repository_->filter().tids = filter_.tids;
    } else {
        QList<qint64> tids(selected.cbegin(), selected.cend());
        // A QSet has no defined order. Sorting gives the same list for the same selection, so
        // filters and keys made from it compare equal.
        std::sort(tids.begin(), tids.end());
        repository_->filter().tids = tids;
    }
    // The pie keeps its slices: its own query follows the selection's keys,
    // so the rows are kept rather than asked for again.
    pieKeys_ = pieKeys();
    reloadList();
    rebuildStatics();
}

// Opens the tapped slice as a page for that type, with the same unit and the page's filter, whose
// types are replaced by this one. The legend's narrowing is not carried along. A slice standing
// for the type already shown is ignored, as it would only open the same page again.
void AnalyseBillListPage::onPieTap(const PieChartItem &item)
{
    if (args_.sourceType == SourceType::BillType && item.id == args_.id)
        return;
    AnalyseBillListArgs deeper;
    deeper.id = item.id;
    deeper.sourceType = SourceType::BillType;
    deeper.unit = args_.unit;
    deeper.filter = filter_.copyWith({.tids = QList<qint64> {item.id}});
    deeper.key = QStringLiteral("type-%1").arg(item.id);
    open(this, std::move(deeper));
}

// Tells buildChart() whether to offer the pie button. A type needs sub-types to divide, while the
// other sources need a single kind, since the pie does not mix income and payout.
bool AnalyseBillListPage::hasPie() const
{
    if (args_.sourceType == SourceType::BillType)
        return BillTypeManager::instance().hasChild(args_.id);
    return income_ != 0;
}

int AnalyseBillListPage::avgDays() const
{
    return avgDaysOf(args_.unit, filter_.range, DateTimeUtils::now());
}

// Sums the trend rows into label and value pairs. buildTotal() depends on the order: payout,
// income and balance come first for the sources other than a type, and the number of bills is last
// in both cases.
QList<std::pair<QString, QString>> AnalyseBillListPage::totals() const
{
    double income = 0;
    double payout = 0;
    double count = 0;
    for (const SQLIncomeBean &row : trendRows_) {
        income += row.income;
        payout += row.payout;
        count += double(row.count);
    }
    QList<std::pair<QString, QString>> cells;
    if (args_.sourceType == SourceType::BillType) {
        const bool expense = BillTypeManager::instance().typeOfTid(args_.id).income.value_or(0) == 2;
        const double value = expense ? payout : income;
        cells.append({translate(expense ? QStringLiteral("总支出") : QStringLiteral("总收入")),
                      NumExtension::numCurrencyWithCode(value)});
        const int days = avgDays();
        // Also keeps the division from meeting zero. A payout of 300 in 3 bills over 10 days gives
        // 300 in total, 30 a day and 100 a bill.
        if (days > 0) {
            // Year and quarter pages label the average as monthly, so the divisor from avgDays()
            // has to count months for those units despite its name.
            const bool monthly = args_.unit == AnalyseDateUnit::Year || args_.unit == AnalyseDateUnit::Quarter;
            cells.append({translate(monthly ? QStringLiteral("月均") : QStringLiteral("日均")),
                          NumExtension::numCurrencyWithCode(std::abs(value) / days)});
        }
        // With one bill the average would only repeat the total, and with none it would divide by
        // zero.
        if (count > 1)
            cells.append({translate(QStringLiteral("单笔均值")), NumExtension::numCurrencyWithCode(std::abs(value) / count)});
    } else {
        cells.append({translate(QStringLiteral("支出")), NumExtension::numCurrencyWithCode(payout)});
        cells.append({translate(QStringLiteral("收入")), NumExtension::numCurrencyWithCode(income)});
        cells.append({translate(QStringLiteral("结余")), NumExtension::numCurrencyWithCode(income - payout)});
    }
    cells.append({translate(QStringLiteral("总笔数")), QString::number(qint64(count))});
    return cells;
}

// Throws the statistics card away and builds it again from the current members, so callers only
// change state and then call this. It does nothing before buildFrame() has made the holder, which
// covers calls that arrive while start() is running.
void AnalyseBillListPage::rebuildStatics()
{
    if (!staticsHolder_)
        return;
    // The pie query runs only when its result would be shown: one kind is chosen, and either the
    // pie is switched on or the unit is All, which has no trend chart.
    if (income_ != 0 && (showPie_ || args_.unit == AnalyseDateUnit::All))
        restartPie();
    delete statics_;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    if (QWidget *date = buildDateRow()) {
        column->addWidget(date);
        column->addSpacing(8);
    }
    column->addWidget(buildTotal());
    column->addSpacing(15);
    if (income_ != 0) {
        if (QWidget *chart = buildChart())
            column->addWidget(chart);
    }
    statics_ = AnalyseBase::buildBox(content, QMargins(8, 8, 8, 8));
    staticsHolder_->addWidget(statics_);
}

// For the unit All the row appears only when the range covers a single day, as stepping has no
// fixed length otherwise. A null result tells rebuildStatics() to leave out the row and its
// spacing.
QWidget *AnalyseBillListPage::buildDateRow()
{
    const BillDateRange &range = filter_.range;
    if (args_.unit == AnalyseDateUnit::All) {
        const std::optional<QDate> last = lastDay(range);
        if (!range.start || !last || range.start->date() != *last)
            return nullptr;
    }
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    ZyIconButtonOptions options;
    options.iconSize = 18;
    options.constraints = QSize(30, 30);
    options.padding = QMargins(4, 4, 4, 4);
    auto *previous = new ZyIconButton(AppIcon::keyboardArrowLeft, [this] { onNextDate(false); }, options);
    previous->setObjectName(QStringLiteral("analyseBillListPrevious"));
    auto *next = new ZyIconButton(AppIcon::keyboardArrowRight, [this] { onNextDate(true); }, options);
    next->setObjectName(QStringLiteral("analyseBillListNext"));
    auto *text = PageKit::text(
        getDateDescription(args_.unit, range, DataCenter::instance().languageCode(), DateTimeUtils::now().date()),
        PageKit::TextLook {.size = 14, .weight = QFont::Medium});
    text->setObjectName(QStringLiteral("analyseBillListDate"));
    layout->addStretch(1);
    layout->addWidget(previous);
    layout->addWidget(text);
    layout->addWidget(next);
    layout->addStretch(1);
    return row;
}

QWidget *AnalyseBillListPage::buildTotal()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("analyseBillListTotals"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(0);
    const QList<std::pair<QString, QString>> cells = totals();
    const bool byType = args_.sourceType == SourceType::BillType;
    double income = 0;
    double payout = 0;
    for (const SQLIncomeBean &trend : std::as_const(trendRows_)) {
        income += trend.income;
        payout += trend.payout;
    }
    for (int i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            layout->addWidget(dividerLine(this, 1, 20), 0, Qt::AlignVCenter);
        }
        // Colours go by position, so this must stay in step with totals(): payout, income, then
        // balance. A balance of exactly 0 takes the income colour, because only a value below zero
        // counts as payout. Cells of a type page keep the default colour.
        std::optional<QColor> color;
        if (!byType && i == 0)
            color = amountColor(false);
        else if (!byType && i == 1)
            color = amountColor(true);
        else if (!byType && i == 2)
            color = amountColor(!(income - payout < 0));
        auto *cell = new QWidget;
        auto *cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(4, 0, 4, 0);
        cellLayout->setSpacing(4);
        auto *label = PageKit::text(
            cells.at(i).first,
            PageKit::TextLook {.size = 10, .weight = QFont::Normal, .color = ZyContextExtensions::color54});
        label->setAlignment(Qt::AlignCenter);
        auto *value
            = PageKit::text(cells.at(i).second,
                            PageKit::TextLook {.size = 16, .weight = QFont::Medium, .color = color.value_or(QColor())});
        value->setAlignment(Qt::AlignCenter);
        value->setObjectName(QStringLiteral("analyseBillListTotal"));
        cellLayout->addWidget(label);
        cellLayout->addWidget(value);
        // The count needs less room than an amount. With four cells the widths share out as 3, 3,
        // 3 and 2.
        const bool countCell = i == cells.size() - 1;
        layout->addWidget(cell, countCell ? 2 : 3);
    }
    return row;
}

// Builds the trend or the pie with its heading; the caller takes ownership by adding the widget to
// its layout. It is called only while one kind is chosen, so the headings need no case for both.
QWidget *AnalyseBillListPage::buildChart()
{
    const bool pieOnly = args_.unit == AnalyseDateUnit::All;
    // For the unit All only the pie could be shown, and a type that has a father is itself a
    // sub-type with nothing below it to divide, so the chart is left out.
    if (pieOnly && args_.sourceType == SourceType::BillType
        && BillTypeManager::instance().typeOfTid(args_.id).fatherTid.value_or(0) > 0)
        return nullptr;
    const bool pie = pieOnly || showPie_;
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(dividerLine(this, 0, 1));

    const QString pieTitle = args_.sourceType == SourceType::BillType ? QStringLiteral("二级分类占比")
                                                                       : QStringLiteral("分类占比");
    QWidget *trailing = nullptr;
    // With the pie as the only chart there is nothing to switch to, so the heading gets no
    // buttons.
    if (!pieOnly) {
        trailing = new QWidget;
        auto *buttons = new QHBoxLayout(trailing);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(8);
        ZyIconButtonOptions options;
        options.iconSize = 20;
        if (pie) {
            auto *back = new ZyIconButton(AppIcon::arrowBack, [this] { setShowPie(false); }, options);
            back->setObjectName(QStringLiteral("analyseBillListPieBack"));
            buttons->addWidget(back);
        } else {
            const LineChartMode mode = LineChartMode(lineMode_);
            const AppIcon icon = mode == LineChartMode::bar ? AppIcon::showChart
                : mode == LineChartMode::line               ? AppIcon::sort
                                                            : AppIcon::barChart;
            auto *toggle = new ZyIconButton(
                icon,
                [this] {
                    const LineChartMode nextMode = LineChartModes::next(LineChartMode(lineMode_));
                    lineMode_ = int(nextMode);
                    // Storing the mode makes it the starting mode of pages opened later, since the
                    // constructor reads it back.
                    LineChartModes::store(nextMode);
                    rebuildStatics();
                },
                options);
            toggle->setObjectName(QStringLiteral("analyseBillListChartMode"));
            buttons->addWidget(toggle);
            if (hasPie()) {
                auto *pieButton = new ZyIconButton(AppIcon::pieChart, [this] { setShowPie(true); }, options);
                pieButton->setObjectName(QStringLiteral("analyseBillListPieToggle"));
                buttons->addWidget(pieButton);
            }
        }
    }
    const QString title = pie ? pieTitle : (income_ == 1 ? QStringLiteral("收入趋势") : QStringLiteral("支出趋势"));
    column->addWidget(AnalyseBase::buildTitle(new ZyIconView(pie ? AppIcon::pieChart : AppIcon::showChart, pie ? 20 : 24),
                                              translate(title), trailing));
    if (pie) {
        // Until rows arrive, or when there are none, only the heading is shown. The listener in
        // restartPie() rebuilds the card once it has an answer.
        if (pieItems_.isEmpty())
            return section;
        // The chart gets only the selected slices, but the legend below gets the full list;
        // otherwise a slice turned off could not be turned on again.
        QList<PieChartItem> shown;
        for (const PieChartItem &item : std::as_const(pieItems_))
            if (pieSelected_.contains(item.id))
                shown.append(item);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("analyseBillListPie"));
        row->setFixedHeight(200);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 0, 8, 8);
        auto *chart = new ZyPieChart(shown, false, [this](int, const PieChartItem &item) { onPieTap(item); });
        rowLayout->addWidget(chart, 3);
        QPointer<AnalyseBillListPage> self(this);
        auto *legend = new TypePieLegend(pieItems_, pieSelected_, [self](const QSet<qint64> &selected) {
            // The legend is rebuilt by the selection: leave its handler first.
            QMetaObject::invokeMethod(
                self.data(),
                [self, selected] {
                    if (self)
                        self->onPieSelect(selected);
                },
                Qt::QueuedConnection);
        });
        // The legend lies on the card, not on a panel of its own.
        rowLayout->addWidget(PageKit::scrollingBody(legend, PageKit::Sideways::scrolled), 2);
        column->addWidget(row);
        return section;
    }
    const BillDateRange &range = filter_.range;
    // The chart receives the page's filter and the unnarrowed trend rows, with income_ choosing
    // the kind to draw. An open end of the range is passed as an invalid QDateTime.
    auto *chart = new BillLineChart(trendRows_, filter_, args_.unit, income_, range.start.value_or(QDateTime()),
                                    range.end.value_or(QDateTime()), LineChartMode(lineMode_));
    chart->setObjectName(QStringLiteral("analyseBillListTrend"));
    chart->setFixedHeight(180);
    column->addSpacing(10);
    column->addWidget(chart);
    column->addSpacing(10);
    return section;
}

// Brings the list, the load-more state and the empty view in line with the repository. It returns
// early before buildFrame() has made the list, because start() connects the signals sooner than
// that.
void AnalyseBillListPage::refreshRows()
{
    if (!list_)
        return;
    const bool timeOrder
        = repository_->orderType() == OrderType::DateDesc || repository_->orderType() == OrderType::DateAsc;
    NormalBillCardOptions options = NormalBillCardOptions::fromProfile();
    options.group = args_.unit == AnalyseDateUnit::Year ? GroupUnit::month : GroupUnit::day;
    // Date headings make sense only while bills are ordered by date. Sorted by amount or by time
    // of change, bills of one day would be scattered and the same heading could come up
    // repeatedly.
    options.groupEnable = timeOrder;
    options.filter = listFilter();
    list_->billModel()->setRowOptions(options);
    list_->billModel()->setBills(repository_->billList());
    loadMore_->setFinished(repository_->noMore().get());
    const bool empty = repository_->isEmpty();
    // Exactly one of the two is visible, so the empty box replaces the list instead of standing
    // above it.
    empty_->setVisible(empty);
    loadMore_->setVisible(!empty);
}

// The base class ignores keys it has no use for, so they travel on to the parent widget.
void AnalyseBillListPage::keyPressEvent(QKeyEvent *event)
{
    QWidget::keyPressEvent(event);
}

// Fills a new bill with the page's source, so that a bill added here starts out belonging to it.
// Payer and tag are stored as text, the type and merchant as numbers, and the page for all bills
// gives a blank one.
BillBean AnalyseBillListPage::presetBill() const
{
    BillBean bill;
    switch (args_.sourceType) {
    case SourceType::BillType:
        bill.tid = args_.id;
        break;
    case SourceType::Payer:
        bill.payer = QString::number(args_.id);
        break;
    case SourceType::Tag:
        bill.tags = QString::number(args_.id);
        break;
    case SourceType::Member:
        bill.members = BillMembers::fromMember(args_.id, 0);
        break;
    case SourceType::Merchant:
        bill.merchantId = args_.id;
        break;
    case SourceType::All:
        break;
    }
    return bill;
}

// The log entry is written first, so intercepted opens are recorded too. The observer is asked
// before the context is checked, which lets it work without a widget; a real open with no context
// does nothing.
void AnalyseBillListPage::open(QWidget *context, AnalyseBillListArgs args)
{
    logInfo(QStringLiteral("drill-down %1").arg(args.key), QStringLiteral("AnalyseBillListPage"));
    // An installed observer takes the open instead (tests, tools).
    if (analyseBillListObserver()) {
        analyseBillListObserver()(args);
        return;
    }
    if (!context)
        return;
    openAnalyseBillList(context, std::move(args));
}

// The observer is shared by the whole process and stays until it is replaced, so whatever it
// captures must live that long. Passing an empty function brings back normal opening.
void AnalyseBillListPage::setOpenObserver(std::function<void(const AnalyseBillListArgs &)> observer)
{
    analyseBillListObserver() = std::move(observer);
}
