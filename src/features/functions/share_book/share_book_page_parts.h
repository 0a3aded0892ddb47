#pragma once

#include "widgets/app_icons.h"

#include <QColor>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QPainter;
class QWidget;

// Small pieces the shared book's type and tag pages draw with.
namespace SharePageParts {

// The keyboard's ring around `widget` while it has the focus.
void paintFocusRing(QPainter &painter, const QWidget *widget, double radius);
// A title-bar action: an icon over a 10-point label; a click, Enter or
// Space runs `onTap`.
QWidget *labelledIconButton(AppIcon icon, const QString &label, std::function<void()> onTap);

// One entry of an action sheet: its translated title, the value it answers
// and, when given, its colour.
QVariantMap sheetEntry(const QString &title, int value, std::optional<QColor> color = std::nullopt);
// The record sound the pages play before a reorder.
void playRecordSound();

} // namespace SharePageParts
