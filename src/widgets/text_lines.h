#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The lines of `text` broken to `width` in `font`, at most `maxLines`; the
// last one ends in an ellipsis when the text goes on.
QStringList brokenLines(const QString &text, const QFont &font, double width, int maxLines);

// The height of one line of `font`, in whole points, so that stacked lines
// land on whole pixels.
double lineHeight(const QFont &font);
