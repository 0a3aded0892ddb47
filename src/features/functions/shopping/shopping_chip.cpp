/*
 * Paints a pill-shaped button by hand and handles its keys, and builds the rows of a priority
 * menu. sizeHint() and paintEvent() rely on the same padding, icon size and gap, so a change to
 * the layout has to be made in both. Presses, whether by mouse or Enter, come out as the usual
 * QAbstractButton signals.
 */
#include "features/functions/shopping/shopping_chip.h"

#include "app/app_theme.h"
#include "common/translation_service.h"
#include "core/db/beans/shopping_records.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kChipHeight = 32;
constexpr int kChipPadding = 12;
constexpr int kChipIconSize = 18;
constexpr int kChipGap = 4;

} // namespace

ShoppingChip::ShoppingChip(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
}

void ShoppingChip::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    update();
}

QSize ShoppingChip::sizeHint() const
{
    // Measures with the bold font when highlighted, as paintEvent() draws it. An icon with a title
    // 40 wide gives 24 + 18 + 40 + 4 = 86; a chip with neither gives 24 and is raised to 32, a
    // circle.
    QFont font = this->font();
    font.setBold(highlighted_);
    int width = 2 * kChipPadding;
    if (icon_)
        width += kChipIconSize;
    if (!text().isEmpty())
        width += QFontMetrics(font).horizontalAdvance(text()) + (icon_ ? kChipGap : 0);
    return QSize(std::max(width, kChipHeight), kChipHeight);
}

void ShoppingChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppTheme::instance().desktopThemeData().accent;
    // Used only while the chip isn't highlighted; the accent replaces it otherwise.
    const QColor text = color_.value_or(palette().color(QPalette::WindowText));
    // The half-pixel inset leaves some room for the ring, which is drawn centred on the path.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    QColor fill = highlighted_ ? accent : palette().color(QPalette::WindowText);
    fill.setAlphaF(highlighted_ ? 0.15 : 0.06);
    painter.fillPath(path, fill);
    if (hasFocus() || isDown()) {
        QColor ring = accent;
        ring.setAlphaF(isDown() ? 0.5 : 0.9);
        painter.setPen(QPen(ring, 1.5));
        painter.drawPath(path);
    }
    double x = kChipPadding;
    if (icon_) {
        AppIcons::paint(painter, QRectF(x, (height() - kChipIconSize) / 2.0, kChipIconSize, kChipIconSize), *icon_,
                        highlighted_ ? accent : text, kChipIconSize);
        x += kChipIconSize + kChipGap;
    }
    if (!this->text().isEmpty()) {
        QFont font = this->font();
        font.setBold(highlighted_);
        painter.setFont(font);
        painter.setPen(highlighted_ ? accent : text);
        // At the hinted width of 86, x is 34 and the title gets 86 - 34 - 12 + 1 = 41, one pixel
        // more than measured.
        painter.drawText(QRectF(x, 0, width() - x - kChipPadding + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         this->text());
    }
}

void ShoppingChip::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    // The arrows walk the chips of the same row.
    const int step = (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up) ? -1
        : (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down)           ? 1
                                                                                    : 0;
    if (step != 0 && parentWidget()) {
        // The order is that of the child list, not of the position on screen. At either end the
        // focus stays put and the key is still consumed.
        const QList<ShoppingChip *> chips = parentWidget()->findChildren<ShoppingChip *>(Qt::FindDirectChildrenOnly);
        const qsizetype next = chips.indexOf(this) + step;
        if (next >= 0 && next < chips.size())
            chips.at(next)->setFocus(Qt::TabFocusReason);
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

PullDownMenuCustomItem *shoppingPriorityEntry(PullDownMenu *menu, qint64 high, std::function<void()> chosen)
{
    PullDownMenuCustomItem::Options item;
    item.title = translate(highDescription(high));
    auto *flag = new QLabel(AppIcons::glyph(AppIcon::flag));
    flag->setFont(AppIcons::font(18));
    flag->setStyleSheet(QStringLiteral("color: %1;").arg(highColor(high).name()));
    item.trailing = flag;
    // `chosen` must hold a function, since it is called unchecked; `menu` is a plain pointer and
    // must be alive when the row is tapped.
    item.onTap = [menu, chosen = std::move(chosen)] {
        menu->close();
        chosen();
    };
    auto *row = new PullDownMenuCustomItem(item);
    row->setObjectName(QStringLiteral("ShoppingPriority%1").arg(high));
    return row;
}
