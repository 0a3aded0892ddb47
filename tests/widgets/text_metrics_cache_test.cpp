/*
 * Holds textAdvance and elidedLine against a QFontMetricsF made for the same font, over each
 * pairing of two fonts, four texts and five widths. The expected values are worked out afresh each
 * time, so an answer kept under the wrong font, text or width shows up as a difference.
 */
#include "widgets/text_metrics_cache.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

// Remembered answers must stay the font's own for every font, text and
// bound, also when one text is asked for again under another bound or font.
TEST(TextMetricsCache, GivesWhatTheFontMetricsGiveForEachFontTextAndWidth)
{
    QFont small;
    small.setPixelSize(10);
    QFont bold = small;
    bold.setPixelSize(14);
    bold.setWeight(QFont::Bold);
    const QString texts[] = {QStringLiteral("午餐 · 公司楼下"), QStringLiteral("A fairly long remark for a row"),
                             QString(), QStringLiteral("12,345.67")};
    const double widths[] = {0, 1, 30, 61.5, 1000};
    // The second round repeats the questions of the first, so answers remembered by then are
    // checked as well as new ones.
    for (int round = 0; round < 2; ++round) {
        for (const QFont &font : {small, bold}) {
            const QFontMetricsF metrics(font);
            for (const QString &text : texts) {
                EXPECT_DOUBLE_EQ(textAdvance(font, text), metrics.horizontalAdvance(text));
                for (const double width : widths) {
                    const ElidedLine line = elidedLine(font, text, width);
                    const QString expected = metrics.elidedText(text, Qt::ElideRight, width);
                    EXPECT_EQ(line.shown, expected) << text.toStdString() << " at " << width;
                    EXPECT_DOUBLE_EQ(line.width, metrics.horizontalAdvance(expected));
                }
            }
        }
    }
    // A negative width counts as no width: -5 gives what the metrics give for 0.
    EXPECT_EQ(elidedLine(small, QStringLiteral("abc"), -5).shown,
              QFontMetricsF(small).elidedText(QStringLiteral("abc"), Qt::ElideRight, 0));
}

} // namespace
