/*
 * Shows how many bills were left out, or hides itself when the note for the count is empty. Its
 * ink follows the theme and is renewed on each new count and each show.
 */
#include "widgets/left_out_note.h"

#include "app/zy_context_extensions.h"
#include "core/db/countable_amount.h"

LeftOutNote::LeftOutNote(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("leftOutNote"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    QFont noteFont = font();
    noteFont.setPixelSize(12);
    setFont(noteFont);
    setContentsMargins(4, 4, 4, 4);
    hide();
}

void LeftOutNote::setCount(int count)
{
    // A negative count is taken as 0.
    count_ = std::max(0, count);
    const QString note = CountableAmount::leftOutNote(count_);
    setText(note);
    applyInk();
    setVisible(!note.isEmpty());
}

void LeftOutNote::showEvent(QShowEvent *event)
{
    // The theme may have changed while the note was hidden.
    applyInk();
    QLabel::showEvent(event);
}

void LeftOutNote::applyInk()
{
    const QColor ink = ZyContextExtensions::color54(this);
    // Setting a palette sends a change event, so an unchanged ink is left alone.
    if (palette().color(QPalette::WindowText) == ink)
        return;
    QPalette inked = palette();
    inked.setColor(QPalette::WindowText, ink);
    setPalette(inked);
}
