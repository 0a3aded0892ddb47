#pragma once

#include <QFont>
#include <QString>

// Painted lists measure and cut the same texts in the same fonts on every
// paint and every height pass; shaping a text is most of the cost of a
// painted row. These remember the last few thousand answers (UI thread).
struct ElidedLine
{
    // The text as shown: whole, or cut with an ellipsis to fit.
    QString shown;
    // Its advance in the font.
    double width = 0;
};

// `text` cut with an ellipsis at the right to fit `maxWidth`, with its width;
// what QFontMetricsF's elidedText and horizontalAdvance give.
ElidedLine elidedLine(const QFont &font, const QString &text, double maxWidth);

// The advance of `text` in `font`, as QFontMetricsF::horizontalAdvance.
double textAdvance(const QFont &font, const QString &text);
