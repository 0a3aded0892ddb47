/*
 * Splits the range by tag and can gather the tags into groups. itemsOf turns query rows into the
 * displayed items and, on the way, fills tagItems_ and groups_, which the list building reads
 * later. The grouped switch is kept in the key-value store and decides whether a list entry is a
 * tag with its level-2 rows or a foldable group of such tags. Opened groups are remembered by id,
 * apart from the items.
 */
#include "features/home/analysis/analyse_tag_pie_chart.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/book_type_records.h"
#include "core/db/watched_query.h"
#include "core/managers/tag_manager.h"
#include "features/home/analysis/tree_node_painter.h"
#include "platform/key_value_store.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A missing tag, a tag without a colour and an invalid colour all fall back to the tint colour.
QColor tagColorOf(const std::optional<TagBean> &tag, const QWidget *context)
{
    if (tag && tag->color && tag->color->isValid())
        return *tag->color;
    return ZyContextExtensions::tintColor(context);
}

// The tag's first letter on a disc of its colour.
class TagDisc : public QWidget
{
public:
    TagDisc(QColor color, QString letter)
        : color_(std::move(color))
        , letter_(std::move(letter))
    {
        // The widget has no size hint of its own, so the fixed size is what gives the disc its
        // room in a layout.
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(QRectF(rect()));
        // An unknown or unnamed tag has no letter and shows as a plain disc.
        if (letter_.isEmpty())
            return;
        QFont font = painter.font();
        font.setPixelSize(14);
        font.setBold(true);
        painter.setFont(font);
        // Black or white is picked against the disc colour, so the letter stays readable on light
        // and dark tags.
        painter.setPen(ColorExt::blackOrWhiteOnColor(color_, 0.88));
        painter.drawText(rect(), Qt::AlignCenter, letter_);
    }

private:
    QColor color_;
    QString letter_;
};

} // namespace

AnalyseTagPieChart::AnalyseTagPieChart(BillQueryFilter filter, AnalyseDateUnit unit, QWidget *parent)
    : AnalyseAttributePieChart({QStringLiteral("Tag"), AppIcon::localOffer, QStringLiteral("标签统计"), kExpandedKey,
                                kCompareKey, AppIcon::label, SourceType::Tag, &BillQueryFilter::Changes::tagIds,
                                QStringLiteral("tag")},
                               unit, std::move(filter), parent)
{
    const KeyValueStore::Json grouped = KeyValueStore::instance().read(QString::fromLatin1(kGroupKey));
    // Anything stored other than a boolean leaves the chart ungrouped.
    grouped_ = grouped.is_boolean() && grouped.get<bool>();
    // Has to follow the reading of grouped_, since itemsOf chooses between tags and groups by it.
    start();
}

qint64 AnalyseTagPieChart::groupIdOf(qint64 tagId)
{
    const TagManager &tags = TagManager::instance();
    const std::optional<TagBean> tag = tags.tagOf(tagId);
    if (!tag)
        return 0;
    // A shared tag names its parent by server id, so the parent is looked up by that id and its
    // local id is returned. Other tags hold the local id in `father`, which counts only while the
    // manager still knows that tag.
    if (tag->isShare()) {
        const std::optional<TagBean> group = tags.tagOfSTagId(tag->spTagId.value_or(QString()));
        return group && group->tagId ? *group->tagId : 0;
    }
    const qint64 father = tag->father.value_or(0);
    return father != 0 && tags.tagOf(father) ? father : 0;
}

// Works in two passes: the tags are first put into buckets by group, then each bucket is summed.
// Tags of 30 (group 7), 50 (group 0) and 20 (group 7) give groups 7 and 0 in that order, each
// worth 50 with a share of 0.5.
QList<PieChartItem> AnalyseTagPieChart::groupItems(const QList<PieChartItem> &tags, QHash<qint64, TagGroupItem> *groups)
{
    // QHash keeps no order, so the order of first appearance is recorded separately.
    QList<qint64> order;
    QHash<qint64, TagGroupItem> gathered;
    for (const PieChartItem &tag : tags) {
        const qint64 groupId = groupIdOf(tag.id);
        auto found = gathered.find(groupId);
        if (found == gathered.end()) {
            order.append(groupId);
            found = gathered.insert(groupId, TagGroupItem {groupId, {}});
        }
        found->items.append(tag);
    }
    QList<PieChartItem> items;
    double total = 0;
    for (qint64 groupId : std::as_const(order)) {
        PieChartItem item;
        item.id = groupId;
        const std::optional<TagBean> groupTag = TagManager::instance().tagOf(groupId);
        // Tags without a usable parent sit under id 0; a group whose tag cannot be found takes the
        // translated default name.
        item.name = groupTag ? groupTag->name : translate(QStringLiteral("默认"));
        for (const PieChartItem &tag : std::as_const(gathered[groupId].items)) {
            item.count += tag.count;
            item.value += tag.value;
        }
        // A group summing to 0 or less, such as 40 and -40, gets no item and stays out of the
        // total. Its bucket remains in `gathered` and is still handed to the caller.
        if (!(item.value > 0))
            continue;
        total += item.value;
        items.append(item);
    }
    if (total > 0) {
        const QList<QColor> colors = PieChartItem::palette(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            items[i].percentage = items[i].value / total;
            // The modulo repeats the colours when the palette is shorter than the list.
            items[i].color = colors.at(i % colors.size());
        }
    }
    // Moved out last, because the loop above still reads the buckets.
    if (groups)
        *groups = std::move(gathered);
    return items;
}

// Although const, this refreshes the mutable tagItems_ and groups_, so they match the items
// returned.
QList<PieChartItem> AnalyseTagPieChart::itemsOf(const QList<SQLAnalyseBean> &rows) const
{
    QList<PieChartItem> tags = PieChartItem::fromSQLAnalyse(rows, false);
    // The matching bills may carry other tags too: only the filtered ones
    // stay, with their shares over every tag.
    if (!filter_.tagIds.isEmpty())
        tags.removeIf([this](const PieChartItem &item) { return !filter_.tagIds.contains(item.id); });
    tagItems_ = tags;
    // Cleared first, so the ungrouped view leaves no groups from an earlier run behind.
    groups_.clear();
    QList<PieChartItem> shown = grouped_ ? groupItems(tags, &groups_) : tags;
    // Sorts by size regardless of sign: 30, -50, 20 become -50, 30, 20, and equal sizes keep their
    // order. The copies in tagItems_ and groups_ keep the order of the query rows.
    std::stable_sort(shown.begin(), shown.end(), [](const PieChartItem &a, const PieChartItem &b) {
        return std::abs(a.value) > std::abs(b.value);
    });
    return shown;
}

std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> AnalyseTagPieChart::query(const BillAnalyseQuery &query) const
{
    return BillController::instance().queryTagAnalyseStream(query);
}

std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> AnalyseTagPieChart::level2Query(const PieChartItem &item) const
{
    BillAnalyseQuery query = analyseQuery(income(), filter_.range);
    // The opened tag replaces the filter's list: with tags 2 and 5 filtered and 5 opened, only 5
    // is left.
    query.where.tagIds = {item.id};
    query.bySubType = true;
    return BillController::instance().queryTypeAnalyseStream(query);
}

QWidget *AnalyseTagPieChart::buildPicture(const PieChartItem &item) const
{
    const std::optional<TagBean> tag = TagManager::instance().tagOf(item.id);
    return new TagDisc(tagColorOf(tag, this), tag && !tag->name.isEmpty() ? tag->name.left(1).toUpper() : QString());
}

// The bar takes the tag's own colour, the same as its disc, rather than the colour of its slice.
AttributeRowStyle AnalyseTagPieChart::rowStyle(const PieChartItem &item) const
{
    AttributeRowStyle style;
    style.barColor = tagColorOf(TagManager::instance().tagOf(item.id), this);
    return style;
}

QWidget *AnalyseTagPieChart::titleTrailing()
{
    auto *content = new QWidget;
    auto *line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    line->addWidget(new ZyIconView(AppIcon::unfoldMore, 16, ZyContextExtensions::color54));
    // The label names the view a tap leads to, not the current one: "tags" while grouped, "groups"
    // otherwise.
    line->addWidget(PageKit::text(
        translate(grouped_ ? QStringLiteral("标签") : QStringLiteral("分组")),
        PageKit::TextLook {.size = 12, .weight = QFont::DemiBold, .color = ZyContextExtensions::color54}));
    auto *toggle = new ZyGestureDetector(content, [this] { setGrouped(!grouped_); });
    toggle->setObjectName(QStringLiteral("TagGroupToggle"));
    toggle->setFocusPolicy(Qt::TabFocus);
    return toggle;
}

// The choice is stored, so the next chart constructed starts in the same view. openedGroups_ is
// left alone, and groups unfolded earlier are still open on switching back.
void AnalyseTagPieChart::setGrouped(bool grouped)
{
    grouped_ = grouped;
    KeyValueStore::instance().write(QString::fromLatin1(kGroupKey), grouped);
    refreshItems();
}

void AnalyseTagPieChart::toggleGroupOpened(qint64 groupId)
{
    // remove() reports whether the id was present, so one call both tests for an open group and
    // closes it.
    if (!openedGroups_.remove(groupId))
        openedGroups_.insert(groupId);
    rebuild();
}

QWidget *AnalyseTagPieChart::buildListItem(const PieChartItem &item)
{
    return grouped_ ? buildTagGroup(item) : buildItemWithLevel2(item);
}

// Builds the tappable head line of a group; its tags are added by buildTagGroup.
QWidget *AnalyseTagPieChart::buildTagGroupItem(const PieChartItem &group)
{
    const bool opened = openedGroups_.contains(group.id);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(0);
    auto *line = new QHBoxLayout;
    line->setSpacing(0);
    line->addSpacing(8);
    line->addWidget(new ZyIconView(AppIcon::libraryBooks, 14, ZyContextExtensions::color54));
    line->addSpacing(8);
    // Scaled sizes are rounded to whole numbers: at a scale of 1.2 the name gets 17 (16.8) and the
    // share 14 (14.4). The amount keeps a fixed 14.
    const int nameSize = int(std::lround(14 * analyseFontScale()));
    QLabel *name = PageKit::text(group.name, PageKit::look(PageKit::TextRole::Body, nameSize));
    name->setObjectName(QStringLiteral("TagGroupName"));
    line->addWidget(name);
    QLabel *share = PageKit::text(AnalysePieRows::shareText(group),
                                  PageKit::TextLook {.size = double(int(std::lround(12 * analyseFontScale()))),
                                                     .color = ZyContextExtensions::color54});
    share->setObjectName(QStringLiteral("TagGroupShare"));
    line->addWidget(share, 0, Qt::AlignBottom);
    line->addStretch(1);
    QLabel *amount = PageKit::text(
        NumExtension::numCurrencyWithCode(group.value),
        PageKit::TextLook {.size = 14,
                           .weight = QFont::Normal,
                           .color = opened ? ZyContextExtensions::color54 : ZyContextExtensions::color87,
                           .numberFont = true});
    amount->setObjectName(QStringLiteral("TagGroupAmount"));
    line->addWidget(amount);
    line->addWidget(
        new ZyIconView(opened ? AppIcon::expandMore : AppIcon::chevronRight, 12, ZyContextExtensions::color54));
    column->addLayout(line);
    column->addSpacing(8);
    column->addWidget(
        AnalysePieRows::shareBar(group.percentage, tagColorOf(TagManager::instance().tagOf(group.id), this)));
    // Only the id is captured, as the referenced item need not outlive this call.
    auto *tap = new ZyGestureDetector(
        content, [this, id = group.id] { toggleGroupOpened(id); }, HitTestBehavior::opaque);
    tap->setObjectName(QStringLiteral("TagGroupLine"));
    tap->setFocusPolicy(Qt::TabFocus);
    tap->setMinimumHeight(40);
    return tap;
}

// A closed group is just its head line. An opened one is wrapped in a holder, with its tags below,
// indented by 30, each able to unfold its own level-2 rows.
QWidget *AnalyseTagPieChart::buildTagGroup(const PieChartItem &group)
{
    QWidget *line = buildTagGroupItem(group);
    if (!openedGroups_.contains(group.id))
        return line;
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(line);
    auto *tags = new QWidget;
    auto *tagColumn = new QVBoxLayout(tags);
    tagColumn->setContentsMargins(30, 0, 0, 0);
    tagColumn->setSpacing(0);
    // Relies on itemsOf having filled groups_ in grouped mode. For an id it lacks, operator[] adds
    // an empty entry and no tags are shown.
    for (const PieChartItem &tag : std::as_const(groups_[group.id].items))
        tagColumn->addWidget(buildItemWithLevel2(tag));
    column->addWidget(tags);
    return holder;
}

void AnalyseTagPieChart::onItemTap(const PieChartItem &item)
{
    // Groups, and tags no longer known, open nothing.
    const std::optional<TagBean> tag = TagManager::instance().tagOf(item.id);
    if (!tag || TagRecords::isGroup(*tag))
        return;
    // The opened page keeps the rest of the filter, narrowed to this tag and to the kind, income
    // or expense, currently shown.
    openDrillDown(item.id, SourceType::Tag, filter_.copyWith({.income = income(), .tagIds = QList<qint64> {item.id}}),
                  QString());
}
