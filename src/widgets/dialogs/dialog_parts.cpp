#include "widgets/dialogs/dialog_parts.h"

#include "app/app_theme.h"
#include "common/color_ext.h"
#include "widgets/place_theme.h"
#include "widgets/styled_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

QLabel *textLabel(const QString &text, int size, QFont::Weight weight, const QColor &color, Qt::Alignment alignment,
                  QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(styledFont(label->font(), size, weight));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A rounded card of the theme's surface colour around `child`.
DecoratedBox *surfaceCard(QWidget *child, double radius, const QMargins &margin, const QMargins &padding)
{
    return new DecoratedBox(
        child,
        [radius](const QWidget *place) {
            BoxDecoration decoration;
            decoration.fill = standardThemeAt(place).schemeSurface;
            decoration.radius = radius;
            decoration.shadowColor = Qt::transparent;
            return decoration;
        },
        margin, padding);
}

// The plain filled cancel button of these dialogs: the text in black at
// 54 % on a light grey.
ZyCupertinoButton *greyCancelButton(const QString &text, std::function<void()> onPressed, int size)
{
    QLabel *label = textLabel(text, size, QFont::Normal, ColorExt::withSafeOpacity(Qt::black, 0.54), Qt::AlignCenter);
    label->setWordWrap(false);
    ZyCupertinoButton::Options options;
    options.padding = QMargins(8, 0, 8, 0);
    options.color = QColor(227, 227, 227);
    auto *button = new ZyCupertinoButton(label, std::move(onPressed), options);
    button->setObjectName(QStringLiteral("DialogCancelButton"));
    return button;
}

// Buttons of a row share its width equally.
QHBoxLayout *buttonRow(const QList<QWidget *> &buttons, int gap)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    for (QWidget *button : buttons) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(button, 1);
    }
    return row;
}

QVBoxLayout *bareColumn(QWidget *owner)
{
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

DialogDivider::DialogDivider(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DialogDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), standardThemeAt(this).divider);
}
