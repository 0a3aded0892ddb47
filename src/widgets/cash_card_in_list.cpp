/*
 * Lays out and paints one account row. partsFor() works out the rectangles for a given width from
 * the current options, fonts and texts; heightForWidth(), paintEvent(), resizeEvent() and the
 * rectangle getters each call it afresh, so what is measured and what is drawn agree. The row
 * paints its texts itself, while the icon and the credit ring are child widgets placed in
 * resizeEvent(). setOptions() swaps in new figures and hands the ring its new colour and value.
 */
#include "widgets/cash_card_in_list.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/beans/cash_display.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_amount_visibility.h"
#include "widgets/cash_icon.h"
#include "widgets/material_colors.h"
#include "widgets/progress_ring.h"
#include "widgets/rotated_corner_decoration.h"
#include "widgets/styled_font.h"
#include "widgets/text_lines.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// Twice this radius equals kIconArea, the square the ring is given in resizeEvent(); the two have
// to change together.
constexpr double kCardRingRadius = 20;
constexpr double kCardRingLineWidth = 2;
constexpr double kChipGap = 4;
constexpr double kChipPadding = 4;
constexpr double kRemarkGap = 4;
constexpr double kAmountGap = 8;
constexpr double kCreditLineGap = 2;
// The share of the details the credit card's available amount may take.
constexpr double kAvailableShare = 0.6;

double cardTextWidth(const QFont &font, const QString &text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// The user's desktop text scale.
double desktopFontScale()
{
    const std::optional<PcSetting> &setting = DataCenter::instance().profile().get().ext_setting.pcSetting;
    return setting ? setting->fontScale : 1.0;
}

// The balance and the available amount both pass through here, so the two figures of a credit card
// are written in the same style.
QString formattedLikeBalance(const CashBean &cash, double amount)
{
    if (cash.isNotBaseCurrency())
        return NumExtension::numCurrencyWithCode(amount, cash.currency, true);
    return NumExtension::numCurrencyWithCode(amount);
}

} // namespace

// The layout of one row in widget coordinates. A rectangle left empty means that part is absent,
// and paintEvent() skips the chip, book and remark on that basis. Nothing is cached: an instance
// holds only for the options and width it was made from.
struct CashCardInList::Parts
{
    QRectF icon;
    QStringList nameLines;
    QRectF name;
    QRectF chip;
    QRectF amount;
    QRectF book;
    QRectF info;
    QStringList availableLines;
    QRectF available;
    QString remark;
    QRectF remarkBox;
    int height = 0;
};

CashCardInList::CashCardInList(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    CashIconOptions look;
    look.cash = options_.cash;
    look.size = kIconSize;
    look.fit = ImageFit::cover;
    look.shape = CashIconOptions::Shape::circle;
    icon_ = new CashIcon(look, this);
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The ring is made here and nowhere else, which is why setOptions() refuses a change between
    // credit card and other accounts. It is created after the icon and so is stacked above it.
    if (options_.cash.isCredit) {
        ring_ = new ProgressRing({.radius = kCardRingRadius, .lineWidth = kCardRingLineWidth}, this);
        ring_->setProgressColor(ringColor());
        ring_->setValue(CashDates::percentage(options_.cash));
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

CashCardInList::~CashCardInList() = default;

bool CashCardInList::setOptions(Options options)
{
    if (options.cash.isCredit != options_.cash.isCredit
        || !(CashDisplay::iconProvider(options.cash) == CashDisplay::iconProvider(options_.cash)))
        return false;
    // Both lambdas read options_ when called, so the same code describes the row before and after
    // the swap. The first calls must come before options_ is overwritten.
    const auto shown = [this] {
        return QStringList {bookText(),      amountText(),       creditInfoText(),
                            availableText(), options_.cash.name, options_.cash.remark.value_or(QString())};
    };
    const QStringList before = shown();
    // What alters the drawing without having to alter a text: the chip, the badge, the masking
    // font and the book switch. The tuple holds copies, so it outlives the assignment to options_.
    const auto marks = [this] {
        return std::tuple(options_.cash.reckon, options_.cash.state, options_.hideAmount, options_.showStateMark,
                          options_.showBook);
    };
    const auto marksBefore = marks();
    const QColor ring = ring_ ? ringColor() : QColor();
    const double percentage = ring_ ? CashDates::percentage(options_.cash) : 0.0;
    // The icon draws only its picture, which stays the same.
    options_ = std::move(options);
    // The ring repaints on its own, so its colour and value are passed on before the early return
    // below; a changed share need not change any text.
    if (ring_) {
        if (const QColor now = ringColor(); now != ring)
            ring_->setProgressColor(now);
        if (const double now = CashDates::percentage(options_.cash); now != percentage)
            ring_->setValue(now);
    }
    if (shown() == before && marks() == marksBefore)
        return true;
    // New texts can wrap differently or add a remark line, which changes the height, so the layout
    // has to ask for it again besides the repaint.
    updateGeometry();
    update();
    return true;
}

QFont CashCardInList::nameFont() const
{
    return styledFont(font(), 15, QFont::Medium);
}

// The mask is drawn small in the widget's own font; real amounts use the app's number style.
// partsFor() measures with this same font, so the reserved width follows the switch.
QFont CashCardInList::amountFont() const
{
    if (options_.hideAmount)
        return styledFont(font(), 10);
    return styledFont(AppTheme::instance().numberStyle(), 16, QFont::DemiBold);
}

QFont CashCardInList::smallFont() const
{
    return styledFont(font(), 12);
}

QFont CashCardInList::chipFont() const
{
    return styledFont(font(), 10);
}

QFont CashCardInList::infoFont() const
{
    QFont scaled = smallFont();
    // Only the credit line follows the desktop text scale: at 1.25 it is 15 pixels high. The lower
    // bound of 1 is there because setPixelSize() does not accept zero or less.
    scaled.setPixelSize(std::max(1, int(std::round(12 * desktopFontScale()))));
    return scaled;
}

// An empty result tells the callers to leave the book out: partsFor() then reserves no line for
// it, and creditInfoText() drops the separator too.
QString CashCardInList::bookText() const
{
    const std::optional<qint64> &bid = options_.cash.bid;
    if (!options_.showBook || !bid)
        return {};
    return BookManager::instance().bookOf(*bid).name;
}

QString CashCardInList::amountText() const
{
    if (options_.hideAmount)
        return QString::fromUtf8(CashAmountVisibility::kMaskedAmount);
    return formattedLikeBalance(options_.cash, options_.cash.balance());
}

// The tip has to stay at the very end: paintEvent() cuts it off by its length to colour it apart
// from the prefix.
QString CashCardInList::creditInfoText() const
{
    const QString book = bookText();
    QString text = book.isEmpty() ? QString() : book + QStringLiteral(" · ");
    return text + translate(QStringLiteral("[信用卡]")) + QLatin1Char(' ') + CashDates::tipText(options_.cash);
}

QString CashCardInList::availableText() const
{
    if (!options_.cash.isCredit || options_.hideAmount)
        return {};
    const CashBean &cash = options_.cash;
    // With amount 10000, lockLimit 2000 and billTotal -3000 this shows 5000; a negative bill total
    // lowers what is available.
    return translate(QStringLiteral("可用 "))
        + formattedLikeBalance(cash, cash.amount - cash.lockLimit + cash.billTotal);
}

QColor CashCardInList::ringColor() const
{
    const double share = CashDates::percentage(options_.cash);
    // NaN fails every comparison, so it is tested by name; without that it would come out green.
    return share >= 1 || std::isnan(share) ? AppTheme::googleRed() : AppTheme::googleGreen();
}

std::optional<RotatedCornerDecoration> CashCardInList::stateMark() const
{
    // An account without a state counts as 0, which is neither of the marked states, and gets no
    // badge.
    const qint64 state = options_.cash.state.value_or(0);
    if (!options_.showStateMark || (state != kArchivedState && state != kHiddenState))
        return std::nullopt;
    BadgeTextSpan label;
    label.text = state == kArchivedState ? translate(QStringLiteral("已归档")) : translate(QStringLiteral("已隐藏"));
    label.style.size = 10;
    label.style.weight = 600;
    label.style.color = Qt::white;
    label.style.family = font().family();
    return RotatedCornerDecoration(
        BadgeGeometry {.width = 44, .height = 44, .cutX = 22, .cutY = 22, .cornerRadius = 4,
                       .alignment = BadgeAlignment::bottomRight},
        ColorExt::withSafeOpacity(MaterialColors::grey(), 0.8), label, LabelInsets {},
        BadgeShadow {QColor(Qt::black), 4});
}

// The amount is measured first, then the name and chip share what is left of that line, and the
// rest is stacked below. Credit cards and other accounts differ only in that stacking. The result
// depends on the width passed in, not on the widget's current size, so layouts can ask about
// widths the row does not have.
CashCardInList::Parts CashCardInList::partsFor(int width) const
{
    Parts parts;
    const CashBean &cash = options_.cash;
    const double left = kHorizontalPadding + kIconArea + kGap;
    // At width 320 the details start at 12 + 40 + 8 = 60 and are 320 - 60 - 12 = 248 wide. Rows
    // too narrow for any text get 0 instead of a negative width.
    const double detailsWidth = std::max(0.0, width - left - kHorizontalPadding);
    const double top = kVerticalPadding;
    parts.icon = QRectF(kHorizontalPadding, top, kIconArea, kIconArea);

    const QFont amount = amountFont();
    const QString amountString = amountText();
    // The extra point keeps rounding from eliding an amount that fits. A text 89.2 wide takes 91,
    // which leaves 248 - 91 - 8 = 149 for the name area.
    const double amountWidth = std::min(detailsWidth, std::ceil(cardTextWidth(amount, amountString)) + 1);
    const double amountHeight = lineHeight(amount);

    // The name takes what the amount leaves; the chip follows the name.
    const double nameArea = std::max(0.0, detailsWidth - amountWidth - kAmountGap);
    const QFont chip = chipFont();
    // Room for the text, the padding on both sides and the one-point border on each side: a text
    // 30 wide makes a chip of 40. Zero stands for no chip in the steps below.
    const double chipWidth = showsNotCountedChip()
        ? std::ceil(cardTextWidth(chip, translate(QStringLiteral("不计入")))) + 2 * kChipPadding + 2
        : 0;
    const double chipRoom = chipWidth > 0 ? kChipGap + chipWidth : 0;
    const QFont name = nameFont();
    // The chip's room is taken off before the name is broken, so a long name wraps earlier instead
    // of pushing the chip into the amount. The width passed on is at least 1, even when nothing is
    // left.
    parts.nameLines = brokenLines(cash.name, name, std::max(1.0, nameArea - chipRoom), 2);
    // An empty name still takes one line, so the row keeps its shape.
    const double nameHeight = std::max<double>(1, parts.nameLines.size()) * lineHeight(name);
    double nameTextWidth = 0;
    for (const QString &line : parts.nameLines)
        nameTextWidth = std::max(nameTextWidth, cardTextWidth(name, line));
    // Shrinks the name box to its widest line, so the chip sits right behind the text and not at
    // the far end of the name area.
    nameTextWidth = std::min(std::ceil(nameTextWidth), std::max(0.0, nameArea - chipRoom));

    const QFont small = smallFont();
    parts.remark = cash.remark.value_or(QString());
    const double remarkHeight = parts.remark.isEmpty() ? 0 : kRemarkGap + lineHeight(small);
    // Shared by both kinds of account, which differ only in where the name starts. The chip is
    // centred on the first line of the name, also when the name has two.
    const auto placeNameLine = [&](double y) {
        parts.name = QRectF(left, y, nameTextWidth, nameHeight);
        if (chipWidth > 0) {
            const double chipHeight = lineHeight(chip) + 2;
            const double firstLine = lineHeight(name);
            parts.chip
                = QRectF(left + nameTextWidth + kChipGap, y + (firstLine - chipHeight) / 2, chipWidth, chipHeight);
        }
    };

    double detailsHeight = 0;
    if (cash.isCredit) {
        // Name and amount share the first row, and the lower one is centred against the taller.
        const double firstRow = std::max(nameHeight, amountHeight);
        placeNameLine(top + (firstRow - nameHeight) / 2);
        parts.amount
            = QRectF(left + detailsWidth - amountWidth, top + (firstRow - amountHeight) / 2, amountWidth, amountHeight);
        const double secondTop = top + firstRow + kCreditLineGap;
        const QString available = availableText();
        double availableWidth = 0;
        if (!available.isEmpty()) {
            // Capped at 60 percent of the details, 148.8 of 248, so that the next event keeps some
            // room on the left. A longer text is broken into lines, and the second row grows with
            // them.
            availableWidth = std::min(detailsWidth * kAvailableShare, std::ceil(cardTextWidth(small, available)) + 1);
            parts.availableLines = brokenLines(available, small, availableWidth, 2);
        }
        const double infoHeight = lineHeight(infoFont());
        const double availableHeight = double(parts.availableLines.size()) * lineHeight(small);
        const double secondRow = std::max(infoHeight, availableHeight);
        parts.info
            = QRectF(left, secondTop + (secondRow - infoHeight) / 2,
                     std::max(0.0, detailsWidth - availableWidth - (availableWidth > 0 ? kAmountGap : 0)), infoHeight);
        if (availableWidth > 0)
            parts.available = QRectF(left + detailsWidth - availableWidth,
                                     secondTop + (secondRow - availableHeight) / 2, availableWidth, availableHeight);
        const double remarkTop = secondTop + secondRow;
        // The amount stands in the first row only, so the remark may use the full details width
        // here; for other accounts it has to stop short of the amount.
        if (!parts.remark.isEmpty())
            parts.remarkBox = QRectF(left, remarkTop + kRemarkGap, detailsWidth, lineHeight(small));
        detailsHeight = remarkTop + remarkHeight - top;
    } else {
        const QString book = bookText();
        const double bookHeight = book.isEmpty() ? 0 : lineHeight(small);
        const double content = nameHeight + bookHeight + remarkHeight;
        // A name 20 high with a book line of 16 makes 36, less than the minimum of 40, so the
        // block starts 2 below the top padding and is centred. The amount is centred over the same
        // height.
        detailsHeight = std::max<double>(kMinDetailsHeight, content);
        const double contentTop = top + (detailsHeight - content) / 2;
        placeNameLine(contentTop);
        if (!book.isEmpty())
            parts.book = QRectF(left, contentTop + nameHeight, nameArea, bookHeight);
        if (!parts.remark.isEmpty())
            parts.remarkBox
                = QRectF(left, contentTop + nameHeight + bookHeight + kRemarkGap, nameArea, lineHeight(small));
        parts.amount = QRectF(left + detailsWidth - amountWidth, top + (detailsHeight - amountHeight) / 2, amountWidth,
                              amountHeight);
    }
    // The icon sets the least height: details of up to 40 give 8 + 40 + 8 = 56.
    parts.height = int(std::ceil(top + std::max<double>(kIconArea, detailsHeight) + kVerticalPadding));
    return parts;
}

QRectF CashCardInList::nameRect() const
{
    return partsFor(width()).name;
}

QRectF CashCardInList::amountRect() const
{
    return partsFor(width()).amount;
}

QRectF CashCardInList::remarkRect() const
{
    return partsFor(width()).remarkBox;
}

QRectF CashCardInList::bookRect() const
{
    return partsFor(width()).book;
}

int CashCardInList::heightForWidth(int width) const
{
    return partsFor(width).height;
}

QSize CashCardInList::sizeHint() const
{
    return {320, heightForWidth(320)};
}

QSize CashCardInList::minimumSizeHint() const
{
    // That is 72, which leaves the details no width at all: the smallest row shows the icon alone.
    return {kHorizontalPadding * 2 + kIconArea + kGap, heightForWidth(kHorizontalPadding * 2 + kIconArea + kGap)};
}

void CashCardInList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRectF area = partsFor(width()).icon;
    // The icon is inset by (40 - 32) / 2 = 4 on each side, which leaves a margin for the ring
    // around it.
    const double inset = (kIconArea - kIconSize) / 2.0;
    icon_->setGeometry(area.adjusted(inset, inset, -inset, -inset).toRect());
    if (ring_)
        ring_->setGeometry(area.toRect());
}

bool CashCardInList::event(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::ParentChange) {
        // Text colours are looked up from the widget at paint time, so a repaint is enough to pick
        // up the new ones.
        update();
    }
    return QWidget::event(event);
}

// Draws the texts and the badge from a fresh layout. The icon and ring are children, painted after
// this and above it.
void CashCardInList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const Parts parts = partsFor(width());
    const QColor primary = ZyContextExtensions::color87(this);
    const QColor secondary = ZyContextExtensions::color54(this);

    const QFont name = nameFont();
    painter.setFont(name);
    painter.setPen(primary);
    double y = parts.name.top();
    for (const QString &line : parts.nameLines) {
        painter.drawText(QRectF(parts.name.left(), y, parts.name.width() + 1, lineHeight(name)),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight(name);
    }
    if (!parts.chip.isEmpty()) {
        painter.setPen(QPen(secondary, 1));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half a point so that the one-point border lies wholly inside the chip's box.
        painter.drawRoundedRect(parts.chip.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.setFont(chipFont());
        painter.drawText(parts.chip, Qt::AlignCenter | Qt::TextSingleLine, translate(QStringLiteral("不计入")));
    }

    painter.setFont(amountFont());
    painter.setPen(primary);
    // Elided at the left, so an amount too long for the details loses its leading part and keeps
    // its last digits.
    painter.drawText(parts.amount, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(amountFont()).elidedText(amountText(), Qt::ElideLeft, parts.amount.width()));

    const QFont small = smallFont();
    if (!parts.book.isEmpty()) {
        painter.setFont(small);
        painter.setPen(secondary);
        painter.drawText(parts.book, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(small).elidedText(bookText(), Qt::ElideRight, parts.book.width()));
    }
    if (options_.cash.isCredit) {
        // The book and the card mark in grey, the next event in red when a
        // repayment is near.
        const QFont info = infoFont();
        const QString tip = CashDates::tipText(options_.cash);
        const QString full = creditInfoText();
        // Everything before the tip: the optional book and the card mark. It is drawn apart
        // because the tip may need another colour.
        const QString prefix = full.left(full.size() - tip.size());
        const QFontMetricsF metrics(info);
        painter.setFont(info);
        painter.setPen(secondary);
        const QString shownPrefix = metrics.elidedText(prefix, Qt::ElideRight, parts.info.width());
        painter.drawText(parts.info, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownPrefix);
        const double tipLeft = metrics.horizontalAdvance(shownPrefix);
        // The tip follows only when the prefix fitted uncut. With 120 for the line and a prefix of
        // 80, the tip is elided to the remaining 40.
        if (shownPrefix == prefix && tipLeft < parts.info.width()) {
            painter.setPen(CashDates::noticeRepay(options_.cash) ? AppTheme::googleRed() : secondary);
            const QRectF tipBox = parts.info.adjusted(tipLeft, 0, 0, 0);
            painter.drawText(tipBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             metrics.elidedText(tip, Qt::ElideRight, tipBox.width()));
        }
        painter.setFont(small);
        painter.setPen(secondary);
        double lineTop = parts.available.top();
        // The list is empty while amounts are masked, so nothing is drawn then.
        for (const QString &line : parts.availableLines) {
            painter.drawText(QRectF(parts.available.left(), lineTop, parts.available.width(), lineHeight(small)),
                             Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, line);
            lineTop += lineHeight(small);
        }
    }
    if (!parts.remarkBox.isEmpty()) {
        painter.setFont(small);
        painter.setPen(secondary);
        painter.drawText(parts.remarkBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(small).elidedText(parts.remark, Qt::ElideRight, parts.remarkBox.width()));
    }
    // Comes last so that the badge covers the texts; it is given the whole row to find its corner
    // in.
    if (const std::optional<RotatedCornerDecoration> badge = stateMark())
        badge->createBoxPainter().paint(painter, QPointF(0, 0), QSizeF(size()));
}
