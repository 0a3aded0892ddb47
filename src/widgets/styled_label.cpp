/*
 * Returns a styled label that has no parent, so the caller owns it until it is placed.
 */
#include "widgets/styled_label.h"

#include "widgets/styled_font.h"

#include <QLabel>

QLabel *styledLabel(const QString &text, int size, QFont::Weight weight, const QColor &color, Qt::Alignment alignment,
                    bool wordWrap)
{
    auto *label = new QLabel(text);
    label->setFont(styledFont(label->font(), size, weight));
    // Otherwise QLabel guesses the format and may render text containing tags as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wordWrap);
    label->setAlignment(alignment);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}
