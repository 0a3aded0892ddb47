#pragma once

#include <QList>
#include <QPoint>
#include <QString>

// Where `keyword` occurs in `text`, read literally and regardless of case:
// one (start, length) pair per occurrence, left to right, each search going
// on where the previous occurrence ended, so they never overlap. The keyword
// is taken as it stands (spaces included); an empty keyword matches nothing.
QList<QPoint> highlightSpans(const QString &text, const QString &keyword);
