/*
 * Answers measurements from a cache keyed by font, text and width, and shapes the text only on a
 * miss. A plain advance is the same lookup with an infinite width, so both entry points share the
 * one store, which has no lock.
 */
#include "widgets/text_metrics_cache.h"

#include "widgets/text_elide.h"

#include <QCache>
#include <QFontMetricsF>

#include <cstring>
#include <limits>

namespace {

constexpr qsizetype kRememberedTexts = 4096;

struct MeasureKey
{
    QFont font;
    QString text;
    // The bound exactly (bit for bit), so that a cached cut is the cut the
    // font gives for that width; infinity for a plain advance.
    double maxWidth = 0;

    bool operator==(const MeasureKey &other) const
    {
        return std::memcmp(&maxWidth, &other.maxWidth, sizeof maxWidth) == 0 && text == other.text
            && font == other.font;
    }
};

size_t qHash(const MeasureKey &key, size_t seed = 0)
{
    quint64 bits = 0;
    std::memcpy(&bits, &key.maxWidth, sizeof bits);
    return qHashMulti(seed, key.text, key.font, bits);
}

QCache<MeasureKey, ElidedLine> &measured()
{
    static QCache<MeasureKey, ElidedLine> cache(kRememberedTexts);
    return cache;
}

} // namespace

ElidedLine elidedLine(const QFont &font, const QString &text, double maxWidth)
{
    // Written as a negation so that NaN lands here too; it, zero and every negative width share
    // one entry under 0.
    if (!(maxWidth > 0))
        maxWidth = 0;
    MeasureKey key {font, text, maxWidth};
    if (const ElidedLine *known = measured().object(key))
        return *known;
    const QFontMetricsF metrics(font);
    auto *line = new ElidedLine;
    line->shown = maxWidth == std::numeric_limits<double>::infinity()
        ? text
        : TextElide::elide(text, font, maxWidth);
    line->width = metrics.horizontalAdvance(line->shown);
    // Copied before the insert: from then on the cache owns the line and may delete it.
    const ElidedLine result = *line;
    measured().insert(std::move(key), line);
    return result;
}

double textAdvance(const QFont &font, const QString &text)
{
    return elidedLine(font, text, std::numeric_limits<double>::infinity()).width;
}
