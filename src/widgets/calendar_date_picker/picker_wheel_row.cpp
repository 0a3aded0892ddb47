/*
 * Lays wheels out side by side and paints one band, with an optional separator, behind them.
 * bandRect joins the bands of the first and last wheel, and paintEvent fills that shape; the
 * wheels are children, so they are drawn over it. pickerTitleRow builds the bar that goes above
 * such a row in a dialog.
 */
#include "widgets/calendar_date_picker/picker_wheel_row.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/number_wheel.h"
#include "widgets/place_theme.h"
#include "widgets/styled_font.h"
#include "widgets/zy_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

PickerWheelRow::PickerWheelRow(QList<NumberWheel *> wheels, QString separator, QWidget *parent)
    : QWidget(parent)
    , wheels_(std::move(wheels))
    , separator_(std::move(separator))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Adding a wheel to the layout makes it a child of this row, which then owns it.
    for (NumberWheel *wheel : std::as_const(wheels_))
        row->addWidget(wheel, 1);
    // Tab walks the wheels from left to right.
    for (qsizetype index = 1; index < wheels_.size(); ++index)
        setTabOrder(wheels_.at(index - 1), wheels_.at(index));
}

QRectF PickerWheelRow::bandRect() const
{
    // first() and last() must not be called on an empty list, so a row without wheels has a null
    // band.
    if (wheels_.isEmpty())
        return QRectF();
    const NumberWheel *first = wheels_.first();
    const NumberWheel *last = wheels_.last();
    // Each band is moved from its wheel's coordinates into the row's. Wheels at x 0 and 150, each
    // with a band 150 wide, give one from 0 to 300; its height comes from the first wheel alone.
    const QRectF left = first->bandRect().translated(first->pos());
    const QRectF right = last->bandRect().translated(last->pos());
    return QRectF(QPointF(left.left(), left.top()), QPointF(right.right(), left.bottom()));
}

QColor PickerWheelRow::bandColor() const
{
    // The system fill grey of wheel pickers, denser on dark pages.
    QColor grey(118, 118, 128);
    grey.setAlphaF(ZyContextExtensions::isDarkAt(this) ? 0.24 : 0.12);
    return grey;
}

void PickerWheelRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF band = bandRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(bandColor());
    painter.drawRoundedRect(band, kBandRadius, kBandRadius);
    if (!separator_.isEmpty() && wheels_.size() > 1) {
        painter.setPen(ZyContextExtensions::color87(this));
        painter.setFont(styledFont(font(), 20, QFont::Bold));
        // The left edge of the second wheel is the centre of the text: at x 150 it is drawn
        // between 130 and 170. Further gaps get no separator.
        const double gap = wheels_.at(1)->pos().x();
        painter.drawText(QRectF(gap - 20, band.top(), 40, band.height()), Qt::AlignCenter, separator_);
    }
}

QWidget *pickerTitleRow(const QString &title, QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("PickerTitleRow"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(15, 8, 15, 8);
    row->setSpacing(8);
    auto *label = new QLabel(title);
    label->setObjectName(QStringLiteral("PickerTitle"));
    label->setFont(styledFont(label->font(), standardThemeAt(parent).appBarTitleSize, QFont::Medium));
    ThemeFollow::setColor(label, QPalette::WindowText, ZyContextExtensions::color87);
    row->addWidget(label, 1);
    auto *close = new ZyBackButton;
    // chooseOnSingleCupertinoPicker finds the mark by this name.
    close->setObjectName(QStringLiteral("PickerCloseButton"));
    row->addWidget(close);
    return bar;
}
