#pragma once

#include <QList>
#include <QString>

// The integers of a comma-separated list, in order. A part that is not an
// integer is dropped; `hadOthers`, when given, is set when one was.
QList<qint64> integersOf(const QString &text, bool *hadOthers = nullptr);
