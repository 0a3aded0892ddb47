/*
 * Builds one analysis block: a pie, an expense and income switch, and a list of rows with optional
 * comparison figures. PairedAnalyseStream joins the two row queries, buildRowStream() keeps both
 * results, and refreshItems() turns the chosen side into items. Comparison figures come from a
 * separate query in loadLastData(), which is read once and matched to the rows by id. The handlers
 * that change what is shown end in rebuild(), which throws the old body away and builds a new one,
 * so what must last lives in members and not in widgets. The constructor only reads the stored
 * choices, and start() has to follow it to run the queries and show the first body. The helpers in
 * AnalysePieRows build the parts of a row and of the body.
 */
#include "features/home/analysis/analyse_attribute_pie_chart.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/watched_query.h"
#include "core/managers/sound_manager.h"
#include "features/functions/charts/zy_pie_chart.h"
#include "features/home/analysis/analyse_level2_list.h"
#include "features/home/analysis/analyse_type_pie_chart.h"
#include "features/home/analysis/tree_node_painter.h"
#include "platform/key_value_store.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pull_down_menu.h"
#include "widgets/zy_card.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// ---- paired stream ----

PairedAnalyseStream::PairedAnalyseStream(std::unique_ptr<WatchedQuery<Rows>> expense,
                                         std::unique_ptr<WatchedQuery<Rows>> income, OnPair onPair, QObject *parent)
    : QObject(parent)
    , expense_(std::move(expense))
    , income_(std::move(income))
    , onPair_(std::move(onPair))
{
    // Each side only parks its newest rows here. If expense reports twice before income does, the
    // second result replaces the first and a single pair goes out.
    expense_->listen(this, [this](const Rows &rows) {
        pendingExpense_ = rows;
        deliverWhenPaired();
    });
    income_->listen(this, [this](const Rows &rows) {
        pendingIncome_ = rows;
        deliverWhenPaired();
    });
}

PairedAnalyseStream::~PairedAnalyseStream() = default;

// Calls onPair_ once both sides have reported since the last delivery, so the receiver does not
// see new expense rows next to old income rows.
void PairedAnalyseStream::deliverWhenPaired()
{
    if (!pendingExpense_ || !pendingIncome_)
        return;
    // Takes the rows out and clears both slots before the callback, so the next pair starts from
    // nothing even if the callback leads back here.
    const Rows expense = std::move(*pendingExpense_);
    const Rows income = std::move(*pendingIncome_);
    pendingExpense_.reset();
    pendingIncome_.reset();
    onPair_(expense, income);
}

// ---- rows ----

namespace AnalysePieRows {

namespace {

class ShareBar : public QWidget
{
public:
    ShareBar(double share, QColor color)
        : share_(share)
        , color_(std::move(color))
    {
        setFixedHeight(2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::instance().installed().divider);
        // The share is a fraction: 0.25 of a bar 200 wide fills 50 pixels. Clamping keeps a value
        // outside 0 to 1 from drawing a negative or overlong bar.
        painter.fillRect(QRectF(0, 0, width() * std::clamp(share_, 0.0, 1.0), height()), color_);
    }

private:
    double share_;
    QColor color_;
};

} // namespace

QWidget *shareBar(double share, const QColor &color)
{
    return new ShareBar(share, color);
}

// The percentage is stored as a fraction and multiplied here, so 0.25 is shown as 25.
QString shareText(const PieChartItem &item)
{
    return translateArgs(
        QStringLiteral(" (%s%，%s笔)"),
        {NumExtension::toStringAsFixedWithoutZero(item.percentage * 100), QString::number(item.count)});
}

// The values 2 for expense and 1 for income are the codes that analyseQuery() takes, so the choice
// passes through to the queries unchanged.
QWidget *kindSwitch(int income, std::function<void(int)> onChange, const QString &objectName)
{
    ZySlidingControlOptions options;
    options.height = 30;
    options.fixedWidth = 60;
    auto *kind = ZySlidingControl::create<int>(
        income, [onChange = std::move(onChange)](const int &value) { onChange(value); },
        {{2, translate(QStringLiteral("支出"))}, {1, translate(QStringLiteral("收入"))}}, options);
    kind->setObjectName(objectName);
    return kind;
}

// The label names what a tap will do, not the present state: an expanded list offers to collapse.
QWidget *expandButton(bool expanded, std::function<void()> onTap, const QString &objectName)
{
    auto *button
        = new ZyTextButton(PageKit::text(translate(expanded ? QStringLiteral("收起") : QStringLiteral("展开"))
                                             + (expanded ? QStringLiteral(" ▲") : QStringLiteral(" ▼")),
                                         PageKit::TextLook {.size = 12, .color = ZyContextExtensions::color54}),
                           std::move(onTap));
    button->setObjectName(objectName);
    return button;
}

// The flag from compareText() picks arrow and colour together, red with the upward arrow and green
// with the downward one. An empty previous is handed on as it is, so that compareText() can tell
// it from an amount of zero.
QLabel *compareLine(double value, std::optional<double> previous, const QString &objectName)
{
    const auto [text, rose] = AnalyseTypePieChart::compareText(value, previous);
    QLabel *line = PageKit::text((rose ? QStringLiteral("▲ ") : QStringLiteral("▼ ")) + text,
                                 PageKit::TextLook {.size = 12,
                                                    .weight = QFont::Normal,
                                                    .color = rose ? QColor(0xFFFF5051) : QColor(0xFF229D89),
                                                    .numberFont = true});
    line->setObjectName(objectName);
    return line;
}

// Stacks header, rows and expand button in one box. The created rows are also listed in rowViews,
// but they belong to the box, so that list is valid only as long as the box lives. A collapsed
// block leaves rowViews empty.
QWidget *blockBody(QWidget *header, const QList<PieChartItem> &items, bool expanded,
                   const std::function<QWidget *(const PieChartItem &)> &buildItem, QList<QWidget *> &rowViews,
                   std::function<void()> toggleExpanded, const QString &objectPrefix)
{
    rowViews.clear();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    if (expanded) {
        for (const PieChartItem &item : items) {
            QWidget *view = buildItem(item);
            rowViews.append(view);
            column->addWidget(view);
        }
    }
    // Depends on the items and not on expanded, since a collapsed list needs the button to open
    // again. Without items there is nothing to unfold.
    if (!items.isEmpty())
        column->addWidget(
            expandButton(expanded, std::move(toggleExpanded), objectPrefix + QStringLiteral("ExpandButton")), 0,
            Qt::AlignHCenter);
    return AnalyseBase::buildBox(content);
}

// The menu's builder captures by value, so it does not depend on the caller's arguments still
// being there when it runs.
void openCompareMenu(QWidget *button, const QList<int> &modes, const std::function<QString(int)> &labelOf,
                     const std::function<void(int)> &choose, const QString &objectPrefix)
{
    PullDownMenuOptions options;
    options.itemsOrder = PullDownMenuItemsOrder::automatic;
    PullDownMenu::open(
        button,
        [button, modes, labelOf, choose, objectPrefix](PullDownMenu *menu) {
            QList<QWidget *> entries;
            // The entries may hold on to the menu after it is gone, and the guard then turns null
            // instead of dangling.
            QPointer<PullDownMenu> guard(menu);
            for (int mode : modes) {
                auto *entry = new ZyTextButton(
                    PageKit::text(
                        translate(labelOf(mode)),
                        PageKit::TextLook {.size = 13, .color = ZyContextExtensions::foregroundColor(button)}),
                    [choose, mode, guard] {
                        // Closing comes before choose(), because in this block the choice ends in
                        // rebuild(), which deletes the button the menu was opened from.
                        if (guard)
                            guard->close();
                        choose(mode);
                    });
                entry->setObjectName(objectPrefix + QStringLiteral("CompareMode_%1").arg(mode));
                entries.append(entry);
            }
            return entries;
        },
        options);
}

// Adding the layout and the bar to the column makes the returned widget their owner, so callers
// pass them in without a parent. The minimum of 50 keeps rows with little content at an even
// height.
QWidget *rowFrame(QHBoxLayout *row, QWidget *shareBar)
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(12, 6, 12, 0);
    column->setSpacing(4);
    column->addLayout(row);
    column->addWidget(shareBar);
    holder->setMinimumHeight(50);
    return holder;
}

QWidget *tapArea(QWidget *content, const QString &objectName, bool focusable, std::function<void()> onTap)
{
    auto *area = new ZyGestureDetector(content, std::move(onTap));
    area->setObjectName(objectName);
    // Tab focus lets the keyboard reach the area, while a click does not move the focus to it.
    area->setFocusPolicy(focusable ? Qt::TabFocus : Qt::NoFocus);
    return area;
}

// Both mark and figure may be null and are then left out. A null figure is the normal case when no
// comparison is shown.
QWidget *amountSide(QLabel *amount, QWidget *mark, QWidget *figure)
{
    auto *side = new QWidget;
    auto *column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    auto *amountLine = new QHBoxLayout;
    amountLine->addStretch(1);
    amountLine->addWidget(amount);
    if (mark)
        amountLine->addWidget(mark);
    column->addLayout(amountLine);
    if (figure)
        column->addWidget(figure, 0, Qt::AlignRight);
    return side;
}

} // namespace AnalysePieRows

namespace {

// The numbers are the comparison modes that compareRange() uses: 1 is against the previous period
// and 2 against the same period a year earlier. Any other number reads as switched off. The text
// is returned untranslated, and the callers translate it.
QString attributeCompareLabel(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("环比");
    case 2:
        return QStringLiteral("同比");
    default:
        break;
    }
    return QStringLiteral("不显示");
}

int scaled(int size)
{
    // Rounds to the nearest pixel instead of cutting off: 14 at a scale of 1.2 is 16.8 and gives
    // 17, where a plain cast would give 16.
    return int(std::lround(size * analyseFontScale()));
}

} // namespace

// ---- block ----

AnalyseAttributePieChart::AnalyseAttributePieChart(Settings settings, AnalyseDateUnit unit, BillQueryFilter filter,
                                                   QWidget *parent)
    : QWidget(parent)
    , settings_(std::move(settings))
    , unit_(unit)
    , filter_(std::move(filter))
    , layout_(new QVBoxLayout(this))
{
    setObjectName(settings_.objectPrefix + QStringLiteral("PieChart"));
    layout_->setContentsMargins(0, 8, 0, 8);
    KeyValueStore &store = KeyValueStore::instance();
    const KeyValueStore::Json expanded = store.read(QString::fromLatin1(settings_.expandedKey));
    // With no stored value, or one of another type, the list starts expanded.
    expanded_ = expanded.is_boolean() ? expanded.get<bool>() : true;
    const KeyValueStore::Json compare = store.read(QString::fromLatin1(settings_.compareKey));
    // Accepts two stored forms: a boolean, where true means mode 1 and false mode 0, and the
    // integer that setCompareMode() writes. Anything else leaves the mode at its default.
    if (compare.is_boolean())
        compareMode_.set(compare.get<bool>() ? 1 : 0);
    else if (compare.is_number_integer())
        compareMode_.set(compare.get<int>());
}

AnalyseAttributePieChart::~AnalyseAttributePieChart() = default;

void AnalyseAttributePieChart::onItemTap(const PieChartItem &item)
{
    // Every block names the filter field its rows stand for.
    Q_ASSERT(settings_.narrowed);
    BillQueryFilter::Changes changes;
    changes.income = income();
    // The setting is a pointer to a member of Changes, so this one line fills whichever filter
    // field the block stands for with the tapped id.
    changes.*settings_.narrowed = QList<qint64> {item.id};
    // Without a prefix the key stays empty. With prefix p and id 5 it begins with p_5_, and
    // keyTail() adds the side, unit and range, so the same item gets another key for another
    // period.
    const QString key = settings_.keyPrefix.isEmpty()
        ? QString()
        : QStringLiteral("%1_%2_").arg(settings_.keyPrefix).arg(item.id) + keyTail(income(), unit_, filter_.range);
    openDrillDown(item.id, settings_.source, filter_.copyWith(changes), key);
}

// Narrows by two fields at once, the parent row and the type below it, and opens the list as one
// of a bill type whatever source the block itself has.
void AnalyseAttributePieChart::onLevel2Tap(const PieChartItem &parent, const PieChartItem &type)
{
    // Every block names the filter field its rows stand for.
    Q_ASSERT(settings_.narrowed);
    BillQueryFilter::Changes changes;
    changes.income = income();
    changes.*settings_.narrowed = QList<qint64> {parent.id};
    changes.tids = QList<qint64> {type.id};
    // The word billtype keeps these keys apart from those of onItemTap(): prefix p, parent 5 and
    // type 7 begin with p_billtype_5_7_.
    const QString key = settings_.keyPrefix.isEmpty()
        ? QString()
        : QStringLiteral("%1_billtype_%2_%3_").arg(settings_.keyPrefix).arg(parent.id).arg(type.id)
            + keyTail(income(), unit_, filter_.range);
    openDrillDown(type.id, SourceType::BillType, filter_.copyWith(changes), key);
}

void AnalyseAttributePieChart::start()
{
    loadLastData();
    buildRowStream();
    // Gives the widget a body straight away. As long as no pair has arrived, that is the empty
    // card.
    rebuild();
}

// Must agree with showsFigure(): a mode offered here has to be one that shows a figure for the
// unit. Month and Quarter get 0, 1 and 2, All gets none, and other units get 0 and 1.
QList<int> AnalyseAttributePieChart::compareMenuModes(AnalyseDateUnit unit)
{
    if (unit == AnalyseDateUnit::All)
        return {};
    QList<int> modes = {0, 1};
    if (unit == AnalyseDateUnit::Month || unit == AnalyseDateUnit::Quarter)
        modes.append(2);
    return modes;
}

// The chosen mode is kept when the unit changes, so mode 2 can meet a unit it does not apply to.
// The figures are then hidden, and they return with Month or Quarter.
bool AnalyseAttributePieChart::showsFigure(int mode, AnalyseDateUnit unit)
{
    return (mode == 1 && unit != AnalyseDateUnit::All)
        || (mode == 2 && (unit == AnalyseDateUnit::Month || unit == AnalyseDateUnit::Quarter));
}

std::optional<BillDateRange> AnalyseAttributePieChart::compareRange(int mode, AnalyseDateUnit unit,
                                                                    const BillDateRange &range)
{
    // A range open at either end has no counterpart to compare with, so the result is empty and
    // loadLastData() makes no query.
    if (!showsFigure(mode, unit) || !range.start || !range.end)
        return std::nullopt;
    const QList<QDateTime> current = {*range.start, *range.end};
    std::optional<QList<QDateTime>> last;
    if (mode == 1)
        last = AnalyseBase::lastRange(unit, current);
    else
        last = AnalyseBase::lastYearRange(unit, current);
    // The two at() calls below need exactly a start and an end.
    if (!last || last->size() != 2)
        return std::nullopt;
    return BillDateRange {last->at(0), last->at(1)};
}

QString AnalyseAttributePieChart::keyTail(int income, AnalyseDateUnit unit, const BillDateRange &range)
{
    // An open end becomes -1, so it still takes its place in the key. Side 2 from 1000 ms with no
    // end gives 2, the unit, 1000 and -1, joined by underscores.
    const auto ms = [](const std::optional<QDateTime> &time) { return time ? time->toMSecsSinceEpoch() : qint64(-1); };
    return QStringLiteral("%1_%2_%3_%4")
        .arg(income)
        .arg(analyseDateUnitStoredForm(unit))
        .arg(ms(range.start))
        .arg(ms(range.end));
}

BillAnalyseQuery AnalyseAttributePieChart::analyseQuery(int income, const BillDateRange &range) const
{
    BillAnalyseQuery query;
    // Sub-types count only when the filter names no types.
    query.where = AnalyseBase::whereOf(filter_);
    // The bounds come from the argument and not from filter_.range, so loadLastData() can ask for
    // the compared period under otherwise equal conditions.
    query.where.begin = range.start;
    query.where.end = range.end;
    query.income = income;
    return query;
}

void AnalyseAttributePieChart::buildRowStream()
{
    const QVariantList keys = AnalyseBase::filterKeys(filter_);
    // Equal keys mean the running stream already answers this filter. The second check matters
    // after a failure: the keys are recorded then but no stream exists, so the next call tries
    // again.
    if (rowKeys_ == keys && rowStream_)
        return;
    rowKeys_ = keys;
    // Drops the old stream first, so that it cannot deliver rows for the earlier filter. The rows
    // already held stay, and remain on show until the new pair arrives.
    rowStream_.reset();
    ++queriesMade_;
    try {
        rowStream_ = std::make_unique<PairedAnalyseStream>(
            query(analyseQuery(2, filter_.range)), query(analyseQuery(1, filter_.range)),
            [this](const QList<SQLAnalyseBean> &expense, const QList<SQLAnalyseBean> &income) {
                // Both sides are kept whichever is shown, which is why setIncome() can switch
                // without a new row query.
                hasPair_ = true;
                expenseRows_ = expense;
                incomeRows_ = income;
                refreshItems();
            });
    } catch (const std::exception &) {
        // No database: the empty card stays.
        rowStream_.reset();
    }
}

QList<PieChartItem> AnalyseAttributePieChart::itemsOf(const QList<SQLAnalyseBean> &rows) const
{
    return PieChartItem::fromSQLAnalyse(rows, false);
}

void AnalyseAttributePieChart::refreshItems()
{
    // Works on the rows at hand and runs no query. Before the first pair the items are empty.
    items_ = hasPair_ ? itemsOf(rowsOf(income_)) : QList<PieChartItem>();
    rebuild();
}

void AnalyseAttributePieChart::loadLastData()
{
    const std::optional<BillDateRange> range = compareRange(compareMode_.get(), unit_, filter_.range);
    if (!range)
        return;
    // A newer load replaces a pending one, so that a late answer cannot
    // overwrite the figures of the inputs shown now.
    try {
        // Assigning destroys the query that was waiting before, if there was one. Only the side
        // now shown is asked for, unlike the rows, where both are fetched.
        pendingCompare_ = query(analyseQuery(income_, *range));
    } catch (const std::exception &) {
        pendingCompare_.reset();
        return;
    }
    WatchedQuery<QList<SQLAnalyseBean>> *pending = pendingCompare_.get();
    pending->listen(this, [this, pending](const QList<SQLAnalyseBean> &rows) {
        // Accepts an answer only from the query that is still the pending one. Once the release
        // below has emptied pendingCompare_, a further report from the same query fails this check
        // too, in the time before it is deleted.
        if (pendingCompare_.get() != pending)
            return;
        compare_.clear();
        for (const SQLAnalyseBean &row : rows)
            compare_.insert(row.sqlId, row.amount);
        // Read once: the query goes after this turn of the event loop.
        pendingCompare_.release()->deleteLater();
        rebuild();
    });
}

void AnalyseAttributePieChart::setInputs(AnalyseDateUnit unit, BillQueryFilter filter)
{
    unit_ = unit;
    filter_ = std::move(filter);
    // Both loads read unit_ and filter_, so the new inputs have to be stored first.
    loadLastData();
    buildRowStream();
    // Needed even when buildRowStream() keeps its stream, since the unit may have changed and no
    // new pair would then trigger a redraw.
    refreshItems();
}

void AnalyseAttributePieChart::setIncome(int income)
{
    if (income == income_)
        return;
    income_ = income;
    // The switch is redrawn at once from the rows held. The comparison figures belong to one side,
    // so they are queried again afterwards, and the answer triggers another rebuild.
    refreshItems();
    loadLastData();
}

void AnalyseAttributePieChart::setCompareMode(int mode)
{
    auto sound = SoundManager::instance().play();
    compareMode_.set(mode);
    KeyValueStore::instance().write(QString::fromLatin1(settings_.compareKey), mode);
    // Mode 0 shows no figures and needs no query. For the others the rebuild below does not wait
    // for the answer, which redraws the block when it comes.
    if (mode == 1 || mode == 2)
        loadLastData();
    rebuild();
}

void AnalyseAttributePieChart::setExpanded(bool expanded)
{
    expanded_ = expanded;
    // Stored under the key the constructor reads, so a block built later starts in the same state.
    KeyValueStore::instance().write(QString::fromLatin1(settings_.expandedKey), expanded);
    rebuild();
}

void AnalyseAttributePieChart::toggleOpened(qint64 id)
{
    // remove() reports whether the id was there, so one call both tests and closes. The set is
    // kept by id outside the widgets, which is how opened rows stay open through a rebuild.
    if (!opened_.remove(id))
        opened_.insert(id);
    rebuild();
}

// One empty side is not enough for the empty card. With income rows only, the block keeps its
// switch, and the user can still get from the empty expense side to them.
bool AnalyseAttributePieChart::showsEmptyCard() const
{
    return !hasPair_ || (expenseRows_.isEmpty() && incomeRows_.isEmpty());
}

void AnalyseAttributePieChart::openDrillDown(qint64 id, SourceType source, const BillQueryFilter &filter,
                                             const QString &key)
{
    AnalyseBillListArgs args;
    args.id = id;
    args.sourceType = source;
    args.unit = unit_;
    args.filter = filter;
    args.key = key;
    AnalyseBillListPage::open(this, std::move(args));
}

// An empty block uses its own icon if one is set, else the usual one.
QWidget *AnalyseAttributePieChart::buildTitle(bool empty)
{
    // The empty card's title has no trailing control.
    return AnalyseBase::buildTitle(
        new ZyIconView(empty ? settings_.emptyIcon.value_or(settings_.icon) : settings_.icon, 18),
        translate(settings_.title), empty ? nullptr : titleTrailing());
}

QWidget *AnalyseAttributePieChart::buildEmptyCard()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 0, 12, 0);
    column->addWidget(buildTitle(true));
    EmptyViewOptions options;
    options.height = 300;
    auto *empty = new EmptyView(options);
    empty->setFixedHeight(300);
    column->addWidget(empty);
    auto *card = new ZyCard(content);
    card->setObjectName(settings_.objectPrefix + QStringLiteral("EmptyCard"));
    return card;
}

void AnalyseAttributePieChart::openCompareMenu(QWidget *button)
{
    // The namespace has to be written out, because the member of the same name hides the free
    // function.
    AnalysePieRows::openCompareMenu(
        button, compareMenuModes(unit_), attributeCompareLabel, [this](int mode) { setCompareMode(mode); },
        settings_.objectPrefix);
}

QWidget *AnalyseAttributePieChart::buildHeader()
{
    auto *header = new QWidget;
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(12, 0, 12, 0);
    column->addWidget(buildTitle(false));
    auto *pie = new ZyPieChart(items_, true, [this](int, const PieChartItem &item) { onSliceTap(item); });
    pie->setObjectName(settings_.objectPrefix + QStringLiteral("Pie"));
    column->addWidget(pie);
    auto *controls = new QHBoxLayout;
    controls->addStretch(1);
    QWidget *kind = AnalysePieRows::kindSwitch(
        income_, [this](int income) { setIncome(income); }, settings_.objectPrefix + QStringLiteral("IncomeControl"));
    controls->addWidget(kind);
    controls->addStretch(1);
    // All has no period to compare with, and compareMenuModes() returns no entries for it, so the
    // button is left out.
    if (hasCompareItems() && unit_ != AnalyseDateUnit::All) {
        const int mode = compareMode_.get();
        auto *button = new QWidget;
        auto *line = new QHBoxLayout(button);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(2);
        line->addWidget(new ZyIconView(AppIcon::swapVert, 16,
                                       mode == 0 ? ZyContextExtensions::color54 : ZyContextExtensions::tintColor));
        line->addWidget(PageKit::text(
            mode == 0 ? translate(QStringLiteral("对比")) : translate(attributeCompareLabel(mode)),
            PageKit::TextLook {
                .size = 12, .color = mode == 0 ? ZyContextExtensions::color54 : ZyContextExtensions::foregroundColor}));
        // The callback needs the button it is being passed to, which does not exist yet. The
        // shared holder is filled right after construction, and its QPointer owns nothing, so
        // button and callback do not keep each other alive.
        auto self = std::make_shared<QPointer<QWidget>>();
        auto *menuButton = new ZyTextButton(button, [this, self] {
            if (*self)
                openCompareMenu(*self);
        });
        *self = menuButton;
        menuButton->setObjectName(settings_.objectPrefix + QStringLiteral("CompareMenu"));
        controls->addWidget(menuButton, 0, Qt::AlignBottom);
    }
    column->addLayout(controls);
    return header;
}

QWidget *AnalyseAttributePieChart::buildFigureLine(const PieChartItem &item) const
{
    if (!showsFigure(compareMode_.get(), unit_))
        return nullptr;
    // Looks the id up first, because value() alone would give 0 for an item absent from the
    // earlier period, and that would pass for a real amount.
    return AnalysePieRows::compareLine(
        item.value, compare_.contains(item.id) ? std::optional<double>(compare_.value(item.id)) : std::nullopt,
        settings_.objectPrefix + QStringLiteral("CompareLine"));
}

// Lays out a row with two separate tap areas: picture and name open the bills, and the amount with
// its mark unfolds the level below.
QWidget *AnalyseAttributePieChart::buildLevel1(const PieChartItem &item)
{
    const AttributeRowStyle style = rowStyle(item);
    auto *row = new QHBoxLayout;
    auto *left = new QWidget;
    auto *leftLine = new QHBoxLayout(left);
    leftLine->setContentsMargins(0, 0, 0, 0);
    leftLine->setSpacing(8);
    leftLine->addWidget(buildPicture(item));
    auto *nameHolder = new QWidget;
    auto *nameParts = new QHBoxLayout(nameHolder);
    nameParts->setContentsMargins(0, 0, 0, 0);
    nameParts->setSpacing(0);
    QLabel *name = PageKit::text(item.name, PageKit::look(PageKit::TextRole::Body, scaled(14)));
    name->setObjectName(settings_.objectPrefix + QStringLiteral("RowName"));
    name->setWordWrap(style.wrapName);
    // A wrapping name takes the free width, so that it has room to break into lines. Otherwise the
    // name keeps its own width, and the stretch added after the share holds the two together on
    // the left.
    nameParts->addWidget(name, style.wrapName ? 1 : 0);
    QLabel *share
        = PageKit::text(AnalysePieRows::shareText(item),
                        PageKit::TextLook {.size = double(scaled(12)), .color = ZyContextExtensions::color54});
    share->setObjectName(settings_.objectPrefix + QStringLiteral("RowShare"));
    nameParts->addWidget(share);
    if (!style.wrapName)
        nameParts->addStretch(1);
    leftLine->addWidget(nameHolder, 1);
    // The item is captured by value, so the tap does not depend on items_, which refreshItems()
    // replaces.
    row->addWidget(AnalysePieRows::tapArea(left, settings_.objectPrefix + QStringLiteral("RowOpen"), true,
                                           [this, item] { onItemTap(item); }),
                   1);

    QLabel *amount = PageKit::text(NumExtension::numCurrencyWithCode(item.value),
                                   PageKit::TextLook {.size = 16,
                                                      .weight = style.boldAmount ? QFont::Bold : QFont::Normal,
                                                      .color = ZyContextExtensions::color87,
                                                      .numberFont = true});
    amount->setObjectName(settings_.objectPrefix + QStringLiteral("RowAmount"));
    const bool opened = opened_.contains(item.id);
    QWidget *mark = style.chevronMark
        ? new ZyIconView(opened ? AppIcon::keyboardArrowDown : AppIcon::keyboardArrowRight, 18,
                         ZyContextExtensions::color54)
        : new ZyIconView(opened ? AppIcon::expandMore : AppIcon::chevronRight, 12, ZyContextExtensions::color54);
    row->addWidget(AnalysePieRows::tapArea(AnalysePieRows::amountSide(amount, mark, buildFigureLine(item)),
                                           settings_.objectPrefix + QStringLiteral("RowExpand"), true,
                                           [this, id = item.id] { toggleOpened(id); }));
    return AnalysePieRows::rowFrame(
        row, AnalysePieRows::shareBar(item.percentage, style.barColor.value_or(ZyContextExtensions::tintColor(this))));
}

// Runs the query for the second level only for an opened row, and again on each rebuild, as the
// earlier list has gone with the old body.
QWidget *AnalyseAttributePieChart::buildItemWithLevel2(const PieChartItem &item)
{
    QWidget *level1 = buildLevel1(item);
    if (!opened_.contains(item.id))
        return level1;
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(level1);
    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> stream;
    try {
        stream = level2Query(item);
    } catch (const std::exception &) {
        // If the query cannot be made, the row itself is still returned, without a list below it.
        return holder;
    }
    auto *inner = new QWidget;
    auto *innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(12, 0, 12, 0);
    // The list gets a reference only, so the unique_ptr goes on owning the query until the list
    // exists and can become its parent.
    AnalyseLevel2List *level2 = AnalyseBase::buildLevel2(
        *stream, [this, item](const PieChartItem &type) { onLevel2Tap(item, type); }, item);
    // The rows' query lives as long as the rows.
    stream.release()->setParent(level2);
    innerColumn->addWidget(level2);
    column->addWidget(inner);
    return holder;
}

void AnalyseAttributePieChart::rebuild()
{
    // Takes the rows, the opened second levels and their queries along as children. The pointers
    // in rowViews_ are dead from here on, so they are cleared before either branch builds the new
    // body.
    delete body_;
    body_ = nullptr;
    rowViews_.clear();
    if (showsEmptyCard()) {
        body_ = buildEmptyCard();
        layout_->addWidget(body_);
        return;
    }
    body_ = AnalysePieRows::blockBody(
        buildHeader(), items_, expanded_, [this](const PieChartItem &item) { return buildListItem(item); }, rowViews_,
        [this] { setExpanded(!expanded_); }, settings_.objectPrefix);
    layout_->addWidget(body_);
}
