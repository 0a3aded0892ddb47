/*
 * Builds the header and account rows of one group from a set of options and keeps those options as
 * the card's state. The constructor decides what exists at all: icon, warning mark, rows, font
 * sizes. For new figures a caller asks canTake first and then calls take, which changes the total
 * and the rows in place. If either returns false, or the card is to open or close, a new card has
 * to be built.
 */
#include "features/home/cash_overview/cash_group_card.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/db/beans/cash_display.h"
#include "features/home/cash_overview/cash_net_asset_card.h"
#include "widgets/app_icons.h"
#include "widgets/divider_line.h"
#include "widgets/image_source_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/zy_gesture_detector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kGroupCardRadius = 8;
constexpr int kGroupHeaderHeight = 44;

} // namespace

CashGroupCard::CashGroupCard(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("CashGroupCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const CashGroupBean &group = options_.section.group;
    auto *headerRow = new QWidget;
    headerRow->setFixedHeight(kGroupHeaderHeight);
    auto *line = new QHBoxLayout(headerRow);
    line->setContentsMargins(12, 0, 10, 0);
    line->setSpacing(4);
    if (group.icon && !group.icon->isEmpty()) {
        auto *icon = new ImageSourceView(CashDisplay::iconProvider(group), 20);
        // The detector around the header takes the tap, so the icon must let it through.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(icon);
    }
    const ThemeColor text = ZyContextExtensions::color87;
    const ThemeColor dim = ZyContextExtensions::color54;
    line->addWidget(CashOverviewPaint::tapThrough(PageKit::text(
        translate(group.name), PageKit::TextLook {.size = 14, .weight = QFont::DemiBold, .color = text})));
    line->addWidget(CashOverviewPaint::tapThrough(
        PageKit::text(countText(), PageKit::TextLook {.size = 12, .weight = QFont::DemiBold, .color = dim})));
    line->addStretch(1);
    if (options_.total.hasUncounted()) {
        uncounted_ = CashOverviewPaint::tapThrough(
            PageKit::text(AppIcons::glyph(AppIcon::warning),
                          PageKit::TextLook {.size = 14, .weight = QFont::Normal, .color = QColor(0xFFE9765B)}));
        uncounted_->setFont(AppIcons::font(14));
        uncounted_->setObjectName(QStringLiteral("CashGroupUncounted"));
        uncounted_->setToolTip(translate(QStringLiteral("部分账户无汇率，未计入")));
        // A tooltip only comes up on a widget the mouse can reach, so this label takes the mouse,
        // unlike the icon in this row.
        uncounted_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        line->addWidget(uncounted_);
    }
    // With amounts switched off the size is 8 whether the card is open or not; otherwise an open
    // card gets 14 and a closed one 12.
    const int totalSize = !options_.showAmount ? 8 : (options_.expanded ? 14 : 12);
    QFont totalFont = AppTheme::instance().numberStyle();
    total_ = CashOverviewPaint::tapThrough(PageKit::text(totalText(),
                                                         PageKit::TextLook {.size = double(totalSize),
                                                                            .weight = QFont::Normal,
                                                                            .color = options_.expanded ? text : dim}));
    // setFont replaces the whole font of the label, so the size has to be set again on the number
    // font.
    totalFont.setPixelSize(totalSize);
    total_->setFont(totalFont);
    ThemeFollow::useNumberFont(total_);
    total_->setObjectName(QStringLiteral("CashGroupTotal"));
    line->addWidget(total_);
    auto *arrow = CashOverviewPaint::tapThrough(
        PageKit::text(AppIcons::glyph(options_.expanded ? AppIcon::expandLess : AppIcon::expandMore),
                      PageKit::TextLook {.size = 18, .weight = QFont::Normal, .color = dim}));
    arrow->setFont(AppIcons::font(18));
    line->addWidget(arrow);
    header_ = new ZyGestureDetector(headerRow, options_.onToggle);
    header_->setObjectName(QStringLiteral("CashGroupHeader"));
    // countText starts with a space, so the two join as they are: "Bank" with three accounts reads
    // "Bank (3)".
    header_->setAccessibleName(translate(group.name) + countText());
    header_->setFocusRingRadius(kGroupCardRadius);
    column->addWidget(header_);

    // A closed card creates no rows at all, so rows_ stays empty and take has only the total and
    // the stored accounts to change.
    if (!options_.expanded)
        return;
    for (int index = 0; index < options_.section.cashes.size(); ++index) {
        if (index > 0)
            column->addWidget(new DividerLine);
        QWidget *row = options_.buildRow ? options_.buildRow(options_.section.cashes[index]) : nullptr;
        if (!row)
            continue;
        // take finds the row of an account by its position in this list.
        rows_.append(row);
        column->addWidget(row);
    }
}

// Compares what the constructor has built for good and take does not change. The figures are left
// out, as they are what take brings. The sizes are compared before the loop, which uses one index
// for both lists. Order counts too: ids 3, 5 against 5, 3 give false.
bool CashGroupCard::canTake(const Options &options) const
{
    const CashGroupSection &now = options_.section;
    const CashGroupSection &next = options.section;
    if (options.expanded != options_.expanded || options.showAmount != options_.showAmount
        || options.total.hasUncounted() != options_.total.hasUncounted() || next.cashes.size() != now.cashes.size()
        || next.group.cgid != now.group.cgid || next.group.name != now.group.name || next.group.icon != now.group.icon
        || !options.updateRow)
        return false;
    for (qsizetype index = 0; index < next.cashes.size(); ++index) {
        if (next.cashes[index].cid != now.cashes[index].cid)
            return false;
    }
    return true;
}

// Call it only after canTake has returned true: updateRow is called without a test, and the stored
// accounts are written by the index of the new ones. When a row refuses, the total and the rows
// before it already show the new state, so the card is half updated and has to be replaced.
bool CashGroupCard::take(Options options)
{
    // Read before the new total is stored; the label is set only if the text differs.
    const QString before = totalText();
    options_.total = options.total;
    options_.buildRow = std::move(options.buildRow);
    options_.updateRow = std::move(options.updateRow);
    // The header's action names the group, which stays.
    if (const QString now = totalText(); now != before)
        total_->setText(now);
    for (qsizetype index = 0; index < options.section.cashes.size(); ++index) {
        const CashBean &cash = options.section.cashes[index];
        options_.section.cashes[index] = cash;
        if (options_.expanded && index < rows_.size() && !options_.updateRow(rows_[index], cash))
            return false;
    }
    // canTake compared just the id, name and icon of the group, so its other fields may be new.
    options_.section.group = std::move(options.section.group);
    return true;
}

// Serves both the first build and the comparison in take, so the label and the check use the same
// wording.
QString CashGroupCard::totalText() const
{
    return CashOverviewModel::groupTotalText(options_.total, options_.showAmount);
}

QString CashGroupCard::countText() const
{
    return QStringLiteral(" (%1)").arg(options_.section.cashes.size());
}

bool CashGroupCard::showsUncountedMark() const
{
    return uncounted_ != nullptr;
}

void CashGroupCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PageKit::fillRounded(painter, QRectF(rect()), standardThemeAt(this).card, kGroupCardRadius);
}
