/*
 * Turns a text of any length into one line that fits a width, measuring only a stretch of it that
 * the width bounds. The eliding calls first cut to the character bound, then let QFontMetricsF
 * elide or, when something was already dropped, fit a prefix and append the ellipsis themselves.
 * The cut flag has to travel with the bounded text: without it a shortened text that happens to
 * fit would look complete.
 */
#include "widgets/text_elide.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace TextElide {

namespace {

const QString kEllipsis = QStringLiteral("…");

// Counts are in UTF-16 units, so a cut can land between the two halves of a surrogate pair. With a
// pair at positions 2 and 3, a count of 3 becomes 2, while 4 stays.
qsizetype wholeCharacters(const QString &text, qsizetype count)
{
    count = std::clamp<qsizetype>(count, 0, text.size());
    if (count > 0 && count < text.size() && text.at(count - 1).isHighSurrogate())
        --count;
    return count;
}

} // namespace

qsizetype shownCharacterBound(const QFont &font, double width, int lines)
{
    // A font set in points reports a pixelSize() of -1, so the size it resolves to is asked for
    // instead.
    const double size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    const double narrowest = std::max(1.0, size / 10.0);
    const double room = std::max(0.0, width) * std::max(1, lines);
    // At 20 pixels and a width of 100, one line gives 100 / 2 + 8 = 58 characters; a width of 0
    // still leaves 8.
    return qsizetype(std::ceil(room / narrowest)) + 8;
}

QString boundedForWidth(const QString &text, const QFont &font, double width, int lines, bool *cut)
{
    const qsizetype bound = shownCharacterBound(font, width, lines);
    const bool longer = text.size() > bound;
    if (cut)
        *cut = longer;
    return longer ? text.left(wholeCharacters(text, bound)) : text;
}

qsizetype fittingPrefix(const QString &text, double room, const std::function<double(qsizetype)> &widthOfPrefix)
{
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        // Rounding up keeps the loop moving: with low 3 and high 4, rounding down would give 3
        // again and could repeat forever.
        const qsizetype middle = low + (high - low + 1) / 2;
        if (widthOfPrefix(middle) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    return wholeCharacters(text, low);
}

QString firstLine(const QString &text, bool *broken)
{
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    // Only the part before the newline is searched, so whichever break comes first wins;
    // "ab\r\ncd" ends at 2, not 3.
    const qsizetype carriage = QStringView(text).left(newline < 0 ? text.size() : newline).indexOf(QLatin1Char('\r'));
    const qsizetype end = carriage >= 0 ? carriage : newline;
    if (broken)
        *broken = end >= 0;
    return end >= 0 ? text.left(end) : text;
}

namespace {

// `line` (already bounded) in `width`, with the ellipsis forced when
// `mustElide` (characters were cut off or a line break followed).
QString elideBounded(const QString &line, const QFontMetricsF &metrics, double width, bool mustElide)
{
    if (!mustElide)
        return metrics.elidedText(line, Qt::ElideRight, width);
    const double ellipsis = metrics.horizontalAdvance(kEllipsis);
    // As elidedText: not even the ellipsis fits, nothing shows.
    if (ellipsis > width)
        return QString();
    if (metrics.horizontalAdvance(line + kEllipsis) <= width)
        return line + kEllipsis;
    const double room = width - ellipsis;
    const qsizetype keep
        = fittingPrefix(line, room, [&](qsizetype count) { return metrics.horizontalAdvance(line.left(count)); });
    return line.left(keep) + kEllipsis;
}

} // namespace

QString elide(const QString &text, const QFont &font, double width)
{
    bool cut = false;
    const QString bounded = boundedForWidth(text, font, width, 1, &cut);
    return elideBounded(bounded, QFontMetricsF(font), width, cut);
}

QString elideLine(const QString &text, const QFont &font, double width)
{
    bool broken = false;
    bool cut = false;
    // Cut first: the search for the line break then never reads past what
    // could show.
    const QString line = firstLine(boundedForWidth(text, font, width, 1, &cut), &broken);
    return elideBounded(line, QFontMetricsF(font), width, broken || cut);
}

} // namespace TextElide
