#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

// The title row of a box: the icon, an 8-unit gap, the title when there is
// one, flexible space and the trailing view; 12 units of space all round.
// An invalid colour keeps the palette's text colour.
QWidget *buildTitleRow(QWidget *icon, const QString &title, const QFont &font, const QColor &color,
                       QWidget *trailing = nullptr);
