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
#include <QWidget>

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

// Paints dividers in its paint event, stroked in place or laid.
class HairlineRowsWidget : public QWidget
{
public:
    explicit HairlineRowsWidget(bool laid)
        : laid_(laid)
    {
        resize(160, 90);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xF5, 0xF2, 0xEC));
        painter.setRenderHint(QPainter::Antialiasing);
        for (int row = 0; row < 4; ++row) {
            const double y = 20.0 * (row + 1) - 0.25;
            const QColor color(0, 0, 0, 0x1F + row * 0x20);
            if (laid_) {
                Hairline::drawHorizontal(painter, 12, width() - 8, y, color, 0.5);
            } else {
                painter.setPen(QPen(color, 0.5));
                painter.drawLine(QPointF(12, y), QPointF(width() - 8, y));
            }
        }
    }

private:
    bool laid_;
};

// As a widget paints: through its paint event, rendered at an offset into a
// larger picture, whole or a part of it, at one and two device pixels a point.
TEST(HairlineTest, AWidgetsLaidDividersMatchItsStrokedOnes)
{
    HairlineRowsWidget stroked(false);
    HairlineRowsWidget laid(true);
    for (const double ratio : {1.0, 2.0}) {
        for (const QRegion &part : {QRegion(), QRegion(0, 15, 120, 50)}) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << (part.isEmpty() ? ", whole" : ", a part"));
            QImage pictures[2];
            for (int which = 0; which < 2; ++which) {
                QImage &picture = pictures[which];
                picture = QImage(int(200 * ratio), int(120 * ratio), QImage::Format_ARGB32_Premultiplied);
                picture.setDevicePixelRatio(ratio);
                picture.fill(Qt::white);
                QWidget &widget = which == 0 ? static_cast<QWidget &>(stroked) : laid;
                widget.render(&picture, QPoint(13, 7), part);
            }
            EXPECT_EQ(hairlineFirstDifference(pictures[1], pictures[0]), "");
        }
    }
}

} // namespace
