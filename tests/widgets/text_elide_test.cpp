// Eliding costs a bounded number of measurements whatever the text's length,
// and shows what QFontMetricsF::elidedText shows for a text that fits.
#include "widgets/text_elide.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>

#include <cmath>

namespace {

// The size is set in pixels, not points, so that it does not vary with the screen's resolution.
QFont cellFont()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

TEST(TextElideTest, FittingPrefixHalvesInsteadOfStepping)
{
    const QString text(1'000'000, QLatin1Char('x'));
    for (const double room : {0.0, 5.0, 333.0, 999'999.0, 2e6}) {
        int measured = 0;
        const qsizetype keep = TextElide::fittingPrefix(text, room, [&](qsizetype count) {
            ++measured;
            return double(count);
        });
        EXPECT_EQ(keep, std::min<qsizetype>(text.size(), qsizetype(room))) << room;
        // Twenty halvings cover the text, as 2 to the 20th is 1,048,576; the limit leaves one
        // measurement more. Stepping through the characters would go far beyond it.
        EXPECT_LE(measured, 21) << room;
    }
}

TEST(TextElideTest, NeverSplitsACharacterOutsideTheBasicPlane)
{
    // Four UTF-8 bytes for one character, which QString holds as a surrogate pair, so the three of
    // them make six code units.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString text = emoji + emoji + emoji;
    // Each code unit is one unit wide: room for 3 units is one emoji and a half.
    EXPECT_EQ(TextElide::fittingPrefix(text, 3, [](qsizetype count) { return double(count); }), 2);
    const QString cut = TextElide::boundedForWidth(QString(10'000, QLatin1Char('a')) + text, cellFont(), 10);
    EXPECT_FALSE(cut.isEmpty() || cut.back().isHighSurrogate());
}

TEST(TextElideTest, LongAndShortTextsElide)
{
    const QFont font = cellFont();
    const QFontMetricsF metrics(font);
    const struct
    {
        const char *name;
        QString text;
        double width;
    } cases[] = {
        {"short, fits", QStringLiteral("午餐"), 200},
        {"short, elided", QStringLiteral("a rather long remark about lunch"), 60},
        {"a megabyte on one line", QString(1 << 20, QLatin1Char('m')), 240},
        {"100,000 characters of a name", QString(100'000, QChar(0x540D)), 120},
        {"control and bidi characters", QString(50'000, QChar(0x202E)) + QStringLiteral("\t\x01"), 120},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = TextElide::elide(c.text, font, c.width);
        // Half a unit of slack allows for fractional advances.
        EXPECT_LE(metrics.horizontalAdvance(shown), c.width + 0.5);
        EXPECT_LE(shown.size(), TextElide::shownCharacterBound(font, c.width) + 1);
        // Measuring only the first 4096 characters keeps the check itself cheap. The length test
        // is needed too: a long run of control characters may take hardly any width and still has
        // to end in an ellipsis.
        if (metrics.horizontalAdvance(c.text.left(4096)) <= c.width && c.text.size() < 4096)
            EXPECT_EQ(shown, metrics.elidedText(c.text, Qt::ElideRight, c.width));
        else
            EXPECT_TRUE(shown.endsWith(QStringLiteral("…")));
    }
    // There is ample width here; the ellipsis stands for the second line that was dropped.
    EXPECT_EQ(TextElide::elideLine(QStringLiteral("first\nsecond"), font, 500), QStringLiteral("first…"));
}

} // namespace
