/*
 * Turns analysis filters and query rows into what the charts draw, and supplies the names,
 * comparison ranges and boxed widgets around them. A filter goes through whereOf to become query
 * conditions and through filterKeys to become a comparable key. The rows that come back go through
 * PieChartItem::fromSQLAnalyse, which gives each item a share and a colour. Shares are kept as
 * fractions, and percentageDesc and level2Text multiply them by 100 for display. The functions
 * keep nothing between calls: colours come from the installed AppTheme and type names from
 * BillTypeManager at the time of the call.
 */
#include "features/home/analysis/analyse_base.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/managers/bill_type_manager.h"
#include "widgets/auto_size_label.h"
#include "widgets/color_palette.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/title_row.h"
#include "widgets/zy_gesture_detector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

// These names are part of the stored form and so must stay fixed and untranslated;
// analyseDateUnitDesc gives the text for display. The switch has no default, so a compiler can
// warn about a new unit, and the last return only serves values outside the enum.
QString analyseDateUnitName(AnalyseDateUnit unit)
{
    switch (unit) {
    case AnalyseDateUnit::All:
        return QStringLiteral("All");
    case AnalyseDateUnit::Year:
        return QStringLiteral("Year");
    case AnalyseDateUnit::Quarter:
        return QStringLiteral("Quarter");
    case AnalyseDateUnit::Month:
        return QStringLiteral("Month");
    case AnalyseDateUnit::Week:
        return QStringLiteral("Week");
    }
    return QStringLiteral("Month");
}

QString analyseDateUnitStoredForm(AnalyseDateUnit unit)
{
    return QStringLiteral("AnalyseDateUnit.") + analyseDateUnitName(unit);
}

std::optional<AnalyseDateUnit> analyseDateUnitFromStoredForm(const QString &text)
{
    // Each candidate is compared through analyseDateUnitStoredForm, so reading and writing cannot
    // drift apart. A new unit must be added to this list too, or its stored form will not be read
    // back.
    for (AnalyseDateUnit unit : {AnalyseDateUnit::All, AnalyseDateUnit::Year, AnalyseDateUnit::Quarter,
                                 AnalyseDateUnit::Month, AnalyseDateUnit::Week}) {
        if (text == analyseDateUnitStoredForm(unit))
            return unit;
    }
    return std::nullopt;
}

namespace {

// Both directions of the block conversion read this one table. The strings are the stored form, so
// changing one makes lists saved earlier lose that block. A block without an entry would be
// written as an empty string.
const std::array<std::pair<AnalyseBlock, const char *>, 8> kAnalyseBlockNames = {{
    {AnalyseBlock::incomeStats, "incomeStats"},
    {AnalyseBlock::incomeChart, "incomeChart"},
    {AnalyseBlock::typePie, "typePie"},
    {AnalyseBlock::tagPie, "tagPie"},
    {AnalyseBlock::memberPie, "memberPie"},
    {AnalyseBlock::payerPie, "payerPie"},
    {AnalyseBlock::merchantPie, "merchantPie"},
    {AnalyseBlock::incomeList, "incomeList"},
}};

} // namespace

QString analyseBlockToJson(AnalyseBlock block)
{
    for (const auto &[member, name] : kAnalyseBlockNames) {
        if (member == block)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<AnalyseBlock> analyseBlockFromJson(const QString &name)
{
    for (const auto &[member, memberName] : kAnalyseBlockNames) {
        if (name == QLatin1String(memberName))
            return member;
    }
    return std::nullopt;
}

QString analyseDateUnitDesc(AnalyseDateUnit unit)
{
    switch (unit) {
    case AnalyseDateUnit::All:
        return translate(QStringLiteral("总"));
    case AnalyseDateUnit::Year:
        return translate(QStringLiteral("年"));
    case AnalyseDateUnit::Quarter:
        return translate(QStringLiteral("季"));
    case AnalyseDateUnit::Month:
        return translate(QStringLiteral("月"));
    case AnalyseDateUnit::Week:
        return translate(QStringLiteral("周"));
    }
    return {};
}

namespace AnalyseBase {

QList<QDateTime> lastRange(AnalyseDateUnit unit, const QList<QDateTime> &range)
{
    // With fewer than two ends, or for All, there is no earlier period to work out and the input
    // comes back unchanged, so callers cannot tell this case from the result alone.
    if (range.size() < 2 || unit == AnalyseDateUnit::All)
        return range;
    const QDateTime &start = range.at(0);
    const QDateTime &end = range.at(1);
    switch (unit) {
    // The previous period ends where the given one starts, whatever form the
    // given end has.
    case AnalyseDateUnit::Year:
        // Only the year of the start counts: 1 January 2024 gives 1 January 2023 up to 1 January
        // 2024.
        return {DateTimeUtils::startOfDay(DateTimeUtils::copyWith(start, start.date().year() - 1, 1, 1)), start};
    case AnalyseDateUnit::Month: {
        // copyWith rolls over: month 0 is December before, 31 February early March.
        const QDateTime newStart = DateTimeUtils::startOfDay(
            DateTimeUtils::copyWith(start, start.date().year(), start.date().month() - 1, start.date().day()));
        return {newStart, start};
    }
    case AnalyseDateUnit::Quarter: {
        // Snapping to the quarter's first day comes before stepping back, so a start inside a
        // quarter still gives a whole one: 15 May 2024 becomes 1 April, then 1 January, and the
        // range ends on 1 April.
        const QDateTime newStart = DateTimeUtils::addMonths(DateTimeUtils::startOfCalendarQuarter(start), -3);
        return {newStart, DateTimeUtils::addMonths(newStart, 3)};
    }
    case AnalyseDateUnit::Week:
        // Unlike the units above, the week takes its end from the given end, so the length of the
        // range is kept.
        return {DateTimeUtils::addDays(start, -7), DateTimeUtils::addDays(end, -7)};
    case AnalyseDateUnit::All:
        break;
    }
    return range;
}

std::optional<QList<QDateTime>> lastYearRange(AnalyseDateUnit unit, const QList<QDateTime> &range)
{
    // The size check also protects the two at() calls below. February 2024, as 1 February to 1
    // March, becomes 1 February to 1 March 2023; with exclusive ends on the first of a month, 29
    // February never has to be mapped.
    if ((unit != AnalyseDateUnit::Month && unit != AnalyseDateUnit::Quarter) || range.size() < 2)
        return std::nullopt;
    return QList<QDateTime> {DateTimeUtils::addYears(range.at(0), -1), DateTimeUtils::addYears(range.at(1), -1)};
}

QDateTime midnightOf(int year, int month, int day)
{
    // QDate rejects a month of 0 or 13, so the date starts from a valid 1 January and copyWith
    // does the rolling: 2024, 13, 1 becomes 1 January 2025. The second roundDate brings the result
    // back to a plain date's midnight.
    const QDateTime first = roundDate(QDate(year, 1, 1));
    return roundDate(DateTimeUtils::copyWith(first, year, month, day).date());
}

QVariantList filterKeys(const BillQueryFilter &filter)
{
    const auto ids = [](const QList<qint64> &list) {
        QVariantList keys;
        keys.reserve(list.size());
        for (qint64 id : list)
            keys.append(id);
        return keys;
    };
    const auto instant
        = [](const std::optional<QDateTime> &time) { return time ? QVariant(time->toMSecsSinceEpoch()) : QVariant(); };
    // Position tells the fields apart, so the order must stay fixed. Each id list is nested as one
    // element, even when empty; joined flat, account 5 and category 5 style cases would give equal
    // keys. An absent budget flag is an invalid QVariant and thus differs from false. Ids keep
    // their order, so the same ids in another order make another key.
    return {ids(filter.bids),
            ids(filter.cids),
            ids(filter.tids),
            ids(filter.memberIds),
            ids(filter.payerMids),
            ids(filter.contactIds),
            instant(filter.range.start),
            instant(filter.range.end),
            filter.excludeBudget ? QVariant(*filter.excludeBudget) : QVariant(),
            ids(filter.tagIds),
            ids(filter.merchantIds)};
}

BillWhereFilter whereOf(const BillQueryFilter &filter)
{
    BillWhereFilter where;
    where.prefix = BillAlias::a;
    where.bids = filter.bids;
    where.cids = filter.cids;
    where.tids = filter.tids;
    where.includeSubType = filter.tids.isEmpty();
    where.memberIds = filter.memberIds;
    where.payerMids = filter.payerMids;
    where.contactIds = filter.contactIds;
    where.tagIds = filter.tagIds;
    // Merchant ids are set only when the filter lists some; otherwise the field keeps its default,
    // while the other lists are copied even when empty.
    if (!filter.merchantIds.isEmpty())
        where.merchantIds = filter.merchantIds;
    where.begin = filter.range.start;
    where.end = filter.range.end;
    where.excludeBudget = filter.excludeBudget;
    return where;
}

BoxDecoration getDecoration(const QWidget *)
{
    const StandardThemeData &theme = AppTheme::instance().installed();
    BoxDecoration decoration;
    decoration.fill = theme.card;
    // One faint shadow: the theme's shadow colour is white in dark, so at its
    // own strength it would light the card's bottom edge.
    decoration.shadowColor = theme.shadow;
    // Alpha runs from 0 to 255, so 22 is roughly 9 per cent opacity.
    decoration.shadowColor.setAlpha(22);
    decoration.shadowOffset = QPointF(0.5, 0.5);
    decoration.shadowBlur = 0.5;
    decoration.shadowSpread = 0.5;
    return decoration;
}

DecoratedBox *buildBox(QWidget *child, const QMargins &margin, const QMargins &padding)
{
    // The function itself is handed over, not a finished decoration, so the theme is read when the
    // box asks for it.
    return new DecoratedBox(child, &getDecoration, margin, padding);
}

QWidget *buildTitle(QWidget *icon, const QString &title, QWidget *trailing)
{
    QFont font;
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    return buildTitleRow(icon, title, font, QColor(), trailing);
}

namespace {

} // namespace

ZyGestureDetector *buildItem(const QString &label, const QString &value, std::function<void()> onTap,
                             const std::optional<QString> &subTitle, const std::optional<QString> &subDesc)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    QLabel *labelView = PageKit::text(label, PageKit::TextLook {.size = 12});
    labelView->setObjectName(QStringLiteral("itemLabel"));
    header->addWidget(labelView);
    if (subTitle && !subTitle->isEmpty()) {
        // The sub-title gives way first when the row is narrow.
        auto *subTitleView = new AutoSizeLabel(*subTitle, labelView->font(), 10, 10);
        subTitleView->setObjectName(QStringLiteral("itemSubTitle"));
        subTitleView->setColor(ZyContextExtensions::color54);
        subTitleView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        header->addWidget(subTitleView, 1);
    }
    // Without a sub-title this spacer takes the free width and keeps the label at the left. With
    // one, the sub-title's stretch of 1 wins over the spacer's 0.
    header->addStretch(0);
    layout->addLayout(header);
    layout->addSpacing(4);

    QFont valueFont = AppTheme::instance().numberStyle();
    valueFont.setWeight(QFont::DemiBold);
    auto *valueView = new AutoSizeLabel(value, valueFont, 18, 12);
    valueView->useNumberFont();
    valueView->setObjectName(QStringLiteral("itemValue"));
    layout->addWidget(valueView);

    if (subDesc && !subDesc->isEmpty()) {
        layout->addSpacing(4);
        QLabel *descView = PageKit::text(*subDesc, PageKit::TextLook {.size = 12, .weight = QFont::DemiBold});
        descView->setObjectName(QStringLiteral("itemSubDesc"));
        layout->addWidget(descView);
    }
    // Ignoring the width hint keeps a long amount from widening the column; the height stops at
    // what the content needs.
    column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);

    auto *item = new ZyGestureDetector(column, std::move(onTap), HitTestBehavior::opaque);
    QSizePolicy share(QSizePolicy::Ignored, QSizePolicy::Maximum);
    // An ignored width hint together with equal stretch gives neighbouring items the same width
    // whatever their texts.
    share.setHorizontalStretch(1);
    item->setSizePolicy(share);
    return item;
}

QString level2Text(const PieChartItem &item)
{
    // The count goes in twice: as a number for translateCount and as text for the second
    // placeholder. A count of 3 and a share of 0.25 fill the brackets as "3笔, 25%".
    return translateCount(QStringLiteral("%s [%s笔, %s%]"), item.count,
                          {NumExtension::numCurrencyWithCode(item.value), QString::number(item.count),
                           NumExtension::toStringAsFixedWithoutZero(item.percentage * 100)});
}

QColor level2ConnectorColor(double parentRatio, double availableWidth, const QWidget *context)
{
    // The test asks whether the parent's bar is shorter than 30 pixels. At a width of 300 the
    // limit is 0.1: a ratio of 0.08 makes a bar of 24 and takes the divider colour, while 0.2
    // makes 60 and takes the tint. The width check comes first to keep the division valid.
    if (availableWidth <= 0 || parentRatio < 30 / availableWidth)
        return AppTheme::instance().installed().divider;
    return ZyContextExtensions::tintColor(context);
}

} // namespace AnalyseBase

QList<PieChartItem> PieChartItem::fromSQLAnalyse(const QList<SQLAnalyseBean> &rows, bool useTypeName, bool removeZero)
{
    QList<PieChartItem> items;
    double total = 0;
    for (const SQLAnalyseBean &row : rows) {
        // Dropped rows count neither towards the total nor towards the palette size: amounts 60, 0
        // and 20 leave two items with shares 0.75 and 0.25.
        if (removeZero && !(row.amount > 0))
            continue;
        PieChartItem item;
        item.id = row.sqlId;
        item.name = useTypeName ? BillTypeManager::instance().typeOfTid(row.sqlId).shortname() : row.name;
        item.value = row.amount;
        item.count = row.count;
        total += row.amount;
        items.append(item);
    }
    // Without a positive total the items keep a share of 0 and an invalid colour, which can happen
    // to a non-empty list only when removeZero is off.
    if (total > 0) {
        const QList<QColor> colors = palette(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            items[i].percentage = items[i].value / total;
            items[i].color = colors.at(i % colors.size());
        }
    }
    return items;
}

QList<PieChartItem> PieChartItem::calculatePercentage(QList<PieChartItem> items)
{
    double sum = 0;
    for (const PieChartItem &item : items)
        sum += item.value;
    // The test is on the signed sum, so amounts that cancel out, such as 20 and -20, also give an
    // empty list.
    if (NumExtension::isZero(sum))
        return {};
    for (PieChartItem &item : items)
        item.percentage = std::abs(item.value) / std::abs(sum);
    return items;
}

QString PieChartItem::percentageDesc() const
{
    return NumExtension::toStringAsFixedWithoutZero(percentage * 100, 2) + QLatin1Char('%');
}

QList<QColor> PieChartItem::palette(qsizetype count)
{
    QList<QColor> colors;
    // At least one colour is returned even for a count of 0, so the modulo in fromSQLAnalyse never
    // divides by zero.
    const qsizetype n = std::max<qsizetype>(count, 1);
    for (qsizetype i = 0; i < n; ++i)
        colors.append(ColorPalette::colorWithId(i, int(n)));
    return colors;
}
