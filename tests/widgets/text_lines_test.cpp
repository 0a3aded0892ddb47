// The broken lines of a text are kept per font, text, width and line count:
// an answer kept for one of them is never given for another.
#include "widgets/text_lines.h"

#include <gtest/gtest.h>

#include <QFont>

namespace TextLinesTests {

QFont textLinesFont(int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

TEST(TextLinesTest, KeptLinesAnswerOnlyTheSameQuestion)
{
    const QString text = QStringLiteral("taxi to the airport and back again, with the receipt for the whole trip");
    const QFont small = textLinesFont(12);
    const QStringList wide = brokenLines(text, small, 2000, 3);
    ASSERT_EQ(wide, QStringList {text});
    const QStringList narrow = brokenLines(text, small, 120, 3);
    EXPECT_EQ(narrow.size(), 3);
    EXPECT_TRUE(narrow.last().endsWith(QStringLiteral("…")));
    // Asked again, the same lines; another font or line count breaks anew.
    EXPECT_EQ(brokenLines(text, small, 120, 3), narrow);
    EXPECT_EQ(brokenLines(text, small, 120, 2).size(), 2);
    const QStringList large = brokenLines(text, textLinesFont(30), 120, 3);
    EXPECT_EQ(large.size(), 3);
    EXPECT_NE(large, narrow);
    EXPECT_EQ(brokenLines(text, small, 2000, 3), wide);
    EXPECT_TRUE(brokenLines(text, small, 0, 3).isEmpty());
}

} // namespace TextLinesTests
