/*
 * Checks how a leading character is cut from a string and how a glyph is painted into a rectangle.
 * The first test compares strings from a table, the second paints on a transparent image and
 * measures the pixels left behind.
 */
#include "widgets/emoji_painter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

TEST(EmojiPainter, FirstGraphemeIsOneUserPerceivedCharacter)
{
    // A cut after one UTF-16 unit would pass for "Ann" and "张三" but split the surrogate pair of
    // "😀" and drop the accent from the last entry.
    const struct
    {
        QString text;
        QString first;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("Ann"), QStringLiteral("A")},
        {QStringLiteral("张三"), QStringLiteral("张")},
        // Outside the basic plane, with a skin tone, joined, a flag, a mark.
        {QStringLiteral("😀 smile"), QStringLiteral("😀")},
        {QStringLiteral("👍🏽ok"), QStringLiteral("👍🏽")},
        {QStringLiteral("👨‍👩‍👧 family"), QStringLiteral("👨‍👩‍👧")},
        {QStringLiteral("🇨🇳China"), QStringLiteral("🇨🇳")},
        {QStringLiteral("e\u0301cole"), QStringLiteral("e\u0301")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EmojiPainter::firstGrapheme(c.text), c.first) << c.text.toStdString();
}

TEST(EmojiPainter, GlyphFillsTheMiddleOfItsCanvas)
{
    QImage canvas(60, 60, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    EmojiPainter::paint(painter, QRectF(15, 15, 30, 30), QStringLiteral("W"), Qt::white, 700);
    painter.end();
    // Starts empty, so the first union takes over that pixel's square. Alpha of 128 or less is
    // skipped, which keeps faint antialiased edges out of the measured box.
    QRect ink;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            if (canvas.pixelColor(x, y).alpha() > 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(ink.isEmpty());
    // Inside the canvas, centred on it, and of a size that reads.
    EXPECT_TRUE(QRect(14, 14, 32, 32).contains(ink));
    EXPECT_NEAR(ink.center().x(), 30, 2);
    EXPECT_NEAR(ink.center().y(), 30, 2);
    EXPECT_GE(ink.width(), 15);
}

} // namespace
