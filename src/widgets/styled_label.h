#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;

// A plain-text label at `size` logical pixels and `weight` in `color`, as the
// dialogs lay out their texts; it wraps at word boundaries unless told not to.
QLabel *styledLabel(const QString &text, int size, QFont::Weight weight, const QColor &color,
                    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, bool wordWrap = true);
