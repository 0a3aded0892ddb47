/*
 * Hashes the seed and spends the digest's bytes on choices: tile colour, tilt, place, head shape,
 * eyes, mouth and cheeks. `paint` makes all choices first, then draws from back to front in
 * coordinates centred on the head and turned with it. Lengths are fractions of `unit`, the box's
 * shorter side, so a face keeps its proportions at any size.
 */
#include "widgets/random_avatar.h"

#include <QColor>
#include <QCryptographicHash>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace RandomAvatar {
namespace {

// Tile colours that carry a light face and dark features equally well.
constexpr std::array<QRgb, 10> kTiles = {0xFFF6C667, 0xFF7FC8A9, 0xFF8AB6F9, 0xFFF4A3A8, 0xFFB9A3F4,
                                         0xFFF7B267, 0xFF6EC5D8, 0xFFA8D672, 0xFFF29E7C, 0xFF9FB4C7};

// The digest's bytes, handed out one after another.
class Dice
{
public:
    // SHA-256 depends on the text alone, unlike `qHash`, whose seed may differ between processes.
    // It yields 32 bytes for any text, an empty one included, so `next` never divides by zero.
    explicit Dice(const QString &seed)
        : bytes_(QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha256))
    {
    }

    // `count` must be positive. A byte of 137 with a count of 10 picks 7.
    int pick(int count) { return int(next() % unsigned(count)); }
    // A value in [-1, 1].
    double spread() { return next() / 127.5 - 1.0; }

private:
    // The cast matters where `char` is signed: a byte of 0xF0 would turn into -16 and then into a
    // huge unsigned number. Past the last byte the digest starts over.
    unsigned next() { return quint8(bytes_.at(position_++ % bytes_.size())); }

    QByteArray bytes_;
    int position_ = 0;
};

QColor mixed(const QColor &color, const QColor &with, double amount)
{
    // An amount of 0 keeps `color` and 1 gives `with`: a channel of 100 moved 0.62 of the way to
    // 255 becomes 196.
    const auto channel = [amount](int from, int to) { return qRound(from + (to - from) * amount); };
    return QColor(channel(color.red(), with.red()), channel(color.green(), with.green()),
                  channel(color.blue(), with.blue()));
}

void paintEyes(QPainter &painter, int style, double unit, const QColor &ink)
{
    for (const double side : {-1.0, 1.0}) {
        // The origin is the middle of the head and negative y is up: for a unit of 100 the eyes
        // sit at x -14 and 14, 7 above the middle.
        const QPointF centre(side * 0.14 * unit, -0.07 * unit);
        switch (style) {
        case 0:
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawEllipse(centre, 0.048 * unit, 0.048 * unit);
            break;
        case 1:
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawEllipse(centre, 0.042 * unit, 0.07 * unit);
            break;
        default: {
            // Closed, smiling eyes.
            QPainterPath arc;
            arc.moveTo(centre + QPointF(-0.06 * unit, 0.02 * unit));
            // A quadratic curve goes only halfway towards its control point: with ends at 0.02 and
            // control at -0.06 the lid's top lies at -0.02.
            arc.quadTo(centre + QPointF(0, -0.06 * unit), centre + QPointF(0.06 * unit, 0.02 * unit));
            painter.setPen(QPen(ink, 0.035 * unit, Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(arc);
            break;
        }
        }
    }
}

void paintMouth(QPainter &painter, int style, double unit, const QColor &ink)
{
    const QPointF centre(0, 0.12 * unit);
    switch (style) {
    case 0: {
        QPainterPath smile;
        smile.moveTo(centre + QPointF(-0.11 * unit, -0.02 * unit));
        smile.quadTo(centre + QPointF(0, 0.09 * unit), centre + QPointF(0.11 * unit, -0.02 * unit));
        painter.setPen(QPen(ink, 0.038 * unit, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(smile);
        break;
    }
    case 1: {
        // A laugh: the lower half of a disc.
        QPainterPath laugh;
        const QRectF disc(centre.x() - 0.11 * unit, centre.y() - 0.11 * unit, 0.22 * unit, 0.22 * unit);
        laugh.moveTo(centre + QPointF(-0.11 * unit, 0));
        // Qt counts angles counter-clockwise from three o'clock, so this runs from the left end
        // through the bottom to the right. It starts where `moveTo` stands, and closing the path
        // draws the flat upper edge.
        laugh.arcTo(disc, 180, 180);
        laugh.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawPath(laugh);
        break;
    }
    case 2:
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(centre + QPointF(0, 0.01 * unit), 0.045 * unit, 0.05 * unit);
        break;
    default:
        painter.setPen(QPen(ink, 0.038 * unit, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + QPointF(-0.08 * unit, 0.01 * unit), centre + QPointF(0.08 * unit, 0.01 * unit));
        break;
    }
}

} // namespace

void paint(QPainter &painter, const QRectF &box, const QString &seed)
{
    if (box.isEmpty())
        return;
    // Every draw uses up a byte, so adding, removing or reordering draws changes the avatars of
    // existing seeds.
    Dice dice(seed);
    const QColor tile = QColor::fromRgba(kTiles.at(size_t(dice.pick(int(kTiles.size())))));
    const QColor face = mixed(tile, Qt::white, 0.62);
    // Keeps the tile's hue but is dark and less saturated, so the features match the tile and
    // stand out on the pale face.
    const QColor ink = QColor::fromHslF(tile.hslHueF(), std::min(1.0, tile.hslSaturationF() * 0.6), 0.2);
    const double unit = std::min(box.width(), box.height());
    const double tilt = dice.spread() * 12;
    const QPointF shift(dice.spread() * 0.06 * unit, dice.spread() * 0.05 * unit);
    // A corner radius of half the side makes the head a circle, 0.3 a rounded square: for a unit
    // of 100 the side is 70 and the radius 35 or 21.
    const double roundness = dice.pick(2) == 0 ? 0.5 : 0.3;
    const int eyes = dice.pick(3);
    const int mouth = dice.pick(4);
    const bool cheeks = dice.pick(2) == 0;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Filled before the transform, so the tile stays upright and covers the box while only the
    // face moves and tilts.
    painter.fillRect(box, tile);
    // Moving before rotating makes the face turn about its own centre rather than about the
    // painter's origin.
    painter.translate(box.center() + QPointF(0, 0.06 * unit) + shift);
    painter.rotate(tilt);
    const double side = 0.7 * unit;
    const QRectF head(-side / 2, -side / 2, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(face);
    painter.drawRoundedRect(head, side * roundness, side * roundness);
    if (cheeks) {
        // Translucent, so the face colour shows through; the head's `NoPen` still applies and
        // leaves the cheeks without an outline.
        painter.setBrush(QColor(255, 110, 110, 80));
        for (const double sideOf : {-1.0, 1.0})
            painter.drawEllipse(QPointF(sideOf * 0.22 * unit, 0.05 * unit), 0.055 * unit, 0.04 * unit);
    }
    paintEyes(painter, eyes, unit, ink);
    paintMouth(painter, mouth, unit, ink);
    // Gives the caller back its transform, pen, brush and render hints.
    painter.restore();
}

} // namespace RandomAvatar
