/*
 * Shows a scrolling sheet of unit chips grouped into cards and returns the key of the one picked.
 * showUnitSheet works out the height, builds the view and awaits the dialog; a tapped chip makes
 * the view emit chosen, which closes the dialog with that key. Keys rather than translations
 * travel through the whole path, and text is translated where it is displayed. The view also
 * filters the events of its chips, to move the focus with the arrow keys and to scroll the focused
 * chip into sight, and it relies on the chip list being in display order.
 */
#include "widgets/dialogs/unit_sheet.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/focus_ring.h"
#include "widgets/ink_ripple.h"
#include "widgets/see_through_scroll.h"
#include "widgets/styled_font.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_card.h"
#include "widgets/zy_scroll_configuration.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The share of the window's height the list takes.
constexpr double kListHeightFactor = 0.7;

QLabel *categoryTitle(const QString &key)
{
    auto *label = new QLabel(translate(key));
    label->setObjectName(QStringLiteral("UnitCategoryTitle"));
    label->setFont(styledFont(label->font(), UnitSheetView::kTitleSize));
    ThemeFollow::setColor(label, QPalette::WindowText,
                          [](const QWidget *) { return ZyContextExtensions::color54(nullptr); });
    return label;
}

// The centre of `widget` in the coordinates of `view`.
QPointF centreIn(const QWidget *widget, const QWidget *view)
{
    // mapTo needs `view` to be an ancestor of `widget`. A chip of 40 by 20 at (8, 30) has its
    // centre at (28, 40).
    return QPointF(widget->mapTo(view, QPoint())) + QPointF(widget->width(), widget->height()) / 2;
}

} // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The keys are also the values the sheet returns and compares with the current unit: after a key
// is altered, a unit kept under the old spelling no longer highlights its chip.
const QList<UnitCategory> &unitCategories()
{
    // "支1" and "天 " show as 支 and 天; the digit and the blank keep them
    // apart from the other senses of those words.
    static const QList<UnitCategory> categories = {
        {QStringLiteral("食品类"),
         {QStringLiteral("斤"),   QStringLiteral("两"), QStringLiteral("克"), QStringLiteral("千克"),
          QStringLiteral("公斤"), QStringLiteral("个"), QStringLiteral("颗"), QStringLiteral("把"),
          QStringLiteral("根"),   QStringLiteral("条"), QStringLiteral("块"), QStringLiteral("头"),
          QStringLiteral("只"),   QStringLiteral("束"), QStringLiteral("袋"), QStringLiteral("包"),
          QStringLiteral("盒"),   QStringLiteral("瓶"), QStringLiteral("罐"), QStringLiteral("桶")}},
        {QStringLiteral("日用品类"),
         {QStringLiteral("个"), QStringLiteral("件"), QStringLiteral("双"), QStringLiteral("套"), QStringLiteral("支1"),
          QStringLiteral("张"), QStringLiteral("块"), QStringLiteral("袋"), QStringLiteral("包"), QStringLiteral("盒"),
          QStringLiteral("瓶"), QStringLiteral("卷"), QStringLiteral("台")}},
        {QStringLiteral("医药/保健品"),
         {QStringLiteral("片"), QStringLiteral("粒"), QStringLiteral("板"), QStringLiteral("瓶"), QStringLiteral("盒"),
          QStringLiteral("包")}},
        {QStringLiteral("宠物用品"),
         {QStringLiteral("袋"), QStringLiteral("罐"), QStringLiteral("包"), QStringLiteral("片"),
          QStringLiteral("个")}},
        {QStringLiteral("衣物布料"),
         {QStringLiteral("件"), QStringLiteral("套"), QStringLiteral("尺"), QStringLiteral("米"), QStringLiteral("码"),
          QStringLiteral("双")}},
        {QStringLiteral("五金工具"),
         {QStringLiteral("个"), QStringLiteral("包"), QStringLiteral("盒"), QStringLiteral("组"), QStringLiteral("套"),
          QStringLiteral("副")}},
        {QStringLiteral("服务/劳务"),
         {QStringLiteral("次"), QStringLiteral("小时"), QStringLiteral("天 "), QStringLiteral("人次"),
          QStringLiteral("单"), QStringLiteral("套")}},
        {QStringLiteral("票务/虚拟"),
         {QStringLiteral("张"), QStringLiteral("份"), QStringLiteral("本"), QStringLiteral("单")}},
        {QStringLiteral("其他单位"),
         {QStringLiteral("升"), QStringLiteral("毫升"), QStringLiteral("米"), QStringLiteral("厘米"),
          QStringLiteral("毫米"), QStringLiteral("平方米"), QStringLiteral("组"), QStringLiteral("样"),
          QStringLiteral("点"), QStringLiteral("样品")}},
    };
    return categories;
}

UnitChip::UnitChip(QString key, bool isSelected, std::function<void()> onTap, QWidget *parent)
    : ZyTapSurface(WithoutAction::disabled, parent)
    , key_(std::move(key))
    , isSelected_(isSelected)
{
    setObjectName(QStringLiteral("UnitChip"));
    // paintEvent fetches the ink with inkIfAny() and draws with it directly, so this call has to
    // come before the first paint.
    ink();
    setOnTap(std::move(onTap));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString UnitChip::text() const
{
    return translate(key_);
}

// Both sizeHint and paintEvent use this font, so the width is measured with the weight that is
// drawn; a selected chip is measured in its heavier weight.
QFont UnitChip::textFont() const
{
    return styledFont(font(), kTextSize, isSelected_ ? QFont::DemiBold : QFont::Normal);
}

QColor UnitChip::fillColor() const
{
    // Selection is tested before the dark theme, so the current unit gets its translucent tint in
    // both themes.
    if (isSelected_)
        return ColorExt::withSafeOpacity(ZyContextExtensions::tintColor(this), 0.2);
    // The dark page is as black as the dark card the chips lie on; there
    // they take the button background so that they still read as chips.
    if (ZyContextExtensions::isDarkAt(this))
        return ZyContextExtensions::buttonBackground(this);
    return ZyContextExtensions::pageBackgroundColor();
}

QColor UnitChip::textColor() const
{
    return isSelected_ ? ZyContextExtensions::foregroundColor(this) : ZyContextExtensions::color54(this);
}

QSize UnitChip::sizeHint() const
{
    const QFontMetricsF metrics(textFont());
    // Rounding up keeps a fraction of a pixel from clipping the text. An advance of 30.2 gives 31
    // + 16 = 47, while 14.3 gives 15 + 16 = 31, which the minimum raises to 40.
    const int width = int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * kHorizontalPadding;
    return QSize(std::max(kMinWidth, width), int(std::ceil(metrics.height())) + 2 * kVerticalPadding);
}

void UnitChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawPath(outline);
    InkRipple::Colors colors = InkRipple::standardColors(this);
    // Keyboard focus is marked by the ring painted last, so the ink's own focus colour is made
    // transparent to avoid marking it twice.
    colors.focus = Qt::transparent;
    inkIfAny()->paint(painter, outline, colors);
    painter.setFont(textFont());
    painter.setPen(textColor());
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
    if (showsFocus())
        FocusRing::paint(painter, outline, this);
}

UnitSheetView::UnitSheetView(std::optional<QString> currentUnit, int listHeight, QWidget *parent)
    : QWidget(parent)
    , listHeight_(std::max(0, listHeight))
{
    setObjectName(QStringLiteral("UnitSheetView"));
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("UnitSheetList"));
    auto *cards = new QVBoxLayout(column);
    // The top margin is 0 because each card brings its own 8 pixels above it; that same card
    // margin makes the gaps between cards, so the layout's spacing is 0 too.
    cards->setContentsMargins(kSpacing, 0, kSpacing, kSpacing);
    cards->setSpacing(0);
    for (const UnitCategory &category : unitCategories()) {
        auto *body = new QWidget;
        auto *bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(0, 0, 0, 0);
        bodyColumn->setSpacing(kSpacing);
        bodyColumn->addWidget(categoryTitle(category.name));
        auto *chipArea = new QWidget;
        auto *wrap = new WrapLayout(chipArea, kChipSpacing, kChipSpacing);
        for (const QString &unit : category.units) {
            // An unset current unit equals no key, so nothing is highlighted. A unit listed in
            // several categories highlights a chip in each: 个 lights four. The lambda holds its
            // own copy of the key, because the loop reference ends with the loop.
            auto *chip = new UnitChip(unit, currentUnit == unit, [this, unit] { Q_EMIT chosen(unit); });
            // Key presses and focus changes go to the chips, not to this view; without the filter
            // neither the arrow keys nor the scrolling to the focused chip would work.
            chip->installEventFilter(this);
            wrap->addWidget(chip);
            chips_.append(chip);
        }
        bodyColumn->addWidget(chipArea);
        ZyCard::Options card;
        card.margin = QMargins(0, kSpacing, 0, 0);
        card.padding = QMargins(kSpacing, kSpacing, kSpacing, kSpacing);
        cards->addWidget(new ZyCard(body, card));
    }
    // The scroll area stretches the column to at least its own height; the stretch takes up what
    // is left over, so the cards keep their natural height.
    cards->addStretch();

    scrollArea_ = new QScrollArea;
    scrollArea_->setObjectName(QStringLiteral("UnitSheetScroll"));
    scrollArea_->setFrameShape(QFrame::NoFrame);
    // The keyboard walks the chips, not the list around them.
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSeeThroughWidget(scrollArea_, column);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new ZyScrollConfiguration(scrollArea_));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(listHeight_);
}

QSize UnitSheetView::sizeHint() const
{
    // The width is just a preference, as the horizontal policy is Expanding; the height repeats
    // the fixed one.
    return QSize(400, listHeight_);
}

void UnitSheetView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The keyboard starts on the current unit (or the first), without a
    // focus mark until it moves, so that the arrow keys work at once.
    if (chips_.isEmpty() || (focusWidget() && isAncestorOf(focusWidget())))
        return;
    // The first highlighted chip wins when the unit stands in several categories, so 个 starts in
    // the first card. A current unit that is not in the vocabulary falls back to the first chip of
    // all.
    const auto current
        = std::find_if(chips_.cbegin(), chips_.cend(), [](const UnitChip *chip) { return chip->isSelected(); });
    (current != chips_.cend() ? *current : chips_.first())->setFocus(Qt::OtherFocusReason);
}

UnitChip *UnitSheetView::neighbour(UnitChip *from, int key) const
{
    // A chip that is not in the list has no neighbour.
    const qsizetype index = chips_.indexOf(from);
    if (index < 0)
        return nullptr;
    // Left and right follow the list order across rows and cards: right from the last chip of a
    // card leads to the first of the next. There is no wrap at either end.
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        const qsizetype next = index + (key == Qt::Key_Right ? 1 : -1);
        return next >= 0 && next < chips_.size() ? chips_.at(next) : nullptr;
    }
    // Up and down go to the row above or below, to its chip nearest across.
    const QWidget *list = scrollArea_->widget();
    // Centres are taken in the coordinates of the scrolled content, so the scroll position has no
    // effect on the outcome.
    const QPointF origin = centreIn(from, list);
    const bool down = key == Qt::Key_Down;
    UnitChip *best = nullptr;
    double bestRow = std::numeric_limits<double>::infinity();
    double bestAcross = std::numeric_limits<double>::infinity();
    for (UnitChip *chip : chips_) {
        const QPointF centre = centreIn(chip, list);
        const double along = down ? centre.y() - origin.y() : origin.y() - centre.y();
        // This drops the starting chip, the others in its row, whose distance is about 0, and
        // those lying the other way, whose distance is negative.
        if (along < 1)
            continue;
        const double across = std::abs(centre.x() - origin.x());
        // A row nearer by more than a pixel wins; within a pixel it counts as the same row and the
        // smaller sideways distance decides, with ties left to the earlier chip. Going down from
        // (28, 20), a chip at (70, 44) is taken first, (30, 44) replaces it with 2 across against
        // 42, and (28, 68) loses although it lies straight below, being 48 away instead of 24. The
        // infinite start values let the first candidate in.
        if (along < bestRow - 1 || (std::abs(along - bestRow) <= 1 && across < bestAcross)) {
            best = chip;
            bestRow = along;
            bestAcross = across;
        }
    }
    return best;
}

bool UnitSheetView::eventFilter(QObject *watched, QEvent *event)
{
    auto *chip = qobject_cast<UnitChip *>(watched);
    if (chip && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up
            || key->key() == Qt::Key_Down;
        if (arrow && key->modifiers() == Qt::NoModifier) {
            // The arrow is consumed even when there is no neighbour, so at an end it does not
            // travel on to the widgets around the chip. The move uses the Tab reason, unlike the
            // first focus in showEvent, so the focus mark appears from here on.
            if (UnitChip *next = neighbour(chip, key->key()))
                next->setFocus(Qt::TabFocusReason);
            return true;
        }
    } else if (chip && event->type() == QEvent::FocusIn) {
        // This runs for the first focus too, which brings the current unit into view when the
        // sheet opens. The event is not consumed, so the chip still handles it.
        scrollArea_->ensureWidgetVisible(chip, 0, kSpacing);
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<std::optional<QString>> showUnitSheet(QWidget *context, std::optional<QString> currentUnit)
{
    QWidget *place = context ? context : zyRootContext();
    if (!place) {
        logInfo(QStringLiteral("no window to show the unit sheet in"), QStringLiteral("showUnitSheet"));
        co_return std::nullopt;
    }
    const bool dark = ZyContextExtensions::isDarkAt(place);
    ZyDialogOptions options;
    options.showHeader = false;
    // The veil behind the sheet is translucent white on a dark theme and translucent black on a
    // light one, since black would hardly show over dark content.
    options.barrierColor = dark ? QColor(255, 255, 255, 0x3D) : QColor(0, 0, 0, 0x42);
    const double windowHeight = place->window()->height();
    // The list takes 70 percent of the window but leaves at least 100 pixels free: a window of 800
    // gives 560, one of 300 gives 200 rather than 210, and one below 100 gives 0.
    const double listHeight = std::min(kListHeightFactor * windowHeight, std::max(0.0, windowHeight - 100));
    auto *view = new UnitSheetView(std::move(currentUnit), int(std::lround(listHeight)));
    // Connected before the dialog is shown, so that no choice can be missed. The string passed to
    // closeZyDialog is the value that the wait below returns.
    QObject::connect(view, &UnitSheetView::chosen, view, [view](const QString &unit) { closeZyDialog(view, unit); });
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(place, view, std::move(options));
    const std::optional<QVariant> chosen = co_await shown;
    if (!chosen)
        co_return std::nullopt;
    co_return chosen->toString();
}
