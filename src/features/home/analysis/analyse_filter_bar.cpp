/*
 * Sums up a drill-down filter as a strip of chips that can be tapped as a whole. chipsOf turns the
 * restrictions into icon, text and width limit, asking namesOf to look ids up in the managers, and
 * the constructor lays out one pill per chip. The chips are worked out once, from the filter
 * passed in, so a changed filter needs a new bar. namesOf is static and also gives the filter
 * drawer its row values, which keeps both wordings alike.
 */
#include "features/home/analysis/analyse_filter_bar.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_view.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kChipTextSize = 12;
constexpr int kChipIconSize = 12;
constexpr int kChipIconGap = 3;
constexpr int kChipSideInset = 6;
constexpr int kChipDefaultMaxWidth = 120;

// A pill in the page's background colour behind its icon and text.
class FilterBarChip : public QWidget
{
public:
    explicit FilterBarChip(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZyContextExtensions::pageBackgroundColor());
        const QRectF box = QRectF(rect());
        // A corner radius of half the height turns the short ends into half circles.
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
};

// No zero padding: 5 March 2025 reads 2025.3.5.
QString chipDayText(const QDate &day)
{
    return QStringLiteral("%1.%2.%3").arg(day.year()).arg(day.month()).arg(day.day());
}

} // namespace

// Only restrictions that can get a chip are asked about; a filter that holds nothing but an income
// kind counts as inactive. The budget flag counts as soon as it is set, to false as well as to
// true.
bool hasActiveAnalyseFilter(const BillQueryFilter &filter)
{
    return !filter.bids.isEmpty() || filter.range.start || filter.range.end || !filter.tids.isEmpty()
        || !filter.cids.isEmpty() || !filter.tagIds.isEmpty() || !filter.memberIds.isEmpty()
        || !filter.payerMids.isEmpty() || !filter.contactIds.isEmpty() || !filter.merchantIds.isEmpty()
        || filter.excludeBudget.has_value();
}

// The names keep the order of the ids, but the result can be shorter than the list, so the two
// must not be matched by position.
QStringList AnalyseFilterBar::namesOf(AnalyseFilterField field, const QList<qint64> &ids)
{
    QStringList names;
    for (const qint64 id : ids) {
        QString name;
        switch (field) {
        case AnalyseFilterField::book:
            name = BookManager::instance().bookOf(id).name;
            break;
        case AnalyseFilterField::cash:
            // An account always shows: "?" stands for one that is gone.
            names.append(id == 0 ? translate(QStringLiteral("无账户")) : CashManager::instance().cashOf(id).name);
            // Skips the check for an empty name below, so each account id adds exactly one entry.
            continue;
        case AnalyseFilterField::billType:
            name = BillTypeManager::instance().typeOfTid(id).name.value_or(QString());
            break;
        case AnalyseFilterField::tag:
            if (id == 0)
                name = translate(QStringLiteral("无标签"));
            else if (const std::optional<TagBean> tag = TagManager::instance().tagOf(id))
                name = tag->name;
            break;
        case AnalyseFilterField::member:
        case AnalyseFilterField::payer:
            if (id == 0)
                name = translate(field == AnalyseFilterField::member ? QStringLiteral("无成员")
                                                                     : QStringLiteral("无收/付人"));
            else if (const std::optional<MemberBean> member = MemberManager::instance().memberOf(id))
                name = member->name;
            break;
        case AnalyseFilterField::contact:
        case AnalyseFilterField::merchant:
            if (id == 0)
                name
                    = translate(field == AnalyseFilterField::contact ? QStringLiteral("无") : QStringLiteral("无商家"));
            else if (const std::optional<CommonGroupBean> group = CommonGroupManager::instance().groupOf(id))
                name = group->name;
            break;
        }
        // A tag, member or group that its manager no longer finds leaves name empty and drops out
        // here.
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QList<AnalyseFilterBar::Chip> AnalyseFilterBar::chipsOf(const BillQueryFilter &filter)
{
    QList<Chip> chips;
    const BillDateRange &range = filter.range;
    if (range.start || range.end) {
        const std::optional<QDate> first = range.start ? std::optional(range.start->date()) : std::nullopt;
        // The end is the first instant after the range: its last day is the day before.
        const std::optional<QDate> last = range.end ? std::optional(range.end->addMSecs(-1).date()) : std::nullopt;
        const QString start = first ? chipDayText(*first) : QStringLiteral("∞");
        const QString end = last ? chipDayText(*last) : QStringLiteral("∞");
        // A range from 1 March to 1 April 2025, end exclusive, reads 2025.3.1 ~ 2025.3.31, and a
        // single day appears once. No width limit is given, so the dates are never cut.
        chips.append({AppIcon::calendarToday,
                      first && last && *first == *last ? start : start + QStringLiteral(" ~ ") + end, std::nullopt});
    }
    const QString separator = QStringLiteral("、");
    // The order of this table is the order of the chips. Its id lists are references into filter,
    // which outlives the loop.
    const struct
    {
        AnalyseFilterField field;
        const QList<qint64> &ids;
        AppIcon icon;
    } lists[] = {
        {AnalyseFilterField::book, filter.bids, AppIcon::book},
        {AnalyseFilterField::billType, filter.tids, AppIcon::pieChart},
        {AnalyseFilterField::cash, filter.cids, AppIcon::accountBalanceWallet},
        {AnalyseFilterField::tag, filter.tagIds, AppIcon::label},
        {AnalyseFilterField::member, filter.memberIds, AppIcon::people},
        {AnalyseFilterField::payer, filter.payerMids, AppIcon::person},
        {AnalyseFilterField::contact, filter.contactIds, AppIcon::group},
        {AnalyseFilterField::merchant, filter.merchantIds, AppIcon::shoppingCart},
    };
    for (const auto &list : lists) {
        if (list.ids.isEmpty())
            continue;
        const QStringList names = namesOf(list.field, list.ids);
        // A list whose ids yield no name at all gets no chip rather than an icon without text.
        if (!names.isEmpty())
            chips.append({list.icon, names.join(separator), kChipDefaultMaxWidth});
    }
    // The flag has three states, and false is a restriction of its own; only an unset flag leaves
    // the chip out.
    if (filter.excludeBudget)
        chips.append({std::nullopt,
                      translate(*filter.excludeBudget ? QStringLiteral("不计入预算") : QStringLiteral("计入预算")),
                      kChipDefaultMaxWidth});
    return chips;
}

AnalyseFilterBar::AnalyseFilterBar(const BillQueryFilter &filter, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , chips_(chipsOf(filter))
{
    setObjectName(QStringLiteral("AnalyseFilterChipBar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Returning before a strip exists gives the bar height 0 and no tap target.
    if (chips_.isEmpty()) {
        setFixedHeight(0);
        return;
    }
    setFixedHeight(kStripHeight + kBottomGap);
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(6);
    for (const Chip &chip : std::as_const(chips_))
        row->addWidget(buildChip(chip));
    // Takes up the spare width, so that a few chips stay together at the start of the row.
    row->addStretch(1);
    // The chips lie on the bar's own fill.
    QScrollArea *scroll = PageKit::scrollingBody(strip);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFixedHeight(kStripHeight);
    // The detector wraps the whole scroll area, so the gaps between chips react like the chips.
    auto *tap = new ZyGestureDetector(scroll, std::move(onTap));
    tap->setObjectName(QStringLiteral("AnalyseFilterChipBarTap"));
    tap->setToolTip(translate(QStringLiteral("筛选")));
    column->addWidget(tap);
    column->addSpacing(kBottomGap);
}

QWidget *AnalyseFilterBar::buildChip(const Chip &chip)
{
    auto *pill = new FilterBarChip;
    pill->setObjectName(QStringLiteral("AnalyseFilterChip"));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(kChipSideInset, 3, kChipSideInset, 3);
    row->setSpacing(kChipIconGap);
    const QColor color = ZyContextExtensions::foregroundColor(this);
    // The limit covers the whole pill: 120 less two insets of 6 leaves 108, and the icon with its
    // gap takes another 15, so the text gets 93. Without a limit room is not used.
    int room = chip.maxWidth ? *chip.maxWidth - 2 * kChipSideInset : 0;
    if (chip.icon) {
        row->addWidget(new ZyIconView(*chip.icon, kChipIconSize, color));
        room -= kChipIconSize + kChipIconGap;
    }
    auto *label = new QLabel;
    // Chip texts carry names from the managers; plain text shows anything in them that looks like
    // markup as ordinary characters.
    label->setTextFormat(Qt::PlainText);
    PageKit::style(label, PageKit::TextLook {.size = double(kChipTextSize), .weight = -1});
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // Measured with the label's font, so the style has to be set before this line.
    label->setText(chip.maxWidth ? QFontMetrics(label->font()).elidedText(chip.text, Qt::ElideRight, std::max(room, 0))
                                 : chip.text);
    row->addWidget(label);
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}
