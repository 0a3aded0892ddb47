#pragma once

#include <QFont>
#include <QStringList>

// The lines of `text` broken to `width` (at word boundaries, else anywhere),
// at most `maxLines`; the last one ends in an ellipsis when the text goes on.
// Empty for an empty text or no width.
QStringList brokenLines(const QString &text, const QFont &font, double width, int maxLines);

// The height of one line of `font`, in whole points, so that stacked lines
// land on whole pixels.
double lineHeight(const QFont &font);
