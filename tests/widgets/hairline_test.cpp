// A divider laid from its strip is the same, pixel for pixel, as the line
// QPainter strokes in place, over any background, at one and two device
// pixels a point, at every position within a pixel, under a paint event's
// region that holds the line or crosses it; under a clip of the painter's
// own the line is stroked in place.
#include "widgets/hairline.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QImage hairlineNoise(QImage::Format format, double ratio)
{
    QImage image(int(120 * ratio), int(40 * ratio), format);
    image.setDevicePixelRatio(ratio);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qPremultiply(qRgba(int(random.bounded(256)), int(random.bounded(256)), int(random.bounded(256)),
                                         format == QImage::Format_RGB32 ? 255 : int(random.bounded(256))));
    }
    return image;
}

// The first pixel where two images part, "" when none does.
std::string hairlineFirstDifference(const QImage &a, const QImage &b)
{
    int differing = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            if (differing++ == 0)
                first = QStringLiteral("(%1, %2): %3 against %4")
                            .arg(x)
                            .arg(y)
                            .arg(a.pixel(x, y), 8, 16)
                            .arg(b.pixel(x, y), 8, 16)
                            .toStdString();
        }
    }
    return differing ? std::to_string(differing) + " pixels, the first at " + first : std::string();
}

TEST(HairlineTest, TheLaidStripMatchesTheStrokeDrawnInPlace)
{
    enum class Clip { none, paintEvent, painter };
    struct Case
    {
        const char *name;
        QImage::Format format;
        double ratio;
        QPointF offset;
        Clip clip;
        QRect area;
    };
    const Case cases[] = {
        {"opaque target", QImage::Format_RGB32, 1, {0, 0}, Clip::none, {}},
        {"translucent target", QImage::Format_ARGB32_Premultiplied, 1, {0, 0}, Clip::none, {}},
        {"two pixels a point", QImage::Format_RGB32, 2, {0, 0}, Clip::none, {}},
        {"moved by a fraction", QImage::Format_ARGB32_Premultiplied, 2, {3.25, 1.5}, Clip::none, {}},
        {"a paint event's region", QImage::Format_RGB32, 1, {0, 0}, Clip::paintEvent, QRect(2, 8, 110, 16)},
        {"a region across the line", QImage::Format_RGB32, 1, {0, 0}, Clip::paintEvent, QRect(30, 0, 40, 40)},
        {"a region at two pixels a point",
         QImage::Format_ARGB32_Premultiplied,
         2,
         {1, 0},
         Clip::paintEvent,
         QRect(20, 10, 160, 60)},
        {"the painter's own clip", QImage::Format_RGB32, 1, {0, 0}, Clip::painter, QRect(30, 0, 40, 40)},
    };
    const QColor colors[] = {QColor(0, 0, 0, 0x1F), QColor(0x21, 0x96, 0xF3), QColor(255, 255, 255, 0x80)};
    for (const Case &c : cases) {
        for (const QColor &color : colors) {
            for (const double y : {10.0, 10.25, 12.5, 17.75, 20.1}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", colour " << color.name(QColor::HexArgb).toStdString() << ", y " << y);
                QImage stroked = hairlineNoise(c.format, c.ratio);
                QImage laid = stroked.copy();
                for (QImage *target : {&stroked, &laid}) {
                    // A widget's paint event clips its painter to the region
                    // to paint, in device pixels.
                    if (c.clip == Clip::paintEvent)
                        target->paintEngine()->setSystemClip(QRegion(c.area));
                    QPainter painter(target);
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.translate(c.offset);
                    if (c.clip == Clip::painter)
                        painter.setClipRect(c.area);
                    if (target == &stroked) {
                        painter.setPen(QPen(color, 0.5));
                        painter.drawLine(QPointF(4.5, y), QPointF(101.3, y));
                    } else {
                        Hairline::drawHorizontal(painter, 4.5, 101.3, y, color, 0.5);
                        // The pen is left set as the stroke leaves it.
                        EXPECT_EQ(painter.pen(), QPen(color, 0.5));
                    }
                }
                ASSERT_NE(stroked, hairlineNoise(c.format, c.ratio)) << "the line was drawn";
                EXPECT_EQ(hairlineFirstDifference(laid, stroked), "");
            }
        }
    }
}

} // namespace
