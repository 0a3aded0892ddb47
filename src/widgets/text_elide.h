#pragma once

#include <QString>

#include <functional>

class QFont;

// Fitting text into a width at a cost that does not grow with the text: a
// stored remark of a megabyte or a name of 100,000 characters paints as fast
// as a short one. Every row, chip, card and tile that elides goes through
// here.
namespace TextElide {

// The most characters that `lines` lines of `width` in `font` can show: no
// glyph worth drawing is narrower than a tenth of the font's size, so
// characters past this bound are never seen.
qsizetype shownCharacterBound(const QFont &font, double width, int lines = 1);

// `text` without the characters past shownCharacterBound (never cutting a
// character outside the basic plane in two); `cut` tells whether any went.
QString boundedForWidth(const QString &text, const QFont &font, double width, int lines = 1, bool *cut = nullptr);

// The number of leading characters of `text`, ending on a whole character,
// whose width `widthOfPrefix(n)` is at most `room`; `widthOfPrefix` grows
// with n. A binary search: at most about log2(length) measurements.
qsizetype fittingPrefix(const QString &text, double room, const std::function<double(qsizetype)> &widthOfPrefix);

// `text` in one line of `width`, elided at the end with "…" as
// QFontMetricsF::elidedText does, at a cost bounded by the width.
QString elide(const QString &text, const QFont &font, double width);

// The first line of `text` in one line of `width`, elided at the end with
// "…" when it is longer (or when a line break followed).
QString elideLine(const QString &text, const QFont &font, double width);

// The first line of `text` (up to "\r" or "\n"); `broken` tells whether a
// break ended it.
QString firstLine(const QString &text, bool *broken = nullptr);

} // namespace TextElide
