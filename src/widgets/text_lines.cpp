#include "widgets/text_lines.h"

#include "widgets/text_elide.h"

#include <QCache>
#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>
#include <cstring>

namespace {

// Painted rows break the same remarks at the same widths on every measure
// and every paint; laying a text out is most of such a row's cost. The last
// few thousand answers are kept, per thread.
constexpr qsizetype kRememberedBreaks = 2048;

struct BreakKey
{
    QFont font;
    QString text;
    // The width bit for bit, so that a kept answer is the one for that width.
    double width = 0;
    int maxLines = 0;

    bool operator==(const BreakKey &other) const
    {
        return maxLines == other.maxLines && std::memcmp(&width, &other.width, sizeof width) == 0 && text == other.text
            && font == other.font;
    }
};

size_t qHash(const BreakKey &key, size_t seed = 0)
{
    quint64 bits = 0;
    std::memcpy(&bits, &key.width, sizeof bits);
    return qHashMulti(seed, key.text, key.font, bits, key.maxLines);
}

QStringList layOutLines(const QString &fullText, const QFont &font, double width, int maxLines);

} // namespace

QStringList brokenLines(const QString &fullText, const QFont &font, double width, int maxLines)
{
    if (fullText.isEmpty() || width <= 0 || maxLines < 1)
        return {};
    thread_local QCache<BreakKey, QStringList> broken(kRememberedBreaks);
    BreakKey key {font, fullText, width, maxLines};
    if (const QStringList *known = broken.object(key))
        return *known;
    const QStringList lines = layOutLines(fullText, font, width, maxLines);
    broken.insert(std::move(key), new QStringList(lines));
    return lines;
}

namespace {

QStringList layOutLines(const QString &fullText, const QFont &font, double width, int maxLines)
{
    QStringList lines;
    // Only what the lines can show is laid out; a cut text ends in an
    // ellipsis whether or not its rest fits.
    bool cut = false;
    const QString bounded = TextElide::boundedForWidth(fullText, font, width, maxLines, &cut);
    const QString text = cut ? bounded + QStringLiteral("…") : fullText;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // What is left goes on one line, its breaks as blanks.
            QString rest = text.mid(line.textStart());
            rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

double lineHeight(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).height());
}
