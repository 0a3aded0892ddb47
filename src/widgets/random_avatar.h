#pragma once

#include <QString>

class QPainter;
class QRectF;

// Avatars generated from a text seed: a friendly face on a coloured tile,
// drawn as vectors. Colours, the face's tilt and place, the eyes, the mouth
// and the cheeks all follow from a digest of the seed, so a seed always
// yields the same avatar, on every run and every machine.
namespace RandomAvatar {

void paint(QPainter &painter, const QRectF &box, const QString &seed);

} // namespace RandomAvatar
